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
// open. Events published in one pass of the event loop go out together at
// its end, in one write per client. A client that does not read is dropped
// rather than buffered without end.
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
    // Writes what was published since the last write.
    void OnFlush();
    QTimer tFlush;

    static QByteArray Encode(const QString &type, const QJsonObject &data, quint64 id);

private:
    void Write(const QByteArray &bytes);

    QList<QPointer<QTcpSocket>> m_clients;
    QByteArray m_pending;
    quint64 m_next = 0;
};
