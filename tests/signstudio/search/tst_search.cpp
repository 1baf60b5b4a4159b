/*
 * Tests card discovery and registration: network search over UDP, RS-485 probing, serial port
 * scanning and identity replies. SearchRig wires the real CardLinks, NetDiscovery, CardSearch and
 * registration objects to a fake host, a fake serial link and a recording UDP socket. Deferred
 * calls run at once and pings are answered from a set, so each case runs synchronously and can
 * count what was sent. Replies are built by hand with Item, Block, InfoReply and SearchReply, then
 * fed in through RecordingUdp::Receive or the fake link.
 */
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardsearch.h"
#include "signstudio/comm/icmpping.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/serialcardregistration.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlist.h"
#include "common/net/adapterinfo.h"
#include "tests/signstudio/comm/cardwire.h"
#include "tests/signstudio/comm/fakehost.h"
#include "tests/signstudio/comm/fakelink.h"
#include "tests/signstudio/comm/ptypair.h"
#include "tests/signstudio/search/recordingudp.h"

#include <QRandomGenerator>
#include <QSet>
#include <QTest>

namespace {

// One UDP item written out by hand: A1, tag, length, data, FF.
QByteArray Item(quint8 tag, const QByteArray &data)
{
    // The length byte is data.size() cut to eight bits. For example, Item(0x18, 22C4) gives A1 18
    // 02 22 C4 FF.
    return QByteArray(1, char(0xA1)) + char(tag) + char(data.size()) + data + char(0xFF);
}

// The 17 parameter bytes: scan 01, OE 01, width, height, colour 02,
// brightness, polarity, RS-485 address 05, interface, baud, speed, ...
QByteArray Block(quint8 interfaceByte, int width = 128, int height = 32)
{
    // Width and height go in big-endian at bytes 2-3 and 4-5, and the interface goes at byte 11.
    // For width 128, bytes 2-3 become 00 80.
    QByteArray b = QByteArray::fromHex("0101000000000200000005000022000000");
    b[2] = char(width >> 8);
    b[3] = char(width & 0xFF);
    b[4] = char(height >> 8);
    b[5] = char(height & 0xFF);
    b[11] = char(interfaceByte);
    // Byte 16 is 0x40 in every block built here; serverInterfaceIsWrittenBackFirst expects it
    // zeroed in the block written back.
    b[16] = char(0x40);
    return b;
}

QByteArray InfoReply(const QByteArray &mac, const QByteArray &ip, quint8 interfaceByte,
                     const QByteArray &inner = QByteArray::fromHex("0102030405060708"), int version = 60)
{
    // By tag, the items carry the MAC, the card IP, a mask, the server IP, port 22C4, the version,
    // the parameter block and the inner code. The default inner code makes the card name
    // 1_2_3_4_5_6_7_8.
    QByteArray r = Item(0x04, mac) + Item(0x05, ip) + Item(0x06, QByteArray::fromHex("FFFFFF00"))
                   + Item(0x17, QByteArray::fromHex("C0A80164")) + Item(0x18, QByteArray::fromHex("22C4"))
                   + Item(0x20, QByteArray(1, char(version))) + Item(0x21, Block(interfaceByte))
                   + Item(0x22, inner);
    // A last item with tag 7E and 100 zero bytes ends the reply.
    return r + Item(0x7E, QByteArray(100, '\0'));
}

QByteArray SearchReply(const QByteArray &mac, const QByteArray &ip, int version)
{
    // The reply is 36 bytes: A1 01, then length 32 (the size minus the four bytes at 0, 1, 2 and
    // 35), the IP at 8..11, the MAC at 16..21, the version at 34 and FF at 35.
    QByteArray r(36, '\0');
    r[0] = char(0xA1);
    r[1] = 0x01;
    r[2] = char(32);
    r.replace(8, 4, ip);
    r.replace(16, 6, mac);
    r[34] = char(version);
    r[35] = char(0xFF);
    return r;
}

// The two MACs differ only in the last byte.
const QByteArray MacA = QByteArray::fromHex("00A0C0010203");
const QByteArray MacB = QByteArray::fromHex("00A0C0010204");

struct SearchRig
{
    SearchRig()
    {
        // Deferred work runs at once and its delay is recorded, so tests can count waits such as
        // PingGapMs without sleeping.
        Links.Defer = [this](int ms, std::function<void()> then) {
            Waits.append(ms);
            then();
        };
        // A fixed clock keeps anything time-dependent the same on every run.
        Links.Now = [] { return QDateTime(QDate(2026, 12, 11), QTime(11, 49, 17)); };
        // A ping succeeds only for addresses placed in Answering, and every address pinged is
        // logged in order.
        Discovery.Ping = [this](const QString &address, std::function<void(bool)> done) {
            Pinged.append(address);
            done(Answering.contains(address));
        };
        Discovery.Adapters = [] {
            TAdapterInfo a;
            a.AdapterIP = QStringLiteral("192.168.1.100");
            a.AdapterMask = QStringLiteral("255.255.255.0");
            return QList<TAdapterInfo>{a};
        };
        Discovery.FlushArpEntry = [this](const QString &address) { Flushed.append(address); };
        // With no serial ports, a menu search in serial mode has nothing to scan.
        Search.SerialPorts = [] { return QStringList(); };
        // Search listens to the dispatcher before any reply is injected.
        Search.ListenTo(Dispatch);
        Host.ServerIp = QStringLiteral("192.168.1.100");
        // The fake link is opened before any case writes to it or injects into it.
        Serial->Open();
    }
    TCardList Cards;
    FakeHost Host{Cards};
    // Members are built in declaration order, so Cards, Host, Serial and Udp exist before Links
    // takes them, and each later object gets only objects declared above it.
    FakeLink *Serial = new FakeLink;
    RecordingUdp *Udp = new RecordingUdp;
    CardLinks Links{Cards, Host, Serial, Udp};
    UploadConversation Conversation{Cards, Host, Links};
    SerialReplyDispatch Dispatch{Cards, Links, Conversation};
    NetDiscovery Discovery{Cards, Host, Links};
    CardSearch Search{Cards, Host, Links, Discovery};
    SerialCardRegistration Registration{Cards, Host, Links, &Search};
    QList<int> Waits;
    QStringList Pinged;
    QSet<QString> Answering;
    QStringList Flushed;

