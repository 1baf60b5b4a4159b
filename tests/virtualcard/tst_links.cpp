/*
 * Tests the virtual card over each of its links: TCP, where the test plays the server; UDP search
 * and configuration; a plain serial line on a pty; an RS-485 bus carrying addressed envelopes; and
 * the standalone program started as a child process. The card runs in this thread, so every wait
 * must pump the event loop. FrameReader does that pumping, pulls bytes from a callback and cuts
 * them into frames. Picture and EntryFor build one material and its program-text entry. OpenSlave,
 * ReadFd and WriteFd drive the sender's end of a pty.
 */
#include "tests/virtualcard/tst_suites.h"

#include "virtualcard/serialbus.h"
#include "virtualcard/streamassembler.h"
#include "virtualcard/udpport.h"
#include "virtualcard/virtualcard.h"

#include "common/udp/udpconfigwrite.h"
#include "common/udp/udpinforeply.h"
#include "common/udp/udprequests.h"
#include "common/udp/udpsearchreply.h"
#include "signstudio/comm/codec/busenvelope.h"
#include "signstudio/comm/codec/cardframe.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/linkencoding.h"
#include "signstudio/comm/codec/paramreply.h"
#include "signstudio/comm/codec/splitforbus.h"
#include "signstudio/comm/codec/splitreceived.h"
#include "signstudio/comm/codec/udppackets.h"
#include "signstudio/model/fodder.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/render/contentframes.h"
#include "signstudio/render/packpixels.h"

#include <QDirIterator>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QThread>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Upper bound in milliseconds for every wait in these tests, so a silent card fails the test
// instead of hanging it.
constexpr int WaitMs = 5000;

// Reads frames from a socket (or any source) until one matches, bounded.
class FrameReader
{
public:
    // The callback is called over and over. It must return at once with whatever bytes are
    // available, or an empty array when there are none.
    explicit FrameReader(std::function<QByteArray()> read) : m_read(std::move(read)) {}

    // Hands out queued frames first, in arrival order. Otherwise it pumps events, reads and feeds
    // the assembler. Several frames from one read are queued for later calls. It sleeps 2 ms only
    // when a read brought nothing, and returns an empty array when timeoutMs runs out with no
    // frame.
    QByteArray Next(int timeoutMs = WaitMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            if (!m_ready.isEmpty())
                return m_ready.takeFirst();
            // The card and the sockets live on this thread; without this call the card would never
            // run, and nothing would be sent or answered.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const QByteArray bytes = m_read();
            // Keeps every byte, including noise the assembler drops, for Raw().
            m_raw += bytes;
            for (const StreamAssembler::Piece &p : m_in.Feed(bytes))
                m_ready.append(p.Bytes);
            if (bytes.isEmpty())
                QThread::msleep(2);
        }
        return {};
    }

    // Next frame whose command (or, for an envelope, reply code) is `code`.
    QByteArray NextWith(int code, int timeoutMs = WaitMs)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            const QByteArray f = Next(int(timeoutMs - t.elapsed()));
            if (f.isEmpty())
                break;
            // Byte 1 equal to 0x98 marks a bus envelope, whose reply code sits at offset 26. A
            // plain frame has its command at offset 8.
            const bool env = quint8(f.at(1)) == 0x98;
            if (ByteAt(f, env ? 26 : 8) == code)
                return f;
        }
        return {};
    }

    QByteArray Raw() const { return m_raw; }

private:
    std::function<QByteArray()> m_read;
    // Keeps partial frames between reads, so a frame split over several reads still comes out
    // whole.
    StreamAssembler m_in;
    QList<QByteArray> m_ready;
    QByteArray m_raw;
};

// Builds one program-text entry: the UID, the type code as one character, then x, y, width and
// height, each zero-padded to three digits. x and width are counted in units of 8 pixels. Then
// come fixed text and the play count. For example, 0, 0, 128, 64 gives "000000016064". The entry's
// length grows with the number of digits in PlayTimes.
QByteArray EntryFor(const TFodder &m, int x, int y, int w, int h)
{
    const auto n3 = [](int v) { return QByteArray::number(v).rightJustified(3, '0'); };
    return m.FodderUID.toLatin1() + char(m.TypeCode) + n3(x / 8) + n3(y) + n3(w / 8) + n3(h) + "1000000000#0"
         + QByteArray::number(m.PlayTimes) + "#10;";
}

// Makes a picture-group material with two pages. The first page is a yellow diagonal on black; the
// second is its left-right mirror. Both are packed with the given number of colour planes, and the
// material is marked as material 1.
TFodder Picture(const QString &uid, int w, int h, int planes, bool last)
{
    TFodder m = TFodder::NewOfKind(fkPictureGroup, QDateTime::currentDateTime());
    m.FodderUID = uid;
    QImage page(w, h, QImage::Format_RGB32);
    page.fill(Qt::black);
    // The diagonal runs from (0,0) to (n-1,n-1), where n is the shorter side; for 128 by 64 it
    // ends at (63,63).
    for (int i = 0; i < qMin(w, h); ++i)
        page.setPixel(i, i, qRgb(255, 255, 0));
    // mirrored(true, false) flips horizontally, so pixel (i,i) moves to (w-1-i, i). At width 128,
    // (5,5) becomes (122,5), which the TCP test checks.
    m.CardData = PackPixels(page, planes) + PackPixels(page.mirrored(true, false), planes);
    m.CardDataLen = int(m.CardData.size());
    m.PageCount = 2;
    m.DataPacketCount = PicturePacketCount(m.CardDataLen);
    m.MaterialNo = 1;
    m.IsLastMaterial = last;
    return m;
}

// Opens the pty with no controlling terminal and non-blocking, so reads return at once. Raw mode
// passes every byte unchanged, with no line editing or newline translation. It returns -1 when
// open fails; termios errors are not checked.
int OpenSlave(const QString &path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
        struct termios t;
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
    }
    return fd;
}

// Reads at most 4096 bytes per call. It returns empty on no data, end of file or error, which fits
// what FrameReader expects from its callback.
QByteArray ReadFd(int fd)
{
    char buf[4096];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

// Writes all bytes to a non-blocking pty; false when the other side has
// not taken them within WaitMs.
[[nodiscard]] bool WriteFd(int fd, const QByteArray &bytes)
{
    // One deadline covers the whole write, not each chunk. Partial writes move the offset on. A
    // failed or zero write, such as a full pty buffer, is retried after 1 ms until the deadline.
    QDeadlineTimer deadline(WaitMs);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (deadline.hasExpired())
            return false;
        else
            QThread::msleep(1);
    }
    return true;
}

