#pragma once

#include "signstudio/comm/codec/commandcodes.h"

#include <QHostAddress>
#include <QString>

// A --link value: tcp:[ADDR:]PORT, serial:DEVICE[:BAUD] or rs485:DEVICE[:BAUD].
struct LinkTarget
{
    static constexpr int DefaultBaud = 9600;

    LinkKind Kind = LinkNetwork;
    QHostAddress Address;  // tcp: the address to listen on (all IPv4 when not given)
    int Port = 0;          // tcp
    QString Device;        // serial, rs485
    int Baud = DefaultBaud;

    // Parses text; on failure returns false and sets *error.
    static bool Parse(const QString &text, LinkTarget *out, QString *error);
    // The link as given, in the same form.
    QString Text() const;
};