    // Ticks until the window closes (bounded); returns the number of ticks.
    int TickToClose(int max = 100)
    {
        int ticks = 0;
        while (Search.WindowOpen() && ticks < max) {
            Search.OnSearchTick();
            ++ticks;
        }
        return ticks;
    }
    int Broadcasts(const QByteArray &bytes) const
    {
        int n = 0;
        for (const auto &d : Udp->Datagrams)
            n += d.Bytes == bytes && d.To == QHostAddress(QHostAddress::Broadcast) && d.Port == 8800;
        return n;
    }
};

// Range(99, 2) gives 99, 98, ..., 2, and Range(3, 3) gives just 3. The end test comes after the
// append, and a step of plus or minus one always reaches to.
QList<int> Range(int from, int to) // inclusive, either direction
{
    QList<int> out;
    const int step = from <= to ? 1 : -1;
    for (int i = from;; i += step) {
        out << i;
        if (i == to)
            break;
    }
    return out;
}

} // namespace

class TestCardSearch : public QObject
{
    Q_OBJECT
private slots:
    // The message texts compared in searchSwitchOffRefuses depend on the language set here, once
    // before all cases.
    void initTestCase() { SetLanguage(true, 2); }
    void candidateHosts_data();
    void candidateHosts();
    void usableAddress_data();
    void usableAddress();
    void maskOfTheServersAdapter();
    void freeAddressSkipsAnsweredPings();
    void freeAddressWhenEveryCandidateAnswers();
    void forgetFoundWalk();
    void searchReplyAsksForInformation_data();
    void searchReplyAsksForInformation();
    void infoReplyConfiguresOnce();
    void cardOutsideSegmentGetsFreeAddress();
    void serverInterfaceIsWrittenBackFirst();
    void connectedCardConfiguredAgainStaysOnline();
    void loopbackServerRegistersNothing();
    void storedCardSegmentCheck_data();
    void storedCardSegmentCheck();
    void closeNoticesGoApart();
    void badDatagramsNeverCrashNorLeaveSegment();
    void networkSearchTicks();
    void loopbackServerSearchSendsNothing();
    void rs485ProbeTicks_data();
    void rs485ProbeTicks();
    void probeSkipsAnsweredCodes();
    void searchSwitchOffRefuses();
    void entriesChooseTheMode_data();
    void entriesChooseTheMode();
    void serialScanTicks();
    void serialScanSkipsPortThatDoesNotOpen();
    void serialScanPairRule_data();
    void serialScanPairRule();
    void serialIdentityReplacesProject();
    void busIdentityOnlyForProbedCodes();
    void unreadableIdentityIsDropped();
    void icmpEchoOnLoopback();
};

void TestCardSearch::candidateHosts_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QList<int>>("expected");
    // Mask 0 gives the same list as 255.255.255.0. Hosts run downward from just below the server
    // to the lowest host, then upward from just above it to the highest, leaving out the server,
    // the network address and the broadcast address.
    QTest::newRow("/24, server 100") << 100 << 0 << (Range(99, 2) + Range(101, 254));
    QTest::newRow("mask 255.255.255.0") << 100 << 0 << (Range(99, 2) + Range(101, 254));
    // .192 puts server 70 in the block 64..127, so the hosts are 65..126: 69 down to 65, then 71
    // up to 126.
    QTest::newRow("mask .192, server 70") << 70 << 192 << (Range(69, 65) + Range(71, 126));
    // .255 leaves no host at all.
    QTest::newRow("mask .255") << 70 << 255 << QList<int>();
    // .252 puts 101 in the block 100..103. Of the hosts 101 and 102, only 102 is not the server.
    QTest::newRow("mask .252, server 101") << 101 << 252 << QList<int>{102};
    QTest::newRow("server at the low end") << 2 << 0 << Range(3, 254);
    // Counting stops at the first 0 bit.
    QTest::newRow("mask .160 is taken as .128") << 200 << 160 << (Range(199, 129) + Range(201, 254));
}

void TestCardSearch::candidateHosts()
{
    QFETCH(int, server);
    QFETCH(int, mask);
    QFETCH(QList<int>, expected);
    // The static helper is tested without a rig, from the last octets of the server address and
    // the mask.
    QCOMPARE(NetDiscovery::CandidateHostsFor(server, mask), expected);
}

void TestCardSearch::usableAddress_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<bool>("usable");
    QTest::newRow("in range") << "192.168.1.70" << true;
    QTest::newRow("low end") << "192.168.1.65" << true;
    QTest::newRow("high end") << "192.168.1.126" << true;
    QTest::newRow("network address") << "192.168.1.64" << false;
    QTest::newRow("broadcast") << "192.168.1.127" << false;
    QTest::newRow("the server itself") << "192.168.1.100" << false;
    QTest::newRow("other segment") << "192.168.2.70" << false;
    QTest::newRow("other network") << "10.168.1.70" << false;
}

void TestCardSearch::usableAddress()
{
    QFETCH(QString, card);
    QFETCH(bool, usable);
    SearchRig rig;
    // With .192 around server .100, the usable hosts are 65..126 minus 100, which matches the
    // rows.
    rig.Discovery.NetworkMask = Ipv4Address::FromOctets(255, 255, 255, 192);
    rig.Discovery.BuildCandidateHosts(QStringLiteral("192.168.1.100"));
    QCOMPARE(rig.Discovery.IsUsableAddress(Ipv4Address::FromText(card).Value), usable);
}

void TestCardSearch::maskOfTheServersAdapter()
{
    TAdapterInfo a, b;
    a.AdapterIP = QStringLiteral("10.0.0.5");
    a.AdapterMask = QStringLiteral("255.0.0.0");
    b.AdapterIP = QStringLiteral("192.168.1.100");
    b.AdapterMask = QStringLiteral("255.255.x.192");
    // Only the adapter carrying the server address counts. Its unreadable octet 'x' reads as 0,
    // giving 255.255.0.192.
    QCOMPARE(NetDiscovery::MaskOfAdapter({a, b}, QStringLiteral("192.168.1.100")),
             Ipv4Address::FromOctets(255, 255, 0, 192));
    // A server address found on no adapter falls back to 255.255.255.0.
    QCOMPARE(NetDiscovery::MaskOfAdapter({a, b}, QStringLiteral("172.16.0.1")),
             Ipv4Address::FromOctets(255, 255, 255, 0));
}

