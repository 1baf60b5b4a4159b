// The pieces of signctl serve that need no card: routes and their
// description, the token, upload names and archives, multipart bodies, the
// job table and the request limits.

#include "signctl/serve/apiroutes.h"
#include "signctl/serve/apiserver.h"
#include "signctl/serve/bearerauth.h"
#include "signctl/serve/eventstream.h"
#include "signctl/serve/jobtable.h"
#include "signctl/serve/limitedtcpserver.h"
#include "signctl/serve/multipartform.h"
#include "signctl/serve/servesettings.h"
#include "signctl/serve/uploadspool.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// Unit tests for the signctl serve pieces that need no card: the route table and its OpenAPI
// document, bearer-token checks, upload name checking and the spool folder, multipart parsing, the
// job table, the connection-capped TCP server with its Content-Length reading, settings parsing
// from arguments and a file, and event-stream encoding. Most cases are data-driven: each _data
// slot builds rows that the matching slot fetches and feeds to one call. JobTable is given a clock
// through its Now function, so expiry is tested without waiting. Only connectionCap opens sockets,
// and only on the loopback address.
class TestServe : public QObject
{
    Q_OBJECT
private slots:
    void openApiListsTheRoutes();
    void routeMatching_data();
    void routeMatching();
    void bearer_data();
    void bearer();
    void checkedNames_data();
    void checkedNames();
    void storeKeepsToItsFolder();
    void multipart();
    void jobsExpireAfterAnHour();
    void queueInOrder();
    void declaredLength_data();
    void declaredLength();
    void connectionCap();
    void settings_data();
    void settings();
    void settingsFile();
    void eventEncoding();
};

void TestServe::openApiListsTheRoutes()
{
    // The generated OpenAPI document must parse as JSON with an object at its top.
    const QJsonObject doc = QJsonDocument::fromJson(ApiServer::OpenApiDocument()).object();
    QVERIFY(!doc.isEmpty());
    const QJsonObject paths = doc.value(QStringLiteral("paths")).toObject();
    QSet<QString> described;
    // Each operation key under a path becomes METHOD path, with the path-level parameters entry
    // skipped and the method upper-cased to match the route table.
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it)
        for (const QString &method : it.value().toObject().keys())
            if (method != QLatin1String("parameters"))
                described.insert(method.toUpper() + QLatin1Char(' ') + it.key());
    QSet<QString> routed;
    for (const ApiRoutes::Route &route : ApiRoutes::All())
        routed.insert(route.Method + QLatin1Char(' ') + route.Path);
    // Equality both ways: a route with no description fails, and so does a described route that
    // the server does not serve.
    QCOMPARE(described, routed);
    // Every path parameter of a route is declared.
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
        if (!it.key().contains(QLatin1Char('{')))
            continue;
        const QJsonArray parameters = it.value().toObject().value(QStringLiteral("parameters")).toArray();
        QVERIFY2(!parameters.isEmpty(), qPrintable(it.key()));
        // Only the first declared parameter is checked against the braces in its path.
        const QString name = parameters.at(0).toObject().value(QStringLiteral("name")).toString();
        QVERIFY2(it.key().contains(QLatin1Char('{') + name + QLatin1Char('}')), qPrintable(it.key()));
    }
}

void TestServe::routeMatching_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("op");
    QTest::addColumn<QString>("argument");
    // pathKnown marks a path that exists under another method, as with GET on the send route,
    // which still matches no operation.
    QTest::addColumn<bool>("pathKnown");
    using Op = ApiRoutes::Op;
    QTest::newRow("cards") << "GET" << "/v1/cards" << int(Op::ListCards) << "" << false;
    QTest::newRow("card") << "GET" << "/v1/cards/1_2_3_4_5_6_7_8" << int(Op::GetCard) << "1_2_3_4_5_6_7_8" << false;
    QTest::newRow("send") << "POST" << "/v1/cards/a/send" << int(Op::Send) << "a" << false;
    QTest::newRow("send by get") << "GET" << "/v1/cards/a/send" << int(Op::None) << "" << true;
    // An empty last segment, an extra segment or a path without /v1 matches nothing and is not a
    // known path.
    QTest::newRow("empty card") << "GET" << "/v1/cards/" << int(Op::None) << "" << false;
    QTest::newRow("job") << "GET" << "/v1/jobs/7-abc" << int(Op::GetJob) << "7-abc" << false;
    QTest::newRow("too deep") << "GET" << "/v1/cards/a/params/x" << int(Op::None) << "" << false;
    QTest::newRow("no version") << "GET" << "/cards" << int(Op::None) << "" << false;
    QTest::newRow("trailing slash") << "GET" << "/v1/cards/" << int(Op::None) << "" << false;
}

