/*
 * Tests the transport layer against real endpoints. A pseudo-terminal pair gives SerialLink a
 * device whose other end the test writes and reads. Loopback TCP clients talk to a CardServer, and
 * a plain QUdpSocket swaps datagrams with a UdpLink. Each test builds its own link or server,
 * drives the peer side directly, and waits with the QTRY macros or Spin so the link's event-driven
 * reads and timers run in this thread. The server tests cover its connection cap, read size, write
 * queue, unregistered count, unregistered byte budget and unregistered lifetime, and the rest
 * check the port, ARP and open-file helpers.
 */
#include "common/base/openfiles.h"
#include "signstudio/comm/cardserver.h"
#include "signstudio/comm/hostnet.h"
#include "signstudio/comm/seriallink.h"
#include "signstudio/comm/tcplink.h"
#include "signstudio/comm/udplink.h"
#include "tests/signstudio/comm/ptypair.h"
#include "tests/signstudio/comm/tst_suites.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QUdpSocket>

#include <sys/resource.h>

namespace {

const QByteArray kGreeting = QByteArray::fromHex("FE5C4B891300000071010203040000000" "0FFFF");

struct Bursts
{
    QList<QByteArray> list;
    QElapsedTimer clock;
    QList<qint64> at;
};

// Returns a socket already connected to localhost on the given port, or null if the connection
// does not finish within 3 s. In that case the socket stays a child of parent and is deleted with
// it. Callers QVERIFY the result before using it.
QTcpSocket *ConnectClient(quint16 port, QObject *parent)
{
    auto *client = new QTcpSocket(parent);
    client->connectToHost(QHostAddress::LocalHost, port);
    if (!client->waitForConnected(3000))
        return nullptr;
    return client;
}

// Lets the server side accept and handle what is pending.
void Spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

void TestTransports::serialBurstIsGatheredUntilSilence()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    SerialLink link;
    link.SetPortName(pty.SlavePath());
    link.SetBaudRate(115200);
    QVERIFY2(link.Open(), qPrintable(link.ErrorText()));
    // The spy exists before the first write, so no burst can be emitted without being seen.
    QSignalSpy spy(&link, &LinkInterface::Received);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(pty.WriteMaster(QByteArray("\xFE\x5C\x4B\x89", 4)));
    Spin(40); // shorter than the silence: still the same burst
    QVERIFY(pty.WriteMaster(QByteArray("tail")));
    // Timed from the second write: delivery must come at least SilenceMs after the last byte. This
    // shows the silence timer restarted on the tail instead of running from the first four bytes.
    const qint64 lastWrite = clock.elapsed();
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QVERIFY(clock.elapsed() - lastWrite >= SerialLink::SilenceMs);
    // The two writes arrive joined as one 8-byte payload: the four bytes written first, then
    // "tail".
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("\xFE\x5C\x4B\x89tail", 8));
    // A second burst after silence is delivered on its own.
    QVERIFY(pty.WriteMaster(QByteArray("next")));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 2, 2000);
    QCOMPARE(spy.at(1).at(0).toByteArray(), QByteArray("next"));
}

void TestTransports::serialOversizedBurstIsDropped()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    SerialLink link;
    link.SetPortName(pty.SlavePath());
    QVERIFY(link.Open());
    QSignalSpy spy(&link, &LinkInterface::Received);
    // One byte over MaxBurst: the whole burst is counted in DroppedBursts and thrown away, not cut
    // to MaxBurst, so Received never fires for it.
    QVERIFY(pty.WriteMaster(QByteArray(SerialLink::MaxBurst + 1, 'x')));
    QTRY_COMPARE_WITH_TIMEOUT(link.DroppedBursts(), 1, 3000);
    QCOMPARE(spy.count(), 0);
    // Exactly the limit is still one burst.
    QVERIFY(pty.WriteMaster(QByteArray(SerialLink::MaxBurst, 'y')));
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 3000);
    QCOMPARE(spy.at(0).at(0).toByteArray().size(), SerialLink::MaxBurst);
}