void TestCardSearch::freeAddressSkipsAnsweredPings()
{
    SearchRig rig;
    // The rig's adapter gives a /24 segment, so candidates start at 99 and go down.
    rig.Discovery.SubnetMaskOf(QStringLiteral("192.168.1.100"));
    rig.Answering = {QStringLiteral("192.168.1.99"), QStringLiteral("192.168.1.98")};
    std::optional<Ipv4Address> first, second;
    rig.Discovery.PickFreeAddress(Ipv4Address::FromOctets(192, 168, 2, 5), Ipv4Address::FromOctets(192, 168, 1, 100),
                                  [&first](std::optional<Ipv4Address> a) { first = a; });
    QVERIFY(first);
    QCOMPARE(first->Text(), QStringLiteral("192.168.1.97"));
    QCOMPARE(rig.Pinged, (QStringList{"192.168.1.99", "192.168.1.98", "192.168.1.97"}));
    // There is one gap between each pair of pings: three pings, two waits.
    QCOMPARE(rig.Waits.count(NetDiscovery::PingGapMs), 2);
    // The next card gets the next free one.
    rig.Discovery.PickFreeAddress(Ipv4Address::FromOctets(10, 0, 0, 9), Ipv4Address::FromOctets(192, 168, 1, 100),
                                  [&second](std::optional<Ipv4Address> a) { second = a; });
    QVERIFY(second);
    QCOMPARE(second->Text(), QStringLiteral("192.168.1.96"));
    // Addresses handed out leave the candidate list, so the next card cannot be given the same
    // one.
    QVERIFY(!rig.Discovery.CandidateHosts.contains(97));
    QVERIFY(!rig.Discovery.CandidateHosts.contains(96));
}

void TestCardSearch::freeAddressWhenEveryCandidateAnswers()
{
    SearchRig rig;
    // A /30 around 101 leaves 102 as the only candidate.
    rig.Discovery.NetworkMask = Ipv4Address::FromOctets(255, 255, 255, 252);
    rig.Discovery.BuildCandidateHosts(QStringLiteral("192.168.1.101"));
    rig.Answering = {QStringLiteral("192.168.1.102")};
    bool called = false;
    // The result is preset to a value so the test sees the callback replace it with nothing.
    std::optional<Ipv4Address> result = Ipv4Address();
    rig.Discovery.PickFreeAddress(Ipv4Address::FromOctets(192, 168, 2, 5), Ipv4Address::FromOctets(192, 168, 1, 101),
                                  [&](std::optional<Ipv4Address> a) {
                                      called = true;
                                      result = a;
                                  });
    QVERIFY(called);
    QVERIFY(!result); // an occupied address is never handed out
}

void TestCardSearch::forgetFoundWalk()
{
    SearchRig rig;
    const MacAddress a = MacAddress::FromBytes(MacA).Value, b = MacAddress::FromBytes(MacB).Value;
    const MacAddress c = MacAddress::FromBytes(QByteArray::fromHex("00A0C0010205")).Value;
    // AddOrUpdateFound returns true for a new MAC. For a known MAC it returns false and updates
    // the IP in place, so entry 1 now holds 1.1.1.9.
    QVERIFY(rig.Discovery.AddOrUpdateFound(a, Ipv4Address::FromOctets(1, 1, 1, 1)));
    QVERIFY(rig.Discovery.AddOrUpdateFound(b, Ipv4Address::FromOctets(1, 1, 1, 2)));
    QVERIFY(rig.Discovery.AddOrUpdateFound(c, Ipv4Address::FromOctets(1, 1, 1, 3)));
    QVERIFY(!rig.Discovery.AddOrUpdateFound(b, Ipv4Address::FromOctets(1, 1, 1, 9)));
    QCOMPARE(rig.Discovery.FoundList.at(1).Ip, Ipv4Address::FromOctets(1, 1, 1, 9));
    for (FoundCard &f : rig.Discovery.FoundList)
        f.Configured = true;
    // ForgetFound keeps the list length, blanks the forgotten entry's MAC, and clears Configured
    // from the start of the list through that entry.
    rig.Discovery.ForgetFound(b);
    QCOMPARE(rig.Discovery.FoundList.size(), 3);
    QVERIFY(!rig.Discovery.FoundList.at(0).Configured);
    QCOMPARE(rig.Discovery.FoundList.at(1).Mac, MacAddress());
    QVERIFY(!rig.Discovery.FoundList.at(1).Configured);
    QVERIFY(rig.Discovery.FoundList.at(2).Configured); // the walk stopped before it
    // Forgotten, the card is new again when it answers.
    QVERIFY(rig.Discovery.AddOrUpdateFound(b, Ipv4Address::FromOctets(1, 1, 1, 2)));
}

void TestCardSearch::searchReplyAsksForInformation_data()
{
    QTest::addColumn<QByteArray>("ip");
    QTest::addColumn<int>("version");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("to");
    QTest::newRow("version 54: by MAC") << QByteArray::fromHex("C0A80114") << 54
                                        << QByteArray::fromHex("A14406" "00A0C0010203" "FF") << "255.255.255.255";
    QTest::newRow("version 53: by IP") << QByteArray::fromHex("C0A80114") << 53
                                       << QByteArray::fromHex("A1140200" "00FF") << "192.168.1.20";
    QTest::newRow("version 53 off the segment: by MAC")
        << QByteArray::fromHex("C0A80205") << 53 << QByteArray::fromHex("A14406" "00A0C0010203" "FF")
        << "255.255.255.255";
}

void TestCardSearch::searchReplyAsksForInformation()
{
    QFETCH(QByteArray, ip);
    QFETCH(int, version);
    QFETCH(QByteArray, expected);
    QFETCH(QString, to);
    SearchRig rig;
    rig.Discovery.SubnetMaskOf(rig.Host.ServerIp);
    rig.Udp->Receive(SearchReply(MacA, ip, version));
    // The request goes out after a DatagramWaitMs deferral, which the rig records instead of
    // waiting.
    QVERIFY(rig.Waits.contains(NetDiscovery::DatagramWaitMs));
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    QCOMPARE(rig.Udp->Datagrams.at(0).Bytes, expected);
    QCOMPARE(rig.Udp->Datagrams.at(0).To, QHostAddress(to));
    QCOMPARE(rig.Udp->Datagrams.at(0).Port, quint16(8800));
    // Status slot 4 shows the server address.
    QCOMPARE(rig.Host.Status.value(4), QStringLiteral("192.168.1.100"));
}

