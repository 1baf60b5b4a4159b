#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>

// Where the tool's datagrams go out and come in; tests put a fake behind it.
class UdpEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit UdpEndpoint(QObject *parent = nullptr) : QObject(parent) {}
    ~UdpEndpoint() override = default;

    // False when the datagram could not be sent.
    virtual bool Send(const QByteArray &datagram, const QHostAddress &to, quint16 port) = 0;

signals:
    void DatagramReceived(const QByteArray &datagram, const QHostAddress &from);
};
