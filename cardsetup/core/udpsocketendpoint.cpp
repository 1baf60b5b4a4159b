/*
 * Puts the endpoint on one QUdpSocket. Bind replaces any earlier binding, Send refuses to send
 * until the socket is bound, and every datagram that is read goes out through DatagramReceived.
 */
#include "cardsetup/core/udpsocketendpoint.h"

#include <QNetworkDatagram>

UdpSocketEndpoint::UdpSocketEndpoint(QObject *parent)
    : UdpEndpoint(parent)
{
    connect(&m_socket, &QUdpSocket::readyRead, this, &UdpSocketEndpoint::OnReadyRead);
}

QString UdpSocketEndpoint::Bind(const QString &localIp, quint16 port, bool exclusive)
{
    // The old binding is dropped first, so a failed bind leaves the endpoint unbound rather than
    // still on its old address.
    Unbind();
    const QHostAddress address(localIp.trimmed());
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return QStringLiteral("\"%1\" is not an IPv4 address").arg(localIp.trimmed());
    const QAbstractSocket::BindMode mode = exclusive
        ? QAbstractSocket::DontShareAddress
        : QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint;
    if (!m_socket.bind(address, port, mode))
        return QStringLiteral("cannot bind %1:%2: %3").arg(address.toString()).arg(port).arg(m_socket.errorString());
    m_localIp = address.toString();
    return QString();
}

void UdpSocketEndpoint::Unbind()
{
    if (m_socket.state() != QAbstractSocket::UnconnectedState)
        m_socket.close();
    m_localIp.clear();
}

bool UdpSocketEndpoint::IsBound() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

bool UdpSocketEndpoint::Send(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    if (!IsBound())
        return false;
    // A failed write (-1) or a short one counts as a failure.
    return m_socket.writeDatagram(datagram, to, port) == datagram.size();
}

void UdpSocketEndpoint::OnReadyRead()
{
    // Every queued datagram is drained in one pass.
    while (m_socket.hasPendingDatagrams()) {
        const QNetworkDatagram d = m_socket.receiveDatagram(65536);
        if (d.isValid())
            emit DatagramReceived(d.data(), d.senderAddress());
    }
}