void TestCardSearch::infoReplyConfiguresOnce()
{
    SearchRig rig;
    rig.Discovery.SubnetMaskOf(rig.Host.ServerIp);
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80114"), 0x00));
    // Server address to the card: MAC, its IP, mask, server IP, port 8900.
    const QByteArray setServer = QByteArray::fromHex("A16014" "00A0C0010203" "C0A80114" "FFFFFF00" "C0A80164" "22C4" "FF");
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    QCOMPARE(rig.Broadcasts(setServer), 1);
    // The card's address is flushed from the ARP table once.
    QCOMPARE(rig.Flushed, QStringList{"192.168.1.20"});
    QCOMPARE(rig.Cards.Count(), 1);
    TFIXModem *card = rig.Cards.At(0);
    // The name is the inner code 01..08 written as decimal bytes joined by '_'. The MAC is
    // likewise written in decimal and joined by colons, so 00 A0 C0 01 02 03 becomes
    // 0:160:192:1:2:3.
    QCOMPARE(card->Name, QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(card->IpAddress, QStringLiteral("192.168.1.20"));
    QCOMPARE(card->MacAddress, QStringLiteral("0:160:192:1:2:3"));
    QCOMPARE(card->LinkKind, int(LinkNetwork));
    QCOMPARE(card->ScreenWidth, 128);
    QCOMPARE(card->ColourCode, 57); // colour byte 02: double colour
    // The new card gets one tree node with image 1 and becomes the current card.
    QCOMPARE(rig.Host.Nodes, (QList<QPair<QString, int>>{{"1_2_3_4_5_6_7_8", 1}}));
    QCOMPARE(rig.Links.CurrentCardName, QStringLiteral("1_2_3_4_5_6_7_8"));
    // Again from the same card: nothing sent, nothing entered twice.
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80114"), 0x00));
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    QCOMPARE(rig.Cards.Count(), 1);
    QCOMPARE(rig.Host.Nodes.size(), 1);
}

void TestCardSearch::cardOutsideSegmentGetsFreeAddress()
{
    SearchRig rig;
    rig.Discovery.SubnetMaskOf(rig.Host.ServerIp);
    rig.Answering = {QStringLiteral("192.168.1.99")};
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80205"), 0x00));
    QCOMPARE(rig.Broadcasts(QByteArray::fromHex("A16014" "00A0C0010203" "C0A80162" "FFFFFF00" "C0A80164" "22C4" "FF")), 1);
    QCOMPARE(rig.Cards.At(0)->IpAddress, QStringLiteral("192.168.1.98"));
    QCOMPARE(rig.Discovery.FoundList.at(0).Ip.Text(), QStringLiteral("192.168.1.98"));
    // A second card outside the segment gets the next address.
    rig.Udp->Receive(InfoReply(MacB, QByteArray::fromHex("0A000001"), 0x00, QByteArray::fromHex("0102030405060709")));
    QCOMPARE(rig.Cards.Count(), 2);
    QCOMPARE(rig.Cards.At(1)->IpAddress, QStringLiteral("192.168.1.97"));
}

void TestCardSearch::serverInterfaceIsWrittenBackFirst()
{
    SearchRig rig;
    rig.Discovery.SubnetMaskOf(rig.Host.ServerIp);
    // With interface byte 0x33 instead of 0x00, the card is not registered yet; its parameter
    // block is written back first.
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80114"), 0x33));
    // The block as read, with RS-485 address, interface and byte 16 set to 00.
    QByteArray block = Block(0x00);
    block[10] = 0;
    block[16] = 0;
    // The datagram is tag 30 addressed by MAC, then item 51 with the 17-byte block, giving 10 + 21
    // = 31 bytes.
    const QByteArray write = QByteArray::fromHex("A13006" "00A0C0010203" "FF") + Item(0x51, block);
    QCOMPARE(write.size(), 31);
    QCOMPARE(rig.Udp->Datagrams.size(), 1);
    QCOMPARE(rig.Broadcasts(write), 1);
    QCOMPARE(rig.Cards.Count(), 0);
    // Restarted as a network client it answers again and is registered.
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80114"), 0x00));
    QCOMPARE(rig.Cards.Count(), 1);
    QCOMPARE(rig.Udp->Datagrams.size(), 2);
}

void TestCardSearch::connectedCardConfiguredAgainStaysOnline()
{
    SearchRig rig;
    rig.Discovery.SubnetMaskOf(rig.Host.ServerIp);
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80114"), 0x00));
    // The card is marked online with node image 2 to check that configuring it again leaves both
    // alone.
    rig.Cards.At(0)->Online = true; // it connected
    rig.Host.SetCardNodeImage(rig.Cards.At(0)->Name, 2);
    // A card behind it in the list is written back: the walk unconfigures A.
    rig.Udp->Receive(InfoReply(MacB, QByteArray::fromHex("C0A80115"), 0x00, QByteArray::fromHex("0102030405060709")));
    rig.Udp->Receive(InfoReply(MacB, QByteArray::fromHex("C0A80115"), 0x33, QByteArray::fromHex("0102030405060709")));
    QVERIFY(!rig.Discovery.FoundList.at(0).Configured);
    // A's next reply configures it again without adding a second card or changing its node image.
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("C0A80114"), 0x00));
    QVERIFY(rig.Discovery.FoundList.at(0).Configured);
    QCOMPARE(rig.Cards.Count(), 2);
    QCOMPARE(rig.Host.Nodes.at(0).second, 2);
}

void TestCardSearch::loopbackServerRegistersNothing()
{
    SearchRig rig;
    // Blanks around the loopback address are trimmed before the check. A loopback server takes no
    // card and sends nothing.
    rig.Host.ServerIp = QStringLiteral(" 127.0.0.1 ");
    rig.Udp->Receive(InfoReply(MacA, QByteArray::fromHex("7F000002"), 0x00));
    QCOMPARE(rig.Udp->Datagrams.size(), 0);
    QCOMPARE(rig.Cards.Count(), 0);
}