void TestTransports::serialWriteReachesPeer()
{
    PtyPair pty;
    QVERIFY(pty.IsValid());
    SerialLink link;
    // Blanks around the pty path show that Open trims the port name before opening it.
    link.SetPortName(QStringLiteral("  ") + pty.SlavePath() + QStringLiteral(" "));
    QVERIFY(link.Open());
    QVERIFY(link.Write(kGreeting));
    QCOMPARE(pty.ReadMaster(2000), kGreeting);
    link.Close();
    QVERIFY(!link.IsOpen());
    // After Close, Write reports failure instead of queueing the data.
    QVERIFY(!link.Write(kGreeting));
}

void TestTransports::serialMissingPortFailsToOpen()
{
    SerialLink link;
    link.SetPortName(QStringLiteral("/dev/does-not-exist-link"));
    QVERIFY(!link.Open());
    QVERIFY(!link.IsOpen());
    // A failed Open leaves an error message behind for the caller.
    QVERIFY(!link.ErrorText().isEmpty());
    QVERIFY(!link.Write("x"));
}

void TestTransports::serverGreetsBeforeClientSpeaks()
{
    CardServer server;
    server.SetGreeting(kGreeting);
    // Port 0 lets the system pick a free port, and Port() then reports the one chosen.
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QSignalSpy connected(&server, &CardServer::Connected);
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, 2000);
    // 19 is the greeting's length. Waiting for all 19 bytes keeps readAll from returning only part
    // of it.
    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), qint64(19), 2000);
    QCOMPARE(client->readAll(), kGreeting);
    QCOMPARE(server.Connections().size(), 1);
    // A connection that has only been greeted counts as unregistered until MarkRegistered is
    // called.
    QCOMPARE(server.UnregisteredCount(), 1);
    delete client;
}

// At its cap (set below the open-file limit) the server stops accepting
// instead of retrying for ever, and takes the next peer once one leaves.
void TestTransports::serverPausesAtItsConnectionCap()
{
    CardServer server;
    server.SetGreeting(kGreeting);
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    // The default cap is far above the three set next, so this test checks a lowered cap.
    QVERIFY(server.MaxConnections() > 100);
    server.SetMaxConnections(3);
    QList<QTcpSocket *> clients;
    for (int i = 0; i < 5; ++i) {
        clients << ConnectClient(server.Port(), this);
        QVERIFY(clients.last());
    }
    // All five peers connect at the system level, but only three are accepted. The other two wait
    // in the listen backlog without a greeting.
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 3, 2000);
    QVERIFY(!server.IsAccepting());
    // After the pause the count is still 3 and the fourth peer still has no greeting, so the
    // server did not keep accepting past its cap.
    QTest::qWait(100);
    QCOMPARE(server.Connections().size(), 3);
    QCOMPARE(clients.at(3)->bytesAvailable(), qint64(0));
    // Removing the first peer frees one place. After takeFirst, the old fourth peer is at index 2
    // and the fifth is at index 3.
    delete clients.takeFirst();
    // The fourth peer is taken and greeted; the server is full again.
    QTRY_COMPARE_WITH_TIMEOUT(clients.at(2)->bytesAvailable(), qint64(kGreeting.size()), 2000);
    QCOMPARE(server.Connections().size(), 3);
    QVERIFY(!server.IsAccepting());
    QCOMPARE(clients.at(3)->bytesAvailable(), qint64(0));
    // Closing the full server closes its connections without resuming.
    server.Close();
    QVERIFY(!server.IsListening());
    QCOMPARE(server.Connections().size(), 0);
    qDeleteAll(clients);
}

void TestTransports::openFileLimitRaised()
{
    rlimit limit{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // With no finite hard limit, or a hard limit of 64 or less, lowering the soft limit to 64 and
    // raising it again would show nothing, so the test is skipped.
    if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max <= 64)
        QSKIP("no finite hard limit above 64 here");
    const rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 64;
    // Only the soft limit is lowered. RaiseLimit must lift it back to the unchanged hard limit and
    // return that value, and the process keeps the raised limit afterwards.
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    QCOMPARE(OpenFiles::Limit(), 64);
    QCOMPARE(rlim_t(OpenFiles::RaiseLimit()), hard);
    QVERIFY(OpenFiles::OpenCount() > 2);
}

