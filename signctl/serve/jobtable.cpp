/*
 * Keeps the service's jobs in a std::list, whose iterators stay valid when other elements are
 * added or erased, so the id hash can hold iterators into it. Add appends a job and queues its id.
 * NextQueuedWhere walks the queue lazily and drops ids of jobs that left Queued or were removed.
 * OnExpireTick, meant for tExpire's timeout, erases jobs finished longer ago than KeepFinishedMs
 * and hands each one to OnDrop first.
 */
#include "signctl/serve/jobtable.h"

#include <QRandomGenerator>

JobTable::JobTable()
{
    // Now can be replaced, so expiry can be checked against a chosen clock. The expiry timer gets
    // its interval here but is not started here.
    Now = [] { return QDateTime::currentDateTimeUtc(); };
    tExpire.setInterval(ExpireIntervalMs);
}

ServeJob &JobTable::Add(const QString &card)
{
    ServeJob job;
    // A counter keeps ids unique; the random part keeps them unguessable
    // across restarts.
    job.Id = QStringLiteral("%1-%2").arg(++m_next).arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    job.Card = card;
    job.SetCreated(Now());
    m_jobs.push_back(job);
    // std::prev(end()) is the element just pushed; the iterator stays valid until that job itself
    // is erased.
    m_byId.insert(job.Id, std::prev(m_jobs.end()));
    m_queued.append(job.Id);
    return m_jobs.back();
}

ServeJob *JobTable::Find(const QString &id)
{
    const auto it = m_byId.constFind(id);
    return it == m_byId.constEnd() ? nullptr : &*it.value();
}

ServeJob *JobTable::NextQueuedWhere(const std::function<bool(const ServeJob &)> &match)
{
    for (qsizetype i = 0; i < m_queued.size();) {
        ServeJob *job = Find(m_queued.at(i));
        // Stale ids are pruned as they are met, so a job that started running or was removed
        // leaves the queue here.
        if (!job || job->Now != ServeJob::State::Queued) {
            m_queued.removeAt(i);
            continue;
        }
        if (match(*job))
            return job;
        ++i;
    }
    return nullptr;
}

ServeJob *JobTable::NextQueued(const QString &card)
{
    return NextQueuedWhere([&card](const ServeJob &job) { return job.Card == card; });
}

int JobTable::QueuedCount(const QString &card) const
{
    int n = 0;
    for (const QString &id : m_queued) {
        const auto it = m_byId.constFind(id);
        n += it != m_byId.constEnd() && it.value()->Card == card && it.value()->Now == ServeJob::State::Queued ? 1 : 0;
    }
    return n;
}

void JobTable::OnExpireTick()
{
    const QDateTime now = Now();
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->Finished() && it->Ended.isValid() && it->Ended.msecsTo(now) > KeepFinishedMs) {
            if (OnDrop)
                OnDrop(*it);
            m_byId.remove(it->Id);
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void JobTable::Remove(const QString &id)
{
    const auto it = m_byId.find(id);
    if (it == m_byId.end())
        return;
    m_jobs.erase(it.value());
    m_byId.erase(it);
    m_queued.removeOne(id);
}