void TestCardSearch::storedCardSegmentCheck_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<bool>("ok");
    QTest::newRow("in the segment") << "192.168.1.20" << "0:160:192:1:2:3" << true;
    QTest::newRow("other segment") << "192.168.2.20" << "0:160:192:1:2:3" << false;
    QTest::newRow("the server's own address") << "192.168.1.100" << "0:160:192:1:2:3" << false;
    QTest::newRow("unreadable IP") << "192.168.1.x" << "0:160:192:1:2:3" << false;
    // A MAC with only five groups cannot be read.
    QTest::newRow("unreadable MAC") << "192.168.1.20" << "0:160:192:1:2" << false;
}

void TestCardSearch::storedCardSegmentCheck()
{
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    QFETCH(bool, ok);
    SearchRig rig;
    // Only a card that passes the check is added to FoundList.
    QCOMPARE(rig.Discovery.CheckStoredCard(ip, mac), ok);
    QCOMPARE(rig.Discovery.FoundList.size(), ok ? 1 : 0);
    if (ok) // the window sends the server only to a card that passed
        rig.Discovery.SendNetConfig(ip, mac);
    if (ok)
        QCOMPARE(rig.Broadcasts(QByteArray::fromHex("A16014" "00A0C0010203" "C0A80114" "FFFFFF00" "C0A80164" "22C4" "FF")), 1);
    else
        QCOMPARE(rig.Udp->Datagrams.size(), 0);
}

void TestCardSearch::closeNoticesGoApart()
{
    SearchRig rig;
    rig.Discovery.AddOrUpdateFound(MacAddress::FromBytes(MacA).Value, Ipv4Address::FromOctets(192, 168, 1, 20));
    rig.Discovery.AddOrUpdateFound(MacAddress::FromBytes(MacB).Value, Ipv4Address::FromOctets(192, 168, 1, 21));
    // The rig's Defer runs at once, yet the second notice comes only after CloseNoticeGapMs. QTRY
    // therefore spins the event loop, and 20 ms of slack allows for timer coarseness.
    QElapsedTimer clock;
    clock.start();
    rig.Discovery.SendCloseNotices();
    QCOMPARE(rig.Udp->Datagrams.size(), 1); // the first at once, the window closes meanwhile
    QTRY_COMPARE_WITH_TIMEOUT(rig.Udp->Datagrams.size(), 2, 2000);
    QVERIFY(clock.elapsed() >= NetDiscovery::CloseNoticeGapMs - 20);
    // A close notice is A1 61 07, then the MAC, then 00 FF, and cards are notified in FoundList
    // order.
    QCOMPARE(rig.Udp->Datagrams.at(0).Bytes, QByteArray::fromHex("A16107" "00A0C0010203" "00FF"));
    QCOMPARE(rig.Udp->Datagrams.at(1).Bytes, QByteArray::fromHex("A16107" "00A0C0010204" "00FF"));
}

void TestCardSearch::badDatagramsNeverCrashNorLeaveSegment()
{
    SearchRig rig;
    rig.Discovery.SubnetMaskOf(rig.Host.ServerIp);
    // A fixed seed means a failure repeats with the same datagrams.
    QRandomGenerator random(14);
    const QList<QByteArray> seeds = {InfoReply(MacA, QByteArray::fromHex("0A000005"), 0x00),
                                     InfoReply(MacB, QByteArray::fromHex("C0A80114"), 0x33),
                                     SearchReply(MacA, QByteArray::fromHex("08080808"), 53),
                                     SearchReply(MacB, QByteArray::fromHex("C0A80115"), 60)};
    for (int i = 0; i < 3000; ++i) {
        QByteArray d;
        // Every third datagram is random bytes, up to 399 long. Those with odd i also get an A1 01
        // start, so they look like a search reply at first.
        if (i % 3 == 0) {
            d.resize(random.bounded(0, 400));
            for (char &c : d)
                c = char(random.bounded(256));
            if (d.size() > 1 && i % 2) {
                d[0] = char(0xA1);
                d[1] = 0x01;
            }
        } else {
            // The rest are one of the seeds with one to five bytes overwritten, and every fifth is
            // also cut to a random length, possibly empty.
            d = seeds.at(random.bounded(int(seeds.size())));
            const int flips = random.bounded(1, 6);
            for (int f = 0; f < flips && !d.isEmpty(); ++f)
                d[random.bounded(int(d.size()))] = char(random.bounded(256));
            if (i % 5 == 0)
                d.truncate(random.bounded(int(d.size()) + 1));
        }
        rig.Discovery.ProcessDatagram(d, QStringLiteral("192.168.1.100"));
    }
    const quint32 net = QHostAddress(QStringLiteral("192.168.1.0")).toIPv4Address();
    for (const auto &sent : rig.Udp->Datagrams) {
        const bool broadcast = sent.To == QHostAddress(QHostAddress::Broadcast);
        QVERIFY2(broadcast || (sent.To.toIPv4Address() & 0xFFFFFF00) == net, qPrintable(sent.To.toString()));
    }
    QSet<QString> codes;
    for (const auto &card : rig.Cards) {
        QVERIFY2(!codes.contains(card->InnerCode), qPrintable(card->InnerCode));
        codes.insert(card->InnerCode);
        QVERIFY(card->IpAddress.startsWith(QLatin1String("192.168.1.")));
    }
}

void TestCardSearch::networkSearchTicks()
{
    SearchRig rig;
    QVERIFY(rig.Search.StartSearch(CardSearch::Entry::Menu));
    QVERIFY(rig.Search.SearchRunning());
    QCOMPARE(rig.Search.tSearch.interval(), CardSearch::SearchIntervalMs);
    // The window closes after eleven ticks. Each tick broadcasts A1 15 02 00 00 FF, and nothing
    // else is sent.
    QCOMPARE(rig.TickToClose(), 11);
    QCOMPARE(rig.Broadcasts(QByteArray::fromHex("A1150200" "00FF")), 11);
    QCOMPARE(rig.Udp->Datagrams.size(), 11);
    QVERIFY(!rig.Search.SearchRunning());
    QVERIFY(!rig.Search.tSearch.isActive());
    // Closing the window starts the online check at its after-search interval.
    QCOMPARE(rig.Links.tOnOffLine.interval(), CardLinks::OnlineAfterSearchIntervalMs);
    QVERIFY(rig.Links.tOnOffLine.isActive());
}

