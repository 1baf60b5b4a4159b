#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The routes of the HTTP API: method, path pattern ({name} matches one
// segment) and the operation that answers it. The OpenAPI description
// lists exactly these.
class ApiRoutes
{
public:
    enum class Op { None, ListCards, GetCard, Send, Play, Stop, Clock, Params, GetJob, Events, OpenApi };

    struct Route
    {
        QString Method;
        QString Path;
        Op Operation;
    };
    struct Match
    {
        Op Operation = Op::None;
        QStringList Arguments;    // the {name} segments, in order
        bool PathKnown = false;   // the path exists with another method
    };

    static const QList<Route> &All();
    static Match Find(const QString &method, const QString &path);
};
