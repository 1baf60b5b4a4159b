/*
 * Tests the TCP conversation between the card server and the links. A CardClient connects over
 * loopback, receives the 19-byte identify request and answers with identity frames built by
 * CardWire. The tests then check card registration, the clock reply, online and offline images at
 * timer ticks, the registration policy, reply dispatch and write failures. Each test builds its
 * own Rig, whose fixed clock and packet id make the 42-byte clock frame exact. Tests that call
 * HandleReply, HandleParamReply or WriteToCard directly bypass the network and use a
 * RecordingCardLink or the fake serial port instead.
 */
#include "signstudio/comm/cardserver.h"
#include "signstudio/comm/tcplink.h"
#include "signstudio/lang/langtext.h"
#include "tests/signstudio/comm/cardwire.h"
#include "tests/signstudio/comm/rig.h"
#include "tests/signstudio/comm/tst_suites.h"

#include <QSignalSpy>
#include <QTest>

using CardWire::Identity;
using CardWire::IdentityFrame;

namespace {

// Opens the server on a free loopback port chosen by the system.
quint16 Serve(Rig &rig)
{
    // Closes any earlier server first so that listening can succeed. Port 0 lets the system choose
    // a port. The function returns 0 on failure, which callers check before connecting.
    rig.Links.CloseServer();
    if (!rig.Links.Server().Listen(0, QHostAddress::LocalHost))
        return 0;
    return rig.Links.Server().Port();
}

} // namespace

void TestConversation::identifyArrivesFirstThenClock_data()
{
    // The poll time appears in the clock frame as three zero-padded digits; 999 tests the widest
    // value.
    QTest::addColumn<int>("poll");
    QTest::addColumn<QByteArray>("digits");
    QTest::newRow("poll 30") << 30 << QByteArray("030");
    QTest::newRow("poll 45") << 45 << QByteArray("045");
    QTest::newRow("poll 999") << 999 << QByteArray("999");
}

