/*
 * Stands in for UdpSender. SendDatagram appends each datagram, with its address and port, to
 * Datagrams and reports success. LocalIp is fixed, and Receive feeds bytes in as if they arrived
 * from port 8800.
 */
#pragma once

#include "signstudio/comm/udpsender.h"

#include <QList>

// A UDP socket for tests: records every datagram sent, sends nothing.
class RecordingUdp : public UdpSender
{
    Q_OBJECT
public:
    struct Sent
    {
        QByteArray Bytes;
        QHostAddress To;
        quint16 Port = 0;
    };
    bool SendDatagram(const QByteArray &bytes, const QHostAddress &to, quint16 port) override
    {
        Datagrams.append(Sent{bytes, to, port});
        return true;
    }
    QString LocalIp() const override { return QStringLiteral("192.168.1.100"); }
    void Receive(const QByteArray &bytes) { emit DatagramReceived(bytes, QHostAddress(), 8800, LocalIp()); }

    QList<Sent> Datagrams;
};
