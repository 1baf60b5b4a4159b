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
    o.insert(QStringLiteral("outcome"), Outcome.isEmpty() ? QJsonValue() : QJsonValue(Outcome));
    o.insert(QStringLiteral("message"), Message);
    o.insert(QStringLiteral("created"), Created.toUTC().toString(Qt::ISODateWithMs));
    o.insert(QStringLiteral("ended"), Ended.isValid() ? QJsonValue(Ended.toUTC().toString(Qt::ISODateWithMs)) : QJsonValue());
    return o;
}