void TestConversation::identifyArrivesFirstThenClock()
{
    QFETCH(int, poll);
    QFETCH(QByteArray, digits);
    Rig rig;
    rig.Host.Poll = poll;
    // Whatever the poll time, the reported base interval is 30, as the end of the test checks.
    QSignalSpy pace(&rig.Conversation, &UploadConversation::BaseIntervalReported);
    const quint16 port = Serve(rig);
    QVERIFY(port);
    CardClient card(port);
    QVERIFY(card.Connected());
    // The server asks for identity as soon as it accepts the connection, before the card sends
    // anything.
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    card.Send(IdentityFrame(Identity()));
    // The default identity is an inner-code upload, which is answered with the clock carrying the
    // host's poll time.
    QCOMPARE(card.ReadExactly(42), ExpectedNetworkClock(digits));

    // An unknown inner code creates one new card named after that code, numbered 1, with link kind
    // 2 and the peer address and MAC from the rig.
    QCOMPARE(rig.Cards.Count(), 1);
    TFIXModem *c = rig.Cards.At(0);
    QCOMPARE(c->Name, QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(c->InnerCode, QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(c->LinkKind, 2);
    QCOMPARE(c->IpAddress, QStringLiteral("127.0.0.1"));
    QCOMPARE(c->MacAddress, QStringLiteral("0:26:158:10:171:255"));
    QCOMPARE(c->ScreenWidth, 128);
    QCOMPARE(c->ScreenHeight, 64);
    QCOMPARE(c->ColourCode, 58);
    QCOMPARE(c->FirmwareVersion, 55);
    QCOMPARE(c->FontCountShown, 4);
    QCOMPARE(c->FontCount, 8);
    QCOMPARE(c->Number, 1);
    // 0x1F: flags 0..4 set; 0x15 = 10101: flags 5, 7 and 9.
    const std::array<bool, 10> caps{true, true, true, true, true, true, false, true, false, true};
    QVERIFY(c->Capabilities == caps);
    QVERIFY(c->Online);
    QVERIFY(c->Socket);
    // The timeout is three poll periods, for example 90 for a poll time of 30.
    QCOMPARE(c->TimeoutSpan, qint64(3 * poll));
    QCOMPARE(c->LastHeard, FixedNow());
    QCOMPARE(c->LastPacketId, QStringLiteral("00012345"));
    QCOMPARE(c->SendMark, 0);
    QCOMPARE(rig.Host.Nodes.size(), 1);
    // The card's node shows image 2 once the card is online. The new card is shown as selected but
    // is not resized.
    QCOMPARE(rig.Host.Nodes.first(), (QPair<QString, int>(c->Name, 2)));
    QCOMPARE(rig.Host.CardSelectedCalls, QStringList{c->Name});
    QVERIFY(rig.Host.Resized.isEmpty());
    QCOMPARE(pace.count(), 1);
    QCOMPARE(pace.first().first().toInt(), 30);
    QCOMPARE(rig.Links.Server().UnregisteredCount(), 0);
    // CurrentCardName becomes the inner code of the card that last registered.
    QCOMPARE(rig.Links.CurrentCardName, c->InnerCode);
}

void TestConversation::heartbeatRegistersWithoutClock_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("heartbeat 91") << 0x91;
    QTest::newRow("material upload 72") << 0x72;
}

// Heartbeat 0x91 and material upload 0x72 register the card and set it online but get no clock
// reply. SendMark stays -1 here, whereas the clock path sets it to 0.
void TestConversation::heartbeatRegistersWithoutClock()
{
    QFETCH(int, code);
    Rig rig;
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    Identity id;
    id.Code = quint8(code);
    card.Send(IdentityFrame(id));
    // QTRY is needed because there is no reply to wait on; registration is only visible in the
    // card list.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Cards.Count(), 1, 3000);
    QVERIFY(rig.Cards.At(0)->Online);
    QCOMPARE(rig.Host.Nodes.first().second, 2);
    QCOMPARE(card.ReadFor(300), QByteArray());
    QCOMPARE(rig.Cards.At(0)->SendMark, -1);
}

void TestConversation::refusedIdentityIsAskedAgain_data()
{
    // Each row is a frame the server must not accept as an identity. On TCP even an answer 0x71 is
    // refused, although the serial dispatch tests register it.
    QTest::addColumn<QByteArray>("frame");
    Identity answer;
    answer.Code = 0x71;
    Identity zeros;
    zeros.Trailer = QByteArray::fromHex("0000");
    Identity badVersion;
    badVersion.Version = "5x";
    QTest::newRow("answer 71 not accepted on TCP") << IdentityFrame(answer);
    QTest::newRow("trailer 00 00") << IdentityFrame(zeros);
    QTest::newRow("version not a number") << IdentityFrame(badVersion);
    QTest::newRow("confirmation from unknown connection") << CardWire::Frame(0x81, "1");
    QTest::newRow("short 61 without identity") << CardWire::Frame(0x61, "");
}

void TestConversation::refusedIdentityIsAskedAgain()
{
    QFETCH(QByteArray, frame);
    Rig rig;
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    card.Send(frame);
    const QByteArray answer = card.ReadFor(300);
    // A 19-byte 61 has FF FF at its end but no identity in it: nothing to
    // register and nothing to answer.
    if (frame.size() == 19 && quint8(frame.at(8)) == 0x61)
        QCOMPARE(answer, QByteArray());
    else
        QCOMPARE(answer, CardWire::IdentifyFrame);
    // Nothing is registered, the connection stays open and is still counted as unregistered, so
    // the card can try again.
    QCOMPARE(rig.Cards.Count(), 0);
    QVERIFY(card.Connected());
    QCOMPARE(rig.Links.Server().UnregisteredCount(), 1);
}

void TestConversation::unreadableSizeDropsTheRead_data()
{
    QTest::addColumn<QByteArray>("width");
    QTest::addColumn<char>("colour");
    QTest::newRow("width") << QByteArray("01x8") << '3';
    QTest::newRow("colour") << QByteArray("0128") << 'x';
}

// A width or colour that is not a number drops the whole read, with no reply and no card, and the
// connection stays open.
void TestConversation::unreadableSizeDropsTheRead()
{
    QFETCH(QByteArray, width);
    QFETCH(char, colour);
    Rig rig;
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    Identity bad;
    bad.Width = width;
    bad.Colour = colour;
    // The good identity behind it in the same read is dropped too.
    card.Send(IdentityFrame(bad) + IdentityFrame(Identity()));
    QCOMPARE(card.ReadFor(300), QByteArray());
    QCOMPARE(rig.Cards.Count(), 0);
    QVERIFY(card.Connected());
}

void TestConversation::knownCardTwoFramesInOneRead_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("clocks");
    QTest::newRow("two heartbeats") << 0x91 << 0;
    QTest::newRow("two inner-code uploads") << 0x61 << 2;
}