// One virtual card on an RS-485 bus and the sender's end of the line.
struct OneCardOnBus
{
    // If the bus cannot open, fd stays -1 and Ok() is false, so every test checks Ok() first. The
    // card is attached before the sender's end is opened.
    OneCardOnBus()
    {
        if (!bus.Open())
            return;
        card.AttachToBus(&bus);
        fd = OpenSlave(bus.DevicePath());
    }
    ~OneCardOnBus()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool Ok() const { return fd >= 0; }

    // Members are built in this order: profile before the card made from it, code from profile, fd
    // before the reader. Destruction runs in reverse, so the card goes before the bus it is
    // attached to.
    SerialBus bus{true};
    CardProfile profile;
    VirtualCard card{profile};
    // The default profile's inner code, used to address envelopes to this card.
    const InnerCode code = InnerCode::FromBytes(profile.InnerCode).Value;
    int fd = -1;
    // The lambda reads fd when called, so it sees the descriptor the constructor body sets.
    FrameReader reader{[this] { return ReadFd(fd); }};
};

} // namespace

// Short heartbeat and reconnect intervals keep the waits small. The server listens on an ephemeral
// loopback port (port 0), so tests cannot collide on a fixed port.
void TestLinks::tcpConversation()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    CardProfile profile;
    profile.Width = 128;
    VirtualCard card(profile);
    card.SetHeartbeatInterval(150);
    card.SetReconnectInterval(100);
    QSignalSpy connected(&card, &VirtualCard::Connected);
    QVERIFY(card.ConnectToServer(QStringLiteral("127.0.0.1"), server.serverPort()));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    QTcpSocket *socket = server.nextPendingConnection();
    QVERIFY(socket);
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 1, WaitMs);
    FrameReader reader([socket] { return socket->readAll(); });

    // The server greets with the identify frame; the card answers with 61.
    socket->write(BuildIdentifyFrame());
    // NextWith skips any heartbeat that may arrive before the identity reply.
    const QByteArray identity = reader.NextWith(0x61);
    QVERIFY(!identity.isEmpty());
    const CodecResult<CardIdentity> id = ParseCardIdentity(identity);
    QVERIFY(id.Ok());
    QCOMPARE(id.Value.Width, 128);
    QCOMPARE(id.Value.Code.Text(), profile.InnerCodeText());

    // The network clock sets the card's time and poll time.
    const QDateTime set = QDateTime::currentDateTime().addDays(-3);
    socket->write(BuildNetworkClockFrame(NewPacketId(), set, 45));
    QTRY_COMPARE_WITH_TIMEOUT(card.PollTime(), 45, WaitMs);
    QVERIFY(qAbs(card.CardTime().secsTo(set)) <= 2);

    // Heartbeats keep coming.
    QVERIFY(!reader.NextWith(0x91).isEmpty());
    QVERIFY(!reader.NextWith(0x91).isEmpty());

    // Play control.
    socket->write(BuildStopPlayFrame(NewPacketId()));
    QTRY_VERIFY_WITH_TIMEOUT(!card.IsPlaying(), WaitMs);
    socket->write(BuildStartPlayFrame(NewPacketId()));
    QTRY_VERIFY_WITH_TIMEOUT(card.IsPlaying(), WaitMs);

    // The server drops the connection: the card comes back.
    socket->close();
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    QTcpSocket *again = server.nextPendingConnection();
    QVERIFY(again);
    QTRY_COMPARE_WITH_TIMEOUT(connected.size(), 2, WaitMs);
    // After this call the identity reply carries 0x72. A new reader is needed, since the old one
    // is bound to the closed socket.
    card.SetIdentityCode(0x72);
    FrameReader reader2([again] { return again->readAll(); });
    again->write(BuildIdentifyFrame());
    QVERIFY(!reader2.NextWith(0x72).isEmpty());
    card.DisconnectFromServer();
}

void TestLinks::tcpProgramSend()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    CardProfile profile;
    profile.ColourPlanes = 3;
    profile.Width = 128; // the playbill fills the screen
    profile.Height = 64;
    VirtualCard card(profile);
    QSignalSpy received(&card, &VirtualCard::PlaybillReceived);
    card.ConnectToServer(QStringLiteral("127.0.0.1"), server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    QTcpSocket *socket = server.nextPendingConnection();
    FrameReader reader([socket] { return socket->readAll(); });

    const TFodder m = Picture(QStringLiteral("123000001"), 128, 64, 3, true);
    // The program text is a header for one page with its time span, followed by the one entry
    // placing the material over the full 128 by 64 screen.
    const QByteArray text = "123000000,08:00-18:00." + EntryFor(m, 0, 0, 128, 64);
    const CodecResult<QByteArray> program = BuildProgramDataFrame(NewPacketId(), text, QByteArray("08\x44" "00-18\x41" "00"));
    QVERIFY(program.Ok());
    socket->write(program.Value);
    const QByteArray confirm = reader.NextWith(0x81);
    // Byte 17 of the 0x81 confirmation is the result character; "1" means accepted.
    QCOMPARE(confirm.mid(17, 1), QByteArray("1"));
    QList<rSendFdrContent> queue;
    // For this 128 by 64, three-plane material, the content is cut into exactly three frames, sent
    // back to back.
    QVERIFY(BuildContentFrames(m, false, 58, 64, 128, queue).Ok);
    QCOMPARE(queue.size(), 3);
    for (const rSendFdrContent &item : queue)
        socket->write(item.Data);
    // A second 0x81 confirmation follows once all the content frames are in.
    const QByteArray done = reader.NextWith(0x81);
    QCOMPARE(done.mid(17, 1), QByteArray("1"));
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, WaitMs);
    const ReceivedPlaybill &p = card.LastCompletePlaybill();
    QCOMPARE(p.Link, QStringLiteral("tcp"));
    QCOMPARE(p.Program.Pages.first().Schedule.WeekDays, (QList<int>{0, 6}));
    QCOMPARE(p.Materials.first().Pages.size(), 2);
    // Page 1 is yellow at (5,5). Page 2, mirrored, is yellow at (122,5) and black at (5,5), which
    // proves the pages were not swapped or flipped.
    QCOMPARE(p.Materials.first().Pages.first().pixel(5, 5) & 0xFFFFFF, 0xFFFF00u);
    QCOMPARE(p.Materials.first().Pages.at(1).pixel(127 - 5, 5) & 0xFFFFFF, 0xFFFF00u);
    QCOMPARE(p.Materials.first().Pages.at(1).pixel(5, 5) & 0xFFFFFF, 0u);
    card.DisconnectFromServer();
}

