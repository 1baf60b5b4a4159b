/*
 * Drives CardOperations and CardLinks against the Rig's recording serial port and
 * RecordingCardLink sockets, checking which link receives each command frame and which status
 * text, messages or link events the host records. TestCardOperations sets the host mode, adds
 * cards with a link kind, selects one by name and then calls an act* action; the expected bytes
 * are built locally with ShortFrame and Xor. TestLinkStart opens serial ports and the TCP server
 * through CardLinks and checks the recorded waits, events, online timer state and the first frame
 * written. Each test builds its own objects, so no state passes between tests.
 */
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/seriallink.h"
#include "signstudio/lang/langtext.h"
#include "tests/signstudio/comm/cardwire.h"
#include "tests/signstudio/comm/rig.h"
#include "tests/signstudio/comm/tst_suites.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

namespace {

// Net, Ser and Bus turn the LinkKind values into plain ints so they fit the int data columns; the
// tests cast them back with LinkKind(mode).
int Net()
{
    return LinkNetwork;
}
int Ser()
{
    return LinkSerial;
}
int Bus()
{
    return LinkRs485;
}

// A payload-less frame with identifier 00 01 23 45, from the frame table.
QByteArray ShortFrame(quint8 code)
{
    // The hex literal is 20 bytes; removing the byte at index 17 leaves the 19-byte frame the
    // tests expect, and index 8 then holds the command code, 0x51 for start and 0x52 for stop in
    // playCommands.
    QByteArray f = QByteArray::fromHex("FE5C4B891300000000000123450000000000FFFF");
    f.remove(17, 1);
    f[8] = char(code);
    return f;
}

// XORs the bytes at indices from through to, both inclusive; with bytes 0x01 and 0x03 in range it
// returns 0x02. playCommands runs it over indices 1..38 of the 40-byte bus envelope to check the
// last byte.
quint8 Xor(const QByteArray &b, int from, int to)
{
    quint8 x = 0;
    for (int i = from; i <= to; ++i)
        x ^= quint8(b.at(i));
    return x;
}

} // namespace

// Each row pairs a host link mode with the selected card's link kind (2 for a network card, 0
// serial, 1 bus, as the row names read) and says where the frame must land: the card's socket only
// under network mode, the serial port unwrapped under serial mode, and a bus envelope on the
// serial port under bus mode even for a network card. The status text is the same for every route.
void TestCardOperations::playCommands_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("linkKind");
    QTest::addColumn<bool>("start");
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("status");
    QTest::newRow("start, network card") << Net() << 2 << true << "socket" << "Has been sent to start playing.";
    QTest::newRow("stop, network card") << Net() << 2 << false << "socket" << "Has been sent to stop playing.";
    QTest::newRow("start, serial card") << Ser() << 0 << true << "serial" << "Has been sent to start playing.";
    QTest::newRow("stop, bus card on plain mode") << Ser() << 1 << false << "serial" << "Has been sent to stop playing.";
    QTest::newRow("start, bus") << Bus() << 1 << true << "bus" << "Has been sent to start playing.";
    QTest::newRow("stop, bus, network card") << Bus() << 2 << false << "bus" << "Has been sent to stop playing.";
}