// A card already known by its inner code is updated in place rather than added again. Its name
// stays Hall, and it takes the link kind, height and version from the identity.
void TestConversation::knownCardTwoFramesInOneRead()
{
    QFETCH(int, code);
    QFETCH(int, clocks);
    Rig rig;
    // Height 32 and version -1 are chosen so the update to 64 and 55 can be seen.
    TFIXModem *hall = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 0, 128, 32, -1);
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    Identity id;
    id.Code = quint8(code);
    card.Send(IdentityFrame(id) + IdentityFrame(id));
    QTRY_VERIFY_WITH_TIMEOUT(hall->Online, 3000);
    const QByteArray answers = card.ReadFor(300);
    // Each 0x61 frame gets its own 42-byte clock reply and heartbeats get none, so two uploads
    // give 84 bytes.
    QCOMPARE(answers.size(), 42 * clocks);
    if (clocks)
        QCOMPARE(answers.left(42), ExpectedNetworkClock("030"));
    QCOMPARE(rig.Cards.Count(), 1);
    QCOMPARE(hall->LinkKind, 2);
    QCOMPARE(hall->ScreenHeight, 64);
    QCOMPARE(hall->FirmwareVersion, 55);
    QCOMPARE(rig.Host.Nodes.first(), (QPair<QString, int>(QStringLiteral("Hall"), 2)));
    QCOMPARE(rig.Host.Selected, QStringLiteral("Hall"));
    // A known card that registers is resized, whereas the new card in
    // identifyArrivesFirstThenClock is not.
    QCOMPARE(rig.Host.Resized, QStringList{QStringLiteral("Hall")});
}

// Every card with a matching inner code goes online on the same connection. The last match, B,
// ends up selected, and the card with another code stays offline.
void TestConversation::severalCardsShareOneCode()
{
    Rig rig;
    TFIXModem *a = rig.AddCard(QStringLiteral("A"), QStringLiteral("1_2_3_4_5_6_7_8"), 0);
    TFIXModem *b = rig.AddCard(QStringLiteral("B"), QStringLiteral("1_2_3_4_5_6_7_8"), 0);
    rig.AddCard(QStringLiteral("C"), QStringLiteral("9_9_9_9_9_9_9_9"), 0);
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    card.Send(IdentityFrame(Identity()));
    QCOMPARE(card.ReadExactly(42), ExpectedNetworkClock("030"));
    QVERIFY(a->Online && b->Online);
    QVERIFY(a->Socket && a->Socket == b->Socket);
    QCOMPARE(rig.Host.Selected, QStringLiteral("B"));
    QCOMPARE(rig.Host.CardNodeImage(QStringLiteral("B")), 2);
    QCOMPARE(rig.Cards.Count(), 3);
    QVERIFY(!rig.Cards.At(2)->Online);
}

