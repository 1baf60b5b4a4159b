/*
 * Guards the API's listening socket. Each accepted connection gets a single-shot request timer and
 * a readyRead size check, and both stop acting once the socket carries the served property. An
 * open-connection count pauses accepting at the cap and resumes it when a socket object is
 * destroyed. A refused request gets a complete JSON error answer, then the socket is closed and,
 * after CloseGraceMs, aborted.
 */
#include "signctl/serve/limitedtcpserver.h"

#include "signctl/serve/httpstatus.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTimer>

namespace {

const char *const ServedProperty = "signctlServed";
const char *const BytesProperty = "signctlBytes";

} // namespace

LimitedTcpServer::LimitedTcpServer(qint64 maxBodyBytes, int requestMs, QObject *parent)
    : QTcpServer(parent), m_maxBody(maxBodyBytes), m_requestMs(requestMs)
{
}

void LimitedTcpServer::MarkServed(QTcpSocket *socket)
{
    socket->setProperty(ServedProperty, true);
}

bool LimitedTcpServer::Served(const QTcpSocket *socket)
{
    return socket->property(ServedProperty).toBool();
}

void LimitedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    ++m_open;
    // The count follows socket objects, so it drops only when a socket is deleted, not when it
    // merely disconnects.
    connect(socket, &QObject::destroyed, this, &LimitedTcpServer::OnSocketGone);
    PauseAtCap();
    // Connected before the HTTP server's own reader: sees the bytes first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    auto *limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, this, [this, socket] { OnRequestTimeout(socket); });
    limit->start(m_requestMs);
    addPendingConnection(socket);
}

QTcpSocket *LimitedTcpServer::nextPendingConnection()
{
    QTcpSocket *socket = QTcpServer::nextPendingConnection();
    // Qt may accept again once a connection is taken, so the flag is cleared and PauseAtCap pauses
    // anew if m_open is still at the cap.
    if (m_paused) {
        m_paused = false;
        PauseAtCap();
    }
    return socket;
}

void LimitedTcpServer::PauseAtCap()
{
    if (m_open >= m_maxConnections && !m_paused) {
        m_paused = true;
        pauseAccepting();
    }
}

void LimitedTcpServer::OnSocketGone()
{
    --m_open;
    if (m_paused && m_open < m_maxConnections) {
        m_paused = false;
        resumeAccepting();
    }
}

qint64 LimitedTcpServer::DeclaredLength(const QByteArray &head)
{
    // Returns -1 until the blank line ending the head has arrived, so a partial head is never
    // judged. Lines split at LF keep their CR, which trimmed() removes.
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0)
        return -1;
    const QList<QByteArray> lines = head.left(end).split('\n');
    for (const QByteArray &line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length") {
            bool ok = false;
            const qint64 n = line.mid(colon + 1).trimmed().toLongLong(&ok);
            // A length that does not parse or is negative counts as the maximum, so it always
            // exceeds the limit and is refused; for example "Content-Length: abc".
            return ok && n >= 0 ? n : std::numeric_limits<qint64>::max();
        }
    }
    return -1;
}

void LimitedTcpServer::OnReadyRead(QTcpSocket *socket)
{
    if (Served(socket))
        return;
    // The running total is kept on the socket itself. peek leaves the bytes in the buffer for the
    // HTTP reader.
    const qint64 seen = socket->property(BytesProperty).toLongLong() + socket->bytesAvailable();
    socket->setProperty(BytesProperty, seen);
    const qint64 declared = DeclaredLength(socket->peek(HeaderAllowance));
    // Either check refuses. The first catches a declared length over the limit before any body
    // arrives; the second catches a missing or understated length. For example, with a 1 MiB
    // limit, 1 MiB + 64 KiB + 1 received bytes are refused.
    if (declared > m_maxBody || seen > m_maxBody + HeaderAllowance) {
        Refuse(socket, 413, QStringLiteral("body_too_large"),
               QStringLiteral("the request body is larger than %1 bytes").arg(m_maxBody));
    }
}

void LimitedTcpServer::OnRequestTimeout(QTcpSocket *socket)
{
    if (Served(socket))
        return;
    Refuse(socket, 408, QStringLiteral("request_timeout"),
           QStringLiteral("the request did not arrive whole within %1 s").arg(m_requestMs / 1000));
}

QByteArray LimitedTcpServer::ErrorResponse(int status, const QString &error, const QString &message)
{
    QJsonObject o;
    o.insert(QStringLiteral("error"), error);
    o.insert(QStringLiteral("message"), message);
    const QByteArray body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpStatus::Reason(status) +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body;
}

void LimitedTcpServer::Refuse(QTcpSocket *socket, int status, const QString &error, const QString &message)
{
    // Marked first, so later readyRead and timeout calls return at once and no second answer is
    // written.
    MarkServed(socket);
    // Nobody reads the rest: the HTTP reader is cut off and the buffer is
    // kept small, so the client stalls instead of filling our memory.
    disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    socket->setReadBufferSize(HeaderAllowance);
    socket->write(ErrorResponse(status, error, message));
    socket->disconnectFromHost();
    QTimer::singleShot(CloseGraceMs, socket, [socket] { socket->abort(); });
}