void TestCardOperations::playCommands()
{
    QFETCH(int, mode);
    QFETCH(int, linkKind);
    QFETCH(bool, start);
    QFETCH(QString, where);
    QFETCH(QString, status);
    Rig rig;
    rig.Host.Mode = LinkKind(mode);
    QVERIFY(rig.SerialPort->Open());
    // Another card is added first so the action has to find the card by the selected name, not by
    // its position in the list.
    rig.AddCard(QStringLiteral("Other"), QStringLiteral("9_9_9_9_9_9_9_9"), linkKind);
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_256"), linkKind);
    auto socket = std::make_shared<RecordingCardLink>();
    // Only network-kind cards get the socket; in the other rows it stays unused, and the bus
    // branch checks that it received nothing.
    if (linkKind == 2)
        card->GoOnline(socket, 30);
    rig.Host.Selected = QStringLiteral("Hall");
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    start ? ops.actBeginPlay() : ops.actStopPlay();
    const QByteArray frame = ShortFrame(start ? 0x51 : 0x52);
    // Status slot 4 carries the action's result text.
    QCOMPARE(rig.Host.Status.value(4), status);
    // The card keeps the identifier of the last frame sent to it.
    QCOMPARE(card->LastPacketId, QStringLiteral("00012345"));
    // Links.CurrentCardName follows the selected card on every route.
    QCOMPARE(rig.Links.CurrentCardName, QStringLiteral("Hall"));
    if (where == QLatin1String("socket")) {
        QCOMPARE(socket->Writes, QList<QByteArray>{frame});
        QVERIFY(rig.SerialPort->Writes.isEmpty());
    } else if (where == QLatin1String("serial")) {
        QCOMPARE(rig.SerialPort->Writes, QList<QByteArray>{frame});
    } else {
        // The bus envelope is 40 bytes: a 7-byte header, the card's eight inner-code fields as
        // bytes 7..14 (the 256 field comes out as 00), three bytes at 15..17, the 19-byte frame at
        // 18..36, and at 39 the XOR of bytes 1..38.
        QCOMPARE(rig.SerialPort->Writes.size(), 1);
        const QByteArray env = rig.SerialPort->Writes.first();
        QCOMPARE(env.size(), 40);
        QCOMPARE(env.left(7), QByteArray::fromHex("FE98002697" "5400"));
        QCOMPARE(env.mid(7, 8), QByteArray::fromHex("0102030405060700"));
        QCOMPARE(env.mid(15, 3), QByteArray::fromHex("010101"));
        QCOMPARE(env.mid(18, 19), frame);
        QCOMPARE(quint8(env.at(39)), Xor(env, 1, 38));
        QVERIFY(socket->Writes.isEmpty());
    }
}

// With Host.Selected left empty, each of the four actions returns without writing to the serial
// port and without setting any status text.
void TestCardOperations::nothingSelectedWritesNothing()
{
    Rig rig;
    QVERIFY(rig.SerialPort->Open());
    rig.Host.Mode = LinkSerial;
    rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 0);
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    ops.actBeginPlay();
    ops.actStopPlay();
    ops.actAdjTime();
    ops.actScreenParam();
    QVERIFY(rig.SerialPort->Writes.isEmpty());
    QVERIFY(rig.Host.Status.isEmpty());
}

// The status text depends only on the action, not on the outcome: a socket set to fail, a card
// that has gone offline and a selected name with no matching card all leave the same text as a
// successful send.
void TestCardOperations::failuresLeaveSameStatus()
{
    Rig rig;
    rig.Host.Mode = LinkNetwork;
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 2);
    auto socket = std::make_shared<RecordingCardLink>();
    socket->Fails = true;
    card->GoOnline(socket, 30);
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    rig.Host.Selected = QStringLiteral("Hall");
    ops.actBeginPlay();
    QCOMPARE(rig.Host.Status.value(4), QStringLiteral("Has been sent to start playing."));
    QVERIFY(card->Online); // a failed command does not take the card offline
    // A card without socket, and a name not in the list.
    card->GoOffline();
    ops.actStopPlay();
    QCOMPARE(rig.Host.Status.value(4), QStringLiteral("Has been sent to stop playing."));
    rig.Host.Selected = QStringLiteral("Gone");
    ops.actAdjTime();
    QCOMPARE(rig.Host.Status.value(4), QStringLiteral("Send completed calibration."));
    // CurrentCardName takes the selected name even when no card has it.
    QCOMPARE(rig.Links.CurrentCardName, QStringLiteral("Gone"));
}

// The clock command sends a frame laid out unlike ShortFrame: a hex header, one zero byte, an
// ASCII text built from the time Now returns, and the two-byte trailer, all on the serial port.
void TestCardOperations::clockIsSerialVariant()
{
    Rig rig;
    rig.Host.Mode = LinkSerial;
    QVERIFY(rig.SerialPort->Open());
    rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 0);
    rig.Host.Selected = QStringLiteral("Hall");
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    // Now is replaced with FixedNow so the text inside the frame is the same on every run.
    ops.Now = [] { return FixedNow(); };
    ops.actAdjTime();
    const QByteArray expected = QByteArray::fromHex("FE5C4B89260000006200012345130000") + QByteArray(1, '\0')
                                + QByteArray("1#2026121105114917#") + QByteArray::fromHex("FFFF");
    QCOMPARE(rig.SerialPort->Writes, QList<QByteArray>{expected});
    // The card's SendMark stays 0 after the clock command.
    QCOMPARE(rig.Cards.At(0)->SendMark, 0);
}

