/*
 * Checks the parameter window against virtual cards over three transports: a pseudo-terminal
 * serial line, an RS-485 bus shared by two cards, and UDP plus TCP inside a private network
 * namespace. ParamSide builds the signstudio objects as the main window wires them, and Open hands
 * the window a request, which starts a read at once. Each test then types new values with
 * ChangeParameters, writes them, and checks both the window's status text and the state the
 * virtual card keeps. Timers the window would wait on are driven by calling their handlers
 * directly.
 */
#include "tests/e2e/search/netns.h"
#include "tests/signstudio/comm/fakehost.h"
#include "virtualcard/serialbus.h"
#include "virtualcard/virtualcard.h"

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/codec/classifyreply.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/comm/tcplink.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/tools/frmparamcfgset.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Looks up a message text in the language chosen in initTestCase, so the checks do not depend on
// literal English.
QString Msg(const char *key)
{
    return LangText(TextKind::Messages, QLatin1String(key));
}

// signstudio's side of the parameter window, wired as the main window
// wires it, over the real serial port and UDP socket.
struct ParamSide
{
    // Defer runs each continuation at once, so steps the links would postpone happen inside the
    // calling code. SerialPorts returns an empty list, so no real ports are listed. ListenTo lets
    // the window follow the upload conversation's replies.
    ParamSide()
    {
        Links.Defer = [](int, std::function<void()> then) { then(); };
        Window.SerialPorts = [] { return QStringList(); };
        Window.ListenTo(Conversation);
    }
    // The window is hidden before the serial line closes, so nothing in the window is still
    // working when the port goes away.
    ~ParamSide()
    {
        Window.hide();
        Links.CloseSerial();
    }
    // The model is given 128 by 64 whatever card it stands for, and Cards.Append takes ownership
    // and returns the stored pointer.
    TFIXModem *AddCard(const QString &name, const QString &innerCode, int linkKind, const QString &mac = QString())
    {
        auto card = std::make_unique<TFIXModem>();
        card->Name = name;
        card->InnerCode = innerCode;
        card->LinkKind = linkKind;
        card->MacAddress = mac;
        card->ScreenWidth = 128;
        card->ScreenHeight = 64;
        return Cards.Append(std::move(card));
    }
    // The request marks a named card as selected, with a 144 by 80 screen and the given MAC (empty
    // for serial cards); Prepare also takes the host's codes.
    void Open(const QString &name, const QByteArray &mac = QByteArray())
    {
        CardOperations::ParamWindowRequest request;
        request.Open = true;
        request.NoCardSelected = false;
        request.CardName = name;
        request.ScreenSize = QSize(144, 80);
        request.Mac = mac;
        Window.Prepare(request, Host.Codes);
        Window.show();
    }
    // The members are built in declaration order, and each takes references to the ones above it,
    // so this order must stay. They are destroyed in reverse, with the window first.
    TCardList Cards;
    FakeHost Host{Cards};
    CardLinks Links{Cards, Host};
    UploadConversation Conversation{Cards, Host, Links};
    SerialReplyDispatch Dispatch{Cards, Links, Conversation};
    CardOperations Operations{Cards, Host, Links};
    NetDiscovery Discovery{Cards, Host, Links};
    TfrmParamCfgSet Window{Cards, Host, Links, Operations, &Discovery};
};

// Builds a 128 by 64 card with two colour planes. A non-zero n returns p.Stepped(n) instead, which
// the bus test uses for its second card.
CardProfile Profile(int n = 0)
{
    CardProfile p;
    p.Width = 128;
    p.Height = 64;
    p.ColourPlanes = 2;
    return n ? p.Stepped(n) : p;
}

// New values typed into the window: 13 static scan (b), row order last.
void ChangeParameters(TfrmParamCfgSet &w, int width, int height)
{
    // Each edit uses a value that differs from what the card reports, so a later read shows
    // whether the write took effect.
    w.edtPLen->setText(QString::number(width));
    w.edtPHeight->setText(QString::number(height));
    w.cmdScan->setCurrentIndex(13);
    w.cmdRowOrder->setCurrentIndex(3);
    w.cmdNLamp->setCurrentIndex(6);
}

} // namespace