// Registration adds at most the configured number of cards; known cards
// still register, a peer beyond the limit or outside the allowed ranges
// has its connection closed.
void TestConversation::registrationLimits()
{
    Rig rig;
    rig.AddCard(QStringLiteral("Known"), QStringLiteral("9_9_9_9_9_9_9_9"), 0);
    // Allows at most 1 new card, and an empty range list allows any peer.
    rig.Conversation.SetPolicy(RegistrationPolicy::FromSettings(1, QString()));
    const quint16 port = Serve(rig);
    auto identityOf = [](char last) {
        Identity id;
        id.Inner = QByteArray::fromHex("01020304050607") + QByteArray(1, last);
        return IdentityFrame(id);
    };
    CardClient first(port);
    QCOMPARE(first.ReadExactly(19), CardWire::IdentifyFrame);
    first.Send(identityOf(1));
    // The known card plus the one new card allowed.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Cards.Count(), 2, 3000);
    CardClient second(port);
    QCOMPARE(second.ReadExactly(19), CardWire::IdentifyFrame);
    second.Send(identityOf(2));
    // The second new card is over the limit: the server closes its connection and RefusedCount
    // rises to 1.
    QTRY_VERIFY_WITH_TIMEOUT(second.Socket().state() == QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(rig.Cards.Count(), 2);
    QCOMPARE(rig.Conversation.RefusedCount(), 1);
    // A card already in the list registers whatever the count.
    CardClient known(port);
    QCOMPARE(known.ReadExactly(19), CardWire::IdentifyFrame);
    Identity id;
    id.Inner = QByteArray::fromHex("0909090909090909");
    known.Send(IdentityFrame(id));
    QTRY_VERIFY_WITH_TIMEOUT(rig.Cards.At(0)->Online, 3000);

    // Only 10.0.0.0/8 may register: the loopback peer is turned away.
    Rig ranged;
    // -1 keeps the default card limit, as registrationPolicyText checks.
    ranged.Conversation.SetPolicy(RegistrationPolicy::FromSettings(-1, QStringLiteral("10.0.0.0/8")));
    CardClient outsider(Serve(ranged));
    QCOMPARE(outsider.ReadExactly(19), CardWire::IdentifyFrame);
    outsider.Send(IdentityFrame(Identity()));
    QTRY_VERIFY_WITH_TIMEOUT(outsider.Socket().state() == QAbstractSocket::UnconnectedState, 3000);
    QCOMPARE(ranged.Cards.Count(), 0);
}

void TestConversation::registrationPolicyText_data()
{
    QTest::addColumn<QString>("ranges");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("errors");
    // Ranges are separated by commas and may be blocks or single addresses. An IPv4 address mapped
    // into IPv6 is matched as IPv4. Each entry that cannot be read counts as an error and is
    // skipped. A list with only bad entries allows nobody, whereas an empty list allows everyone.
    QTest::newRow("any") << QString() << "192.168.7.9" << true << 0;
    QTest::newRow("in range") << "192.168.1.0/24, 10.0.0.7" << "192.168.1.200" << true << 0;
    QTest::newRow("single address") << "192.168.1.0/24, 10.0.0.7" << "10.0.0.7" << true << 0;
    QTest::newRow("outside") << "192.168.1.0/24, 10.0.0.7" << "192.168.2.1" << false << 0;
    QTest::newRow("mapped v4 peer") << "127.0.0.0/8" << "::ffff:127.0.0.1" << true << 0;
    QTest::newRow("bad entry kept out") << "nonsense, 10.0.0.0/8" << "10.1.1.1" << true << 1;
    QTest::newRow("only bad entries refuse all") << "nonsense" << "10.1.1.1" << false << 1;
}

void TestConversation::registrationPolicyText()
{
    QFETCH(QString, ranges);
    QFETCH(QString, peer);
    QFETCH(bool, allowed);
    QFETCH(int, errors);
    const RegistrationPolicy p = RegistrationPolicy::FromSettings(-1, ranges);
    QCOMPARE(p.Allows(QHostAddress(peer)), allowed);
    QCOMPARE(p.Errors().size(), errors);
    QCOMPARE(p.MaxNewCards(), RegistrationPolicy::DefaultMaxNewCards);
}

// When the peer disconnects, the card goes offline and drops its socket at once, but its node
// image only changes at the next OnOnlineTimer call.
void TestConversation::disconnectTakesCardOffline()
{
    Rig rig;
    const quint16 port = Serve(rig);
    auto card = std::make_unique<CardClient>(port);
    QCOMPARE(card->ReadExactly(19), CardWire::IdentifyFrame);
    card->Send(IdentityFrame(Identity()));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Cards.Count(), 1, 3000);
    TFIXModem *c = rig.Cards.At(0);
    QVERIFY(c->Online);
    card->Disconnect();
    QTRY_VERIFY_WITH_TIMEOUT(!c->Online, 3000);
    QVERIFY(!c->Socket);
    QCOMPARE(rig.Host.Nodes.first().second, 2); // the icon follows at the next tick
    rig.Links.OnOnlineTimer();
    QCOMPARE(rig.Host.Nodes.first().second, 1);
    // Writing to it now fails instead of reaching a stale connection.
    QVERIFY(!rig.Links.WriteToCard(c, "x"));
    // Destroying the client lets the server drop its last connection record.
    card.reset();
    QTRY_COMPARE_WITH_TIMEOUT(rig.Links.Server().Connections().size(), 0, 3000);
}

