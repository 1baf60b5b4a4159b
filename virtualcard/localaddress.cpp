/*
 * Accepts only non-null IPv4 addresses that are loopback or belong to one of this machine's
 * interfaces; unparsable text becomes a null address and fails.
 */
#include "virtualcard/localaddress.h"

#include <QNetworkInterface>

bool IsOwnIpv4Address(const QHostAddress &address)
{
    if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return own.contains(address);
}

bool IsOwnIpv4Address(const QString &address)
{
    return IsOwnIpv4Address(QHostAddress(address.trimmed()));
}
