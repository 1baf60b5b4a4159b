#include "signctl/serve/jobtable.h"

#include <QRandomGenerator>

JobTable::JobTable()
{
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
    job.Created = Now();
    m_jobs.push_back(job);
    return m_jobs.back();
}

ServeJob *JobTable::Find(const QString &id)
{
    for (ServeJob &job : m_jobs)
        if (job.Id == id)
            return &job;
    return nullptr;
}

ServeJob *JobTable::NextQueued(const QString &card)
{
    for (ServeJob &job : m_jobs)
        if (job.Card == card && job.Now == ServeJob::State::Queued)
            return &job;
    return nullptr;
}

ServeJob *JobTable::NextQueuedWhere(const std::function<bool(const ServeJob &)> &match)
{
    for (ServeJob &job : m_jobs)
        if (job.Now == ServeJob::State::Queued && match(job))
            return &job;
    return nullptr;
}

int JobTable::QueuedCount(const QString &card) const
{
    int n = 0;
    for (const ServeJob &job : m_jobs)
        n += job.Card == card && job.Now == ServeJob::State::Queued ? 1 : 0;
    return n;
}

void JobTable::OnExpireTick()
{
    const QDateTime now = Now();
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        if (it->Finished() && it->Ended.isValid() && it->Ended.msecsTo(now) > KeepFinishedMs) {
            if (OnDrop)
                OnDrop(*it);
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}

void JobTable::Remove(const QString &id)
{
    m_jobs.remove_if([&id](const ServeJob &job) { return job.Id == id; });
}
