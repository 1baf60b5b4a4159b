#pragma once

#include "cardsetup/core/udpendpoint.h"

#include <QUdpSocket>

// The tool's UDP socket: one binding on a local IPv4 address, port 4400,
// broadcasts allowed.
class UdpSocketEndpoint : public UdpEndpoint
{
    Q_OBJECT
public:
    explicit UdpSocketEndpoint(QObject *parent = nullptr);

    // Replaces the binding; returns an error text, empty on success. With
    // exclusive the port may not be shared with another program.
    QString Bind(const QString &localIp, quint16 port, bool exclusive = false);
    void Unbind();
    bool IsBound() const;
    QString LocalIp() const { return m_localIp; }

    bool Send(const QByteArray &datagram, const QHostAddress &to, quint16 port) override;

private:
    void OnReadyRead();

    QUdpSocket m_socket;
    QString m_localIp;
};
