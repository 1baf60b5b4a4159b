#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>

class QUdpSocket;
class VirtualCard;

// UDP port 8800 on one address of this machine (loopback or an address of
// a local interface), shared by the cards attached to it: every card sees
// every datagram and answers for itself. Broadcasts reach it through
// 255.255.255.255 and the loopback broadcast address 127.255.255.255 (a
// socket bound to one address does not receive them); answers leave from the
// port's own address. Ports of a series of cards share one pair of broadcast
// sockets: the first port hands broadcasts to the cards of its peers.
class UdpPort : public QObject
{
    Q_OBJECT
public:
    explicit UdpPort(QObject *parent = nullptr);

    // Binds an address of this machine only; false with ErrorText() otherwise.
    // listenBroadcast: also open the broadcast sockets.
    bool Bind(const QString &address, quint16 port, bool listenBroadcast = true);
    // Moves to another address of this machine on the same port (a card that
    // took a new IP); false, keeping the old binding, when that is not possible.
    bool Rebind(const QString &address);
    static constexpr const char *LoopbackBroadcast = "127.255.255.255";
    QString ErrorText() const { return m_error; }
    QHostAddress Address() const;
    quint16 Port() const;

    void Attach(VirtualCard *card);
    QList<VirtualCard *> Cards() const;
    // Broadcasts received here also go to the cards of peer.
    void AddBroadcastPeer(UdpPort *peer);

    // Sends to an address of this machine only.
    bool Send(const QByteArray &datagram, const QHostAddress &to, quint16 port);

private:
    void ReadPending(QUdpSocket *socket, bool broadcast);

    QUdpSocket *m_socket = nullptr;
    QList<QUdpSocket *> m_broadcast;
    QList<QPointer<VirtualCard>> m_cards;
    QList<QPointer<UdpPort>> m_peers;
    QString m_error;
};
