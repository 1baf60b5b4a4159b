/*
 * Test double for UdpEndpoint: Send logs each datagram with its destination unless Fail is set,
 * and Inject raises DatagramReceived as if a card had answered.
 */
#pragma once

#include "cardsetup/core/udpendpoint.h"

#include <QList>

// Records what the engine sends; refuses to send when told to.
class FakeEndpoint : public UdpEndpoint
{
    Q_OBJECT
public:
    struct Sent
    {
        QByteArray Datagram;
        QHostAddress To;
        quint16 Port = 0;
    };
    QList<Sent> Log;
    bool Fail = false;

    bool Send(const QByteArray &datagram, const QHostAddress &to, quint16 port) override
    {
        if (Fail)
            return false;
        Log.append(Sent{datagram, to, port});
        return true;
    }
    void Inject(const QByteArray &datagram) { emit DatagramReceived(datagram, QHostAddress(QStringLiteral("127.0.0.2"))); }
};
