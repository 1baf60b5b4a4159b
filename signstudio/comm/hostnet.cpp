/*
 * Host-side helpers for the card links: finding a bindable TCP port by trial binds, parsing IPv4
 * text strictly, reading a MAC from the text of /proc/net/arp, dropping an ARP entry with one
 * ioctl, and listing serial port names. MacOf only reads the file and hands its text to
 * MacFromArpTable. FlushArp and FlushArpCommand share ParseIpv4, so both refuse the same text.
 */
#include "signstudio/comm/hostnet.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QFile>
#include <QNetworkInterface>
#include <QSerialPortInfo>
#include <QTcpServer>

quint16 FindFreePort(quint16 start, const QHostAddress &address)
{
    // The counter is 32-bit so the loop can pass 65535 and end; a quint16 counter would wrap to 0
    // and never stop.
    for (quint32 port = start; port <= 65535; ++port) {
        QTcpServer probe;
        if (probe.listen(address, quint16(port)))
            return quint16(port);
        // Any other bind failure, such as no permission for a low port, still ends the search at
        // this port.
        if (probe.serverError() != QAbstractSocket::AddressInUseError)
            return quint16(port);
    }
    return start;
}

static bool ParseIpv4(const QString &text, QHostAddress *out)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    quint32 value = 0;
    for (const QString &part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        bool ok = false;
        const uint octet = part.toUInt(&ok);
        if (!ok || octet > 255)
            return false;
        // toUInt on its own may accept text that is not bare digits; this check keeps only the
        // digits 0-9.
        for (QChar c : part)
            if (!c.isDigit())
                return false;
        value = (value << 8) | octet;
    }
    if (out)
        *out = QHostAddress(value);
    return true;
}

QString MacFromArpTable(const QByteArray &table, const QString &ip)
{
    QHostAddress wanted;
    if (!ParseIpv4(ip, &wanted))
        return QString();
    const QList<QByteArray> lines = table.split('\n');
    for (int i = 1; i < lines.size(); ++i) { // line 0 is the heading
        // simplified collapses the padding runs, so the columns split on single spaces: address,
        // type, flags, MAC, mask, device.
        const QList<QByteArray> cols = lines.at(i).simplified().split(' ');
        if (cols.size() < 4)
            continue;
        // Compared as addresses, not as text, so differently written forms of the same address
        // still match.
        if (QHostAddress(QString::fromLatin1(cols.at(0))) != wanted)
            continue;
        bool ok = false;
        const uint flags = QString::fromLatin1(cols.at(2)).toUInt(&ok, 16);
        if (!ok || !(flags & 0x2)) // ATF_COM: the entry is complete
            continue;
        const QList<QByteArray> bytes = cols.at(3).split(':');
        if (bytes.size() != 6)
            continue;
        QStringList out;
        for (const QByteArray &b : bytes) {
            // Each hex byte becomes decimal, so "0a:1b:..." gives "10:27:..."; a bad byte breaks
            // out early and the entry is skipped.
            const uint v = QString::fromLatin1(b).toUInt(&ok, 16);
            if (!ok || v > 255)
                break;
            out.append(QString::number(v));
        }
        if (out.size() == 6)
            return out.join(QLatin1Char(':'));
    }
    return QString();
}

QString MacOf(const QString &ip)
{
    QFile file(QStringLiteral("/proc/net/arp"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return MacFromArpTable(file.read(256 * 1024), ip);
}

QStringList FlushArpCommand(const QString &ip)
{
    QHostAddress address;
    if (!ParseIpv4(ip, &address))
        return {};
    return {QStringLiteral("ip"), QStringLiteral("neigh"), QStringLiteral("flush"),
            QStringLiteral("to"), address.toString()};
}

void FlushArp(const QString &ip)
{
    QHostAddress address;
    if (!ParseIpv4(ip, &address))
        return;
    // One ioctl, no program started: a search configures many cards in a
    // burst and must not stall the window. The kernel finds the device from
    // its routes; failures (no entry, no permission) are ignored.
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    arpreq request{};
    auto *target = reinterpret_cast<sockaddr_in *>(&request.arp_pa);
    target->sin_family = AF_INET;
    // toIPv4Address gives host byte order; the socket address needs network order.
    target->sin_addr.s_addr = htonl(address.toIPv4Address());
    ::ioctl(fd, SIOCDARP, &request);
    ::close(fd);
}

QStringList SerialPorts()
{
    QStringList names;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names.append(info.portName());
    return names;
}