void TestServe::routeMatching()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(int, op);
    QFETCH(QString, argument);
    QFETCH(bool, pathKnown);
    const ApiRoutes::Match m = ApiRoutes::Find(method, path);
    QCOMPARE(int(m.Operation), op);
    // value(0) gives an empty string when nothing was captured, which matches the rows without an
    // argument.
    QCOMPARE(m.Arguments.value(0), argument);
    QCOMPARE(m.PathKnown, pathKnown);
}

void TestServe::bearer_data()
{
    QTest::addColumn<QByteArray>("token");
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<bool>("accepted");
    // An empty configured token accepts any header, including none.
    QTest::newRow("no token needed") << QByteArray() << QByteArray() << true;
    QTest::newRow("right") << QByteArray("abcdefgh12345678") << QByteArray("Bearer abcdefgh12345678") << true;
    // The scheme matches in any case, and spaces around the token are ignored.
    QTest::newRow("scheme any case") << QByteArray("abcdefgh12345678") << QByteArray("bearer  abcdefgh12345678 ") << true;
    QTest::newRow("missing") << QByteArray("abcdefgh12345678") << QByteArray() << false;
    // The token must match in full: one byte short, one byte longer or a different last byte is
    // refused.
    QTest::newRow("prefix of it") << QByteArray("abcdefgh12345678") << QByteArray("Bearer abcdefgh1234567") << false;
    QTest::newRow("longer") << QByteArray("abcdefgh12345678") << QByteArray("Bearer abcdefgh123456789") << false;
    QTest::newRow("last byte") << QByteArray("abcdefgh12345678") << QByteArray("Bearer abcdefgh12345679") << false;
    QTest::newRow("other scheme") << QByteArray("abcdefgh12345678") << QByteArray("Basic abcdefgh12345678") << false;
    // A Bearer scheme with nothing after it is refused.
    QTest::newRow("empty bearer") << QByteArray("abcdefgh12345678") << QByteArray("Bearer ") << false;
}

void TestServe::bearer()
{
    QFETCH(QByteArray, token);
    QFETCH(QByteArray, header);
    QFETCH(bool, accepted);
    QCOMPARE(BearerAuth(token).Accepts(header), accepted);
}

void TestServe::checkedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("checked");
    QTest::newRow("plain") << "a.prg" << "a.prg";
    QTest::newRow("folder") << "show/pics/a.png" << "show/pics/a.png";
    QTest::newRow("dot slash") << "./a.png" << "a.png";
    QTest::newRow("double slash") << "a//b.png" << "a/b.png";
    // Any .. segment, an absolute path, a drive letter or a backslash is refused, as is a name
    // that cleans down to nothing; ./ and doubled slashes are removed.
    QTest::newRow("dotdot") << "../a.png" << "";
    QTest::newRow("inner dotdot") << "a/../../b" << "";
    QTest::newRow("dotdot at end") << "a/.." << "";
    QTest::newRow("absolute") << "/etc/passwd" << "";
    QTest::newRow("windows drive") << "C:/x.png" << "";
    QTest::newRow("backslash") << "..\\x.png" << "";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("only slashes") << "./" << "";
}

void TestServe::checkedNames()
{
    QFETCH(QString, name);
    QFETCH(QString, checked);
    QString error;
    QCOMPARE(UploadSpool::CheckedName(name, &error), checked);
    // An error is set exactly when the name is refused.
    QCOMPARE(error.isEmpty(), !checked.isEmpty());
}