class TestParamsE2E : public QObject
{
    Q_OBJECT
private slots:
    // Registering TcpLink pointers and ReplyInfo lets them travel through queued signals and
    // signal spies. SetLanguage fixes the texts that Msg returns.
    void initTestCase()
    {
        qRegisterMetaType<TcpLink *>();
        qRegisterMetaType<ReplyInfo>();
        SetLanguage(true, 2);
    }
    void serialLineReadAndWrite();
    void busReadAndWriteReachOnlyThatCard();
    void unansweredWriteFailsAfterSpan();
    void udpReadWriteAndTemporaryAddress();
};

void TestParamsE2E::serialLineReadAndWrite()
{
    VirtualCard card(Profile());
    const QString path = card.OpenPty(false);
    QVERIFY(!path.isEmpty());
    ParamSide side;
    side.Host.Mode = LinkSerial;
    side.Host.Param01 = path;
    side.Host.Param02 = QStringLiteral("9600");
    // The RS-232 line is opened at 9600 before any card model exists, and the test stops early if
    // it fails to open.
    side.Links.OpenSerial(CardLinks::SerialMode::Rs232, path, 9600);
    QVERIFY(side.Links.SerialOpen());
    side.AddCard(QStringLiteral("Line"), card.Profile().InnerCodeText(), LinkSerial);

    // The AddCard name must match the name passed here, so the window can find the card model.
    side.Open(QStringLiteral("Line")); // reads at once
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.StatusText(), Msg("tip_params_read"), 5000);
    QCOMPARE(side.Window.edtPLen->text(), QStringLiteral("128"));
    QCOMPARE(side.Window.edtPHeight->text(), QStringLiteral("64"));
    // The profile has two colour planes, and the window shows this as colour index 1.
    QCOMPARE(side.Window.cbColor->currentIndex(), 1);

    QSignalSpy written(&card, &VirtualCard::ParamsWritten);
    ChangeParameters(side.Window, 96, 48);
    // Baud index 0 is the 9600 rate the line is already open at, so the line keeps working after
    // the write.
    side.Window.cbBaud->setCurrentIndex(0);
    side.Window.btWrite();
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.StatusText(), Msg("tip_params_written"), 5000);
    QCOMPARE(written.count(), 1);
    // The check-span timer must stop once the write is confirmed, or it would later overwrite the
    // success status.
    QVERIFY(!side.Window.tCheckSpan.isActive());
    const QByteArray block = card.Profile().EffectiveParamBlock();
    QCOMPARE(int(quint8(block.at(0))), 21);
    QCOMPARE(int(quint8(block.at(16)) & 0x0F), 14);
    QCOMPARE(card.Profile().Width, 96);
    // Changing the width from 128 to 96 is reported to the host as exactly one resize.
    QCOMPARE(side.Host.Resized.size(), 1);

    // The next read shows what was written.
    side.Window.edtPLen->clear();
    side.Window.cmdScan->setCurrentIndex(-1);
    side.Window.btRead();
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.edtPLen->text(), QStringLiteral("96"), 5000);
    QCOMPARE(side.Window.edtPHeight->text(), QStringLiteral("48"));
    QCOMPARE(side.Window.cmdScan->currentIndex(), 13);
    QCOMPARE(side.Window.cmdRowOrder->currentIndex(), 3);
    QCOMPARE(side.Window.cmdNLamp->currentIndex(), 6);
}