void TestTransports::serverDeliversReadsAndDisconnects()
{
    CardServer server;
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QSignalSpy data(&server, &CardServer::DataReceived);
    QSignalSpy gone(&server, &CardServer::Disconnected);
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    // This is the server's side of the connection, used below to check the peer address and to
    // write back.
    TcpLink *link = server.Connections().first();
    QCOMPARE(link->PeerAddress(), QHostAddress(QHostAddress::LocalHost));
    client->write("hello");
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, 2000);
    // DataReceived carries the bytes as its second argument; the first argument is not checked
    // here.
    QCOMPARE(data.at(0).at(1).toByteArray(), QByteArray("hello"));
    QVERIFY(link->Write("back"));
    QTRY_COMPARE_WITH_TIMEOUT(client->bytesAvailable(), qint64(4), 2000);
    client->disconnectFromHost();
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 2000);
    // When the peer closes, the link leaves both Connections and the unregistered count, so no
    // stale entry remains.
    QCOMPARE(server.Connections().size(), 0);
    QCOMPARE(server.UnregisteredCount(), 0);
    delete client;
}

// A peer that never reads cannot make the program queue without end: past
// the cap the write fails and the connection is dropped.
void TestTransports::peerThatNeverReadsIsDropped()
{
    CardServer server;
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QSignalSpy gone(&server, &CardServer::Disconnected);
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    client->setReadBufferSize(1); // the client takes almost nothing
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    TcpLink *link = server.Connections().first();
    const QByteArray chunk(64 * 1024, 'x');
    int written = 0;
    // Up to 64 chunks of 64 KiB (4 MiB in all) are offered, and the loop stops at the first Write
    // that returns false.
    while (written < 64 && link->Write(chunk))
        ++written; // written without giving the event loop a turn: all queued
    QVERIFY2(written < 64, "the queue grew past the cap");
    // Every successful Write stayed within MaxQueued. For example, 16 accepted chunks make 16 ×
    // 65536 = 1 MiB, which must not exceed the cap.
    QVERIFY(qint64(written) * chunk.size() <= TcpLink::MaxQueued);
    // After the refused write the server drops the connection, which shows up as one Disconnected.
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 2000);
    delete client;
}

void TestTransports::serverDiscardsOversizedRead()
{
    CardServer server;
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QSignalSpy data(&server, &CardServer::DataReceived);
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    TcpLink *link = server.Connections().first();
    // Written while the server does not run its loop: the whole amount is
    // waiting at the next read event and is thrown away.
    client->write(QByteArray(TcpLink::MaxRead + 1, 'g'));
    QVERIFY(client->waitForBytesWritten(2000));
    // The sleep keeps this thread's event loop, and so the server, from running while the bytes
    // arrive.
    QThread::msleep(50);
    QTRY_COMPARE_WITH_TIMEOUT(link->BytesDiscarded(), qint64(TcpLink::MaxRead + 1), 2000);
    QCOMPARE(data.count(), 0);
    // Exactly MaxRead bytes are within the limit and come through as one DataReceived of that
    // size.
    client->write(QByteArray(TcpLink::MaxRead, 'h'));
    QVERIFY(client->waitForBytesWritten(2000));
    QThread::msleep(50);
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, 2000);
    QCOMPARE(data.at(0).at(1).toByteArray().size(), TcpLink::MaxRead);
    delete client;
}

