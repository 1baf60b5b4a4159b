#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QUdpSocket;
class VirtualCard;

// UDP port 8800 on one loopback address, shared by the cards attached to it:
// every card sees every datagram and answers for itself. Broadcasts reach it
// through the loopback broadcast address 127.255.255.255 (a socket bound to
// one 127.0.0.N address does not receive them); answers leave from the
// card's own address.
class UdpPort : public QObject
{
    Q_OBJECT
public:
    explicit UdpPort(QObject *parent = nullptr);

    // Binds a loopback address only; false with ErrorText() otherwise.
    bool Bind(const QString &address, quint16 port);
    // Moves to another loopback address on the same port (a card that took
    // a new IP); false, keeping the old binding, when that is not possible.
    bool Rebind(const QString &address);
    static constexpr const char *LoopbackBroadcast = "127.255.255.255";
    QString ErrorText() const { return m_error; }
    QHostAddress Address() const;
    quint16 Port() const;

    void Attach(VirtualCard *card);
    QList<VirtualCard *> Cards() const;

    // Sends to a loopback address only.
    bool Send(const QByteArray &datagram, const QHostAddress &to, quint16 port);

private:
    void ReadPending(QUdpSocket *socket, bool broadcast);

    QUdpSocket *m_socket = nullptr;
    QUdpSocket *m_broadcast = nullptr;
    QList<QPointer<VirtualCard>> m_cards;
    QString m_error;
};
