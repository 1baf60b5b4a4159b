/*
 * Holds the fixed route table and matches a method and path against it. Both are split on '/' and
 * compared segment by segment, and a "{...}" segment takes any non-empty segment as an argument.
 */
#include "signctl/serve/apiroutes.h"

const QList<ApiRoutes::Route> &ApiRoutes::All()
{
    static const QList<Route> routes = {
        {QStringLiteral("GET"), QStringLiteral("/v1/cards"), Op::ListCards},
        {QStringLiteral("GET"), QStringLiteral("/v1/cards/{card}"), Op::GetCard},
        {QStringLiteral("POST"), QStringLiteral("/v1/cards/{card}/send"), Op::Send},
        {QStringLiteral("POST"), QStringLiteral("/v1/cards/{card}/play"), Op::Play},
        {QStringLiteral("POST"), QStringLiteral("/v1/cards/{card}/stop"), Op::Stop},
        {QStringLiteral("POST"), QStringLiteral("/v1/cards/{card}/clock"), Op::Clock},
        {QStringLiteral("GET"), QStringLiteral("/v1/cards/{card}/params"), Op::Params},
        {QStringLiteral("GET"), QStringLiteral("/v1/jobs/{id}"), Op::GetJob},
        {QStringLiteral("GET"), QStringLiteral("/v1/events"), Op::Events},
        {QStringLiteral("GET"), QStringLiteral("/v1/openapi.json"), Op::OpenApi},
    };
    return routes;
}

ApiRoutes::Match ApiRoutes::Find(const QString &method, const QString &path)
{
    Match m;
    // Example: "/v1/cards/a1/send" splits into "", "v1", "cards", "a1", "send", so only
    // five-segment patterns are tried, and the send route yields ["a1"]. "/v1/cards/" leaves an
    // empty last segment, which the placeholder refuses.
    const QStringList segments = path.split(QLatin1Char('/'));
    for (const Route &route : All()) {
        const QStringList pattern = route.Path.split(QLatin1Char('/'));
        if (pattern.size() != segments.size())
            continue;
        QStringList arguments;
        bool same = true;
        for (qsizetype i = 0; i < pattern.size() && same; ++i) {
            if (pattern.at(i).startsWith(QLatin1Char('{'))) {
                same = !segments.at(i).isEmpty();
                arguments.append(segments.at(i));
            } else {
                same = pattern.at(i) == segments.at(i);
            }
        }
        if (!same)
            continue;
        // A path that matches only under another method sets PathKnown, so the caller answers 405
        // rather than 404. The loop goes on in case a later route has this path with this method.
        if (route.Method != method) {
            m.PathKnown = true;
            continue;
        }
        m.Operation = route.Operation;
        m.Arguments = arguments;
        return m;
    }
    return m;
}