void TestServe::storeKeepsToItsFolder()
{
    QTemporaryDir dir;
    const UploadSpool spool(dir.filePath(QStringLiteral("spool")));
    QString error;
    // Prepare must succeed before any Store.
    QVERIFY(spool.Prepare(&error));
    // A link planted where an upload would go is never followed.
    QVERIFY(QDir().mkpath(spool.Root() + QStringLiteral("/j1")));
    QVERIFY(QFile::link(dir.path(), spool.Root() + QStringLiteral("/j1/out")));
    UploadSpool::Result r = spool.Store(QStringLiteral("j1"), {{QStringLiteral("a.prg"), "x"}}, QString());
    QVERIFY(!r.Ok);  // the job's folder exists already
    // Names may contain folders, which Store creates; ProgramFile is the full path of the one .prg
    // among the files.
    r = spool.Store(QStringLiteral("j2"), {{QStringLiteral("a.prg"), "x"}, {QStringLiteral("b/c.png"), "y"}}, QString());
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(r.ProgramFile, spool.Root() + QStringLiteral("/j2/a.prg"));
    QVERIFY(QFile::exists(spool.Root() + QStringLiteral("/j2/b/c.png")));
    // Two .prg files with no choice is an error mentioning several; naming b.prg in the last
    // argument picks it.
    r = spool.Store(QStringLiteral("j3"), {{QStringLiteral("a.prg"), "x"}, {QStringLiteral("b.prg"), "y"}}, QString());
    QVERIFY(!r.Ok);
    QVERIFY(r.Error.contains(QLatin1String("several")));
    // j3 can be used again, so the failed Store above left no j3 folder; otherwise the
    // folder-exists rule would refuse this call.
    r = spool.Store(QStringLiteral("j3"), {{QStringLiteral("a.prg"), "x"}, {QStringLiteral("b.prg"), "y"}}, QStringLiteral("b.prg"));
    QVERIFY(r.Ok);
    // ./a.prg checks to a.prg, so the same file would be written twice.
    r = spool.Store(QStringLiteral("j4"), {{QStringLiteral("a.prg"), "x"}, {QStringLiteral("./a.prg"), "y"}}, QString());
    QVERIFY(!r.Ok);
    QVERIFY(r.Error.contains(QLatin1String("twice")));
    // A job id containing .. is refused, and nothing appears beside the spool folder.
    r = spool.Store(QStringLiteral("../j5"), {{QStringLiteral("a.prg"), "x"}}, QString());
    QVERIFY(!r.Ok);
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("j5"))));
    // Removing never reaches beyond the spool folder.
    spool.Remove(dir.path());
    QVERIFY(QFile::exists(spool.Root() + QStringLiteral("/j2/a.prg")));
    // Inside the spool, a job folder is removed together with its files.
    spool.Remove(spool.Root() + QStringLiteral("/j2"));
    QVERIFY(!QFile::exists(spool.Root() + QStringLiteral("/j2")));
}

void TestServe::multipart()
{
    const QByteArray body = "preamble\r\n--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"program\"; filename=\"a.prg\"\r\n"
                            "Content-Type: application/octet-stream\r\n\r\n"
                            "line1\r\n--Xy not the end\r\n"
                            "\r\n--XyZ\r\n"
                            "Content-Disposition: form-data; name=\"note\"\r\n\r\n"
                            "hello\r\n--XyZ--\r\n";
    // The boundary parameter is read with or without quotes; a content type without it gives an
    // empty boundary.
    QCOMPARE(MultipartForm::Boundary("multipart/form-data; boundary=XyZ"), QByteArray("XyZ"));
    QCOMPARE(MultipartForm::Boundary("multipart/form-data; boundary=\"XyZ\""), QByteArray("XyZ"));
    QCOMPARE(MultipartForm::Boundary("application/json"), QByteArray());
    QList<MultipartForm::Part> parts;
    QString error;
    // Text before the first delimiter is skipped, and --Xy inside the file data is no delimiter,
    // because the full boundary must follow the dashes.
    QVERIFY(MultipartForm::Parse(body, "XyZ", &parts, &error));
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts.at(0).Name, QStringLiteral("program"));
    QCOMPARE(parts.at(0).FileName, QStringLiteral("a.prg"));
    // The CRLF before a delimiter belongs to the delimiter. The body has line1, CRLF, --Xy not the
    // end, CRLF, CRLF, --XyZ, and only the last CRLF is dropped, so Data keeps one at its end.
    QCOMPARE(parts.at(0).Data, QByteArray("line1\r\n--Xy not the end\r\n"));
    QCOMPARE(parts.at(1).FileName, QString());
    QCOMPARE(parts.at(1).Data, QByteArray("hello"));
    // The last 12 bytes are o, CRLF, --XyZ-- and CRLF, so the cut body has no closing delimiter
    // and is refused.
    QVERIFY(!MultipartForm::Parse(body.left(body.size() - 12), "XyZ", &parts, &error));
    QVERIFY(!MultipartForm::Parse("no boundary here", "XyZ", &parts, &error));
    // An empty boundary is refused.
    QVERIFY(!MultipartForm::Parse(body, QByteArray(), &parts, &error));
}

