/*
 * Implements UdpPort. One socket bound to the port's own address reads datagrams sent to it, and
 * optional extra sockets bound to the broadcast addresses read broadcasts. ReadPending hands each
 * datagram to every attached card, marking it addressed only for the direct socket, and forwards
 * broadcasts to the cards of peer ports. Cards and peers are held through QPointer, so destroyed
 * ones are skipped.
 */
#include "virtualcard/udpport.h"

#include "virtualcard/localaddress.h"
#include "virtualcard/virtualcard.h"

#include <QNetworkDatagram>

#include <sys/socket.h>
#include <QUdpSocket>

UdpPort::UdpPort(QObject *parent)
    : QObject(parent)
    , m_socket(new QUdpSocket(this))
{
    // The main socket reads with broadcast false, so its datagrams are not passed on to peers.
    connect(m_socket, &QUdpSocket::readyRead, this, [this] { ReadPending(m_socket, false); });
}

bool UdpPort::Bind(const QString &address, quint16 port, bool listenBroadcast)
{
    const QHostAddress host(address);
    // Checked before binding, so no socket is ever bound to a foreign address.
    if (!IsOwnIpv4Address(host)) {
        m_error = QStringLiteral("%1 is not an IPv4 address of this machine").arg(address);
        return false;
    }
    if (!m_socket->bind(host, port)) {
        m_error = m_socket->errorString();
        return false;
    }
    // Best effort: without them only datagrams sent to the address arrive.
    if (listenBroadcast && m_broadcast.isEmpty()) {
        for (const char *to : {LoopbackBroadcast, "255.255.255.255"}) {
            auto *socket = new QUdpSocket(this);
            // ShareAddress with ReuseAddressHint lets other sockets bind the same broadcast
            // address and port as well; a failed bind only drops that one address.
            if (!socket->bind(QHostAddress(QString::fromLatin1(to)), port,
                              QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
                delete socket;
                continue;
            }
            // A series of cards hears every broadcast here: room for bursts.
            const int fd = int(socket->socketDescriptor());
            // 4 << 20 = 4 194 304 bytes. SO_RCVBUFFORCE may go past the system limit when
            // permitted; if it fails, SO_RCVBUF asks for the same size within the limit.
            const int size = 4 << 20;
            if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &size, sizeof size) != 0)
                ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
            connect(socket, &QUdpSocket::readyRead, this, [this, socket] { ReadPending(socket, true); });
            m_broadcast.append(socket);
        }
    }
    m_error.clear();
    return true;
}

bool UdpPort::Rebind(const QString &address)
{
    const QHostAddress host(address);
    if (!IsOwnIpv4Address(host)) {
        m_error = QStringLiteral("%1 is not an IPv4 address of this machine").arg(address);
        return false;
    }
    // The old binding is captured first so it can be restored if the new bind fails.
    const QHostAddress oldHost = m_socket->localAddress();
    const quint16 port = m_socket->localPort();
    // Binding again to the same address would only drop and reopen the socket.
    if (host == oldHost)
        return true;
    // A bound socket cannot bind again, so it is closed first.
    m_socket->close();
    if (m_socket->bind(host, port)) {
        m_error.clear();
        return true;
    }
    m_error = m_socket->errorString();
    // Tries to return to the previous address and port so the card keeps answering there.
    m_socket->bind(oldHost, port);
    return false;
}

QHostAddress UdpPort::Address() const
{
    return m_socket->localAddress();
}

quint16 UdpPort::Port() const
{
    return m_socket->localPort();
}

void UdpPort::Attach(VirtualCard *card)
{
    // Null and repeated cards are ignored, so each card gets each datagram once.
    if (card && !m_cards.contains(card))
        m_cards.append(card);
}

QList<VirtualCard *> UdpPort::Cards() const
{
    QList<VirtualCard *> cards;
    // Cards that were destroyed are skipped.
    for (const QPointer<VirtualCard> &c : m_cards)
        if (c)
            cards.append(c);
    return cards;
}

void UdpPort::AddBroadcastPeer(UdpPort *peer)
{
    // Refuses null, itself and repeats, so a broadcast is not handed twice to the same cards.
    if (peer && peer != this && !m_peers.contains(peer))
        m_peers.append(peer);
}

bool UdpPort::Send(const QByteArray &datagram, const QHostAddress &to, quint16 port)
{
    if (!IsOwnIpv4Address(to))
        return false;
    // True only when the whole datagram was written.
    return m_socket->writeDatagram(datagram, to, port) == datagram.size();
}

void UdpPort::ReadPending(QUdpSocket *socket, bool broadcast)
{
    while (socket->hasPendingDatagrams()) {
        // Reads at most 65536 bytes per datagram; invalid reads are skipped.
        const QNetworkDatagram d = socket->receiveDatagram(65536);
        if (!d.isValid())
            continue;
        const QList<VirtualCard *> cards = Cards();
        for (VirtualCard *card : cards) {
            const QByteArray ip = card->Profile().Ip;
            // The card's IP as a big-endian 32-bit number, or 0 when it is not 4 bytes, for
            // comparison with the socket's local address.
            const quint32 own = ip.size() == 4 ? (quint32(quint8(ip.at(0))) << 24) | (quint32(quint8(ip.at(1))) << 16)
                                                     | (quint32(quint8(ip.at(2))) << 8) | quint32(quint8(ip.at(3)))
                                               : 0;
            const bool addressed = !broadcast && (cards.size() == 1 || own == Address().toIPv4Address());
            card->HandleDatagram(d.data(), d.senderAddress(), quint16(d.senderPort()), addressed);
        }
        // Datagrams read on the direct socket are not passed on to peers.
        if (!broadcast)
            continue;
        // Peer cards always receive forwarded broadcasts as not addressed.
        for (const QPointer<UdpPort> &peer : m_peers)
            if (peer)
                for (VirtualCard *card : peer->Cards())
                    card->HandleDatagram(d.data(), d.senderAddress(), quint16(d.senderPort()), false);
    }
}
