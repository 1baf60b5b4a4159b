#pragma once

#include <QByteArray>
#include <QTcpServer>

class QTcpSocket;

// The listening socket of the API. Every connection carries one request
// (answers close it); a request whose body is larger than the limit, or
// that has not arrived whole within the time limit, is answered 413 or
// 408 and the connection closed, before the request is ever handled. At
// MaxConnections open connections it stops accepting (clients wait in the
// listen backlog; a burst already being accepted goes in) until one closes.
class LimitedTcpServer : public QTcpServer
{
    Q_OBJECT
public:
    static constexpr qint64 HeaderAllowance = 64 * 1024;
    static constexpr int CloseGraceMs = 5000;
    static constexpr int DefaultMaxConnections = 512;

    LimitedTcpServer(qint64 maxBodyBytes, int requestMs, QObject *parent = nullptr);

    void SetMaxConnections(int count) { m_maxConnections = qMax(1, count); }
    int OpenConnections() const { return m_open; }
    // Taking a connection lets Qt accept again: the cap is checked after.
    QTcpSocket *nextPendingConnection() override;
    bool IsAccepting() const { return !m_paused; }

    // The request of the connection was handled: its limits are over.
    static void MarkServed(QTcpSocket *socket);
    static bool Served(const QTcpSocket *socket);

    // Checks the bytes that arrived on socket (before they are read).
    void OnReadyRead(QTcpSocket *socket);
    // The request time is over.
    void OnRequestTimeout(QTcpSocket *socket);

    // The Content-Length of a request head, -1 when the head is not whole
    // yet or has none.
    static qint64 DeclaredLength(const QByteArray &head);
    // A complete error answer with a JSON body.
    static QByteArray ErrorResponse(int status, const QString &error, const QString &message);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void Refuse(QTcpSocket *socket, int status, const QString &error, const QString &message);

    void OnSocketGone();
    void PauseAtCap();

    qint64 m_maxBody;
    int m_requestMs;
    int m_maxConnections = DefaultMaxConnections;
    int m_open = 0;
    bool m_paused = false;
};
