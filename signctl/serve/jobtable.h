#pragma once

#include "signctl/serve/servejob.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

#include <functional>
#include <list>

// The jobs of the service: queued and running ones until they end, finished
// ones for an hour. Nothing is kept across a restart. Found by id at once,
// and the queue is read without passing the finished jobs.
class JobTable
{
public:
    static constexpr qint64 KeepFinishedMs = 60 * 60 * 1000;
    static constexpr int ExpireIntervalMs = 60 * 1000;

    JobTable();

    // A new queued job for the card, with a fresh id.
    ServeJob &Add(const QString &card);
    ServeJob *Find(const QString &id);
    // The oldest queued job of the card; nullptr when none.
    ServeJob *NextQueued(const QString &card);
    // The oldest queued job that matches; nullptr when none.
    ServeJob *NextQueuedWhere(const std::function<bool(const ServeJob &)> &match);
    int QueuedCount(const QString &card) const;
    int Count() const { return int(m_jobs.size()); }
    void Remove(const QString &id);

    // Drops jobs finished more than an hour ago; their spool folders go
    // through OnDrop.
    void OnExpireTick();
    QTimer tExpire;

    std::function<QDateTime()> Now;
    std::function<void(const ServeJob &job)> OnDrop;

private:
    std::list<ServeJob> m_jobs;
    // The jobs by id, and the ids of queued jobs in order (ids of jobs that
    // have left the queue are dropped when met).
    QHash<QString, std::list<ServeJob>::iterator> m_byId;
    QList<QString> m_queued;
    quint64 m_next = 0;
};
