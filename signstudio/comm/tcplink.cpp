/*
 * Adapts an already connected QTcpSocket to the LinkInterface. The link takes ownership of the
 * socket, caps its read buffer and remembers the peer for Description. Each read is delivered
 * whole through Received, writes are refused once too much is queued, and Closed is emitted at
 * most once, whether the socket disconnects or Close is called.
 */
#include "signstudio/comm/tcplink.h"

#include <QTcpSocket>

TcpLink::TcpLink(QTcpSocket *socket, QObject *parent) : LinkInterface(parent), m_socket(socket)
{
    // Parenting makes the socket deleted together with the link.
    m_socket->setParent(this);
    m_socket->setReadBufferSize(SocketBufferLimit);
    // The peer is captured now so Description still works after disconnection.
    m_peer = m_socket->peerAddress();
    m_peerPort = m_socket->peerPort();
    connect(m_socket, &QTcpSocket::readyRead, this, &TcpLink::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        // Shares m_closedSignalled with Close, so a disconnect after Close, or the reverse, emits
        // Closed only once.
        if (m_closedSignalled)
            return;
        m_closedSignalled = true;
        emit Closed();
    });
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // Socket errors are not reported to the operator; a closed socket
        // surfaces as Closed(), a failed write as Write() returning false.
        SetErrorText(m_socket->errorString());
    });
}

TcpLink::~TcpLink()
{
    // Disconnecting before abort keeps the resulting disconnected signal from running the lambda
    // during destruction.
    m_socket->disconnect(this);
    m_socket->abort();
}

bool TcpLink::Open()
{
    // A TCP link cannot reconnect; Open only reports whether the socket is still connected.
    return IsOpen();
}

void TcpLink::Close()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    if (!m_closedSignalled) {
        m_closedSignalled = true;
        emit Closed();
    }
}

bool TcpLink::IsOpen() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool TcpLink::Write(const QByteArray &bytes)
{
    if (!IsOpen())
        return false;
    // If the already queued bytes plus these would exceed MaxQueued, the connection is aborted and
    // the write refused.
    if (m_socket->bytesToWrite() + bytes.size() > MaxQueued) {
        SetErrorText(QStringLiteral("the peer does not read what is sent to it"));
        m_socket->abort();
        return false;
    }
    const qint64 n = m_socket->write(bytes);
    if (n != bytes.size()) {
        SetErrorText(m_socket->errorString());
        return false;
    }
    return true;
}

QString TcpLink::Description() const
{
    return m_peer.toString() + QLatin1Char(':') + QString::number(m_peerPort);
}

void TcpLink::OnReadyRead()
{
    const qint64 waiting = m_socket->bytesAvailable();
    if (waiting <= 0)
        return;
    // A read larger than MaxRead is skipped entirely and counted, never delivered in part.
    if (waiting > MaxRead) {
        m_bytesDiscarded += waiting;
        m_socket->skip(waiting);
        return;
    }
    const QByteArray bytes = m_socket->read(waiting);
    m_bytesReceived += bytes.size();
    emit Received(bytes);
}