void TestConversation::silenceShowsOfflineAtTick_data()
{
    QTest::addColumn<int>("poll");
    QTest::addColumn<int>("silence");
    QTest::addColumn<int>("image");
    // A card shows offline once its silence exceeds three poll periods. With a poll time of 30 the
    // limit is 90, so 90 s still shows image 2 and 91 s shows image 1. With 45 the limit is 135.
    QTest::newRow("30 s poll, 89 s") << 30 << 89 << 2;
    QTest::newRow("30 s poll, 90 s") << 30 << 90 << 2;
    QTest::newRow("30 s poll, 91 s") << 30 << 91 << 1;
    QTest::newRow("45 s poll, 134 s") << 45 << 134 << 2;
    QTest::newRow("45 s poll, 136 s") << 45 << 136 << 1;
}

void TestConversation::silenceShowsOfflineAtTick()
{
    QFETCH(int, poll);
    QFETCH(int, silence);
    QFETCH(int, image);
    Rig rig;
    rig.Host.Poll = poll;
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    Identity id;
    id.Code = 0x91;
    card.Send(IdentityFrame(id));
    QTRY_COMPARE_WITH_TIMEOUT(rig.Cards.Count(), 1, 3000);
    rig.Clock = FixedNow().addSecs(silence);
    rig.Links.OnOnlineTimer();
    QCOMPARE(rig.Host.Nodes.first().second, image);
    // A tick that is applied switches the timer from the design interval to the running interval.
    QCOMPARE(rig.Links.tOnOffLine.interval(), CardLinks::OnlineRunningIntervalMs);
    // A heartbeat refreshes the card: online again at the next tick.
    card.Send(IdentityFrame(id));
    // LastHeard takes the rig clock at the moment the heartbeat is handled, which is now the
    // advanced clock.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Cards.At(0)->LastHeard, rig.Clock, 3000);
    rig.Links.OnOnlineTimer();
    QCOMPARE(rig.Host.Nodes.first().second, 2);
}

void TestConversation::onlineTimerGates_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("searching");
    QTest::addColumn<bool>("groupSending");
    QTest::addColumn<bool>("applied");
    QTest::newRow("network") << int(LinkNetwork) << false << false << true;
    QTest::newRow("serial mode") << int(LinkSerial) << false << false << false;
    QTest::newRow("bus") << int(LinkRs485) << false << false << false;
    QTest::newRow("searching") << int(LinkNetwork) << true << false << false;
    QTest::newRow("group send") << int(LinkNetwork) << false << true << false;
}