void TestCardSearch::loopbackServerSearchSendsNothing()
{
    SearchRig rig;
    rig.Host.ServerIp = QStringLiteral("127.0.0.1");
    QVERIFY(rig.Search.StartSearch(CardSearch::Entry::Button));
    QCOMPARE(rig.TickToClose(), 11);
    // Only loopback here: the local address stays 127.0.0.1 and nothing goes out.
    QCOMPARE(rig.Host.ServerIp, HostAddress());
    if (HostAddress() == QLatin1String("127.0.0.1"))
        QCOMPARE(rig.Udp->Datagrams.size(), 0);
}

void TestCardSearch::rs485ProbeTicks_data()
{
    QTest::addColumn<int>("codes");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("ticks");
    // Codes differ only in the last part, which starts at 10. Two codes give Total 20 and 11
    // ticks; ten codes give 33 and 18.
    QTest::newRow("2 codes") << 2 << 20 << 11;
    QTest::newRow("10 codes") << 10 << 33 << 18;
}

void TestCardSearch::rs485ProbeTicks()
{
    QFETCH(int, codes);
    QFETCH(int, total);
    QFETCH(int, ticks);
    SearchRig rig;
    rig.Host.Mode = LinkRs485;
    for (int i = 0; i < codes; ++i)
        rig.Host.Codes << QStringLiteral("1_2_3_4_5_6_7_%1").arg(10 + i);
    QVERIFY(rig.Search.StartSearch(CardSearch::Entry::Button));
    // Unlike the network search, a bus probe leaves SearchRunning false.
    QVERIFY(!rig.Search.SearchRunning()); // the online timer is not held by a bus probe
    QCOMPARE(rig.Search.Total, total);
    QCOMPARE(rig.Search.tSearch.interval(), CardSearch::ProbeIntervalMs);
    QCOMPARE(rig.TickToClose(), ticks);
    QCOMPARE(rig.Serial->Writes.size(), ticks);
    // Each call is an identify in an envelope to the next code, in turn.
    for (int i = 0; i < ticks; ++i) {
        // Each write is an FE98 envelope whose byte 14 is the last part of the code, cycling round
        // the codes (with two codes: 10, 11, 10, ...). The inner frame starts with FE5C at 18 and
        // carries 0x71 at its byte 8.
        const QByteArray &w = rig.Serial->Writes.at(i);
        QCOMPARE(w.left(2), QByteArray::fromHex("FE98"));
        QCOMPARE(quint8(w.at(14)), quint8(10 + i % codes));
        QCOMPARE(w.mid(18, 2), QByteArray::fromHex("FE5C"));
        QCOMPARE(quint8(w.at(18 + 8)), quint8(0x71));
    }
    QCOMPARE(rig.Udp->Datagrams.size(), 0);
}

void TestCardSearch::probeSkipsAnsweredCodes()
{
    SearchRig rig;
    rig.Host.Mode = LinkRs485;
    rig.Host.Codes = {QStringLiteral("1_2_3_4_5_6_7_10"), QStringLiteral("1_2_3_4_5_6_7_11"),
                      QStringLiteral("1_2_3_4_5_6_7_12")};
    rig.Search.StartSearch(CardSearch::Entry::Menu);
    // MarkAnswered returns true only for a code in the list.
    QVERIFY(rig.Search.MarkAnswered(QStringLiteral("1_2_3_4_5_6_7_10")));
    QVERIFY(!rig.Search.MarkAnswered(QStringLiteral("1_2_3_4_5_6_7_99")));
    for (int i = 0; i < 4; ++i)
        rig.Search.OnSearchTick();
    QList<int> called;
    for (const QByteArray &w : rig.Serial->Writes)
        called << quint8(w.at(14));
    // Code 10 has answered, so the calls cycle through 11 and 12 only.
    QCOMPARE(called, (QList<int>{11, 12, 11, 12}));

    // A second rig, with no codes at all.
    SearchRig empty;
    empty.Host.Mode = LinkRs485;
    empty.Search.StartSearch(CardSearch::Entry::Menu);
    empty.Search.OnSearchTick();
    QVERIFY(!empty.Search.WindowOpen()); // nothing to call: closed at once
    QCOMPARE(empty.Serial->Writes.size(), 0);
}

void TestCardSearch::searchSwitchOffRefuses()
{
    SearchRig rig;
    rig.Host.OpenSearch = false;
    // With search switched off, StartSearch refuses and puts the right-click hint in status slot
    // 4.
    QVERIFY(!rig.Search.StartSearch(CardSearch::Entry::Button));
    QVERIFY(!rig.Search.WindowOpen());
    QCOMPARE(rig.Host.Status.value(4),
             QStringLiteral("Has closed the control card search feature, right-click enabled."));
    QCOMPARE(LangText(TextKind::Messages, CardSearch::SwitchTipKey(true)),
             QStringLiteral("Control card search feature has been enabled."));
    QCOMPARE(LangText(TextKind::Messages, CardSearch::SwitchTipKey(false)),
             QStringLiteral("Closed control card search feature."));
}

void TestCardSearch::entriesChooseTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("button");
    QTest::addColumn<int>("expected");
    // The button never picks the serial scan: in serial mode it runs a network search, and only
    // the menu scans ports.
    QTest::newRow("button, network") << int(LinkNetwork) << true << int(CardSearch::NetworkSearch);
    QTest::newRow("button, serial") << int(LinkSerial) << true << int(CardSearch::NetworkSearch);
    QTest::newRow("button, 485") << int(LinkRs485) << true << int(CardSearch::Rs485Probe);
    QTest::newRow("menu, network") << int(LinkNetwork) << false << int(CardSearch::NetworkSearch);
    QTest::newRow("menu, serial") << int(LinkSerial) << false << int(CardSearch::SerialScan);
    QTest::newRow("menu, 485") << int(LinkRs485) << false << int(CardSearch::Rs485Probe);
}