void TestServe::jobsExpireAfterAnHour()
{
    JobTable jobs;
    QDateTime now = QDateTime(QDate(2026, 1, 2), QTime(10, 0), Qt::UTC);
    // The table reads the time through Now, so the test moves the clock by hand.
    jobs.Now = [&now] { return now; };
    QStringList dropped;
    jobs.OnDrop = [&dropped](const ServeJob &job) { dropped.append(job.Id); };
    // Add returns a reference to the new job, whose state and end time are set in place.
    ServeJob &done = jobs.Add(QStringLiteral("c1"));
    done.Now = ServeJob::State::Done;
    done.Ended = now;
    const QString doneId = done.Id;
    // Two jobs for the same card get distinct ids; only the queued one is next for c1, and c2 has
    // none.
    const QString queuedId = jobs.Add(QStringLiteral("c1")).Id;
    QVERIFY(doneId != queuedId);
    QCOMPARE(jobs.NextQueued(QStringLiteral("c1"))->Id, queuedId);
    QCOMPARE(jobs.NextQueued(QStringLiteral("c2")), nullptr);
    // Exactly 3600 s after Ended the done job stays; one second later the tick drops it and
    // reports it once through OnDrop.
    now = now.addSecs(3600);
    jobs.OnExpireTick();
    QVERIFY(jobs.Find(doneId));
    now = now.addSecs(1);
    jobs.OnExpireTick();
    QCOMPARE(jobs.Find(doneId), nullptr);
    QCOMPARE(dropped, QStringList{doneId});
    // Queued jobs never expire.
    now = now.addDays(2);
    jobs.OnExpireTick();
    QVERIFY(jobs.Find(queuedId));
    // The expiry timer runs at the interval the class declares.
    QCOMPARE(jobs.tExpire.interval(), JobTable::ExpireIntervalMs);
}

void TestServe::queueInOrder()
{
    JobTable jobs;
    // Each card has its own queue, oldest job first.
    const QString a1 = jobs.Add(QStringLiteral("a")).Id;
    const QString b1 = jobs.Add(QStringLiteral("b")).Id;
    const QString a2 = jobs.Add(QStringLiteral("a")).Id;
    const QString a3 = jobs.Add(QStringLiteral("a")).Id;
    QCOMPARE(jobs.QueuedCount(QStringLiteral("a")), 3);
    QCOMPARE(jobs.NextQueued(QStringLiteral("a"))->Id, a1);
    // A job that runs, or ends, leaves the queue; the next one is the oldest left.
    jobs.Find(a1)->Now = ServeJob::State::Running;
    QCOMPARE(jobs.NextQueued(QStringLiteral("a"))->Id, a2);
    QCOMPARE(jobs.QueuedCount(QStringLiteral("a")), 2);
    // Remove deletes the job from the table, so Find no longer sees it.
    jobs.Remove(a2);
    QCOMPARE(jobs.Find(a2), nullptr);
    QCOMPARE(jobs.NextQueued(QStringLiteral("a"))->Id, a3);
    // With a filter that accepts everything the search spans all cards, and b1 comes before a3
    // because it was added earlier.
    QCOMPARE(jobs.NextQueuedWhere([](const ServeJob &) { return true; })->Id, b1);
    jobs.Find(b1)->Now = ServeJob::State::Failed;
    // Once b1 has failed it leaves the queue, and a3 is next.
    QCOMPARE(jobs.NextQueuedWhere([](const ServeJob &) { return true; })->Id, a3);
    QCOMPARE(jobs.QueuedCount(QStringLiteral("b")), 0);
    // Count includes running and failed jobs: a1, b1 and a3 remain after a2 was removed.
    QCOMPARE(jobs.Count(), 3);
    QCOMPARE(jobs.Find(a1)->Card, QStringLiteral("a"));
}