void TestLinks::tcpFaults()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    // Fault switches are changed live between steps. Each one is switched off after its step so
    // the next step sees a normal card.
    VirtualCard card;
    card.SetReconnectInterval(100);
    card.Faults().MalformedIdentities = 1;
    card.Faults().GarbageBeforeFrames = true;
    card.ConnectToServer(QStringLiteral("127.0.0.1"), server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    QTcpSocket *socket = server.nextPendingConnection();
    QByteArray raw;
    // Also copies the bytes into raw, so the garbage that the reader's assembler drops can still
    // be checked.
    FrameReader reader([socket, &raw] {
        const QByteArray b = socket->readAll();
        raw += b;
        return b;
    });

    // First identity ends 00 00 and comes after garbage; the second one is sound.
    socket->write(BuildIdentifyFrame());
    const QByteArray first = reader.NextWith(0x61);
    QVERIFY(!first.isEmpty());
    // MalformedIdentities = 1 spoils only the first identity; its trailer fails, while the frame
    // itself still parses.
    QVERIFY(!ParseCardIdentity(first).Value.TrailerOk);
    QVERIFY(!raw.startsWith(CardFrame::Header));
    // Splitting the raw bytes skips the leading garbage and still finds the 0x61 frame first.
    const QList<QByteArray> split = SplitTcpRead(raw);
    QVERIFY(!split.isEmpty());
    QCOMPARE(CardFrameCommand(split.first()), 0x61);
    socket->write(BuildIdentifyFrame());
    const QByteArray second = reader.NextWith(0x61);
    QVERIFY(ParseCardIdentity(second).Value.TrailerOk);
    card.Faults().GarbageBeforeFrames = false;

    // An exception instead of the program confirmation.
    const TFodder m = Picture(QStringLiteral("555000001"), 64, 16, 2, true);
    const QByteArray text = "555000000,08:00-18:00." + EntryFor(m, 0, 0, 64, 16);
    card.Faults().ExceptionOnProgram = true;
    // With ExceptionOnProgram set, the card answers a program frame with a 0x34 frame instead of
    // the 0x81 confirmation.
    socket->write(BuildProgramDataFrame(NewPacketId(), text, QByteArray("08:00-18:00")).Value);
    QVERIFY(!reader.NextWith(0x34).isEmpty());
    card.Faults().ExceptionOnProgram = false;

    // A slow card answers late.
    card.Faults().ReplyDelayMs = 400;
    QElapsedTimer t;
    t.start();
    socket->write(BuildProgramDataFrame(NewPacketId(), text, QByteArray("08:00-18:00")).Value);
    QVERIFY(!reader.NextWith(0x81).isEmpty());
    // 350 rather than 400 leaves room for timer granularity.
    QVERIFY(t.elapsed() >= 350);
    card.Faults().ReplyDelayMs = 0;

    // The card drops the line after the first content frame and comes back.
    card.Faults().DisconnectAfterContentFrames = 1;
    QSignalSpy disconnected(&card, &VirtualCard::Disconnected);
    QList<rSendFdrContent> queue;
    QVERIFY(BuildContentFrames(m, false, 57, 16, 64, queue).Ok);
    socket->write(queue.first().Data);
    QTRY_COMPARE_WITH_TIMEOUT(disconnected.size(), 1, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    QVERIFY(server.nextPendingConnection());
    card.DisconnectFromServer();
}

// ConnectToServer accepts only loopback addresses written as numbers: a non-loopback address and
// the name "localhost" are both refused. BindUdp likewise refuses the wildcard and non-loopback
// addresses.
void TestLinks::tcpRefusesOtherAddresses()
{
    VirtualCard card;
    QVERIFY(!card.ConnectToServer(QStringLiteral("192.0.2.1"), 8900));
    QVERIFY(!card.ConnectToServer(QStringLiteral("localhost"), 8900));
    QVERIFY(!card.IsConnected());
    QVERIFY(!card.BindUdp(QStringLiteral("0.0.0.0")));
    QVERIFY(!card.BindUdp(QStringLiteral("192.0.2.1")));

    // A server address written over UDP that is not loopback is not dialled.
    CardProfile p;
    VirtualCard other(p);
    // The datagram is handed to the card directly, with no socket. The server address is stored in
    // the profile, but since it is not loopback no connection is made.
    other.HandleDatagram(UdpSetServer(MacAddress::FromBytes(p.Mac).Value, Ipv4Address::FromOctets(127, 0, 0, 2),
                                      Ipv4Address::FromOctets(255, 0, 0, 0), Ipv4Address::FromOctets(192, 0, 2, 9),
                                      8900),
                         QHostAddress(QStringLiteral("127.0.0.1")), 4480, true);
    QCOMPARE(CardProfile::IpText(other.Profile().ServerIp), QStringLiteral("192.0.2.9"));
    QVERIFY(!other.IsConnected());
}

void TestLinks::udpDiscoveryAndWrites()
{
    CardProfile profile;
    profile.FirmwareVersion = 55;
    profile.DhcpModel = true;
    VirtualCard card(profile);
    QVERIFY(card.BindUdp(QStringLiteral("127.0.0.2"), 8800));
    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const QHostAddress cardAddress(QStringLiteral("127.0.0.2"));
    // Sends one datagram and polls for up to 1500 ms, returning the first datagram pending or an
    // empty array. Earlier datagrams are not drained, so a late reply to an earlier question would
    // be returned here.
    const auto ask = [&](const QByteArray &datagram) -> QByteArray {
        client.writeDatagram(datagram, cardAddress, 8800);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 1500) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (client.hasPendingDatagrams())
                return client.receiveDatagram().data();
            QThread::msleep(2);
        }
        return {};
    };

    const QByteArray search = ask(UdpSearch());
    const CodecResult<UdpSearchReply> sr = ParseUdpSearchReply(search);
    QVERIFY2(sr.Ok(), qPrintable(sr.Error));
    QCOMPARE(sr.Value.Ip.Text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(sr.Value.Mac.HexText(), profile.MacText());
    QCOMPARE(sr.Value.Version, 55);

    const MacAddress mac = MacAddress::FromBytes(profile.Mac).Value;
    const QByteArray info = ask(UdpInfoRequestByMac(mac));
    QVERIFY(IsUdpInfoReply(info));
    // A DHCP model adds the config mode, DNS and domain items, which the checks below expect.
    QVERIFY(info.size() > 170);
    const UdpInfoReply ir = DecodeUdpInfoReply(info, true);
    QCOMPARE(ir.Mac->HexText(), profile.MacText());
    QCOMPARE(ir.Ip->Text(), QStringLiteral("127.0.0.2"));
    QCOMPARE(ir.Mask->Text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(ir.Gateway->Text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(ir.ServerIp->Text(), QStringLiteral("127.0.0.1"));
    QCOMPARE(*ir.ServerPort, quint16(8900));
    QCOMPARE(*ir.Version, 55);
    QCOMPARE(ParamBlock::Decode(*ir.Params).Value.Width, quint16(64));
    QCOMPARE(*ir.InnerCode, profile.InnerCode);
    QVERIFY(ir.ConfigMode.has_value());
    QVERIFY(ir.Dns.has_value());
    QVERIFY(ir.Domain.has_value());
    QVERIFY(!ask(UdpInfoRequestByIp()).isEmpty());

    // Someone else's MAC: no answer.
    QVERIFY(ask(UdpInfoRequestByMac(MacAddress::FromBytes(QByteArray::fromHex("0A0B0C0D0E0F")).Value)).isEmpty());

    // A configuration write by MAC: new size, a server on loopback; the card dials it.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    UdpConfigWrite w;
    w.MacAddressing = true;
    w.Mac = mac;
    w.Params.Width = 320;
    w.Params.Height = 48;
    w.Params.Colour = 1;
    w.Ip = Ipv4Address::FromOctets(127, 0, 0, 2);
    w.Mask = Ipv4Address::FromOctets(255, 0, 0, 0);
    w.Gateway = Ipv4Address::FromOctets(127, 0, 0, 1);
    w.ServerIp = Ipv4Address::FromOctets(127, 0, 0, 1);
    w.ServerPort = server.serverPort();
    QSignalSpy written(&card, &VirtualCard::ParamsWritten);
    client.writeDatagram(w.Build().Value, cardAddress, 8800);
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, WaitMs);
    QCOMPARE(card.Profile().Width, 320);
    QCOMPARE(card.Profile().Height, 48);
    QCOMPARE(card.Profile().ServerPort, server.serverPort());
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    const UdpInfoReply after = DecodeUdpInfoReply(ask(UdpInfoRequestByMac(mac)), false);
    QCOMPARE(after.Mask->Text(), QStringLiteral("255.0.0.0"));
    QCOMPARE(*after.ServerPort, server.serverPort());

    // The server address packet moves the card to another server.
    QTcpServer second;
    QVERIFY(second.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    client.writeDatagram(UdpSetServer(mac, Ipv4Address::FromOctets(127, 0, 0, 2), Ipv4Address::FromOctets(255, 255, 255, 0),
                                      Ipv4Address::FromOctets(127, 0, 0, 1), second.serverPort()),
                         cardAddress, 8800);
    QTRY_VERIFY_WITH_TIMEOUT(second.hasPendingConnections(), WaitMs);

    // Parameter write and close notice.
    ParamBlock pb;
    pb.Width = 96;
    pb.Height = 32;
    pb.Colour = 0;
    client.writeDatagram(UdpParamWrite(mac, pb), cardAddress, 8800);
    QTRY_COMPARE_WITH_TIMEOUT(card.Profile().Width, 96, WaitMs);
    QCOMPARE(card.Profile().ColourPlanes, 1);
    QSignalSpy closed(&card, &VirtualCard::CloseNoticeReceived);
    client.writeDatagram(UdpCloseNotice(mac), cardAddress, 8800);
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, WaitMs);

    // A write by IP for another card (its MAC item differs) changes nothing.
    UdpConfigWrite foreign = w;
    foreign.MacAddressing = false;
    foreign.Mac = MacAddress::FromBytes(QByteArray::fromHex("0A0B0C0D0E0F")).Value;
    foreign.Params.Width = 999;
    client.writeDatagram(foreign.Build().Value, cardAddress, 8800);
    // Datagrams are handled in order, so a reply to this request means the foreign write has
    // already been processed. The unchanged width is then a real result, not a race.
    QVERIFY(!ask(UdpInfoRequestByMac(mac)).isEmpty()); // handled after the write
    QCOMPARE(card.Profile().Width, 96);
    // The same write by IP carrying the card's own MAC is accepted.
    UdpConfigWrite mine = foreign;
    mine.Mac = mac;
    mine.Params.Width = 200;
    client.writeDatagram(mine.Build().Value, cardAddress, 8800);
    QTRY_COMPARE_WITH_TIMEOUT(card.Profile().Width, 200, WaitMs);

    // Garbage is ignored.
    QVERIFY(ask(QByteArray::fromHex("A1FF")).isEmpty());
    card.DisconnectFromServer();
}

namespace {

// A client on 127.0.0.1 that asks and waits for one answer, bounded.
struct UdpAsker
{
    QUdpSocket Socket;
    bool Open() { return Socket.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0); }
    QNetworkDatagram Ask(const QByteArray &datagram, const QString &to, int waitMs = 800)
    {
        while (Socket.hasPendingDatagrams())
            Socket.receiveDatagram();
        Socket.writeDatagram(datagram, QHostAddress(to), 8800);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < waitMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            if (Socket.hasPendingDatagrams())
                return Socket.receiveDatagram();
            QThread::msleep(2);
        }
        return QNetworkDatagram();
    }
};

} // namespace

