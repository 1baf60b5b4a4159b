/*
 * Turns a job into API data: state names, UTC timestamps with milliseconds, and a JSON object with
 * kind, progress, outcome, message and times. The setters format each timestamp once, and ToJson
 * reuses that text.
 */
#include "signctl/serve/servejob.h"

QString ServeJob::StateName(State state)
{
    switch (state) {
    case State::Queued: return QStringLiteral("queued");
    case State::Running: return QStringLiteral("running");
    case State::Done: return QStringLiteral("done");
    case State::Failed: return QStringLiteral("failed");
    }
    return QString();
}

namespace {

QString TimeText(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

void ServeJob::SetCreated(const QDateTime &at)
{
    Created = at;
    m_createdText = TimeText(at);
}

void ServeJob::SetEnded(const QDateTime &at)
{
    Ended = at;
    m_endedText = TimeText(at);
}

QJsonObject ServeJob::ToJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), Id);
    o.insert(QStringLiteral("card"), Card);
    o.insert(QStringLiteral("state"), StateName(Now));
    o.insert(QStringLiteral("kind"), HasText ? QStringLiteral("text") : QStringLiteral("program"));
    QJsonObject progress;
    progress.insert(QStringLiteral("items"), Items);
    progress.insert(QStringLiteral("total"), Total);
    o.insert(QStringLiteral("progress"), progress);
    // An empty outcome is written as JSON null rather than as an empty string.
    o.insert(QStringLiteral("outcome"), Outcome.isEmpty() ? QJsonValue() : QJsonValue(Outcome));
    o.insert(QStringLiteral("message"), Message);
    // Formats on the fly when Created was assigned directly rather than through SetCreated.
    o.insert(QStringLiteral("created"), m_createdText.isEmpty() ? TimeText(Created) : m_createdText);
    // ended stays null until the job has a valid end time.
    o.insert(QStringLiteral("ended"), !Ended.isValid() ? QJsonValue()
                                      : QJsonValue(m_endedText.isEmpty() ? TimeText(Ended) : m_endedText));
    return o;
}