// A tick changes node images and the timer interval only in network mode with no search and no
// group send; otherwise both stay as they were.
void TestConversation::onlineTimerGates()
{
    QFETCH(int, mode);
    QFETCH(bool, searching);
    QFETCH(bool, groupSending);
    QFETCH(bool, applied);
    Rig rig;
    rig.Host.Mode = LinkKind(mode);
    rig.Host.Searching = searching;
    rig.Host.GroupSending = groupSending;
    rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 2);
    rig.Host.Nodes.append({QStringLiteral("Hall"), 2}); // a second node with the same text
    // Marks the first node online. The card itself never went online, so a tick that is applied
    // turns both nodes to image 1.
    rig.Host.Nodes.first().second = 2;
    QCOMPARE(rig.Links.tOnOffLine.interval(), CardLinks::OnlineDesignIntervalMs);
    rig.Links.OnOnlineTimer();
    QCOMPARE(rig.Links.tOnOffLine.interval(),
             applied ? CardLinks::OnlineRunningIntervalMs : CardLinks::OnlineDesignIntervalMs);
    QCOMPARE(rig.Host.Nodes.at(0).second, applied ? 1 : 2);
    QCOMPARE(rig.Host.Nodes.at(1).second, applied ? 1 : 2);
}

void TestConversation::replyHandling_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("outcome");
    // Only 0x34, 0xF1, and 0x81 whose payload starts with 1 or 3 raise a signal, and 0x61 is
    // answered with a clock. Everything else is ignored: a payload starting with 2, no payload,
    // heartbeats, notices, unknown codes and a four-byte fragment.
    QTest::newRow("exception 34") << CardWire::Frame(0x34, "x") << "exception";
    QTest::newRow("parameters written F1") << CardWire::Frame(0xF1) << "written";
    QTest::newRow("confirm everything") << CardWire::Frame(0x81, "1") << "confirm";
    QTest::newRow("confirm resend") << CardWire::Frame(0x81, QByteArray("3\x02\x00\x05\x00", 5)) << "confirm";
    QTest::newRow("confirm other") << CardWire::Frame(0x81, "2") << "";
    QTest::newRow("confirm without payload") << CardWire::Frame(0x81) << "";
    QTest::newRow("heartbeat") << IdentityFrame([] { Identity i; i.Code = 0x91; return i; }()) << "";
    QTest::newRow("program notice 21") << CardWire::Frame(0x21) << "";
    QTest::newRow("program notice 74") << CardWire::Frame(0x74) << "";
    QTest::newRow("content notice 32") << CardWire::Frame(0x32) << "";
    QTest::newRow("unknown code") << CardWire::Frame(0x99) << "";
    QTest::newRow("inner code 61") << IdentityFrame(Identity()) << "clock";
    QTest::newRow("truncated header") << QByteArray::fromHex("FE5C4B89") << "";
}

void TestConversation::replyHandling()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, outcome);
    Rig rig;
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 2);
    // A recording link stands in for the socket, so the clock reply can be checked without any
    // network.
    auto socket = std::make_shared<RecordingCardLink>();
    card->GoOnline(socket, 30);
    QSignalSpy exception(&rig.Conversation, &UploadConversation::ExceptionReceived);
    QSignalSpy written(&rig.Conversation, &UploadConversation::ParamsWritten);
    QSignalSpy confirm(&rig.Conversation, &UploadConversation::ConfirmReceived);
    rig.Conversation.HandleReply(card, frame);
    QCOMPARE(exception.count(), outcome == QLatin1String("exception") ? 1 : 0);
    QCOMPARE(written.count(), outcome == QLatin1String("written") ? 1 : 0);
    QCOMPARE(confirm.count(), outcome == QLatin1String("confirm") ? 1 : 0);
    if (outcome == QLatin1String("clock"))
        QCOMPARE(socket->Writes, QList<QByteArray>{ExpectedNetworkClock("030")});
    else
        QVERIFY(socket->Writes.isEmpty());
    // No card: ignored.
    rig.Conversation.HandleReply(nullptr, frame);
}

