/*
 * Serves the HTTP API on a LimitedTcpServer. Each request is checked against the bearer token,
 * matched to a route, and answered either at once or through a callback when the service finishes.
 * Every reply is a full response followed by closing the connection, except the event stream,
 * which keeps its socket. A send takes either a JSON text or an upload, which is spooled under a
 * fresh job id before the service starts it.
 */
#include "signctl/serve/apiserver.h"

#include "signctl/ctloptions.h"
#include "signctl/serve/apiroutes.h"
#include "signctl/serve/httpstatus.h"
#include "signctl/serve/limitedtcpserver.h"
#include "signctl/serve/multipartform.h"

#include <QDir>
#include <QFile>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {

// Anything unlisted becomes "OTHER", which no route uses, so such a request gets 405 on a known
// path and 404 otherwise.
QString MethodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    default: return QStringLiteral("OTHER");
    }
}

// A number field of the text description within its range; false with *error.
bool NumberField(const QJsonObject &o, const QString &key, int min, int max, int *out, QString *error)
{
    const QJsonValue v = o.value(key);
    // An absent or null key leaves *out untouched, so the caller's default stays.
    if (v.isUndefined() || v.isNull())
        return true;
    const double d = v.toDouble(-1e9);
    // Example: 12.5 fails because int(12.5) is 12, the string "12" fails isDouble, and a size of
    // 600 fails the range 4 to 512.
    if (!v.isDouble() || d != double(int(d)) || d < min || d > max) {
        *error = QStringLiteral("\"%1\" takes a whole number from %2 to %3").arg(key).arg(min).arg(max);
        return false;
    }
    *out = int(d);
    return true;
}

} // namespace

ApiServer::ApiServer(ServeService &service, const BearerAuth &auth, qint64 maxBodyBytes, int requestMs,
                     QObject *parent)
    : QAbstractHttpServer(parent), m_service(service), m_auth(auth), m_maxBody(maxBodyBytes),
      m_tcp(new LimitedTcpServer(maxBodyBytes, requestMs, this))
{
    // Every service event goes straight to the event-stream clients.
    connect(&m_service, &ServeService::Event, &m_events, &EventStream::Publish);
}

bool ApiServer::Listen(const QHostAddress &address, quint16 port, QString *error)
{
    // Bursts of clients (a script starting a hundred sends) must not have
    // their connections dropped and retried a second later.
    m_tcp->setListenBacklogSize(ListenBacklog);
    // The pending limit equals the backlog, so a burst of accepted connections can wait for the
    // HTTP layer instead of piling up unaccepted.
    m_tcp->setMaxPendingConnections(ListenBacklog);
    if (!m_tcp->listen(address, port)) {
        *error = QStringLiteral("cannot listen on %1:%2: %3").arg(address.toString()).arg(port).arg(m_tcp->errorString());
        return false;
    }
    // The socket is handed to the HTTP layer only after listen succeeds.
    bind(m_tcp);
    return true;
}

quint16 ApiServer::Port() const
{
    return m_tcp->serverPort();
}

QByteArray ApiServer::OpenApiDocument()
{
    QFile f(QStringLiteral(":/signctl/serve/openapi.json"));
    // An unreadable resource gives an empty body, which is still sent with status 200.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ApiServer::Reply(QTcpSocket *socket, int status, const QByteArray &contentType, const QByteArray &body)
{
    // "Connection: close" matches the disconnect below: one request per connection.
    socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + HttpStatus::Reason(status) +
                  "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + QByteArray::number(body.size()) +
                  "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + body);
    // Out now: a burst of requests handled in one pass of the event loop
    // would otherwise all wait for the last one.
    socket->flush();
    // disconnectFromHost closes only once the written bytes have gone out.
    socket->disconnectFromHost();
}

void ApiServer::ReplyJson(QTcpSocket *socket, int status, const QJsonObject &body)
{
    Reply(socket, status, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact));
}

void ApiServer::ReplyError(QTcpSocket *socket, int status, const QString &error, const QString &message)
{
    QJsonObject o;
    o.insert(QStringLiteral("error"), error);
    o.insert(QStringLiteral("message"), message);
    ReplyJson(socket, status, o);
}

void ApiServer::ReplyAnswer(QTcpSocket *socket, const ServeService::Answer &answer)
{
    // A non-empty Error selects the {"error", "message"} form. Answer.Status is the HTTP status
    // either way.
    if (!answer.Error.isEmpty())
        ReplyError(socket, answer.Status, answer.Error, answer.Message);
    else
        ReplyJson(socket, answer.Status, answer.Body);
}

