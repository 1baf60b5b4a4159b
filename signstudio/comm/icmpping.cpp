/*
 * Sends one ICMP echo, either over an unprivileged datagram socket or by running the ping program,
 * and reports the outcome once through the done callback. Ping creates a heap object that owns
 * itself. Every path ends in Finish, which ignores repeat calls, closes the socket, calls done and
 * schedules deletion. The notifier, process and timers all take the object as their context, so
 * they go away with it.
 */
#include "signstudio/comm/icmpping.h"

#include <QHostAddress>
#include <QProcess>
#include <QSocketNotifier>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

int OpenIcmpSocket()
{
    // Opening fails where the system does not grant this process ICMP datagram sockets; both Ping
    // and DatagramSocketAllowed rely on that failure.
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
}

} // namespace

bool IcmpPing::DatagramSocketAllowed()
{
    const int fd = OpenIcmpSocket();
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QStringList IcmpPing::PingCommand(const QString &address, int timeoutMs)
{
    // -W takes seconds, so the default 500 ms becomes "0.500"; -c 1 sends a single echo.
    return {QStringLiteral("ping"), QStringLiteral("-n"), QStringLiteral("-q"), QStringLiteral("-c"),
            QStringLiteral("1"), QStringLiteral("-W"), QString::number(timeoutMs / 1000.0, 'f', 3), address};
}

void IcmpPing::Ping(const QString &address, std::function<void(bool)> done, int timeoutMs)
{
    auto *ping = new IcmpPing(address, std::move(done), timeoutMs);
    const QHostAddress host(address);
    if (host.isNull() || host.protocol() != QAbstractSocket::IPv4Protocol || host.toIPv4Address() == 0) {
        QTimer::singleShot(0, ping, [ping] { ping->Finish(false); });
        return;
    }
    const int fd = OpenIcmpSocket();
    if (fd >= 0)
        ping->StartSocket(fd);
    else
        ping->StartProgram();
}

IcmpPing::IcmpPing(const QString &address, std::function<void(bool)> done, int timeoutMs)
    : m_address(address), m_done(std::move(done)), m_timeoutMs(timeoutMs)
{
}

void IcmpPing::StartSocket(int fd)
{
    m_fd = fd;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(QHostAddress(m_address).toIPv4Address());
    icmphdr echo{};
    echo.type = ICMP_ECHO;
    echo.code = 0;
    // The sequence number is the low 16 bits of the process id; a reply is matched by it.
    m_sequence = quint16(::getpid() & 0xFFFF);
    echo.un.echo.sequence = htons(m_sequence);
    // The kernel sets the identifier and the checksum of a datagram socket's echo.
    if (::sendto(fd, &echo, sizeof echo, 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0) {
        QTimer::singleShot(0, this, [this] { Finish(false); });
        return;
    }
    auto *notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, to] {
        char buffer[512];
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        // The socket is non-blocking: the loop drains every queued datagram and ends when recvfrom
        // returns an error because the queue is empty.
        for (;;) {
            const ssize_t n = ::recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &fromSize);
            if (n < 0)
                return;
            if (n < ssize_t(sizeof(icmphdr)))
                continue;
            icmphdr reply;
            std::memcpy(&reply, buffer, sizeof reply);
            // A reply counts only with the echo reply type, our sequence and a source address
            // equal to the target.
            if (reply.type == ICMP_ECHOREPLY && ntohs(reply.un.echo.sequence) == m_sequence
                && from.sin_addr.s_addr != 0 && from.sin_addr.s_addr == to.sin_addr.s_addr) {
                Finish(true);
                return;
            }
        }
    });
    // Once Finish has run, this timer does nothing, because of the guard and because deletion
    // drops it.
    QTimer::singleShot(m_timeoutMs, this, [this] { Finish(false); });
}

void IcmpPing::StartProgram()
{
    auto *process = new QProcess(this);
    const QStringList command = PingCommand(m_address, m_timeoutMs);
    connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus status) {
        Finish(status == QProcess::NormalExit && code == 0
               && !process->readAllStandardOutput().contains("from 0.0.0.0"));
    });
    connect(process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a start failure finishes here; for other errors the finished signal or the guard
        // timer ends the ping.
        if (error == QProcess::FailedToStart)
            Finish(false);
    });
    // The program is given the time-out too; this bounds a program that hangs.
    QTimer::singleShot(m_timeoutMs + 1500, this, [this, process] {
        process->kill();
        Finish(false);
    });
    process->start(command.first(), command.mid(1));
}

void IcmpPing::Finish(bool answered)
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_fd >= 0) {
        // The notifier is disabled before the descriptor is closed, so it cannot fire on a closed
        // or reused descriptor number.
        for (QSocketNotifier *notifier : findChildren<QSocketNotifier *>())
            notifier->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_done)
        m_done(answered);
    deleteLater();
}