// Screen parameters go to the serial port in every row, whatever the host mode or the card's link
// kind: 19 bytes as a plain frame, or 40 bytes when wrapped for the bus.
void TestCardOperations::screenParamsAlwaysOnSerial_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("linkKind");
    QTest::addColumn<int>("size");
    QTest::newRow("serial") << Ser() << 0 << 19;
    QTest::newRow("network card, serial open") << Net() << 2 << 19;
    QTest::newRow("bus") << Bus() << 1 << 40;
}

void TestCardOperations::screenParamsAlwaysOnSerial()
{
    QFETCH(int, mode);
    QFETCH(int, linkKind);
    QFETCH(int, size);
    Rig rig;
    rig.Host.Mode = LinkKind(mode);
    QVERIFY(rig.SerialPort->Open());
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), linkKind);
    auto socket = std::make_shared<RecordingCardLink>();
    // The card is online with a socket in every row, so the socket staying empty shows the serial
    // route is chosen anyway.
    card->GoOnline(socket, 30);
    rig.Host.Selected = QStringLiteral("Hall");
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    ops.actScreenParam();
    QCOMPARE(rig.SerialPort->Writes.size(), 1);
    QCOMPARE(rig.SerialPort->Writes.first().size(), size);
    // In the bus envelope the frame starts at byte 18, so its code byte moves from 8 to 18 + 8 =
    // 26.
    const int codeAt = size == 19 ? 8 : 26;
    QCOMPARE(quint8(rig.SerialPort->Writes.first().at(codeAt)), quint8(0xF2));
    QVERIFY(socket->Writes.isEmpty());
    // Unlike the play and clock actions, this one sets no status text.
    QVERIFY(rig.Host.Status.isEmpty());
}

// image is the node state the host shows for the card, read by the rows as 1 offline, 2 online and
// 3 sent. Under network mode an online card with firmware 53 is refused with a warning, while
// firmware 54, an offline or sent card, or serial mode opens the window; only the offline row
// reports no card selected.
void TestCardOperations::paramWindowChecks_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("image");
    QTest::addColumn<bool>("open");
    QTest::addColumn<bool>("noCard");
    QTest::addColumn<bool>("warned");
    QTest::newRow("network, online, firmware 53") << Net() << 53 << 2 << false << false << true;
    QTest::newRow("network, offline, firmware 53") << Net() << 53 << 1 << true << true << false;
    QTest::newRow("network, online, firmware 54") << Net() << 54 << 2 << true << false << false;
    QTest::newRow("network, sent, firmware 54") << Net() << 54 << 3 << true << false << false;
    QTest::newRow("serial, online, firmware 53") << Ser() << 53 << 2 << true << false << false;
}

void TestCardOperations::paramWindowChecks()
{
    QFETCH(int, mode);
    QFETCH(int, version);
    QFETCH(int, image);
    QFETCH(bool, open);
    QFETCH(bool, noCard);
    QFETCH(bool, warned);
    Rig rig;
    rig.Host.Mode = LinkKind(mode);
    rig.Host.ShowNetCards = true;
    TFIXModem *card = rig.AddCard(QStringLiteral("Hall"), QStringLiteral("1_2_3_4_5_6_7_8"), 2, 128, 64, version);
    // The MAC is held as colon-separated decimal fields; under network mode the request carries it
    // as six bytes, 26 becoming 0x1A and 171 becoming 0xAB, and under serial mode it is empty.
    card->MacAddress = QStringLiteral("0:26:158:10:171:255");
    // The first node's second value holds the image that decides which of the cases above applies.
    rig.Host.Nodes.first().second = image;
    rig.Host.Selected = QStringLiteral("Hall");
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    const CardOperations::ParamWindowRequest request = ops.CheckCmmParaSet();
    QCOMPARE(request.Open, open);
    // The action opens the window exactly when the checks pass.
    rig.Host.Messages.clear();
    QList<CardOperations::ParamWindowRequest> opened;
    // OpenParamWindow is replaced to record each request instead of showing a window.
    ops.OpenParamWindow = [&opened](const CardOperations::ParamWindowRequest &r) { opened << r; };
    ops.actCmmParaSet();
    QCOMPARE(opened.size(), open ? 1 : 0);
    if (open)
        QCOMPARE(opened.first().CardName, QStringLiteral("Hall"));
    QCOMPARE(rig.Host.Messages.size(), warned ? 1 : 0);
    if (warned)
        QCOMPARE(rig.Host.Messages.first(), LangText(TextKind::Messages, QStringLiteral("warn_card_version_low_cfg")));
    if (open) {
        QCOMPARE(request.NoCardSelected, noCard);
        QCOMPARE(request.CardName, QStringLiteral("Hall"));
        QVERIFY(request.ShowNetCardChoice);
        QCOMPARE(request.Mac, mode == Net() ? QByteArray::fromHex("001A9E0AABFF") : QByteArray());
    }
}