std::function<void(const ServeService::Answer &)> ApiServer::Later(QTcpSocket *socket)
{
    // The QPointer becomes null if the socket is deleted before the service answers, so a late
    // answer for a gone client is dropped.
    QPointer<QTcpSocket> client(socket);
    return [this, client](const ServeService::Answer &answer) {
        if (client)
            ReplyAnswer(client, answer);
    };
}

void ApiServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    ReplyError(socket, 404, QStringLiteral("no_route"), QStringLiteral("no such API path"));
}

bool ApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    LimitedTcpServer::MarkServed(socket);
    // Authentication comes before routing, so without a valid token every path, known or not,
    // answers 401.
    if (!m_auth.Accepts(request.value("authorization"))) {
        ReplyError(socket, 401, QStringLiteral("unauthorized"),
                   QStringLiteral("this service needs \"Authorization: Bearer TOKEN\""));
        return true;
    }
    const QString path = request.url().path();
    const ApiRoutes::Match match = ApiRoutes::Find(MethodName(request.method()), path);
    if (match.Operation == ApiRoutes::Op::None) {
        if (match.PathKnown)
            ReplyError(socket, 405, QStringLiteral("method_not_allowed"),
                       QStringLiteral("%1 is not allowed on %2").arg(MethodName(request.method()), path));
        else
            ReplyError(socket, 404, QStringLiteral("no_route"), QStringLiteral("no API path %1").arg(path));
        return true;
    }
    // Only the first placeholder is used; routes without one get an empty string.
    const QString arg = match.Arguments.value(0);
    switch (match.Operation) {
    case ApiRoutes::Op::ListCards: {
        QJsonObject o;
        o.insert(QStringLiteral("cards"), m_service.Cards());
        ReplyJson(socket, 200, o);
        break;
    }
    case ApiRoutes::Op::GetCard: ReplyAnswer(socket, m_service.Card(arg)); break;
    case ApiRoutes::Op::Send: HandleSend(request, socket, arg); break;
    // Play, Stop, Clock and Params answer later through the Later callback. The socket stays open
    // until then.
    case ApiRoutes::Op::Play: m_service.Run(arg, ServeService::Command::Play, Later(socket)); break;
    case ApiRoutes::Op::Stop: m_service.Run(arg, ServeService::Command::Stop, Later(socket)); break;
    case ApiRoutes::Op::Clock: m_service.Run(arg, ServeService::Command::Clock, Later(socket)); break;
    case ApiRoutes::Op::Params: m_service.ReadParams(arg, Later(socket)); break;
    case ApiRoutes::Op::GetJob: ReplyAnswer(socket, m_service.Job(arg)); break;
    // The event stream writes its own header and keeps the socket, so no reply or disconnect
    // happens here.
    case ApiRoutes::Op::Events: m_events.Add(socket); break;
    case ApiRoutes::Op::OpenApi: Reply(socket, 200, "application/json", OpenApiDocument()); break;
    case ApiRoutes::Op::None: break;
    }
    // Returning true marks every request as handled, so missingHandler is not called from here.
    return true;
}