// The broadcast address of 127/8 reaches the card bound on 127.0.0.2. The 300 ms restart time
// keeps the restart window short enough to watch.
void TestLinks::udpBroadcastAndRestart()
{
    CardProfile profile;
    VirtualCard card(profile);
    card.SetRestartMs(300);
    QVERIFY(card.BindUdp(QStringLiteral("127.0.0.2"), 8800));
    UdpAsker client;
    QVERIFY(client.Open());
    const QString broadcast = QStringLiteral("127.255.255.255");

    // A broadcast search is answered from the card's own address.
    QNetworkDatagram d = client.Ask(UdpSearch(), broadcast);
    QVERIFY(d.isValid());
    QCOMPARE(d.senderAddress(), QHostAddress(QStringLiteral("127.0.0.2")));
    QCOMPARE(ParseUdpSearchReply(d.data()).Value.Ip.Text(), QStringLiteral("127.0.0.2"));
    // An information request by IP is for the card at that address only.
    QVERIFY(!client.Ask(UdpInfoRequestByIp(), broadcast).isValid());
    // Not a DHCP model: no DHCP items, still an information reply.
    const MacAddress mac = MacAddress::FromBytes(profile.Mac).Value;
    d = client.Ask(UdpInfoRequestByMac(mac), broadcast);
    QVERIFY(IsUdpInfoReply(d.data()));
    const UdpInfoReply plain = DecodeUdpInfoReply(d.data(), true);
    QVERIFY(!plain.ConfigMode.has_value());
    QVERIFY(!plain.Domain.has_value());

    // A write restarts the card: silent, then with the new values at the new address.
    UdpConfigWrite w;
    w.MacAddressing = true;
    w.Mac = mac;
    w.Params = ParamBlock::Decode(*plain.Params).Value;
    w.Params.Width = 320;
    w.Ip = Ipv4Address::FromOctets(127, 0, 0, 7);
    w.Mask = *plain.Mask;
    w.Gateway = *plain.Gateway;
    w.ServerIp = *plain.ServerIp;
    w.ServerPort = 9000;
    QSignalSpy written(&card, &VirtualCard::ParamsWritten);
    client.Socket.writeDatagram(w.Build().Value, QHostAddress(broadcast), 8800);
    QTRY_VERIFY_WITH_TIMEOUT(card.IsRestarting(), WaitMs);
    QCOMPARE(card.Profile().Width, 64);
    QVERIFY(!client.Ask(UdpInfoRequestByMac(mac), broadcast, 100).isValid());
    QTRY_COMPARE_WITH_TIMEOUT(written.size(), 1, WaitMs);
    QCOMPARE(card.Profile().Width, 320);
    // After the restart the UDP port is bound on the new address; the old address goes silent, as
    // the last check shows.
    QCOMPARE(card.Udp()->Address(), QHostAddress(QStringLiteral("127.0.0.7")));
    d = client.Ask(UdpInfoRequestByIp(), QStringLiteral("127.0.0.7"));
    QVERIFY(d.isValid());
    const UdpInfoReply after = DecodeUdpInfoReply(d.data(), false);
    QCOMPARE(after.Ip->Text(), QStringLiteral("127.0.0.7"));
    QCOMPARE(*after.ServerPort, quint16(9000));
    QCOMPARE(ParamBlock::Decode(*after.Params).Value.Width, quint16(320));
    QVERIFY(!client.Ask(UdpInfoRequestByIp(), QStringLiteral("127.0.0.2"), 200).isValid());
}