// With nothing selected the window still opens and marks NoCardSelected; a selected name that
// matches no card stops it from opening and adds no message.
void TestCardOperations::paramWindowWithoutSelection()
{
    Rig rig;
    rig.Host.Mode = LinkNetwork;
    CardOperations ops(rig.Cards, rig.Host, rig.Links);
    CardOperations::ParamWindowRequest request = ops.CheckCmmParaSet();
    QVERIFY(request.Open);
    QVERIFY(request.NoCardSelected);
    rig.Host.Selected = QStringLiteral("Missing");
    request = ops.CheckCmmParaSet();
    QVERIFY(!request.Open);
    QVERIFY(rig.Host.Messages.isEmpty());
}

// Each row lists the expected waits in order; a port already open adds one more 80 before the 80
// and 150 of a fresh open, and the bus mode waits the same as plain.
void TestLinkStart::openSerialWaitsAndShows_data()
{
    QTest::addColumn<bool>("bus");
    QTest::addColumn<bool>("alreadyOpen");
    QTest::addColumn<QList<int>>("waits");
    QTest::newRow("plain, closed") << false << false << QList<int>{80, 150};
    QTest::newRow("plain, reopened") << false << true << QList<int>{80, 80, 150};
    QTest::newRow("bus") << true << false << QList<int>{80, 150};
}

void TestLinkStart::openSerialWaitsAndShows()
{
    QFETCH(bool, bus);
    QFETCH(bool, alreadyOpen);
    QFETCH(QList<int>, waits);
    Rig rig;
    if (alreadyOpen)
        QVERIFY(rig.SerialPort->Open());
    // The online timer is started first so the test can see that opening a serial link stops it.
    rig.Links.tOnOffLine.start();
    QSignalSpy busOpened(&rig.Links, &CardLinks::Rs485Opened);
    // The port name is passed with blanks around it; the SerialOpened event shows it trimmed to
    // COM3.
    rig.Links.OpenSerial(bus ? CardLinks::SerialMode::Rs485 : CardLinks::SerialMode::Rs232,
                                 QStringLiteral(" COM3 "), 19200);
    QVERIFY(rig.Links.SerialOpen());
    QCOMPARE(rig.Waits, waits);
    QCOMPARE(rig.Host.Events, (QList<LinkEvent>{{LinkEvent::Kind::SerialOpened, "COM3", 19200}}));
    QVERIFY(!rig.Links.tOnOffLine.isActive());
    QCOMPARE(rig.Links.BaudRate(), 19200);
    // A bus open writes no identify frame and emits Rs485Opened once; a plain open writes
    // CardWire::IdentifyFrame and emits nothing.
    if (bus) {
        QVERIFY(rig.SerialPort->Writes.isEmpty());
        QCOMPARE(busOpened.count(), 1);
    } else {
        QCOMPARE(rig.SerialPort->Writes, QList<QByteArray>{CardWire::IdentifyFrame});
        QCOMPARE(busOpened.count(), 0);
    }
}

// When the port cannot be opened the host gets SerialOpenFailed with the name and baud rate, and
// nothing is written.
void TestLinkStart::openSerialFailureShowsOpenFailed()
{
    Rig rig;
    rig.SerialPort->SetOpenFails(true);
    rig.Links.tOnOffLine.start();
    rig.Links.OpenSerial(CardLinks::SerialMode::Rs232, QStringLiteral("COM9"), 9600);
    QVERIFY(!rig.Links.SerialOpen());
    QCOMPARE(rig.Host.Events, (QList<LinkEvent>{{LinkEvent::Kind::SerialOpenFailed, "COM9", 9600}}));
    QVERIFY(rig.SerialPort->Writes.isEmpty());
}