// An F2 parameter block is reported through ParamsRead. Unless it already selects serial, it is
// written back through the serial port as a 36-byte F1 frame, with byte 9 changed from 0x31 to
// 0x01 and byte 11 set.
void TestConversation::paramReplyIsWrittenBack()
{
    Rig rig;
    // The write-back goes through the serial port, so the port must be open.
    QVERIFY(rig.SerialPort->Open());
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 2);
    QSignalSpy read(&rig.Conversation, &UploadConversation::ParamsRead);
    QByteArray block = QByteArray::fromHex("0101008000400100003101330022000000");
    QCOMPARE(block.size(), 17);
    rig.Conversation.HandleParamReply(card, CardWire::Frame(0xF2, block), 0);
    QCOMPARE(read.count(), 1);
    QCOMPARE(read.first().at(1).toByteArray(), block);
    QCOMPARE(rig.SerialPort->Writes.size(), 1);
    const QByteArray back = rig.SerialPort->Writes.first();
    // The 17-byte block starts at offset 17 and is followed by 2 more bytes.
    QCOMPARE(back.size(), 36);
    QCOMPARE(quint8(back.at(8)), quint8(0xF1));
    QByteArray expected = block;
    expected[9] = 0x01;  // high nibble of byte 9 cleared
    expected[11] = 0x22; // the serial interface
    QCOMPARE(back.mid(17, 17), expected);
    // A block that already says serial is not written back.
    block[11] = 0x22;
    block[9] = 0x01;
    rig.Conversation.HandleParamReply(card, CardWire::Frame(0xF2, block), 0);
    QCOMPARE(rig.SerialPort->Writes.size(), 1);
    // A reply too short for a block changes nothing.
    rig.Conversation.HandleParamReply(card, CardWire::Frame(0xF2, "abc"), 0);
    // The block that already selected serial was still reported, which makes 2; the short reply
    // added no report.
    QCOMPARE(read.count(), 2);
}

// A failed write closes the card's link once and takes the card offline. Serial cards write
// through the serial port and fail while it is closed, and a null card always fails.
void TestConversation::writeErrorTakesCardOffline()
{
    Rig rig;
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 2);
    auto socket = std::make_shared<RecordingCardLink>();
    card->GoOnline(socket, 30);
    QVERIFY(rig.Links.WriteToCard(card, "ok"));
    socket->Fails = true;
    QVERIFY(!rig.Links.WriteToCard(card, "lost"));
    QVERIFY(!card->Online);
    QVERIFY(!card->Socket);
    QCOMPARE(socket->Closed, 1);
    // Serial cards write to the serial port, which is closed here.
    TFIXModem *serialCard = rig.AddCard(QStringLiteral("S"), QStringLiteral("1_1_1_1_1_1_1_1"), 0);
    QVERIFY(!rig.Links.WriteToCard(serialCard, "x"));
    QVERIFY(rig.SerialPort->Open());
    QVERIFY(rig.Links.WriteToCard(serialCard, "x"));
    QCOMPARE(rig.SerialPort->Writes, QList<QByteArray>{"x"});
    QVERIFY(!rig.Links.WriteToCard(nullptr, "x"));
}

void TestConversation::offlineCardClosesItsConnection()
{
    Rig rig;
    const quint16 port = Serve(rig);
    CardClient card(port);
    QCOMPARE(card.ReadExactly(19), CardWire::IdentifyFrame);
    card.Send(IdentityFrame(Identity()));
    QCOMPARE(card.ReadExactly(42), ExpectedNetworkClock("030"));
    TFIXModem *c = rig.Cards.At(0);
    // Going offline closes the connection from the event loop; the
    // disconnect that follows finds no card holding it any more.
    c->GoOffline();
    QVERIFY(!c->Online);
    QTRY_COMPARE_WITH_TIMEOUT(card.Socket().state(), QAbstractSocket::UnconnectedState, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(rig.Links.Server().Connections().size(), 0, 3000);
    // The card no longer holds a connection, so a write cannot reach the closed one.
    QVERIFY(!rig.Links.WriteToCard(c, "x"));
}