void TestLinks::udpIgnoredWrite()
{
    CardProfile profile;
    profile.DhcpModel = true;
    VirtualCard card(profile);
    card.SetRestartMs(300);
    // With IgnoreSettingsWrites the write gets no reply, starts no restart and changes neither
    // width nor IP.
    card.Faults().IgnoreSettingsWrites = true;
    QVERIFY(card.BindUdp(QStringLiteral("127.0.0.2"), 8800));
    UdpAsker client;
    QVERIFY(client.Open());
    const MacAddress mac = MacAddress::FromBytes(profile.Mac).Value;
    UdpConfigWrite w;
    w.MacAddressing = true;
    w.Mac = mac;
    w.Params.Width = 320;
    w.Ip = Ipv4Address::FromOctets(127, 0, 0, 7);
    QVERIFY(!client.Ask(w.Build().Value, QStringLiteral("127.0.0.2"), 200).isValid());
    QVERIFY(!card.IsRestarting());
    QCOMPARE(card.Profile().Width, 64);
    const QNetworkDatagram d = client.Ask(UdpInfoRequestByMac(mac), QStringLiteral("127.0.0.2"));
    QVERIFY(DecodeUdpInfoReply(d.data(), true).ConfigMode.has_value()); // a DHCP model
    QCOMPARE(DecodeUdpInfoReply(d.data(), false).Ip->Text(), QStringLiteral("127.0.0.2"));
}