void TestParamsE2E::busReadAndWriteReachOnlyThatCard()
{
    VirtualCard first(Profile(0));
    CardProfile secondProfile = Profile(1);
    secondProfile.Width = 160;
    VirtualCard second(secondProfile);
    // OpenPty(true) opens a bus, and the second card joins it, so both cards hear every frame on
    // the line.
    const QString path = first.OpenPty(true);
    QVERIFY(!path.isEmpty());
    second.AttachToBus(first.Bus());
    ParamSide side;
    side.Host.Mode = LinkRs485;
    side.Host.Param01 = path;
    side.Host.Param02 = QStringLiteral("9600");
    side.Links.OpenSerial(CardLinks::SerialMode::Rs485, path, 9600);
    QVERIFY(side.Links.SerialOpen());
    side.AddCard(QStringLiteral("A"), first.Profile().InnerCodeText(), LinkRs485);
    side.AddCard(QStringLiteral("B"), second.Profile().InnerCodeText(), LinkRs485);
    QSignalSpy firstFrames(&first, &VirtualCard::FrameReceived);
    QSignalSpy firstWritten(&first, &VirtualCard::ParamsWritten);
    QSignalSpy secondWritten(&second, &VirtualCard::ParamsWritten);

    side.Open(QStringLiteral("B"));
    // Card B's width of 160 proves the read reached B and not A, which is 128 wide.
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.edtPLen->text(), QStringLiteral("160"), 5000);
    ChangeParameters(side.Window, 192, 32);
    side.Window.cb485Baud->setCurrentIndex(0);
    side.Window.btWrite();
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.StatusText(), Msg("tip_params_written"), 5000);
    QCOMPARE(secondWritten.count(), 1);
    QCOMPARE(second.Profile().Width, 192);
    QCOMPARE(second.Profile().Height, 32);
    // The write to B must change nothing on A: no write signal, width still 128.
    QCOMPARE(firstWritten.count(), 0);
    QCOMPARE(first.Profile().Width, 128);
    // A may still see frames on the shared bus, but none of them carries command 0xF1 or 0xF2.
    for (const QList<QVariant> &frame : firstFrames)
        QVERIFY(frame.first().toInt() != 0xF1 && frame.first().toInt() != 0xF2);

    side.Window.edtPLen->clear();
    side.Window.btRead();
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.edtPLen->text(), QStringLiteral("192"), 5000);
}

void TestParamsE2E::unansweredWriteFailsAfterSpan()
{
    VirtualCard card(Profile());
    const QString path = card.OpenPty(true);
    QVERIFY(!path.isEmpty());
    ParamSide side;
    side.Host.Mode = LinkRs485;
    side.Host.Param02 = QStringLiteral("9600");
    side.Links.OpenSerial(CardLinks::SerialMode::Rs485, path, 9600);
    QVERIFY(side.Links.SerialOpen());
    // No card on the bus has this inner code.
    side.AddCard(QStringLiteral("Gone"), QStringLiteral("9_9_9_9_9_9_9_9"), LinkRs485);
    QSignalSpy written(&card, &VirtualCard::ParamsWritten);
    side.Open(QStringLiteral("Gone"));
    ChangeParameters(side.Window, 64, 32);
    side.Window.cbColor->setCurrentIndex(0);
    side.Window.cmdOE->setCurrentIndex(0);
    side.Window.cmdDLamp->setCurrentIndex(0);
    side.Window.cmdSContent->setCurrentIndex(0);
    side.Window.cmdDataBit->setCurrentIndex(0);
    side.Window.cmdTrans->setCurrentIndex(0);
    side.Window.cmdCF->setCurrentIndex(0);
    // Nothing answers the write, so only the span timer can end it.
    side.Window.btWrite();
    QCOMPARE(side.Window.StatusText(), Msg("tip_params_writing"));
    QVERIFY(side.Window.tCheckSpan.isActive());
    // The window allows ten seconds before it gives up.
    QCOMPARE(side.Window.tCheckSpan.interval(), 10000);
    // A wait of 1.5 s shows that no card stores the values and that the status is not changed
    // early.
    QTest::qWait(1500);
    QCOMPARE(written.count(), 0);
    QCOMPARE(side.Window.StatusText(), Msg("tip_params_writing"));
    // Calling the handler directly stands in for the ten-second timeout.
    side.Window.OnCheckSpan();
    QCOMPARE(side.Window.StatusText(), Msg("tip_params_write_failed"));
}