// Uses CardLinks with its real serial port on a device path that cannot be opened. Defer is
// replaced to run its callback at once, so the open attempt and its failure event happen inside
// the call without an event loop.
void TestLinkStart::missingDeviceShowsOpenFailed()
{
    TCardList cards;
    FakeHost host(cards);
    CardLinks links(cards, host); // the real serial port
    links.Defer = [](int, std::function<void()> then) { then(); };
    links.OpenSerial(CardLinks::SerialMode::Rs232, QStringLiteral("/dev/ttyNoSuchPort7"), 9600);
    QVERIFY(!links.SerialOpen());
    QCOMPARE(host.Events, (QList<LinkEvent>{{LinkEvent::Kind::SerialOpenFailed, "/dev/ttyNoSuchPort7", 9600}}));
    QVERIFY(!links.SerialOpen());
}

void TestLinkStart::openServerStoresPortAndStartsTimer()
{
    Rig rig;
    // The probe listens on port 0 to get a free port from the system and closes at once, so
    // OpenServer can bind that port.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const int port = probe.serverPort();
    probe.close();
    rig.Links.OpenServer(port);
    QVERIFY(rig.Links.ServerActive());
    // Opening the server waits once, 100, and stores the port with the host.
    QCOMPARE(rig.Waits, QList<int>{100});
    QCOMPARE(rig.Host.StoredPort, port);
    QCOMPARE(rig.Links.ServerPort(), port);
    QCOMPARE(rig.Host.Events, (QList<LinkEvent>{{LinkEvent::Kind::ServerListening, QString(), port}}));
    QVERIFY(rig.Links.tOnOffLine.isActive());
    QCOMPARE(rig.Links.tOnOffLine.interval(), CardLinks::OnlineDesignIntervalMs);
    // Already active: nothing changes.
    rig.Host.StoredPort = 0;
    rig.Links.OpenServer(port + 1);
    QVERIFY(rig.Links.ServerActive());
    QCOMPARE(rig.Host.StoredPort, 0);
    QCOMPARE(rig.Links.Server().Port(), quint16(port));
    // A serial link stops the online timer; a search restarts it at 30 s.
    rig.Links.OpenSerial(CardLinks::SerialMode::Rs232, QStringLiteral("COM1"), 9600);
    QVERIFY(rig.Links.SerialOpen());
    QVERIFY(!rig.Links.tOnOffLine.isActive());
    rig.Links.RestartOnlineTimerAfterSearch();
    QVERIFY(rig.Links.tOnOffLine.isActive());
    QCOMPARE(rig.Links.tOnOffLine.interval(), CardLinks::OnlineAfterSearchIntervalMs);
}

// The port stays held by taken, so OpenServer fails: ServerFailed is reported with that port, the
// timer stays stopped and no port is stored.
void TestLinkStart::openServerOnTakenPortFails()
{
    Rig rig;
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::LocalHost, 0));
    rig.Links.OpenServer(taken.serverPort());
    QVERIFY(!rig.Links.ServerActive());
    QCOMPARE(rig.Host.Events, (QList<LinkEvent>{{LinkEvent::Kind::ServerFailed, QString(), int(taken.serverPort())}}));
    QVERIFY(!rig.Links.tOnOffLine.isActive());
    QCOMPARE(rig.Host.StoredPort, 0);
}

// StartLink picks the link from the mode: LinkSerial with baud 0 opens at 9600 and sends the
// identify frame, and LinkRs485 opens the bus at the given 38400 and emits Rs485Opened.
void TestLinkStart::startLinkByMode()
{
    Rig rig;
    rig.Links.StartLink(LinkSerial, QStringLiteral("COM2"), 0);
    QVERIFY(rig.SerialPort->IsOpen());
    QCOMPARE(rig.Links.BaudRate(), 9600);
    QCOMPARE(rig.SerialPort->Writes, QList<QByteArray>{CardWire::IdentifyFrame});
    // The port is closed so the bus open starts from a closed port.
    rig.Links.CloseSerial();
    QVERIFY(!rig.SerialPort->IsOpen());
    QSignalSpy busOpened(&rig.Links, &CardLinks::Rs485Opened);
    rig.Links.StartLink(LinkRs485, QStringLiteral("COM2"), 38400);
    QCOMPARE(busOpened.count(), 1);
    QCOMPARE(rig.Links.BaudRate(), 38400);
}
