/*
 * These are end-to-end tests of card search, with virtual cards answering over UDP and TCP, a pty
 * serial line or a pty RS-485 bus, and a SearchSide playing the program. Network tests first rerun
 * themselves inside a private network namespace whose veth pair carries the server and card
 * addresses. They then bind the cards, open the server and drive search ticks by hand until a
 * condition holds. Serial tests run in the suite's own namespace on ptys and need no network
 * setup.
 */
#include "tests/e2e/search/netns.h"
#include "tests/e2e/search/searchside.h"
#include "tests/signstudio/comm/cardwire.h"
#include "virtualcard/serialbus.h"
#include "virtualcard/virtualcard.h"

#include "signstudio/comm/tcplink.h"
#include "signstudio/comm/codec/classifyreply.h"
#include "signstudio/lang/langtext.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

bool InNamespace()
{
    return NetNs::Inside();
}

void RunInNamespace(const char *function)
{
    NetNs::Run(NetNs::SearchSetup, function);
}

// Card n gets a profile stepped n times from the default, so each card differs, plus the given
// address, the interface byte and server address 0.0.0.0. Restart and reconnect intervals of 300
// ms each keep a card's recovery well inside the tests' waits.
std::unique_ptr<VirtualCard> NetworkCard(const QString &ip, int n, quint8 interfaceByte = 0x00)
{
    CardProfile profile = CardProfile().Stepped(n);
    profile.Ip = CardProfile::ParseIp(ip);
    profile.Interface = interfaceByte;
    profile.ServerIp = CardProfile::ParseIp(QStringLiteral("0.0.0.0"));
    auto card = std::make_unique<VirtualCard>(profile);
    card->SetRestartMs(300);
    card->SetReconnectInterval(300);
    return card;
}

// Starts a network search and lets its ticks run fast until done() or
// the time is up.
bool SearchUntil(SearchSide &side, const std::function<bool()> &done, int timeoutMs)
{
    // A search that refuses to start fails at once, without waiting out the timeout.
    if (!side.Search.StartSearch(CardSearch::Entry::Menu))
        return false;
    QElapsedTimer clock;
    clock.start();
    // Ticks are called only while the search window is open; each pass waits 400 ms with events
    // processed so socket traffic is delivered. The search is closed whatever happened, and done()
    // is evaluated once more after closing, so a condition met during the close still counts.
    while (!done() && clock.elapsed() < timeoutMs) {
        if (side.Search.WindowOpen())
            side.Search.OnSearchTick();
        QTest::qWait(400);
    }
    side.Search.CloseSearch();
    return done();
}

void ServerSide(SearchSide &side)
{
    side.Host.Mode = LinkNetwork;
    side.Host.ServerIp = QStringLiteral("192.168.1.100");
    side.Links.ListenAddress = QHostAddress(QStringLiteral("192.168.1.100"));
    side.Links.BindUdp(side.Host.ServerIp);
    side.Links.OpenServer(8900);
    QTRY_VERIFY_WITH_TIMEOUT(side.Links.ServerActive(), 3000);
}

} // namespace

class TestSearchE2e : public QObject
{
    Q_OBJECT
private slots:
    // Registers TcpLink pointers and ReplyInfo as metatypes so they can travel through queued
    // signals and QVariant.
    void initTestCase()
    {
        qRegisterMetaType<TcpLink *>();
        qRegisterMetaType<ReplyInfo>();
        SetLanguage(true, 2);
    }
    void networkSearchFindsThreeCards();
    void serverInterfaceCardRegistersAfterRestart();
    void storedCardConfiguredAndNoticedAtExit();
    void rs485ProbeRegistersTwoCards();
    void serialScanFindsCardAt9600();
};

