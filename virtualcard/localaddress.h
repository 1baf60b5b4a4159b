#pragma once

#include <QHostAddress>
#include <QString>

// The only addresses a virtual card uses: loopback (127.0.0.0/8) or an IPv4
// address of an interface of the machine it runs on, never a remote one.
bool IsOwnIpv4Address(const QHostAddress &address);
bool IsOwnIpv4Address(const QString &address);
