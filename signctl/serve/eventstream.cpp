/*
 * Keeps the event-stream clients and batches their output. Publish and the ping timer append to a
 * pending buffer. A zero-interval single-shot timer then writes that buffer to each connected
 * client once control returns to the event loop.
 */
#include "signctl/serve/eventstream.h"

#include <QJsonDocument>

#include <utility>

EventStream::EventStream(QObject *parent) : QObject(parent)
{
    tPing.setInterval(PingIntervalMs);
    connect(&tPing, &QTimer::timeout, this, &EventStream::OnPingTick);
    tPing.start();
    tFlush.setSingleShot(true);
    tFlush.setInterval(0);
    connect(&tFlush, &QTimer::timeout, this, &EventStream::OnFlush);
}

void EventStream::Add(QTcpSocket *socket)
{
    // The header has no Content-Length, so the response stays open for the events that follow.
    socket->write("HTTP/1.1 200 OK\r\n"
                  "Content-Type: text/event-stream\r\n"
                  "Cache-Control: no-store\r\n"
                  "Connection: keep-alive\r\n"
                  "\r\n"
                  ": signctl serve events\n\n");
    m_clients.append(QPointer<QTcpSocket>(socket));
}

int EventStream::ClientCount() const
{
    int n = 0;
    for (const auto &client : m_clients)
        n += client && client->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    return n;
}

QByteArray EventStream::Encode(const QString &type, const QJsonObject &data, quint64 id)
{
    return "id: " + QByteArray::number(id) + "\nevent: " + type.toUtf8() + "\ndata: " +
           QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

void EventStream::Publish(const QString &type, const QJsonObject &data)
{
    // Ids count every published event, even while no client is listening.
    ++m_next;
    if (m_clients.isEmpty())
        return;
    Write(Encode(type, data, m_next));
}

void EventStream::OnPingTick()
{
    // Pings are queued even with no clients; the flush then writes to none.
    Write(": ping\n\n");
}

void EventStream::Write(const QByteArray &bytes)
{
    m_pending += bytes;
    // Only the first write in a pass starts the timer; later ones join the same buffer.
    if (!tFlush.isActive())
        tFlush.start();
}

void EventStream::OnFlush()
{
    const QByteArray bytes = std::exchange(m_pending, QByteArray());
    if (bytes.isEmpty())
        return;
    for (auto it = m_clients.begin(); it != m_clients.end();) {
        QTcpSocket *client = it->data();
        // Closed or deleted sockets are removed only here, at flush time.
        if (!client || client->state() != QAbstractSocket::ConnectedState) {
            it = m_clients.erase(it);
            continue;
        }
        // A client with more than MaxBacklogBytes still unsent is cut off rather than buffered
        // further.
        if (client->bytesToWrite() > MaxBacklogBytes) {
            client->abort();
            it = m_clients.erase(it);
            continue;
        }
        client->write(bytes);
        client->flush();
        ++it;
    }
}