void TestSearchE2e::networkSearchFindsThreeCards()
{
    // Outside the namespace the test only spawns this executable inside one and returns its
    // verdict; the child has SIGN_SEARCH_NETNS set and runs the body below.
    if (!InNamespace())
        return RunInNamespace("networkSearchFindsThreeCards");
    auto a = NetworkCard(QStringLiteral("192.168.1.20"), 0);
    auto b = NetworkCard(QStringLiteral("192.168.1.21"), 1);
    auto c = NetworkCard(QStringLiteral("192.168.2.5"), 2);
    QVERIFY(a->BindUdp(QStringLiteral("192.168.1.20")));
    QVERIFY(b->BindUdp(QStringLiteral("192.168.1.21")));
    QVERIFY(c->BindUdp(QStringLiteral("192.168.2.5")));
    SearchSide side;
    ServerSide(side);
    // Up to 30 s for all three cards to be online; then the list must hold exactly three cards and
    // three nodes with image 2.
    QVERIFY(SearchUntil(side, [&] { return side.OnlineCards() == 3; }, 30000));
    QCOMPARE(side.Cards.Count(), 3);
    QCOMPARE(side.NodesWithImage(2), 3);
    QVERIFY(a->IsConnected() && b->IsConnected() && c->IsConnected());
    // The card off the segment got the first free address (.99 answers pings).
    TFIXModem *moved = side.Cards.FindByInnerCode(c->Profile().InnerCodeText());
    QVERIFY(moved);
    // The discovery list is matched by MAC, so the card's raw Mac bytes are turned into a
    // MacAddress to find its entry.
    const MacAddress cMac = MacAddress::FromBytes(c->Profile().Mac).Value;
    const auto found = std::find_if(side.Discovery.FoundList.cbegin(), side.Discovery.FoundList.cend(),
                                    [&cMac](const FoundCard &f) { return f.Mac == cMac; });
    QVERIFY(found != side.Discovery.FoundList.cend());
    QCOMPARE(found->Ip.Text(), QStringLiteral("192.168.1.98"));
    // Connected, the card keeps the MAC it told over UDP (no ARP entry here).
    QCOMPARE(moved->MacAddress, cMac.DecimalText());
    QCOMPARE(CardProfile::IpText(c->Profile().Ip), QStringLiteral("192.168.1.98"));
    QCOMPARE(CardProfile::IpText(a->Profile().Ip), QStringLiteral("192.168.1.20"));
    // Every card, moved or not, must now point at the address and port that ServerSide opened.
    for (VirtualCard *card : {a.get(), b.get(), c.get()}) {
        QCOMPARE(CardProfile::IpText(card->Profile().ServerIp), QStringLiteral("192.168.1.100"));
        QCOMPARE(card->Profile().ServerPort, quint16(8900));
    }
    // A second search finds the same three, nothing twice.
    QVERIFY(SearchUntil(side, [&] {
        // The second search is done only when the found list still has exactly three entries and
        // each is marked Configured; the card list must also stay at three, so nothing was entered
        // twice.
        return side.Discovery.FoundList.size() == 3
               && std::all_of(side.Discovery.FoundList.cbegin(), side.Discovery.FoundList.cend(),
                              [](const FoundCard &f) { return f.Configured; });
    }, 15000));
    QCOMPARE(side.Cards.Count(), 3);
}

void TestSearchE2e::serverInterfaceCardRegistersAfterRestart()
{
    if (!InNamespace())
        return RunInNamespace("serverInterfaceCardRegistersAfterRestart");
    // The card starts with interface byte 0x33. After the search it must read 0x00 both in its
    // profile and at byte 10 of its effective parameter block.
    auto card = NetworkCard(QStringLiteral("192.168.1.20"), 0, 0x33);
    QVERIFY(card->BindUdp(QStringLiteral("192.168.1.20")));
    SearchSide side;
    ServerSide(side);
    // Stays -1 until the card logs its first "settings written", then holds how many cards the
    // program had listed at that moment.
    int cardsAtWrite = -1;
    QObject::connect(card.get(), &VirtualCard::UdpHandled, [&](const QString &note) {
        if (note == QLatin1String("settings written") && cardsAtWrite < 0)
            cardsAtWrite = side.Cards.Count();
    });
    QVERIFY(SearchUntil(side, [&] { return side.OnlineCards() == 1; }, 30000));
    QCOMPARE(cardsAtWrite, 0); // written back before it was entered
    QCOMPARE(card->Profile().Interface, quint8(0x00));
    QCOMPARE(quint8(card->Profile().EffectiveParamBlock().at(10)), quint8(0));
    QCOMPARE(side.Cards.Count(), 1);
}

void TestSearchE2e::storedCardConfiguredAndNoticedAtExit()
{
    if (!InNamespace())
        return RunInNamespace("storedCardConfiguredAndNoticedAtExit");
    auto card = NetworkCard(QStringLiteral("192.168.1.21"), 0);
    auto far = NetworkCard(QStringLiteral("192.168.2.5"), 1);
    QVERIFY(card->BindUdp(QStringLiteral("192.168.1.21")));
    QVERIFY(far->BindUdp(QStringLiteral("192.168.2.5")));
    SearchSide side;
    ServerSide(side);
    const QString mac = QStringLiteral("0:160:192:1:2:3");
    QVERIFY(side.Discovery.CheckStoredCard(QStringLiteral("192.168.1.21"), mac));
    QVERIFY(!side.Discovery.CheckStoredCard(QStringLiteral("192.168.2.5"), QStringLiteral("0:160:192:1:2:4")));
    QTest::qWait(100); // the UDP binding's wait
    side.Discovery.SendNetConfig(QStringLiteral("192.168.1.21"), mac);
    QTRY_VERIFY_WITH_TIMEOUT(card->IsConnected(), 10000);
    QVERIFY(!far->IsConnected());
    // The counters are connected only after the card is connected, so only notices from
    // SendCloseNotices are counted.
    int notices = 0, farNotices = 0;
    QObject::connect(card.get(), &VirtualCard::CloseNoticeReceived, [&] { ++notices; });
    QObject::connect(far.get(), &VirtualCard::CloseNoticeReceived, [&] { ++farNotices; });
    side.Discovery.SendCloseNotices();
    QTRY_COMPARE_WITH_TIMEOUT(notices, 1, 5000);
    // The extra 300 ms gives a stray notice to the far card time to arrive before its count is
    // checked as zero.
    QTest::qWait(300);
    QCOMPARE(farNotices, 0);
}