void TestCardSearch::entriesChooseTheMode()
{
    QFETCH(int, mode);
    QFETCH(bool, button);
    QFETCH(int, expected);
    SearchRig rig;
    rig.Host.Mode = LinkKind(mode);
    // An online serial card with node image 2, plus a found MAC, let the test check that starting
    // a search resets them.
    TFIXModem *serialCard = rig.Cards.Append(TFIXModem::Create(LinkSerial, "S", "p", "", "1_1_1_1_1_1_1_1", "", "",
                                                              1, 64, 32, 56, 55, 5, 8));
    serialCard->Online = true;
    rig.Host.Nodes.append({QStringLiteral("S"), 2});
    rig.Discovery.AddOrUpdateFound(MacAddress::FromBytes(MacA).Value, Ipv4Address());
    QVERIFY(rig.Search.StartSearch(button ? CardSearch::Entry::Button : CardSearch::Entry::Menu));
    QCOMPARE(rig.Search.SearchMode, expected);
    // Starting a search empties FoundList and sets node images back to 1.
    QVERIFY(rig.Discovery.FoundList.isEmpty());
    QCOMPARE(rig.Host.Nodes.at(0).second, 1);
    QVERIFY(!serialCard->Online); // it is online again only once it answers
}

namespace {

// Links over a real serial port (pty paths or missing devices).
struct ScanRig
{
    ScanRig()
    {
        // Deferred calls run at once and are not recorded.
        Links.Defer = [](int, std::function<void()> then) { then(); };
        Host.Mode = LinkSerial;
    }
    TCardList Cards;
    FakeHost Host{Cards};
    RecordingUdp *Udp = new RecordingUdp;
    // With a null serial link, CardLinks opens the ports that SerialPorts names, here pty paths or
    // a device that does not exist.
    CardLinks Links{Cards, Host, nullptr, Udp};
    NetDiscovery Discovery{Cards, Host, Links};
    CardSearch Search{Cards, Host, Links, Discovery};
};

} // namespace

void TestCardSearch::serialScanTicks()
{
    PtyPair first, second;
    QVERIFY(first.IsValid() && second.IsValid());
    ScanRig rig;
    rig.Host.Param02 = QStringLiteral("9600");
    // The trailing blank on the first path is trimmed, since every setting below contains the bare
    // path followed by '|'.
    rig.Search.SerialPorts = [&] { return QStringList{first.SlavePath() + QLatin1Char(' '), second.SlavePath()}; };
    QVERIFY(rig.Search.StartSearch(CardSearch::Entry::Menu));
    QCOMPARE(rig.Search.SearchMode, int(CardSearch::SerialScan));
    // Each port has 12 entries, so two ports give 24.
    QCOMPARE(rig.Search.ScanList.size(), 24);
    int ticks = 0;
    while (rig.Search.WindowOpen() && ticks < 100) {
        rig.Search.OnSearchTick();
        ++ticks;
    }
    // The window closes after 11 ticks, all on the first port, trying the rates in the order of
    // bauds below, starting with Param02's 9600.
    QCOMPARE(ticks, 11);
    QCOMPARE(rig.Host.CommSettings.size(), 11);
    for (const QString &s : rig.Host.CommSettings)
        QVERIFY2(s.contains(first.SlavePath() + QLatin1Char('|')), qPrintable(s)); // the second port is never reached
    const QStringList bauds = {"9600", "9600", "9600", "9600", "19200", "19200", "38400", "38400", "57600", "57600", "115200"};
    for (int i = 0; i < 11; ++i)
        QVERIFY(rig.Host.CommSettings.at(i).endsWith(QLatin1Char('|') + bauds.at(i)));
    // The port answered each open with the bare identify.
    QVERIFY(first.ReadMaster(500).contains(CardWire::IdentifyFrame));
}

void TestCardSearch::serialScanSkipsPortThatDoesNotOpen()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    ScanRig rig;
    const QString missing = QStringLiteral("/dev/no-such-serial-port");
    rig.Search.SerialPorts = [&] { return QStringList{missing, pty.SlavePath()}; };
    rig.Search.StartSearch(CardSearch::Entry::Menu);
    // The first tick fails to open the missing port and drops all of its entries, leaving the
    // pty's 12.
    rig.Search.OnSearchTick();
    QCOMPARE(rig.Search.ScanList.size(), 12); // all of the missing port's entries are gone
    QVERIFY(rig.Search.ScanList.first().Port == pty.SlavePath());
    rig.Search.OnSearchTick();
    QVERIFY(rig.Host.CommSettings.last().contains(pty.SlavePath()));
    // The second tick opens the pty at its first setting.
    QVERIFY(rig.Links.SerialOpen());
}

void TestCardSearch::serialScanPairRule_data()
{
    QTest::addColumn<int>("answeredAt");
    QTest::addColumn<QString>("leftAt");
    // Param02 is 115200. An answer on tick 3 leaves the port at 9600, and one on tick 4 leaves it
    // at 19200. The window closes on the tick after the answer.
    QTest::newRow("answers the first 9600") << 3 << "9600";
    QTest::newRow("answers only the second 9600") << 4 << "19200";
}

void TestCardSearch::serialScanPairRule()
{
    QFETCH(int, answeredAt);
    QFETCH(QString, leftAt);
    PtyPair pty;
    QVERIFY(pty.IsValid());
    ScanRig rig;
    rig.Host.Param02 = QStringLiteral("115200");
    rig.Search.SerialPorts = [&] { return QStringList{pty.SlavePath()}; };
    rig.Search.StartSearch(CardSearch::Entry::Menu);
    int ticks = 0;
    while (rig.Search.WindowOpen() && ticks < 100) {
        rig.Search.OnSearchTick();
        ++ticks;
        // OnBareFrame stands for the port answering right after that tick's open.
        if (ticks == answeredAt)
            rig.Search.OnBareFrame();
    }
    QCOMPARE(ticks, answeredAt + 1);
    // Each settings string is the link kind, the path and the baud joined by '|'.
    QCOMPARE(rig.Host.CommSettings.last(), QStringLiteral("%1|%2|%3").arg(int(LinkSerial)).arg(pty.SlavePath(), leftAt));
    QCOMPARE(rig.Links.BaudRate(), leftAt.toInt());
}

