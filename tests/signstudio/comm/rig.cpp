/*
 * Builds the shared test fixture and the card side of a TCP connection. Rig fixes every input the
 * links consult: a constant packet identifier, a fixed clock, a Defer hook that records the delay
 * and runs its callback at once, a fixed MAC lookup and a loopback listen address. CardClient runs
 * the event loop while it waits, because the server under test is on the same thread and can only
 * answer while events are processed.
 */
#include "tests/signstudio/comm/rig.h"

#include "signstudio/comm/codec/packetid.h"
#include "signstudio/lang/langtext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

Rig::Rig()
{
    // Every generated packet id is 0x12345, which is why a registered card shows LastPacketId
    // "00012345".
    SetPacketIdGenerator([] { return quint32(0x12345); });
    Clock = FixedNow();
    // Links read time only through this hook, so a test can move Clock forward to simulate
    // silence.
    Links.Now = [this] { return Clock; };
    // Runs deferred work synchronously, so anything the links schedule completes inside the call
    // that scheduled it; Waits keeps each requested delay.
    Links.Defer = [this](int ms, std::function<void()> then) {
        Waits.append(ms);
        then();
    };
    Links.MacLookup = [](const QString &) { return QStringLiteral("0:26:158:10:171:255"); };
    Links.ListenAddress = QHostAddress(QHostAddress::LocalHost);
    Host.Mode = LinkNetwork;
}

TFIXModem *Rig::AddCard(const QString &name, const QString &innerCode, int linkKind, int width, int height,
                        int version)
{
    // Number is one more than the current count, so cards are numbered from 1 in the order they
    // are added.
    TFIXModem *card = Cards.Append(TFIXModem::Create(linkKind, name, QStringLiteral("pnCard1"), QString(),
                                                     innerCode, QString(), QString(), Cards.Count() + 1,
                                                     width, height, 56, version, 5, 8));
    // Appends the node directly instead of calling AddCardNode, so Selected is left unchanged.
    Host.Nodes.append({name, 1});
    return card;
}

CardClient::CardClient(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    // Blocks for up to 3000 ms. If the connection fails the socket stays unconnected, which
    // Connected() reports.
    m_socket.waitForConnected(3000);
}

QByteArray CardClient::ReadExactly(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    // Processes events in 10 ms slices so the in-process server can reply. If the deadline passes
    // first it returns fewer than n bytes.
    while (m_socket.bytesAvailable() < n && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_socket.read(n);
}

QByteArray CardClient::ReadFor(int ms)
{
    QDeadlineTimer deadline(ms);
    // Always waits the full time and then returns whatever arrived, possibly nothing; tests use it
    // to show that no reply was sent.
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return m_socket.readAll();
}

void CardClient::Send(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QDateTime FixedNow()
{
    return QDateTime(QDate(2026, 12, 11), QTime(11, 49, 17));
}

QByteArray ExpectedNetworkClock(const QByteArray &pollDigits)
{
    // Takes 17 header bytes, then the 19-character clock text, the poll digits, '#' and FF FF.
    // Three poll digits give 17 + 19 + 3 + 1 + 2 = 42 bytes, the length the tests read.
    return QByteArray::fromHex("FE5C4B892A00000062000123451700000000").left(17)
           + QByteArray("1#20261211051149" "17#") + pollDigits + QByteArray("#")
           + QByteArray::fromHex("FFFF");
}
