/*
 * Parses and prints --link values. The text before the first colon chooses tcp, serial or rs485,
 * and the rest is split at its last colon. Text() writes a target back in the same syntax.
 */
#include "signctl/linktarget.h"

#include <QStringList>

namespace {

const int Bauds[] = {9600, 19200, 38400, 57600, 115200};

bool ValidBaud(int baud)
{
    for (int b : Bauds)
        if (b == baud)
            return true;
    return false;
}

} // namespace

bool LinkTarget::Parse(const QString &text, LinkTarget *out, QString *error)
{
    // With no colon, left(-1) gives the whole text as the kind and rest is empty, so "tcp" alone
    // fails for lack of a port.
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString kind = text.left(colon).toLower();
    const QString rest = colon < 0 ? QString() : text.mid(colon + 1);
    LinkTarget target;
    if (kind == QLatin1String("tcp")) {
        target.Kind = LinkNetwork;
        const qsizetype last = rest.lastIndexOf(QLatin1Char(':'));
        const QString portText = last < 0 ? rest : rest.mid(last + 1);
        bool ok = false;
        target.Port = portText.toInt(&ok);
        if (!ok || target.Port < 1 || target.Port > 65535) {
            *error = QStringLiteral("tcp link needs a port from 1 to 65535: tcp:[ADDR:]PORT, got \"%1\"").arg(text);
            return false;
        }
        target.Address = QHostAddress(QHostAddress::AnyIPv4);
        if (last >= 0) {
            const QHostAddress address(rest.left(last));
            // Host names and IPv6 addresses fail here, because only text that parses as an IPv4
            // address is taken.
            if (address.protocol() != QAbstractSocket::IPv4Protocol) {
                *error = QStringLiteral("tcp link address must be a dotted IPv4 address, got \"%1\"").arg(rest.left(last));
                return false;
            }
            target.Address = address;
        }
    } else if (kind == QLatin1String("serial") || kind == QLatin1String("rs485")) {
        target.Kind = kind == QLatin1String("serial") ? LinkSerial : LinkRs485;
        QString device = rest;
        // "serial:/dev/ttyUSB0:19200" gives baud 19200; with no colon the baud stays DefaultBaud.
        // Any colon makes the text after it a baud, so that text must be one of Bauds.
        const qsizetype last = rest.lastIndexOf(QLatin1Char(':'));
        if (last >= 0) {
            bool ok = false;
            const int baud = rest.mid(last + 1).toInt(&ok);
            if (!ok || !ValidBaud(baud)) {
                *error = QStringLiteral("baud rate must be 9600, 19200, 38400, 57600 or 115200, got \"%1\"")
                             .arg(rest.mid(last + 1));
                return false;
            }
            target.Baud = baud;
            device = rest.left(last);
        }
        // "serial:" and "serial::9600" both leave no device.
        if (device.isEmpty()) {
            *error = QStringLiteral("%1 link needs a device: %1:DEVICE[:BAUD]").arg(kind);
            return false;
        }
        target.Device = device;
    } else {
        *error = QStringLiteral("unknown link \"%1\": use tcp:[ADDR:]PORT, serial:DEVICE[:BAUD] or rs485:DEVICE[:BAUD]")
                     .arg(text);
        return false;
    }
    *out = target;
    return true;
}

QString LinkTarget::Text() const
{
    switch (Kind) {
    case LinkNetwork:
        // With no address, or the listen-on-all address, the text is printed without an address,
        // in the form "tcp:PORT".
        if (Address.isNull() || Address == QHostAddress(QHostAddress::AnyIPv4))
            return QStringLiteral("tcp:%1").arg(Port);
        return QStringLiteral("tcp:%1:%2").arg(Address.toString()).arg(Port);
    case LinkSerial:
        return QStringLiteral("serial:%1:%2").arg(Device).arg(Baud);
    case LinkRs485:
        // rs485 is formatted after the switch.
        break;
    }
    return QStringLiteral("rs485:%1:%2").arg(Device).arg(Baud);
}