void ApiServer::HandleSend(const QHttpServerRequest &request, QTcpSocket *socket, const QString &card)
{
    const QUrlQuery query = request.query();
    ServeService::SendRequest send;
    // Replace is on unless the query says exactly "false"; an absent value or "0" still replaces.
    send.Replace = query.queryItemValue(QStringLiteral("replace")) != QLatin1String("false");
    const QByteArray type = request.value("content-type").trimmed().toLower();
    // Example: "Application/JSON; charset=utf-8" is lowered, cut at ';' and trimmed to
    // "application/json".
    const QByteArray mime = type.split(';').first().trimmed();
    const QByteArray body = request.body();
    // Oversized bodies get 413 before any card lookup, parsing or spooling.
    if (body.size() > m_maxBody) {
        ReplyError(socket, 413, QStringLiteral("body_too_large"),
                   QStringLiteral("the request body is larger than %1 bytes").arg(m_maxBody));
        return;
    }
    // An unknown card is answered with the service's own answer for that card before the body is
    // looked at.
    if (!m_service.HasCard(card)) {
        ReplyAnswer(socket, m_service.Card(card));
        return;
    }
    if (mime == "application/json") {
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        // Valid JSON that is not an object, such as an array, also ends here.
        if (!doc.isObject()) {
            ReplyError(socket, 400, QStringLiteral("bad_json"),
                       QStringLiteral("the body is not a JSON object: %1").arg(parseError.errorString()));
            return;
        }
        const QJsonObject o = doc.object();
        if (!o.value(QStringLiteral("text")).isString() || o.value(QStringLiteral("text")).toString().isEmpty()) {
            ReplyError(socket, 422, QStringLiteral("bad_text"), QStringLiteral("\"text\" must be a non-empty string"));
            return;
        }
        send.HasText = true;
        send.Text.Text = o.value(QStringLiteral("text")).toString();
        const QJsonValue colour = o.value(QStringLiteral("colour"));
        if (!colour.isUndefined() && !colour.isNull()) {
            // A numeric colour is turned to text, so 3 becomes "3". A result of 0 means the colour
            // was not recognised.
            send.Text.Colour = CtlOptions::ColourIndexOf(colour.isDouble() ? QString::number(colour.toDouble())
                                                                           : colour.toString());
            if (send.Text.Colour == 0) {
                ReplyError(socket, 422, QStringLiteral("bad_text"),
                           QStringLiteral("\"colour\" takes red, green, yellow, blue, purple, aqua, white or 1..7"));
                return;
            }
        }
        QString error;
        // The fields are checked in the order size, effect, stay. The first failure's message is
        // sent, and the later fields are left unchecked.
        if (!NumberField(o, QStringLiteral("size"), 4, 512, &send.Text.Size, &error) ||
            !NumberField(o, QStringLiteral("effect"), 0, 16, &send.Text.Effect, &error) ||
            !NumberField(o, QStringLiteral("stay"), 0, 255, &send.Text.Stay, &error)) {
            ReplyError(socket, 422, QStringLiteral("bad_text"), error);
            return;
        }
        // Here the job id is taken only after all checks pass, so no failure above leaves a job to
        // drop.
        const QString jobId = m_service.NewJobId();
        ReplyAnswer(socket, m_service.Send(card, jobId, send));
        return;
    }
    UploadSpool::Result stored;
    // For uploads the id is taken first, because the files are stored under it. Each failure below
    // drops it again.
    const QString jobId = m_service.NewJobId();
    const QString program = query.queryItemValue(QStringLiteral("program"), QUrl::FullyDecoded);
    if (mime == "multipart/form-data") {
        QList<MultipartForm::Part> parts;
        QString error;
        if (!MultipartForm::Parse(body, MultipartForm::Boundary(request.value("content-type")), &parts, &error)) {
            m_service.DropJob(jobId);
            ReplyError(socket, 400, QStringLiteral("bad_upload"), error);
            return;
        }
        QList<UploadSpool::File> files;
        // The query's program name wins. Otherwise the first part named "program" that has a file
        // name supplies it.
        QString programName = program;
        for (const MultipartForm::Part &part : std::as_const(parts)) {
            // Parts without a file name, such as plain form fields, are not stored.
            if (part.FileName.isEmpty())
                continue;
            files.append({part.FileName, part.Data});
            if (part.Name == QLatin1String("program") && programName.isEmpty())
                programName = part.FileName;
        }
        stored = m_service.Spool().Store(jobId, files, programName);
    } else if (mime == "application/zip" || mime == "application/x-tar" || mime == "application/gzip" ||
               mime == "application/x-gzip" || mime == "application/x-gtar" || mime == "application/x-compressed-tar" ||
               mime == "application/octet-stream") {
        stored = m_service.Spool().Unpack(jobId, body, program);
    } else {
        m_service.DropJob(jobId);
        ReplyError(socket, 415, QStringLiteral("unsupported_media_type"),
                   QStringLiteral("send takes application/json (a text), multipart/form-data (a program file "
                                  "and its pictures) or a tar or zip archive"));
        return;
    }
    if (!stored.Ok) {
        m_service.DropJob(jobId);
        ReplyError(socket, 400, QStringLiteral("bad_upload"), stored.Error);
        return;
    }
    send.ProgramFile = stored.ProgramFile;
    // The job's spool directory is its id joined to the spool root.
    send.SpoolDir = QDir(m_service.Spool().Root()).filePath(jobId);
    ReplyAnswer(socket, m_service.Send(card, jobId, send));
}