// At the cap the server stops accepting; a closed connection lets a waiting
// client in.
void TestServe::connectionCap()
{
    LimitedTcpServer server(1024, 60000);
    server.SetMaxConnections(2);
    QVERIFY(server.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket *> accepted;
    // The slot takes every pending socket, so accepted counts the connections the server handed
    // out.
    connect(&server, &QTcpServer::newConnection, &server, [&] {
        while (QTcpSocket *s = server.nextPendingConnection())
            accepted << s;
    });
    QTcpSocket clients[3];
    for (int i = 0; i < 2; ++i)
        clients[i].connectToHost(QHostAddress::LocalHost, server.serverPort());
    // Reaching the cap of 2 turns accepting off.
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 2, 5000);
    QVERIFY(!server.IsAccepting());
    // The third client is not handed out while the server is at the cap; 300 ms of event
    // processing shows it.
    clients[2].connectToHost(QHostAddress::LocalHost, server.serverPort());
    QTest::qWait(300);
    QCOMPARE(accepted.size(), 2);

    // Deleting an accepted socket frees a slot, and the waiting client takes it, so the count is
    // back at 2.
    delete accepted.takeFirst();
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 2, 5000);
    QCOMPARE(server.OpenConnections(), 2);
    // With every socket deleted, the open count falls to 0 and accepting resumes.
    qDeleteAll(accepted);
    QVERIFY(server.IsAccepting());
    QCOMPARE(server.OpenConnections(), 0);
}

void TestServe::declaredLength_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qint64>("length");
    // The length is read only once the header block ends with a blank line; the bytes after it do
    // not matter.
    QTest::newRow("whole") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 42\r\n\r\nxx") << qint64(42);
    QTest::newRow("any case") << QByteArray("POST / HTTP/1.1\r\ncontent-length:7\r\n\r\n") << qint64(7);
    QTest::newRow("not whole yet") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 42\r\n") << qint64(-1);
    // Until the blank line arrives, or when there is no Content-Length, the result is -1.
    QTest::newRow("none") << QByteArray("GET / HTTP/1.1\r\n\r\n") << qint64(-1);
    // A length that cannot be read, or a negative one, gives the largest qint64, which is above
    // any limit.
    QTest::newRow("garbage") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 1e9\r\n\r\n")
                             << std::numeric_limits<qint64>::max();
    QTest::newRow("negative") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\n")
                              << std::numeric_limits<qint64>::max();
}

void TestServe::declaredLength()
{
    QFETCH(QByteArray, head);
    QFETCH(qint64, length);
    QCOMPARE(LimitedTcpServer::DeclaredLength(head), length);
}

void TestServe::settings_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // With only --link tcp:8900 everything else takes the defaults that settings checks.
    QTest::newRow("defaults") << QStringList{QStringLiteral("--link"), QStringLiteral("tcp:8900")} << QString();
    QTest::newRow("no link") << QStringList{} << QStringLiteral("--link");
    const auto args = [](const char *line) { return QString::fromLatin1(line).split(QLatin1Char(' ')); };
    // All three link kinds at once, with both cards right after the rs485 link.
    QTest::newRow("links of every kind")
        << args("--link tcp:8900 --link serial:/dev/ttyS0 --link rs485:/dev/ttyUSB0:115200 --card 0_0_0_0_0_0_0_1 "
                "--card 0_0_0_0_0_0_0_2")
        << QString();
    // A card must follow a serial or rs485 link directly; with a tcp link in between, the card is
    // refused just as one placed before any line is.
    QTest::newRow("card before any line") << args("--card 0_0_0_0_0_0_0_1 --link rs485:/dev/ttyUSB0") << QStringLiteral("after the serial");
    QTest::newRow("card after the tcp link") << args("--link rs485:/dev/ttyUSB0 --link tcp:8900 --card 0_0_0_0_0_0_0_1")
                                             << QStringLiteral("after the serial");
    // A card must be an inner code, not a name.
    QTest::newRow("card not an inner code") << args("--link rs485:/dev/ttyUSB0 --card front") << QStringLiteral("not an inner code");
    QTest::newRow("card twice") << args("--link rs485:/dev/ttyUSB0 --card 0_0_0_0_0_0_0_1 --link rs485:/dev/ttyUSB1 "
                                        "--card 0_0_0_0_0_0_0_1")
                                << QStringLiteral("twice");
    // A plain serial line carries one card; two cards are accepted only on rs485.
    QTest::newRow("two cards on a plain line") << args("--link serial:/dev/ttyS0 --card 0_0_0_0_0_0_0_1 --card 0_0_0_0_0_0_0_2")
                                               << QStringLiteral("one card");
    // Only one tcp link is allowed, and each device may be used once.
    QTest::newRow("two card servers") << args("--link tcp:8900 --link tcp:8901") << QStringLiteral("one tcp link");
    QTest::newRow("one device twice") << args("--link serial:/dev/ttyS0 --link rs485:/dev/ttyS0") << QStringLiteral("twice");
    // Binding the API to every address requires --token-file.
    QTest::newRow("open bind without token")
        << QStringList{QStringLiteral("--link"), QStringLiteral("tcp:8900"), QStringLiteral("--http"), QStringLiteral("0.0.0.0:80")}
        << QStringLiteral("--token-file");
    // 99999 is beyond the largest port number, 65535.
    QTest::newRow("bad http") << QStringList{QStringLiteral("--link"), QStringLiteral("tcp:8900"), QStringLiteral("--http"),
                                             QStringLiteral("host:99999")}
                              << QStringLiteral("--http");
    QTest::newRow("unknown") << QStringList{QStringLiteral("--link"), QStringLiteral("tcp:8900"), QStringLiteral("--fast"),
                                            QStringLiteral("1")}
                             << QStringLiteral("unknown");
}