void TestLinks::serialLineOnPty()
{
    VirtualCard card;
    // OpenPty returns the slave path for the sender's end, which must lie under /dev/pts/.
    const QString path = card.OpenPty(false);
    QVERIFY(path.startsWith(QStringLiteral("/dev/pts/")));
    card.Bus()->SetWriteGap(5);
    const int fd = OpenSlave(path);
    QVERIFY(fd >= 0);
    FrameReader reader([fd] { return ReadFd(fd); });

    // Leading noise checks that the card resynchronises on the frame header. On this line the
    // identity reply carries 0x71, where TCP uses 0x61.
    QVERIFY(WriteFd(fd, QByteArray("noise") + BuildIdentifyFrame()));
    const QByteArray identity = reader.NextWith(0x71);
    QVERIFY(!identity.isEmpty());
    QVERIFY(ParseCardIdentity(identity).Ok());

    QVERIFY(WriteFd(fd, BuildReadParamsFrame(NewPacketId())));
    const QByteArray params = reader.NextWith(0xF2);
    // The parameter reply on the plain line is 36 bytes; the write acknowledgement below is 19.
    QCOMPARE(params.size(), 36);
    const CodecResult<ParamReply> pr = ParseParamBlock(params);
    QVERIFY(pr.Ok());
    QCOMPARE(pr.Value.Block.Width, quint16(64));

    ParamBlock written;
    written.Width = 160;
    written.Height = 32;
    written.Colour = 1;
    QVERIFY(WriteFd(fd, BuildWriteParamsFrame(NewPacketId(), written)));
    const QByteArray ack = reader.NextWith(0xF1);
    QCOMPARE(ack.size(), 19);
    // Read right after the acknowledgement with no retry wait, so the card must apply the block
    // before it acknowledges.
    QCOMPARE(card.Profile().Width, 160);

    // A program on the plain line.
    const TFodder m = Picture(QStringLiteral("777000001"), 64, 32, 2, true);
    const QByteArray text = "777000000,00:00-24:00." + EntryFor(m, 0, 0, 64, 32);
    QVERIFY(WriteFd(fd, BuildProgramDataFrame(NewPacketId(), text, QByteArray("00:00-24:00")).Value));
    QVERIFY(!reader.NextWith(0x81).isEmpty());
    QList<rSendFdrContent> queue;
    QVERIFY(BuildContentFrames(m, false, 57, 32, 64, queue).Ok);
    for (const rSendFdrContent &item : queue)
        QVERIFY(WriteFd(fd, item.Data));
    QVERIFY(!reader.NextWith(0x81).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(card.HasPlaybill(), WaitMs);
    QCOMPARE(card.LastCompletePlaybill().Link, QStringLiteral("serial"));
    ::close(fd);
}

// Parameters read and written over the bus: the reply envelopes carry the
// card's block and the acknowledgement, and the card takes the new block.
void TestLinks::rs485Parameters()
{
    OneCardOnBus side;
    QVERIFY(side.Ok());
    const CardProfile &profile = side.profile;
    VirtualCard &card = side.card;
    const InnerCode &code = side.code;
    const int fd = side.fd;
    FrameReader &reader = side.reader;
    QSignalSpy written(&card, &VirtualCard::ParamsWritten);

    // Commands on the bus are wrapped in an envelope addressed by the card's inner code. The reply
    // carries that code at bytes 7 to 14, and its parameter block starts at offset 18.
    QVERIFY(WriteFd(fd, EncodeForLink(BuildReadParamsFrame(NewPacketId()), LinkRs485, code).Value));
    const QByteArray read = reader.Next();
    QVERIFY(!read.isEmpty());
    QCOMPARE(read.mid(7, 8), profile.InnerCode);
    QCOMPARE(ByteAt(read, BusEnvelope::ReplyCodeOffset), 0xF2);
    const CodecResult<ParamReply> before = ParseParamBlock(read, 18);
    QVERIFY2(before.Ok(), qPrintable(before.Error));
    QCOMPARE(int(before.Value.Block.Width), profile.Width);
    QCOMPARE(int(before.Value.Block.Height), profile.Height);

    ParamBlock block = before.Value.Block;
    block.Width = 192;
    block.Height = 48;
    QVERIFY(WriteFd(fd, EncodeForLink(BuildWriteParamsFrame(NewPacketId(), block), LinkRs485, code).Value));
    const QByteArray ack = reader.Next();
    QVERIFY(!ack.isEmpty());
    QCOMPARE(ByteAt(ack, BusEnvelope::ReplyCodeOffset), 0xF1);
    // ParamsWritten is counted directly after the acknowledgement, with no retry wait, so the card
    // must emit it before replying.
    QCOMPARE(written.count(), 1);
    QCOMPARE(card.Profile().Width, 192);
    QCOMPARE(card.Profile().Height, 48);

    QVERIFY(WriteFd(fd, EncodeForLink(BuildReadParamsFrame(NewPacketId()), LinkRs485, code).Value));
    const QByteArray again = reader.Next();
    const CodecResult<ParamReply> after = ParseParamBlock(again, 18);
    QVERIFY(after.Ok());
    QCOMPARE(int(after.Value.Block.Width), 192);
    QCOMPARE(int(after.Value.Block.Height), 48);
}

// A program text of exactly one full 2048-byte chunk: after its last slice
// the card asks for slice 1 of a next chunk; the sender has none and sends
// the last slice again, which closes the program.
void TestLinks::busProgramClosedByRepeatedLastSlice()
{
    OneCardOnBus side;
    QVERIFY(side.Ok());
    VirtualCard &card = side.card;
    const InnerCode &code = side.code;
    const int fd = side.fd;
    FrameReader &reader = side.reader;

    const TFodder m = Picture(QStringLiteral("888000001"), 64, 16, 2, true);
    QByteArray text = "888000000,08:00-18:00." + EntryFor(m, 0, 0, 64, 16);
    // Entries one byte longer than the first and empty pages of 13 bytes
    // make exactly 2048 bytes.
    const QByteArray emptyPage = ",00:00-24:00.";
    TFodder extra = m;
    extra.PlayTimes = 10;
    const qsizetype entryLength = EntryFor(extra, 0, 0, 64, 16).size();
    int entries = 0;
    // Finds the smallest number of extra entries that leaves a remainder divisible by the 13-byte
    // empty page.
    while ((2048 - text.size() - entryLength * entries) % emptyPage.size() != 0)
        ++entries;
    for (int i = 0; i < entries; ++i) {
        // Each extra entry gets its own nine-character UID, so every entry keeps the same length.
        extra.FodderUID = QStringLiteral("8880001%1").arg(i, 2, 10, QLatin1Char('0'));
        text += EntryFor(extra, 0, 0, 64, 16);
    }
    const qsizetype pages = (2048 - text.size()) / emptyPage.size();
    for (qsizetype i = 0; i < pages; ++i)
        text += emptyPage;
    QVERIFY2(text.size() == 2048, qPrintable(QStringLiteral("%1 bytes, %2 entries of %3, %4 pages").arg(text.size()).arg(entries).arg(entryLength).arg(pages)));

    const QList<BusSlice> slices = SplitForBus(text, code);
    // 2048 bytes are cut into nine slices for the bus.
    QCOMPARE(slices.size(), 9);
    for (int i = 0; i < slices.size(); ++i) {
        QVERIFY(WriteFd(fd, slices.at(i).Envelope));
        const QByteArray ack = reader.Next();
        QVERIFY2(!ack.isEmpty(), qPrintable(QStringLiteral("slice %1").arg(i + 1)));
        QCOMPARE(quint8(ack.at(BusEnvelope::MarkerOffset)), BusEnvelope::MarkerAck);
        // After the last slice of a full chunk: slice 1 of the next one.
        QCOMPARE(ByteAt(ack, BusEnvelope::WantedSliceOffset), i + 1 < slices.size() ? i + 2 : 1);
    }
    // No page is parsed until the program is closed.
    QCOMPARE(card.Playbill().Program.Pages.size(), 0);
    // Sending the last slice again closes the program. The reply is marked finished, and the pages
    // are the first one plus all the empty ones.
    QVERIFY(WriteFd(fd, slices.last().Envelope));
    const QByteArray closed = reader.Next();
    QVERIFY(!closed.isEmpty());
    QCOMPARE(quint8(closed.at(BusEnvelope::MarkerOffset)), BusEnvelope::MarkerFinished);
    QCOMPARE(card.Playbill().Program.Pages.size(), 1 + pages);
}

void TestLinks::rs485BusWithTwoCards()
{
    SerialBus bus(true);
    QVERIFY(bus.Open());
    bus.SetWriteGap(5);
    CardProfile p1;
    // Stepped(1) gives the second card a profile with a different inner code, so envelopes can be
    // addressed to one card alone.
    CardProfile p2 = p1.Stepped(1);
    VirtualCard card1(p1);
    VirtualCard card2(p2);
    card1.AttachToBus(&bus);
    card2.AttachToBus(&bus);
    const InnerCode code2 = InnerCode::FromBytes(p2.InnerCode).Value;
    const int fd = OpenSlave(bus.DevicePath());
    QVERIFY(fd >= 0);
    FrameReader reader([fd] { return ReadFd(fd); });

    // Identify addressed to the second card: only it answers.
    QVERIFY(WriteFd(fd, EncodeForLink(BuildIdentifyFrame(NewPacketId()), LinkRs485, code2).Value));
    const QByteArray reply = reader.Next();
    QVERIFY(!reply.isEmpty());
    QCOMPARE(quint8(reply.at(BusEnvelope::MarkerOffset)), BusEnvelope::MarkerAck);
    QCOMPARE(reply.mid(7, 8), p2.InnerCode);
    const SerialPieces pieces = SplitSerialRead(reply);
    QCOMPARE(pieces.Type, SerialPieces::Envelopes);
    const CodecResult<CardIdentity> id = ParseCardIdentity(reply, 18);
    QVERIFY(id.Ok());
    QCOMPARE(id.Value.Code, code2);
    // 300 ms of silence shows the first card did not answer an envelope addressed to the second.
    QVERIFY(reader.Next(300).isEmpty());

    // A long program over the bus: slices acknowledged one by one, the last
    // chunk finished with marker 55.
    const TFodder m = Picture(QStringLiteral("888000001"), 64, 16, 2, true);
    QByteArray text = "888000000,08:00-18:00." + EntryFor(m, 0, 0, 64, 16);
    // 200 empty pages make the text longer than one chunk, so the slice numbers restart and the
    // acknowledgements cross a chunk boundary.
    for (int i = 0; i < 200; ++i)
        text += ",00:00-24:00.";
    const QList<BusSlice> slices = SplitForBus(text, code2);
    QVERIFY(slices.size() > 9);
    for (int i = 0; i < slices.size(); ++i) {
        QVERIFY(WriteFd(fd, slices.at(i).Envelope));
        const QByteArray ack = reader.Next();
        QVERIFY2(!ack.isEmpty(), qPrintable(QStringLiteral("slice %1").arg(i)));
        const bool last = i + 1 == slices.size();
        QCOMPARE(quint8(ack.at(BusEnvelope::MarkerOffset)), last ? BusEnvelope::MarkerFinished : BusEnvelope::MarkerAck);
        QCOMPARE(quint8(ack.at(BusEnvelope::StatusOffset)), quint8(0));
        QCOMPARE(ByteAt(ack, BusEnvelope::ReplyCodeOffset), 0x81);
        if (!last) {
            // The wanted slice is the next slice's own number, which restarts in each chunk, not i
            // + 2.
            const int wanted = i + 1 < slices.size() ? slices.at(i + 1).SliceNumber : 1;
            QCOMPARE(ByteAt(ack, BusEnvelope::WantedSliceOffset), wanted);
        }
    }
    // Only the addressed card holds the program; the other has no pages.
    QCOMPARE(card2.Playbill().Program.Pages.size(), 201);
    QCOMPARE(card1.Playbill().Program.Pages.size(), 0);

    // The content: a picture frame cut into slices.
    QList<rSendFdrContent> queue;
    // With true, the content frames are cut for the bus. Each is wrapped in an envelope carrying
    // its packet count and index, and each acknowledgement's first payload byte is '1'.
    QVERIFY(BuildContentFrames(m, true, 57, 16, 64, queue).Ok);
    for (int i = 0; i < queue.size(); ++i) {
        const rSendFdrContent &item = queue.at(i);
        QVERIFY(WriteFd(fd, BuildEnvelope(code2, item.PacketCount, item.PacketIndex, item.Data)));
        const QByteArray ack = reader.Next();
        QVERIFY(!ack.isEmpty());
        const bool last = i + 1 == queue.size();
        QCOMPARE(quint8(ack.at(BusEnvelope::MarkerOffset)), last ? BusEnvelope::MarkerFinished : BusEnvelope::MarkerAck);
        QCOMPARE(ByteAt(ack, BusEnvelope::FirstPayloadOffset), int('1'));
    }
    QVERIFY(card2.HasPlaybill());
    QCOMPARE(card2.LastCompletePlaybill().Link, QStringLiteral("rs485"));
    // The card's stored material data must match the packed pixels exactly.
    QCOMPARE(card2.LastCompletePlaybill().Materials.first().CardData, m.CardData);

    // A damaged envelope is asked for again (status other than 00 / FF).
    QByteArray damaged = EncodeForLink(BuildStartPlayFrame(NewPacketId()), LinkRs485, code2).Value;
    // Flipping bit 4 of byte 20 damages the envelope; the card then answers with a status that is
    // neither 00 nor FF.
    damaged[20] = char(damaged.at(20) ^ 0x10);
    QVERIFY(WriteFd(fd, damaged));
    const QByteArray nak = reader.Next();
    QVERIFY(!nak.isEmpty());
    QVERIFY(quint8(nak.at(BusEnvelope::StatusOffset)) != 0x00 && quint8(nak.at(BusEnvelope::StatusOffset)) != 0xFF);
    ::close(fd);
}

namespace {
// The built program's path, joined from a build-time directory macro.
QString ProgramPath()
{
    return QStringLiteral(SIGN_BINARY_DIR "/virtualcard/virtualcard");
}
} // namespace

// The program as the demo starts it: it connects, registers, takes a
// playbill and leaves PNG files and a summary in the save folder.
void TestLinks::programSavesWhatItReceives()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    QTemporaryDir save;
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(ProgramPath(), {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                                  QString::number(server.serverPort()), QStringLiteral("--udp-address"),
                                  QStringLiteral("127.0.0.3"), QStringLiteral("--save"), save.path(),
                                  QStringLiteral("--width"), QStringLiteral("128"), QStringLiteral("--height"),
                                  QStringLiteral("64"), QStringLiteral("--colour"), QStringLiteral("3"),
                                  QStringLiteral("--inner-code"), QStringLiteral("9_8_7_6_5_4_3_2"), QStringLiteral("--quiet"),
                                  QStringLiteral("--show"), QStringLiteral("--time-scale"), QStringLiteral("0.05")});
    QVERIFY(program.waitForStarted(WaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(server.hasPendingConnections(), WaitMs);
    QTcpSocket *socket = server.nextPendingConnection();
    FrameReader reader([socket] { return socket->readAll(); });
    socket->write(BuildIdentifyFrame());
    const QByteArray identity = reader.NextWith(0x61);
    const CodecResult<CardIdentity> id = ParseCardIdentity(identity);
    QVERIFY(id.Ok());
    QCOMPARE(id.Value.Code.Text(), QStringLiteral("9_8_7_6_5_4_3_2"));
    QCOMPARE(id.Value.Width, 128);
    QCOMPARE(id.Value.ColourCode, 58);

    const TFodder m = Picture(QStringLiteral("321000001"), 128, 64, 3, true);
    const QByteArray text = "321000000,08:00-18:00." + EntryFor(m, 0, 0, 128, 64);
    socket->write(BuildProgramDataFrame(NewPacketId(), text, QByteArray("08:00-18:00")).Value);
    QVERIFY(!reader.NextWith(0x81).isEmpty());
    QList<rSendFdrContent> queue;
    QVERIFY(BuildContentFrames(m, false, 58, 64, 128, queue).Ok);
    for (const rSendFdrContent &item : queue)
        socket->write(item.Data);
    QVERIFY(!reader.NextWith(0x81).isEmpty());

    QStringList pngs;
    QString summary;
    QElapsedTimer t;
    t.start();
    // Rescans the save folder every 50 ms until both PNG files and the summary appear or WaitMs
    // runs out. The list is cleared on each pass so files are not counted twice.
    while (t.elapsed() < WaitMs && (pngs.size() < 2 || summary.isEmpty())) {
        QTest::qWait(50);
        pngs.clear();
        QDirIterator it(save.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (f.endsWith(QStringLiteral(".png")))
                pngs << f;
            else if (f.endsWith(QStringLiteral("playbill.json")))
                summary = f;
        }
    }
    QCOMPARE(pngs.size(), 2);
    // The summary lies in a folder named by the card's inner code.
    QVERIFY(summary.contains(QStringLiteral("/9_8_7_6_5_4_3_2/")));
    // After sorting, the first file must be page 1, since only that page is yellow at (5,5).
    pngs.sort();
    QImage first(pngs.first());
    QCOMPARE(first.size(), QSize(128, 64));
    QCOMPARE(first.pixel(5, 5) & 0xFFFFFF, 0xFFFF00u);

    // The UDP side of the same program answers a search on its address.
    QUdpSocket client;
    QVERIFY(client.bind(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    client.writeDatagram(UdpSearch(), QHostAddress(QStringLiteral("127.0.0.3")), 8800);
    QTRY_VERIFY_WITH_TIMEOUT(client.hasPendingDatagrams(), WaitMs);
    QCOMPARE(ParseUdpSearchReply(client.receiveDatagram().data()).Value.Ip.Text(), QStringLiteral("127.0.0.3"));

    // While the screen window plays the playbill (offscreen, many pages a
    // second at this time scale) the card keeps answering at once.
    QElapsedTimer playing;
    playing.start();
    int answered = 0;
    // For 600 ms, each search must be answered within WaitMs while playback runs, and the process
    // must still be running; at least two answers are required.
    while (playing.elapsed() < 600) {
        client.writeDatagram(UdpSearch(), QHostAddress(QStringLiteral("127.0.0.3")), 8800);
        QTRY_VERIFY_WITH_TIMEOUT(client.hasPendingDatagrams(), WaitMs);
        QVERIFY(ParseUdpSearchReply(client.receiveDatagram().data()).Ok());
        ++answered;
        QCOMPARE(program.state(), QProcess::Running);
    }
    QVERIFY(answered >= 2);
    // terminate sends SIGTERM. NormalExit means the program handled the signal and exited by
    // itself, rather than being killed by it.
    program.terminate();
    QVERIFY(program.waitForFinished(WaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
}

// Each row gives arguments and the exit code expected: 2 for missing, invalid or conflicting
// options, and 1 for addresses off loopback.
void TestLinks::programRefusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("no link") << QStringList{} << 2;
    QTest::newRow("server not on loopback") << QStringList{QStringLiteral("--server"), QStringLiteral("192.0.2.7")} << 1;
    QTest::newRow("UDP not on loopback") << QStringList{QStringLiteral("--udp-address"), QStringLiteral("0.0.0.0")} << 1;
    QTest::newRow("bad inner code") << QStringList{QStringLiteral("--serial"), QStringLiteral("--inner-code"), QStringLiteral("1_2_3")} << 2;
    QTest::newRow("bad colour") << QStringList{QStringLiteral("--serial"), QStringLiteral("--colour"), QStringLiteral("4")} << 2;
    QTest::newRow("bad drop") << QStringList{QStringLiteral("--serial"), QStringLiteral("--drop-packet"), QStringLiteral("x")} << 2;
    QTest::newRow("both serial kinds") << QStringList{QStringLiteral("--serial"), QStringLiteral("--rs485")} << 2;
}

// Each refused start must exit with its row's code and write something to standard error.
void TestLinks::programRefusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QProcess program;
    program.start(ProgramPath(), arguments);
    QVERIFY(program.waitForFinished(WaitMs));
    QCOMPARE(program.exitCode(), exitCode);
    QVERIFY(!program.readAllStandardError().isEmpty());
}