void TestParamsE2E::udpReadWriteAndTemporaryAddress()
{
    // Outside the namespace, the test re-runs itself inside one set up by NetNs::SearchSetup and
    // returns, so the fixed addresses below are private to it.
    if (!NetNs::Inside())
        return NetNs::Run(NetNs::SearchSetup, "udpReadWriteAndTemporaryAddress");
    CardProfile profile = Profile();
    profile.Ip = CardProfile::ParseIp(QStringLiteral("192.168.1.20"));
    profile.Interface = 0x00;
    profile.ServerIp = CardProfile::ParseIp(QStringLiteral("192.168.1.100"));
    profile.ServerPort = 8900;
    VirtualCard card(profile);
    // Short restart, reconnect and heartbeat times let the card come back quickly after each write
    // and address change.
    card.SetRestartMs(300);
    card.SetReconnectInterval(300);
    card.SetHeartbeatInterval(200);
    QVERIFY(card.BindUdp(QStringLiteral("192.168.1.20")));

    ParamSide side;
    side.Host.Mode = LinkNetwork;
    side.Host.ServerIp = QStringLiteral("192.168.1.100");
    // The server listens only on .100, the address the card's profile tells it to reach on port
    // 8900.
    side.Links.ListenAddress = QHostAddress(QStringLiteral("192.168.1.100"));
    side.Links.BindUdp(side.Host.ServerIp);
    side.Links.OpenServer(8900);
    QTRY_VERIFY_WITH_TIMEOUT(side.Links.ServerActive(), 3000);
    QStringList peers;
    // Records the peer address of every read, so the test can tell which source address the card
    // connects from.
    QObject::connect(&side.Links, &CardLinks::SocketRead, &side.Links,
                     [&peers](TcpLink *link, const QByteArray &) { peers << link->PeerAddress().toString(); });
    QVERIFY(card.ConnectToServer(QStringLiteral("192.168.1.100"), 8900));
    // Before: the system picks the source (every address is on this machine).
    QTRY_VERIFY_WITH_TIMEOUT(!peers.isEmpty(), 5000);
    // Before the address change the card must not use .21 as its source.
    QVERIFY(!peers.contains(QStringLiteral("192.168.1.21")));

    const QByteArray mac = card.Profile().Mac;
    side.AddCard(QStringLiteral("Net"), card.Profile().InnerCodeText(), LinkNetwork, card.Profile().MacText());
    // The window can only reach the card by UDP once discovery lists its MAC at .20.
    side.Discovery.AddOrUpdateFound(MacAddress::FromBytes(mac).Value, Ipv4Address::FromOctets(192, 168, 1, 20));
    side.Open(QStringLiteral("Net"), mac);
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.StatusText(), Msg("tip_params_read"), 5000);
    QCOMPARE(side.Window.edtPLen->text(), QStringLiteral("128"));
    QCOMPARE(side.Window.edtIP[3]->text(), QStringLiteral("20"));
    QCOMPARE(side.Window.edtC[2]->text(), QStringLiteral("255"));
    QCOMPARE(side.Window.edtPort->text(), QStringLiteral("8900"));

    // Write over UDP; the card restarts with the new values.
    QSignalSpy written(&card, &VirtualCard::ParamsWritten);
    ChangeParameters(side.Window, 128, 96);
    side.Window.btWrite();
    // Calling OnWriteWait directly ends the wait instead of letting the timer run out.
    QVERIFY(side.Window.tWriteWait.isActive());
    side.Window.OnWriteWait();
    QCOMPARE(side.Window.StatusText(), Msg("tip_params_written"));
    QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 5000);
    QCOMPARE(card.Profile().Height, 96);
    // The Interface byte is written back unchanged as 0x00.
    QCOMPARE(card.Profile().Interface, quint8(0x00));
    side.Window.edtPHeight->clear();
    side.Window.btRead();
    QTRY_COMPARE_WITH_TIMEOUT(side.Window.edtPHeight->text(), QStringLiteral("96"), 5000);

    // A temporary address: the card connects from it.
    side.Window.Ping = [](const QString &, std::function<void(bool)> done) { done(false); };
    side.Window.edtIP[3]->setText(QStringLiteral("21"));
    peers.clear();
    side.Window.btSet();
    QCOMPARE(side.Window.StatusText(), Msg("tip_IP_config"));
    // Discovery's entry moves to .21 as soon as Set is pressed, before the card has taken the
    // address.
    QCOMPARE(side.Discovery.FoundList.at(0).Ip.Text(), QStringLiteral("192.168.1.21"));
    // Two handler calls stand in for two ticks of the config timer before the status says
    // complete.
    side.Window.OnConfigWait();
    side.Window.OnConfigWait();
    QCOMPARE(side.Window.StatusText(), Msg("tip_config_complete"));
    QTRY_COMPARE_WITH_TIMEOUT(CardProfile::IpText(card.Profile().Ip), QStringLiteral("192.168.1.21"), 5000);
    // The card reconnects to the server from its new address, so the recorded peers show .21.
    QTRY_VERIFY_WITH_TIMEOUT(peers.contains(QStringLiteral("192.168.1.21")), 5000);
    // The card disconnects while the side's server is still listening.
    card.DisconnectFromServer();
}

QTEST_MAIN(TestParamsE2E)
#include "tst_paramse2e.moc"
