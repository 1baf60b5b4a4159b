#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

// The clients of GET /v1/events: server-sent events, one "event:" and one
// "data:" line each, and a comment now and then so proxies keep the stream
// open. A client that does not read is dropped rather than buffered
// without end.
class EventStream : public QObject
{
    Q_OBJECT
public:
    static constexpr int PingIntervalMs = 15000;
    static constexpr qint64 MaxBacklogBytes = 4 * 1024 * 1024;

    explicit EventStream(QObject *parent = nullptr);

    // Answers the request with the stream's header and keeps the client.
    void Add(QTcpSocket *socket);
    void Publish(const QString &type, const QJsonObject &data);
    int ClientCount() const;

    // The keep-alive comment.
    void OnPingTick();
    QTimer tPing;

    static QByteArray Encode(const QString &type, const QJsonObject &data, quint64 id);

private:
    void Write(const QByteArray &bytes);

    QList<QPointer<QTcpSocket>> m_clients;
    quint64 m_next = 0;
};