void TestServe::settings()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    ServeSettings s;
    QString why;
    // Parse succeeds exactly for rows with no expected error, and why must contain the row's text;
    // an empty text is contained in any message.
    QCOMPARE(ServeSettings::Parse(arguments, &s, &why), error.isEmpty());
    QVERIFY2(why.contains(error), qPrintable(why));
    if (error.isEmpty()) {
        // Without --http the API listens on localhost at DefaultHttpPort, and a spool folder is
        // set.
        QCOMPARE(s.HttpAddress, QHostAddress(QHostAddress::LocalHost));
        QCOMPARE(s.HttpPort, ServeSettings::DefaultHttpPort);
        QVERIFY(!s.SpoolDir.isEmpty());
        // Each card belongs to the line given before it.
        for (const auto &card : std::as_const(s.LineCards))
            QCOMPARE(s.Links.at(card.first).Kind, LinkRs485);
    }
}

void TestServe::settingsFile()
{
    // Cards follow their links in the file too; links on the command line
    // replace the file's links with their cards.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("serve.conf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file has key = value lines with # comments; both cards follow the rs485 link at index 0,
    // and the baud rate comes from its third field.
    f.write("# the bus by the door\nlink = rs485:/dev/ttyUSB0:19200\ncard = 1_2_3_4_5_6_7_8\ncard = 1_2_3_4_5_6_7_9\n"
            "link = tcp:8900\n");
    f.close();
    ServeSettings s;
    QString why;
    QVERIFY2(ServeSettings::Parse({QStringLiteral("--settings"), path}, &s, &why), qPrintable(why));
    QCOMPARE(s.Links.size(), 2);
    QCOMPARE(s.Links.at(0).Baud, 19200);
    QCOMPARE(s.LineCards, (QList<QPair<int, QString>>{{0, QStringLiteral("1_2_3_4_5_6_7_8")}, {0, QStringLiteral("1_2_3_4_5_6_7_9")}}));
    // Parse fills the same s again, so the checks below also show that no links or cards from the
    // first call remain.
    QVERIFY(ServeSettings::Parse({QStringLiteral("--settings"), path, QStringLiteral("--link"), QStringLiteral("serial:/dev/ttyS1")},
                                 &s, &why));
    QCOMPARE(s.Links.size(), 1);
    QCOMPARE(s.Links.at(0).Kind, LinkSerial);
    QVERIFY(s.LineCards.isEmpty());
}

void TestServe::eventEncoding()
{
    // Encode writes the id, event and data lines in that order and ends the event with a blank
    // line; the JSON is compact, with no spaces.
    QJsonObject data;
    data.insert(QStringLiteral("card"), QStringLiteral("a\nb"));
    // A line break inside the data stays escaped in JSON: one data line.
    QCOMPARE(EventStream::Encode(QStringLiteral("card"), data, 3),
             QByteArray("id: 3\nevent: card\ndata: {\"card\":\"a\\nb\"}\n\n"));
}

QTEST_MAIN(TestServe)
#include "tst_serve.moc"