void TestCardSearch::serialIdentityReplacesProject()
{
    SearchRig rig;
    rig.Dispatch.SetRegistration(&rig.Registration);
    rig.Host.Mode = LinkSerial;
    // A network card from an earlier project, with its node, is there to be cleared by the serial
    // identity.
    rig.Cards.Append(TFIXModem::Create(LinkNetwork, "Old", "p", "", "9_9_9_9_9_9_9_9", "", "", 1, 64, 32, 56, 55, 5, 8));
    rig.Host.Nodes.append({QStringLiteral("Old"), 1});
    rig.Serial->Inject(CardWire::IdentityFrame(CardWire::Identity()));
    // The project is cleared once, leaving only the new serial card, online with node image 2.
    QCOMPARE(rig.Host.Cleared, 1);
    QCOMPARE(rig.Cards.Count(), 1);
    TFIXModem *card = rig.Cards.At(0);
    QCOMPARE(card->Name, QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(card->LinkKind, int(LinkSerial));
    QVERIFY(card->Online);
    QCOMPARE(card->ScreenWidth, 128);
    QCOMPARE(card->ScreenHeight, 64);
    QCOMPARE(rig.Host.Nodes, (QList<QPair<QString, int>>{{"1_2_3_4_5_6_7_8", 2}}));
    // Capabilities from bytes 52 (1F) and 53 (15: 10101).
    QCOMPARE(card->Capabilities[5], true);
    QCOMPARE(card->Capabilities[6], false);
    // The clock, 200 ms, then the parameter read, bare on the line; the
    // shared reply handling then answers the identity with the network clock.
    QCOMPARE(rig.Serial->Writes.size(), 3);
    // Byte 8 of each write holds its command: 0x62 first, then 0xF2.
    QCOMPARE(quint8(rig.Serial->Writes.at(0).at(8)), quint8(0x62));
    QCOMPARE(quint8(rig.Serial->Writes.at(1).at(8)), quint8(0xF2));
    QVERIFY(rig.Waits.contains(SerialCardRegistration::ParamReadDelayMs));
    QVERIFY(rig.Search.CardFound);
    // The same card again: updated, not cleared or duplicated.
    rig.Serial->Inject(CardWire::IdentityFrame(CardWire::Identity()));
    // A second identical identity clears nothing and adds no card.
    QCOMPARE(rig.Host.Cleared, 1);
    QCOMPARE(rig.Cards.Count(), 1);
}

void TestCardSearch::busIdentityOnlyForProbedCodes()
{
    SearchRig rig;
    rig.Dispatch.SetRegistration(&rig.Registration);
    rig.Host.Mode = LinkRs485;
    rig.Host.Codes = {QStringLiteral("1_2_3_4_5_6_7_8")};
    rig.Search.StartSearch(CardSearch::Entry::Menu);
    rig.Search.CloseSearch();
    rig.Serial->Writes.clear();
    CardWire::Identity stranger;
    stranger.Inner = QByteArray::fromHex("0102030405060709");
    // An identity from inner code ...09, which was never probed, is ignored: no card is added and
    // nothing is written in reply.
    rig.Serial->Inject(CardWire::Envelope(CardWire::IdentityFrame(stranger), 0x55, 0x00, stranger.Inner));
    QCOMPARE(rig.Cards.Count(), 0);
    QCOMPARE(rig.Serial->Writes.size(), 0);
    // The probed code's identity registers it as an RS-485 card, counts it as answered in
    // ProbeList, and clears no project.
    rig.Serial->Inject(CardWire::Envelope(CardWire::IdentityFrame(CardWire::Identity()), 0x55));
    QCOMPARE(rig.Cards.Count(), 1);
    QCOMPARE(rig.Cards.At(0)->LinkKind, int(LinkRs485));
    QVERIFY(rig.Cards.At(0)->Online);
    QCOMPARE(rig.Search.ProbeList.at(0).Answered, quint8(1));
    QCOMPARE(rig.Host.Cleared, 0);
    // Clock and parameter read go in envelopes to the card.
    QCOMPARE(rig.Serial->Writes.size(), 2);
    for (const QByteArray &w : rig.Serial->Writes) {
        QCOMPARE(w.left(2), QByteArray::fromHex("FE98"));
        // Bytes 7..14 of each envelope hold the card's inner code.
        QCOMPARE(w.mid(7, 8), QByteArray::fromHex("0102030405060708"));
    }
}

void TestCardSearch::unreadableIdentityIsDropped()
{
    SearchRig rig;
    rig.Dispatch.SetRegistration(&rig.Registration);
    rig.Host.Mode = LinkSerial;
    CardWire::Identity id;
    // Three faulty identities follow: a version with a non-digit, a changed width field, and a
    // frame cut to 40 bytes. None of them registers a card or clears the project.
    id.Version = "5x";
    rig.Serial->Inject(CardWire::IdentityFrame(id));
    id = CardWire::Identity();
    id.Width = "01A8";
    rig.Serial->Inject(CardWire::IdentityFrame(id));
    rig.Serial->Inject(CardWire::IdentityFrame(CardWire::Identity()).left(40));
    QCOMPARE(rig.Cards.Count(), 0);
    QCOMPARE(rig.Host.Cleared, 0);
}

void TestCardSearch::icmpEchoOnLoopback()
{
    // Loopback only: every 127.0.0.0/8 address answers.
    int answered = -1;
    // The answer comes through the event loop, never inside the call.
    IcmpPing::Ping(QStringLiteral("127.0.0.1"), [&answered](bool yes) { answered = yes; });
    QCOMPARE(answered, -1); // never at once
    QTRY_COMPARE_WITH_TIMEOUT(answered, 1, 3000);
    // The unspecified address, text that is not a plain address, and an empty string each end in
    // false.
    for (const QString &bad : {QStringLiteral("0.0.0.0"), QStringLiteral("127.0.0.1;reboot"), QString()}) {
        int result = -1;
        IcmpPing::Ping(bad, [&result](bool yes) { result = yes; });
        QTRY_COMPARE_WITH_TIMEOUT(result, 0, 3000);
    }
    // The command sends one ping with numeric, quiet output, and gives the 500 ms wait in seconds
    // with three decimals.
    QCOMPARE(IcmpPing::PingCommand(QStringLiteral("192.168.1.5"), 500),
             (QStringList{"ping", "-n", "-q", "-c", "1", "-W", "0.500", "192.168.1.5"}));
}

// QTEST_GUILESS_MAIN runs with a QCoreApplication, which is enough here because nothing is drawn.
QTEST_GUILESS_MAIN(TestCardSearch)
#include "tst_search.moc"