void TestTransports::serverLimitsUnregisteredConnections()
{
    CardServer server;
    // With at most two unregistered connections allowed, the third peer below forces an eviction.
    server.SetMaxUnregistered(2);
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QTcpSocket *a = ConnectClient(server.Port(), this);
    QVERIFY(a);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    Spin(20); // a is now the oldest
    QTcpSocket *b = ConnectClient(server.Port(), this);
    QVERIFY(b);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 2, 2000);
    // At the cap the oldest unregistered connection makes room for the new one.
    QTcpSocket *c = ConnectClient(server.Port(), this);
    QVERIFY(c);
    // RefusedCount counts the evicted connection: a is closed while the newcomer c stays
    // connected.
    QTRY_COMPARE_WITH_TIMEOUT(server.RefusedCount(), 1, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(a->state(), QAbstractSocket::UnconnectedState, 2000);
    QCOMPARE(server.UnregisteredCount(), 2);
    QCOMPARE(c->state(), QAbstractSocket::ConnectedState);
    // A registered connection is never the one to go, and frees its place.
    server.MarkRegistered(server.Connections().first());
    QTcpSocket *d = ConnectClient(server.Port(), this);
    QVERIFY(d);
    // The registered connection no longer counts, so d brings the unregistered count back to two
    // without an eviction, and RefusedCount stays 1.
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 3, 2000);
    QCOMPARE(server.RefusedCount(), 1);
    // Many connect/close cycles leave the count exact at once.
    for (int i = 0; i < 50; ++i) {
        QTcpSocket *e = ConnectClient(server.Port(), this);
        QVERIFY(e);
        e->abort();
        delete e;
    }
    QTRY_COMPARE_WITH_TIMEOUT(server.UnregisteredCount(), 2, 3000);
    QCOMPARE(server.Connections().size(), 3);
    // The default unregistered lifetime is 10 s. The sweep tests below set it to 0 instead of
    // waiting that long.
    QCOMPARE(server.DefaultUnregisteredLifetimeMs, 10000);
    delete a;
    delete b;
    delete c;
    delete d;
}

void TestTransports::serverClosesGarbageSender()
{
    CardServer server;
    // With a 10000-byte budget, 40 writes of 500 bytes (20000 bytes) are more than enough. The
    // loop stops as soon as Disconnected fires.
    server.SetUnregisteredByteLimit(10000);
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QSignalSpy gone(&server, &CardServer::Disconnected);
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    for (int i = 0; i < 40 && gone.isEmpty(); ++i) {
        client->write(QByteArray(500, char(i)));
        client->flush();
        Spin(5);
    }
    QTRY_COMPARE_WITH_TIMEOUT(gone.count(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, 2000);
    // Closing a peer for going over the byte budget counts as a refusal.
    QCOMPARE(server.RefusedCount(), 1);
    delete client;
}

void TestTransports::serverSweepsSilentUnregistered()
{
    CardServer server;
    // Lifetime 0 makes any unregistered connection due at the next sweep. The 2 ms sleep makes its
    // age greater than zero when Sweep is called directly, without waiting for a timer.
    server.SetUnregisteredLifetimeMs(0);
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    QThread::msleep(2);
    server.Sweep();
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 0, 2000);
    QTRY_COMPARE_WITH_TIMEOUT(client->state(), QAbstractSocket::UnconnectedState, 2000);
    delete client;
}

void TestTransports::registeredConnectionIsNotSwept()
{
    CardServer server;
    server.SetUnregisteredLifetimeMs(0);
    // Both limits are set so that an unregistered peer would be swept and cut off after 10 bytes.
    // The registered one survives the sweep, and its 100 bytes are delivered.
    server.SetUnregisteredByteLimit(10);
    QVERIFY(server.Listen(0, QHostAddress::LocalHost));
    QSignalSpy data(&server, &CardServer::DataReceived);
    QTcpSocket *client = ConnectClient(server.Port(), this);
    QVERIFY(client);
    QTRY_COMPARE_WITH_TIMEOUT(server.Connections().size(), 1, 2000);
    TcpLink *link = server.Connections().first();
    server.MarkRegistered(link);
    QVERIFY(server.IsRegistered(link));
    QThread::msleep(2);
    server.Sweep();
    client->write(QByteArray(100, 'a'));
    QTRY_COMPARE_WITH_TIMEOUT(data.count(), 1, 2000);
    QCOMPARE(server.Connections().size(), 1);
    QCOMPARE(client->state(), QAbstractSocket::ConnectedState);
    delete client;
}

void TestTransports::findFreePortSkipsTakenPort()
{
    QTcpServer taken;
    QVERIFY(taken.listen(QHostAddress::AnyIPv4, 0));
    const quint16 port = taken.serverPort();
    // FindFreePort returns the start port when it is free and a higher one otherwise. The probe
    // listen proves the returned port can be bound.
    const quint16 found = FindFreePort(port);
    QVERIFY(found > port);
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::AnyIPv4, found));
    probe.close();
    taken.close();
    // Once the first port is released, the search returns it unchanged.
    QCOMPARE(FindFreePort(port), port);
}