void TestSearchE2e::rs485ProbeRegistersTwoCards()
{
    // No namespace is needed here: card a opens the pty bus and card b attaches to the same bus,
    // so both answer on one line.
    CardProfile first;
    CardProfile second = first.Stepped(1);
    VirtualCard a(first), b(second);
    const QString path = a.OpenPty(true);
    QVERIFY(!path.isEmpty());
    b.AttachToBus(a.Bus());
    SearchSide side;
    side.Host.Mode = LinkRs485;
    // Only these two inner codes are wanted; the stranger written later has a code outside this
    // list.
    side.Host.Codes = {first.InnerCodeText(), second.InnerCodeText()};
    side.Links.OpenSerial(CardLinks::SerialMode::Rs485, path, 9600); // opening starts the probe
    QTRY_VERIFY_WITH_TIMEOUT(side.Search.WindowOpen(), 3000);
    QElapsedTimer clock;
    clock.start();
    // Ticks are driven by hand every 500 ms, for up to 15 s, until both cards are online.
    while (side.OnlineCards() < 2 && clock.elapsed() < 15000) {
        side.Search.OnSearchTick();
        QTest::qWait(500);
    }
    QCOMPARE(side.OnlineCards(), 2);
    QCOMPARE(side.Cards.At(0)->LinkKind, int(LinkRs485));
    QCOMPARE(side.NodesWithImage(2), 2);
    QCOMPARE(side.Search.ProbeList.at(0).Answered + side.Search.ProbeList.at(1).Answered, 2);
    // A card whose code is not in the list is ignored.
    CardWire::Identity stranger;
    stranger.Inner = QByteArray::fromHex("0909090909090909");
    // The stranger's identity frame is written straight onto the shared bus as if a third card had
    // answered. The 600 ms wait gives the program time to react before the count is checked.
    a.Bus()->Write(CardWire::Envelope(CardWire::IdentityFrame(stranger), 0x55, 0x00, stranger.Inner));
    QTest::qWait(600);
    QCOMPARE(side.Cards.Count(), 2);
    side.Search.CloseSearch();
}

void TestSearchE2e::serialScanFindsCardAt9600()
{
    // The card opens its pty with false, unlike the bus test, and the search's port list returns
    // only that path, so the scan has exactly one port to try.
    VirtualCard card;
    const QString path = card.OpenPty(false);
    QVERIFY(!path.isEmpty());
    SearchSide side;
    side.Host.Mode = LinkSerial;
    // With Param02 at 9600, the last stored setting must be "<LinkSerial>|<path>|9600".
    side.Host.Param02 = QStringLiteral("9600");
    side.Search.SerialPorts = [path] { return QStringList{path}; };
    QVERIFY(side.Search.StartSearch(CardSearch::Entry::Menu));
    QElapsedTimer clock;
    clock.start();
    // The loop ends when the search window closes by itself; the check below then fails if 15 s
    // passed with the window still open.
    while (side.Search.WindowOpen() && clock.elapsed() < 15000) {
        side.Search.OnSearchTick();
        QTest::qWait(700);
    }
    QVERIFY(!side.Search.WindowOpen());
    QCOMPARE(side.Search.SearchMode, int(CardSearch::SerialScan));
    QCOMPARE(side.Host.CommSettings.size(), 2); // found at the first entry, closed at the next
    QCOMPARE(side.Host.CommSettings.last(), QStringLiteral("%1|%2|9600").arg(int(LinkSerial)).arg(path));
    QCOMPARE(side.Cards.Count(), 1);
    QVERIFY(side.Cards.At(0)->Online);
    QCOMPARE(side.Cards.At(0)->Name, card.Profile().InnerCodeText());
    QCOMPARE(side.NodesWithImage(2), 1);
}

QTEST_GUILESS_MAIN(TestSearchE2e)
#include "tst_searche2e.moc"
