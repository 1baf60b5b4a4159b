#pragma once

#include "signctl/serve/bearerauth.h"
#include "signctl/serve/eventstream.h"
#include "signctl/serve/serveservice.h"

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QJsonObject>

class LimitedTcpServer;
class QTcpSocket;

// The HTTP API of the service: JSON in and out under /v1, errors as
// {"error": code, "message": text}, one request per connection.
class ApiServer : public QAbstractHttpServer
{
    Q_OBJECT
public:
    static constexpr int ListenBacklog = 1024;

    ApiServer(ServeService &service, const BearerAuth &auth, qint64 maxBodyBytes, int requestMs,
              QObject *parent = nullptr);

    // Listens; false with *error.
    bool Listen(const QHostAddress &address, quint16 port, QString *error);
    quint16 Port() const;
    EventStream &Events() { return m_events; }

    // The API's description (OpenAPI 3).
    static QByteArray OpenApiDocument();

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    void Reply(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body);
    void ReplyJson(QTcpSocket *socket, int status, const QJsonObject &body);
    void ReplyAnswer(QTcpSocket *socket, const ServeService::Answer &answer);
    // An answer that may come later; dropped when the client has gone.
    std::function<void(const ServeService::Answer &)> Later(QTcpSocket *socket);
    void ReplyError(QTcpSocket *socket, int status, const QString &error, const QString &message);
    void HandleSend(const QHttpServerRequest &request, QTcpSocket *socket, const QString &card);

    ServeService &m_service;
    BearerAuth m_auth;
    qint64 m_maxBody;
    LimitedTcpServer *m_tcp;
    EventStream m_events;
};