void TestTransports::macFromArpTable_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    // MACs come back as decimal octets without leading zeros: 00:1a:9e:0a:ab:ff in the table
    // becomes 0:26:158:10:171:255.
    QTest::newRow("complete entry") << "192.168.1.20" << "0:26:158:10:171:255";
    QTest::newRow("second entry") << "192.168.1.21" << "170:187:204:221:238:1";
    // The entry with flags 0x0 has no resolved address and gives an empty string.
    QTest::newRow("incomplete entry") << "192.168.1.22" << "";
    QTest::newRow("absent") << "192.168.1.99" << "";
    QTest::newRow("not an address") << "192.168.1" << "";
    // Blanks around the queried address are trimmed before matching.
    QTest::newRow("blanks around") << " 192.168.1.20 " << "0:26:158:10:171:255";
}

void TestTransports::macFromArpTable()
{
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    const QByteArray table =
        "IP address       HW type     Flags       HW address            Mask     Device\n"
        "192.168.1.20     0x1         0x2         00:1a:9e:0a:ab:ff     *        eth0\n"
        "192.168.1.21     0x1         0x6         aa:bb:cc:dd:ee:01     *        eth0\n"
        "192.168.1.22     0x1         0x0         00:00:00:00:00:00     *        eth0\n"
        "192.168.1.23     0x1         0x2         zz:bb                 *        eth0\n";
    QCOMPARE(MacFromArpTable(table, ip), mac);
}

void TestTransports::flushArpRejectsUnsafeText_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << "127.0.0.5" << true;
    // Each rejected row differs from a plain dotted IPv4 address in one way: text after it, a
    // leading dash, an octet over 255, no text at all, or a host name.
    QTest::newRow("shell text") << "127.0.0.5;reboot" << false;
    QTest::newRow("option") << "-all" << false;
    QTest::newRow("octet too big") << "127.0.0.256" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("host name") << "localhost" << false;
}

void TestTransports::flushArpRejectsUnsafeText()
{
    QFETCH(QString, ip);
    QFETCH(bool, accepted);
    const QStringList command = FlushArpCommand(ip);
    // An empty command list means the address was refused. An accepted address is the command's
    // last argument, unchanged.
    QCOMPARE(!command.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(command.last(), ip);
}

void TestTransports::udpBindSendReceive()
{
    QUdpSocket peer;
    // On Linux all of 127/8 is loopback, so both sides are local yet have distinct addresses. The
    // source address the peer sees therefore shows which address UdpLink bound.
    QVERIFY(peer.bind(QHostAddress(QStringLiteral("127.0.0.3")), 0));
    UdpLink udp;
    udp.SetPort(0);
    // Text that is not an address fails to bind and leaves the link unbound.
    QVERIFY(!udp.Bind(QStringLiteral("not an address")));
    QVERIFY(!udp.IsBound());
    QVERIFY(udp.Bind(QStringLiteral("127.0.0.2")));
    QCOMPARE(udp.LocalIp(), QStringLiteral("127.0.0.2"));
    QSignalSpy spy(&udp, &UdpSender::DatagramReceived);
    QVERIFY(udp.SendDatagram("ping", peer.localAddress(), peer.localPort()));
    QTRY_VERIFY_WITH_TIMEOUT(peer.hasPendingDatagrams(), 2000);
    QHostAddress from;
    quint16 fromPort = 0;
    QByteArray buf(16, 0);
    buf.resize(peer.readDatagram(buf.data(), buf.size(), &from, &fromPort));
    QCOMPARE(buf, QByteArray("ping"));
    QCOMPARE(from, QHostAddress(QStringLiteral("127.0.0.2")));
    peer.writeDatagram("pong", from, fromPort);
    QTRY_COMPARE_WITH_TIMEOUT(spy.count(), 1, 2000);
    QCOMPARE(spy.at(0).at(0).toByteArray(), QByteArray("pong"));
    // The fourth argument of DatagramReceived is the local address the datagram arrived on.
    QCOMPARE(spy.at(0).at(3).toString(), QStringLiteral("127.0.0.2"));
    udp.Unbind();
    // After Unbind, sending fails.
    QVERIFY(!udp.SendDatagram("x", peer.localAddress(), peer.localPort()));
}
