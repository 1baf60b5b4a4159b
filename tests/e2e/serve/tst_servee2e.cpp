// signctl serve as a separate process, driven over HTTP by this test, against
// virtual cards in this process. Run inside a private network namespace.

#include "virtualcard/virtualcard.h"

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString SignCtlProgram = QStringLiteral(SIGN_BINARY_DIR "/signctl/signctl");

int FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

struct Http
{
    int Status = 0;
    QByteArray Head;
    QByteArray Body;
    QJsonObject Json;
};

// One request on its own connection; the service closes it after the answer.
Http Request(quint16 port, const QByteArray &method, const QString &path, const QByteArray &body = QByteArray(),
             const QByteArray &type = QByteArray(), const QByteArray &headers = QByteArray(), int timeoutMs = 15000)
{
    Http r;
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&s] { return s.state() == QAbstractSocket::ConnectedState; }, 3000))
        return r;
    QByteArray request = method + ' ' + path.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!type.isEmpty())
        request += "Content-Type: " + type + "\r\n";
    if (!body.isEmpty() || method == "POST")
        request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    request += headers + "\r\n" + body;
    s.write(request);
    QByteArray got;
    (void)QTest::qWaitFor([&] {
        got += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
    }, timeoutMs);
    got += s.readAll();
    const qsizetype end = got.indexOf("\r\n\r\n");
    if (end < 0)
        return r;
    r.Head = got.left(end);
    r.Body = got.mid(end + 4);
    r.Status = r.Head.mid(9, 3).toInt();
    r.Json = QJsonDocument::fromJson(r.Body).object();
    return r;
}

QString Why(const Http &r)
{
    return QStringLiteral("status %1: %2").arg(r.Status).arg(QString::fromUtf8(r.Body.left(500)));
}

// A reader of GET /v1/events.
class EventReader
{
public:
    bool Open(quint16 port, const QByteArray &headers = QByteArray())
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        if (!QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, 3000))
            return false;
        m_socket.write("GET /v1/events HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers + "\r\n");
        return QTest::qWaitFor([this] {
            Read();
            return m_buffer.contains("text/event-stream") && m_buffer.contains("\r\n\r\n");
        }, 5000);
    }
    // The events so far: (type, data).
    QList<QPair<QString, QJsonObject>> Events()
    {
        Read();
        QList<QPair<QString, QJsonObject>> events;
        const qsizetype start = m_buffer.indexOf("\r\n\r\n");
        const QByteArray stream = m_buffer.mid(start + 4);
        QList<QByteArray> blocks;
        for (qsizetype at = 0; at < stream.size();) {
            qsizetype end = stream.indexOf("\n\n", at);
            if (end < 0)
                break;
            blocks.append(stream.mid(at, end - at));
            at = end + 2;
        }
        for (const QByteArray &block : std::as_const(blocks)) {
            QString type;
            QJsonObject data;
            for (const QByteArray &line : block.split('\n')) {
                if (line.startsWith("event: "))
                    type = QString::fromUtf8(line.mid(7));
                else if (line.startsWith("data: "))
                    data = QJsonDocument::fromJson(line.mid(6)).object();
            }
            if (!type.isEmpty())
                events.append({type, data});
        }
        return events;
    }
    bool Has(const QString &type, const std::function<bool(const QJsonObject &)> &match)
    {
        for (const auto &e : Events())
            if (e.first == type && match(e.second))
                return true;
        return false;
    }

private:
    void Read() { m_buffer += m_socket.readAll(); }
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// A tar archive, written after the ustar layout: entries of (name, type, data, link).
struct TarEntry
{
    QByteArray Name;
    char Type = '0';
    QByteArray Data;
    QByteArray Link;
};

QByteArray Tar(const QList<TarEntry> &entries)
{
    QByteArray out;
    for (const TarEntry &e : entries) {
        QByteArray h(512, '\0');
        auto put = [&h](int at, const QByteArray &v) { h.replace(at, v.size(), v); };
        put(0, e.Name.left(100));
        put(100, "0000644");
        put(108, "0001750");
        put(116, "0001750");
        put(124, QByteArray::number(e.Data.size(), 8).rightJustified(11, '0'));
        put(136, "14723454220");
        h[156] = e.Type;
        put(157, e.Link.left(100));
        put(257, QByteArray("ustar\0" "00", 8));
        put(148, "        ");
        unsigned sum = 0;
        for (char c : h)
            sum += uchar(c);
        put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ');
        out += h + e.Data;
        if (e.Data.size() % 512)
            out += QByteArray(512 - e.Data.size() % 512, '\0');
    }
    return out + QByteArray(1024, '\0');
}

// Pure colour blocks: they pass the card's bit planes unchanged.
QByteArray PicturePng()
{
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    p.fillRect(0, 0, 16, 32, QColor(255, 0, 0));
    p.fillRect(16, 0, 16, 32, QColor(0, 255, 0));
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// A program file as signstudio writes it (GBK): one page, a text region and
// a picture region whose picture is named relative to the program file.
QByteArray StationProgram(const QString &picture)
{
    QStringEncoder gbk("GBK");
    return gbk(QStringLiteral("[ProgramList]\r\n"
                              "Station,100000001,pnProgram1,00:00,23:59,0;1;2;3;4;5;6,,-1\r\n"
                              "[RegionList]\r\n"
                              "Station,100000001,Info,200000001,pnRegion1,0,0,64,32\r\n"
                              "Station,100000001,Sign,200000002,pnRegion2,64,0,32,32\r\n"
                              "[FodderList]\r\n"
                              "Station,Info,200000001,Info,300000001,pnSglTxt1,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
                              "Station,Sign,200000002,Sign,300000002,pnPic1,2,1,9,1,1,56,49,49,%1,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
                              "[TxtContentList]\r\n"
                              "300000001=clRed^宋体^12^0^0^0^0^0^1^Gate?*4\r\n")
                   .arg(picture));
}

QByteArray Multipart(const QList<QPair<QByteArray, QByteArray>> &files, const QByteArray &boundary)
{
    QByteArray body;
    for (const auto &f : files) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" +
                (f.first.endsWith(".prg") ? QByteArray("program") : QByteArray("picture")) + "\"; filename=\"" +
                f.first + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + f.second + "\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

CardProfile Profile(int n)
{
    CardProfile p;
    p.Width = 96;
    p.Height = 32;
    p.ColourPlanes = 3;
    p.PaceDigit = 2;
    return p.Stepped(n);
}

} // namespace

class TestServeE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void listCards();
    void sendText();
    void sendProgramMultipart();
    void sendProgramArchive();
    void badUploads_data();
    void badUploads();
    void oversizedBody();
    void slowBody();
    void commands();
    void busyCard();
    void concurrentCards();
    void eachCardAtItsPace();
    void disconnectMidSend();
    void openApiMatchesRoutes();
    void programFolderCards();
    void busCards();
    void serialLine();
    void missingLine();
    void tokenOnOpenBind();
    void errors();

private:
    // Starts a service; false when it did not come up.
    bool StartService(QProcess &p, quint16 cardPort, quint16 httpPort, const QStringList &extra = {});
    bool Launch(QProcess &p, quint16 httpPort, const QStringList &arguments);
    void Connect(VirtualCard &card);
    QJsonObject WaitJob(const QString &id, int timeoutMs = 20000, quint16 port = 0);
    QStringList SpoolFiles() const;

    QTemporaryDir m_dir;
    QProcess m_service;
    quint16 m_cardPort = 0;
    quint16 m_http = 0;
    QString m_spool;
};

bool TestServeE2E::StartService(QProcess &p, quint16 cardPort, quint16 httpPort, const QStringList &extra)
{
    return Launch(p, httpPort,
                  QStringList{QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(cardPort),
                              QStringLiteral("--net-delay"), QStringLiteral("20")} + extra);
}

bool TestServeE2E::Launch(QProcess &p, quint16 httpPort, const QStringList &arguments)
{
    p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    p.start(SignCtlProgram, QStringList{QStringLiteral("serve")} + arguments);
    if (!p.waitForStarted(5000))
        return false;
    return QTest::qWaitFor([&] {
        if (p.state() != QProcess::Running)
            return true;
        return p.readAllStandardError().contains("API on") || QTcpSocket().bind(QHostAddress::LocalHost, httpPort) == false;
    }, 10000) && p.state() == QProcess::Running;
}

void TestServeE2E::initTestCase()
{
    QVERIFY(QFile::exists(SignCtlProgram));
    QVERIFY(m_dir.isValid());
    m_spool = m_dir.filePath(QStringLiteral("spool"));
    m_cardPort = quint16(FreePort());
    m_http = quint16(FreePort());
    QVERIFY(StartService(m_service, m_cardPort, m_http,
                         {QStringLiteral("--http"), QStringLiteral("127.0.0.1:%1").arg(m_http), QStringLiteral("--spool"),
                          m_spool, QStringLiteral("--max-body-mb"), QStringLiteral("1"), QStringLiteral("--body-seconds"),
                          QStringLiteral("2"), QStringLiteral("--max-queue"), QStringLiteral("1")}));
}

void TestServeE2E::cleanupTestCase()
{
    m_service.terminate();
    if (!m_service.waitForFinished(5000))
        m_service.kill();
    QCOMPARE(m_service.exitCode(), 0);
}

void TestServeE2E::Connect(VirtualCard &card)
{
    card.SetReconnectInterval(100);
    card.ConnectToServer(QStringLiteral("127.0.0.1"), m_cardPort);
    const QString code = card.Profile().InnerCodeText();
    QVERIFY2(QTest::qWaitFor([&] {
        return Request(m_http, "GET", QStringLiteral("/v1/cards/") + code).Json.value(QStringLiteral("online")).toBool();
    }, 10000), qPrintable(code));
}

QJsonObject TestServeE2E::WaitJob(const QString &id, int timeoutMs, quint16 port)
{
    QJsonObject job;
    (void)QTest::qWaitFor([&] {
        job = Request(port ? port : m_http, "GET", QStringLiteral("/v1/jobs/") + id).Json;
        const QString state = job.value(QStringLiteral("state")).toString();
        return state == QLatin1String("done") || state == QLatin1String("failed");
    }, timeoutMs);
    return job;
}

QStringList TestServeE2E::SpoolFiles() const
{
    QStringList files;
    QDirIterator it(m_dir.path(), QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

void TestServeE2E::listCards()
{
    VirtualCard a(Profile(1));
    VirtualCard b(Profile(2));
    Connect(a);
    Connect(b);
    const Http r = Request(m_http, "GET", QStringLiteral("/v1/cards"));
    QCOMPARE(r.Status, 200);
    QVERIFY(r.Head.contains("Content-Type: application/json"));
    QJsonObject first;
    int online = 0;
    for (const QJsonValue &v : r.Json.value(QStringLiteral("cards")).toArray()) {
        const QJsonObject c = v.toObject();
        online += c.value(QStringLiteral("online")).toBool() ? 1 : 0;
        if (c.value(QStringLiteral("inner_code")).toString() == a.Profile().InnerCodeText())
            first = c;
    }
    QVERIFY(online >= 2);
    QCOMPARE(first.value(QStringLiteral("width")).toInt(), 96);
    QCOMPARE(first.value(QStringLiteral("height")).toInt(), 32);
    QCOMPARE(first.value(QStringLiteral("colour")).toString(), QStringLiteral("full"));
    QCOMPARE(first.value(QStringLiteral("version")).toInt(), a.Profile().FirmwareVersion);
    QCOMPARE(first.value(QStringLiteral("link")).toString(), QStringLiteral("tcp:127.0.0.1:%1").arg(m_cardPort));
    QVERIFY(first.value(QStringLiteral("current_send")).isNull());
    QVERIFY(!first.value(QStringLiteral("last_heard")).toString().isEmpty());

    // Going offline shows in the card and as an event.
    EventReader events;
    QVERIFY(events.Open(m_http));
    a.SetReconnectInterval(60000);
    a.DisconnectFromServer();
    const QString code = a.Profile().InnerCodeText();
    QVERIFY(QTest::qWaitFor([&] {
        return events.Has(QStringLiteral("card"), [&](const QJsonObject &o) {
            return o.value(QStringLiteral("card")).toString() == code && !o.value(QStringLiteral("online")).toBool();
        });
    }, 10000));
    QCOMPARE(Request(m_http, "GET", QStringLiteral("/v1/cards/") + code).Json.value(QStringLiteral("online")).toBool(), false);
}

void TestServeE2E::sendText()
{
    VirtualCard card(Profile(3));
    Connect(card);
    EventReader events;
    QVERIFY(events.Open(m_http));
    const QString code = card.Profile().InnerCodeText();
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(code),
                           R"({"text":"Platform 2","colour":"green","effect":9,"stay":3})", "application/json");
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    const QString id = r.Json.value(QStringLiteral("id")).toString();
    QVERIFY(!id.isEmpty());
    QCOMPARE(r.Json.value(QStringLiteral("card")).toString(), code);
    QVERIFY(QStringList({QStringLiteral("queued"), QStringLiteral("running")}).contains(r.Json.value(QStringLiteral("state")).toString()));
    const QJsonObject job = WaitJob(id);
    QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("done"));
    QCOMPARE(job.value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    QVERIFY(!job.value(QStringLiteral("message")).toString().isEmpty());
    const QJsonObject progress = job.value(QStringLiteral("progress")).toObject();
    QVERIFY(progress.value(QStringLiteral("total")).toInt() >= 1);
    QCOMPARE(progress.value(QStringLiteral("items")).toInt(), progress.value(QStringLiteral("total")).toInt());
    const ReceivedPlaybill &got = card.LastCompletePlaybill();
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), 1);
    QCOMPARE(got.Materials.at(0).DisplayMode, 9);
    QCOMPARE(got.Materials.at(0).StayTime, 3);
    // The same end through the events: running, then done.
    const auto ofJob = [&](const QString &state) {
        return events.Has(QStringLiteral("job"), [&](const QJsonObject &o) {
            return o.value(QStringLiteral("id")).toString() == id && o.value(QStringLiteral("state")).toString() == state;
        });
    };
    QVERIFY(QTest::qWaitFor([&] { return ofJob(QStringLiteral("done")); }, 5000));
    QVERIFY(ofJob(QStringLiteral("running")));

    // The next text to the same card replaces the first, with its own
    // effect, stay time and pages.
    const QList<QImage> firstPages = got.Materials.at(0).Pages;
    const Http next = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(code),
                              R"({"text":"Platform 7","effect":14,"stay":5})", "application/json");
    QVERIFY2(next.Status == 202, qPrintable(Why(next)));
    QCOMPARE(WaitJob(next.Json.value(QStringLiteral("id")).toString()).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    const ReceivedPlaybill &again = card.LastCompletePlaybill();
    QCOMPARE(again.Materials.size(), 1);
    QCOMPARE(again.Materials.at(0).DisplayMode, 14);
    QCOMPARE(again.Materials.at(0).StayTime, 5);
    QVERIFY(!again.Materials.at(0).Pages.isEmpty());
    QVERIFY(again.Materials.at(0).Pages != firstPages);
}

void TestServeE2E::sendProgramMultipart()
{
    VirtualCard card(Profile(4));
    Connect(card);
    const QByteArray boundary = "----signtest7d1";
    const QByteArray body = Multipart({{"station.prg", StationProgram(QStringLiteral("sign.png"))}, {"sign.png", PicturePng()}},
                                      boundary);
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(card.Profile().InnerCodeText()), body,
                           "multipart/form-data; boundary=" + boundary);
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("kind")).toString(), QStringLiteral("program"));
    const QJsonObject job = WaitJob(r.Json.value(QStringLiteral("id")).toString());
    QVERIFY2(job.value(QStringLiteral("outcome")).toString() == QLatin1String("sent"),
             qPrintable(QString::fromUtf8(QJsonDocument(job).toJson())));
    const ReceivedPlaybill &got = card.LastCompletePlaybill();
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), 2);
    QCOMPARE(got.Materials.at(1).DisplayMode, 9);
    // The picture went as drawn: left half red, right half green.
    const QImage page = got.Materials.at(1).Pages.value(0);
    QCOMPARE(page.size(), QSize(32, 32));
    QCOMPARE(QColor(page.pixel(4, 4)), QColor(255, 0, 0));
    QCOMPARE(QColor(page.pixel(28, 4)), QColor(0, 255, 0));
    // The upload is gone once the send ended.
    QVERIFY2(SpoolFiles().isEmpty(), qPrintable(SpoolFiles().join(QLatin1Char(' '))));
}

void TestServeE2E::sendProgramArchive()
{
    VirtualCard card(Profile(5));
    Connect(card);
    const QByteArray tar = Tar({{"show/station.prg", '0', StationProgram(QStringLiteral("pics/sign.png")), {}},
                                {"show/pics/", '5', {}, {}},
                                {"show/pics/sign.png", '0', PicturePng(), {}}});
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(card.Profile().InnerCodeText()), tar,
                           "application/x-tar");
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    const QJsonObject job = WaitJob(r.Json.value(QStringLiteral("id")).toString());
    QCOMPARE(job.value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    QCOMPARE(job.value(QStringLiteral("message")).toString().contains(QLatin1String("left out")), false);
    QCOMPARE(card.LastCompletePlaybill().Materials.size(), 2);
    QCOMPARE(QColor(card.LastCompletePlaybill().Materials.at(1).Pages.value(0).pixel(28, 4)), QColor(0, 255, 0));
}

void TestServeE2E::badUploads_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("says");
    const QByteArray prg = StationProgram(QStringLiteral("sign.png"));
    QTest::newRow("damaged zip") << QByteArray("application/zip") << QByteArray("PK\x03\x04\x14\x00garbage-garbage") << 400
                                 << QStringLiteral("archive");
    QByteArray cut = Tar({{"a.prg", '0', prg, {}}});
    cut.chop(1500);
    QTest::newRow("cut tar") << QByteArray("application/x-tar") << cut << 400 << QStringLiteral("damaged");
    QTest::newRow("dotdot tar") << QByteArray("application/x-tar")
                                << Tar({{"a.prg", '0', prg, {}}, {"../escaped.png", '0', "x", {}}}) << 400
                                << QStringLiteral("..");
    QTest::newRow("deep dotdot tar") << QByteArray("application/x-tar")
                                     << Tar({{"a/../../escaped.prg", '0', prg, {}}}) << 400 << QStringLiteral("..");
    QTest::newRow("absolute tar") << QByteArray("application/x-tar")
                                  << Tar({{"a.prg", '0', prg, {}}, {"/tmp/escaped.png", '0', "x", {}}}) << 400
                                  << QStringLiteral("relative");
    QTest::newRow("symlink tar") << QByteArray("application/x-tar")
                                 << Tar({{"a.prg", '0', prg, {}}, {"sign.png", '2', {}, "/etc/passwd"}}) << 400
                                 << QStringLiteral("link");
    QTest::newRow("hardlink tar") << QByteArray("application/x-tar")
                                  << Tar({{"a.prg", '0', prg, {}}, {"sign.png", '1', {}, "../../escaped"}}) << 400
                                  << QStringLiteral("link");
    QTest::newRow("no program") << QByteArray("application/x-tar") << Tar({{"sign.png", '0', PicturePng(), {}}}) << 400
                                << QStringLiteral("no program file");
    QTest::newRow("dotdot multipart") << QByteArray("multipart/form-data; boundary=b0")
                                      << Multipart({{"a.prg", prg}, {"../escaped.png", "x"}}, "b0") << 400
                                      << QStringLiteral("..");
    QTest::newRow("cut multipart") << QByteArray("multipart/form-data; boundary=b0")
                                   << Multipart({{"a.prg", prg}}, "b0").chopped(12) << 400 << QStringLiteral("malformed");
    QTest::newRow("bad json") << QByteArray("application/json") << QByteArray("{\"text\":") << 400 << QStringLiteral("JSON");
    QTest::newRow("bad colour") << QByteArray("application/json") << QByteArray(R"({"text":"x","colour":"pink"})") << 422
                                << QStringLiteral("colour");
    QTest::newRow("bad effect") << QByteArray("application/json") << QByteArray(R"({"text":"x","effect":17})") << 422
                                << QStringLiteral("effect");
    QTest::newRow("other type") << QByteArray("text/plain") << QByteArray("hello") << 415 << QStringLiteral("send takes");
}

void TestServeE2E::badUploads()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(QString, says);
    VirtualCard card(Profile(6));
    Connect(card);
    const int before = card.LastCompletePlaybill().Materials.size();
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(card.Profile().InnerCodeText()), body, type);
    QVERIFY2(r.Status == status, qPrintable(Why(r)));
    QVERIFY(!r.Json.value(QStringLiteral("error")).toString().isEmpty());
    QVERIFY2(r.Json.value(QStringLiteral("message")).toString().contains(says), qPrintable(Why(r)));
    // Nothing written: not in the spool folder, not beside it.
    QVERIFY2(SpoolFiles().isEmpty(), qPrintable(SpoolFiles().join(QLatin1Char(' '))));
    QVERIFY(!QFile::exists(QStringLiteral("/tmp/escaped.png")));
    QTest::qWait(50);
    QCOMPARE(card.LastCompletePlaybill().Materials.size(), before);
}

void TestServeE2E::oversizedBody()
{
    VirtualCard card(Profile(7));
    Connect(card);
    // Declared too large: refused before the body is read.
    const QByteArray big(1024 * 1024 + 10, 'x');
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(card.Profile().InnerCodeText()), big,
                           "application/x-tar");
    QCOMPARE(r.Status, 413);
    QCOMPARE(r.Json.value(QStringLiteral("error")).toString(), QStringLiteral("body_too_large"));
    QVERIFY(SpoolFiles().isEmpty());
    // The service goes on serving.
    QCOMPARE(Request(m_http, "GET", QStringLiteral("/v1/cards")).Status, 200);
}

void TestServeE2E::slowBody()
{
    // A client that sends part of its body and stalls is cut off after the
    // time limit, and nothing of it is kept.
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, m_http);
    QVERIFY(s.waitForConnected(3000));
    s.write("POST /v1/cards/x/send HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-tar\r\n"
            "Content-Length: 1000\r\n\r\nonly a part");
    QByteArray got;
    QVERIFY(QTest::qWaitFor([&] {
        got += s.readAll();
        return s.state() == QAbstractSocket::UnconnectedState;
    }, 8000));
    got += s.readAll();
    QVERIFY2(got.startsWith("HTTP/1.1 408"), got.constData());
    QVERIFY(got.contains("request_timeout"));
    QVERIFY(SpoolFiles().isEmpty());
}

void TestServeE2E::commands()
{
    VirtualCard card(Profile(8));
    Connect(card);
    const QString base = QStringLiteral("/v1/cards/%1/").arg(card.Profile().InnerCodeText());
    QVERIFY(card.IsPlaying());
    Http r = Request(m_http, "POST", base + QStringLiteral("stop"));
    QVERIFY2(r.Status == 200, qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("outcome")).toString(), QStringLiteral("written"));
    QTRY_COMPARE_WITH_TIMEOUT(card.IsPlaying(), false, 3000);
    QCOMPARE(Request(m_http, "POST", base + QStringLiteral("play")).Status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(card.IsPlaying(), true, 3000);
    bool clockSet = false;
    connect(&card, &VirtualCard::ClockSet, this, [&clockSet] { clockSet = true; });
    QCOMPARE(Request(m_http, "POST", base + QStringLiteral("clock")).Status, 200);
    QTRY_VERIFY_WITH_TIMEOUT(clockSet, 3000);
    r = Request(m_http, "GET", base + QStringLiteral("params"));
    QVERIFY2(r.Status == 200, qPrintable(Why(r)));
    const QJsonObject params = r.Json.value(QStringLiteral("params")).toObject();
    QCOMPARE(params.value(QStringLiteral("width")).toInt(), 96);
    QCOMPARE(params.value(QStringLiteral("height")).toInt(), 32);
    // An offline card is refused at once.
    card.SetReconnectInterval(60000);
    card.DisconnectFromServer();
    QVERIFY(QTest::qWaitFor([&] { return Request(m_http, "POST", base + QStringLiteral("stop")).Status == 409; }, 10000));
    QCOMPARE(Request(m_http, "GET", base + QStringLiteral("params")).Json.value(QStringLiteral("error")).toString(),
             QStringLiteral("card_offline"));
}

void TestServeE2E::busyCard()
{
    VirtualCard card(Profile(9));
    card.Faults().ReplyDelayMs = 150;
    Connect(card);
    const QString path = QStringLiteral("/v1/cards/%1/send").arg(card.Profile().InnerCodeText());
    const Http first = Request(m_http, "POST", path, R"({"text":"first"})", "application/json");
    QCOMPARE(first.Status, 202);
    const Http second = Request(m_http, "POST", path, R"({"text":"second"})", "application/json");
    QCOMPARE(second.Status, 202);
    QCOMPARE(second.Json.value(QStringLiteral("state")).toString(), QStringLiteral("queued"));
    const Http refused = Request(m_http, "POST", path + QStringLiteral("?replace=false"), R"({"text":"third"})",
                                 "application/json");
    QCOMPARE(refused.Status, 409);
    QCOMPARE(refused.Json.value(QStringLiteral("error")).toString(), QStringLiteral("card_busy"));
    // One send may wait (--max-queue 1): the next is refused.
    const Http full = Request(m_http, "POST", path, R"({"text":"fourth"})", "application/json");
    QCOMPARE(full.Status, 429);
    QCOMPARE(full.Json.value(QStringLiteral("error")).toString(), QStringLiteral("queue_full"));
    QCOMPARE(Request(m_http, "GET", QStringLiteral("/v1/cards/") + card.Profile().InnerCodeText())
                 .Json.value(QStringLiteral("current_send")).toString(),
             first.Json.value(QStringLiteral("id")).toString());
    QCOMPARE(WaitJob(first.Json.value(QStringLiteral("id")).toString()).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    QCOMPARE(WaitJob(second.Json.value(QStringLiteral("id")).toString()).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    QVERIFY(card.LastCompletePlaybill().IsComplete());
}

void TestServeE2E::concurrentCards()
{
    // Two slow cards: sent one after the other they would take twice as long.
    VirtualCard a(Profile(10));
    VirtualCard b(Profile(11));
    a.Faults().ReplyDelayMs = 300;
    b.Faults().ReplyDelayMs = 300;
    Connect(a);
    Connect(b);
    const Http ja = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(a.Profile().InnerCodeText()),
                            R"({"text":"A"})", "application/json");
    const Http jb = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(b.Profile().InnerCodeText()),
                            R"({"text":"B"})", "application/json");
    QCOMPARE(ja.Status, 202);
    QCOMPARE(jb.Status, 202);
    // Both run at once.
    QCOMPARE(jb.Json.value(QStringLiteral("state")).toString(), QStringLiteral("running"));
    QCOMPARE(Request(m_http, "GET", QStringLiteral("/v1/jobs/") + ja.Json.value(QStringLiteral("id")).toString())
                 .Json.value(QStringLiteral("state")).toString(),
             QStringLiteral("running"));
    QCOMPARE(WaitJob(ja.Json.value(QStringLiteral("id")).toString()).value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    QCOMPARE(WaitJob(jb.Json.value(QStringLiteral("id")).toString()).value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    QVERIFY(a.LastCompletePlaybill().IsComplete());
    QVERIFY(b.LastCompletePlaybill().IsComplete());
}

void TestServeE2E::eachCardAtItsPace()
{
    // A slow card registers first, a fast one after it: the slow card's
    // send still goes at the slow card's pace (base 8 x 15 ms + 20 ms).
    CardProfile slowProfile = Profile(13);
    slowProfile.PaceDigit = 8;
    CardProfile fastProfile = Profile(14);
    fastProfile.PaceDigit = 1;
    VirtualCard slow(slowProfile);
    Connect(slow);
    VirtualCard fast(fastProfile);
    Connect(fast);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> items;
    connect(&slow, &VirtualCard::FrameReceived, this, [&](int command) {
        if (command == 0x31)
            items.append(clock.elapsed());
    });
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(slowProfile.InnerCodeText()),
                           Multipart({{"station.prg", StationProgram(QStringLiteral("sign.png"))}, {"sign.png", PicturePng()}}, "b2"),
                           "multipart/form-data; boundary=b2");
    QCOMPARE(r.Status, 202);
    QCOMPARE(WaitJob(r.Json.value(QStringLiteral("id")).toString()).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    QVERIFY(items.size() >= 2);
    for (qsizetype i = 1; i < items.size(); ++i)
        QVERIFY2(items.at(i) - items.at(i - 1) >= 8 * 15, qPrintable(QStringLiteral("item %1 after %2 ms").arg(i).arg(items.at(i) - items.at(i - 1))));
}

void TestServeE2E::disconnectMidSend()
{
    VirtualCard card(Profile(12));
    card.Faults().DisconnectAfterContentFrames = 1;
    Connect(card);
    card.SetReconnectInterval(60000);
    const QByteArray boundary = "b1";
    const Http r = Request(m_http, "POST", QStringLiteral("/v1/cards/%1/send").arg(card.Profile().InnerCodeText()),
                           Multipart({{"station.prg", StationProgram(QStringLiteral("sign.png"))}, {"sign.png", PicturePng()}}, boundary),
                           "multipart/form-data; boundary=" + boundary);
    QCOMPARE(r.Status, 202);
    const QJsonObject job = WaitJob(r.Json.value(QStringLiteral("id")).toString(), 30000);
    QCOMPARE(job.value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
    // What the send procedure says of a lost card: the send failed, or the
    // watchdog found no answer.
    QVERIFY2(QStringList({QStringLiteral("failed"), QStringLiteral("watchdog")}).contains(job.value(QStringLiteral("outcome")).toString()),
             qPrintable(QString::fromUtf8(QJsonDocument(job).toJson())));
    QVERIFY(!job.value(QStringLiteral("message")).toString().isEmpty());
    QVERIFY(!card.IsConnected());
    QVERIFY(SpoolFiles().isEmpty());
}

void TestServeE2E::openApiMatchesRoutes()
{
    const Http r = Request(m_http, "GET", QStringLiteral("/v1/openapi.json"));
    QCOMPARE(r.Status, 200);
    const QJsonObject doc = QJsonDocument::fromJson(r.Body).object();
    QVERIFY(doc.value(QStringLiteral("openapi")).toString().startsWith(QLatin1String("3.")));
    const QJsonObject paths = doc.value(QStringLiteral("paths")).toObject();
    QVERIFY(paths.size() >= 9);
    int operations = 0;
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
        const QString concrete = QString(it.key()).replace(QLatin1String("{card}"), QLatin1String("nocard"))
                                     .replace(QLatin1String("{id}"), QLatin1String("nojob"));
        for (const QString &method : {QStringLiteral("get"), QStringLiteral("post")}) {
            const QByteArray m = method.toUpper().toLatin1();
            if (concrete == QLatin1String("/v1/events"))
                continue;   // a stream: checked below
            const Http answer = Request(m_http, m, concrete, m == "POST" ? QByteArray("{}") : QByteArray(),
                                        m == "POST" ? QByteArray("application/json") : QByteArray());
            const bool described = it.value().toObject().contains(method);
            // Described operations have a route (never no_route / 405);
            // others have none.
            const QString error = answer.Json.value(QStringLiteral("error")).toString();
            if (described) {
                ++operations;
                QVERIFY2(answer.Status != 405 && error != QLatin1String("no_route"), qPrintable(it.key() + QLatin1Char(' ') + method));
                QVERIFY2(it.value().toObject().value(method).toObject().value(QStringLiteral("responses")).toObject()
                             .contains(QString::number(answer.Status)),
                         qPrintable(QStringLiteral("%1 %2 answers %3, not described").arg(method, it.key()).arg(answer.Status)));
            } else {
                QVERIFY2(answer.Status == 405, qPrintable(it.key() + QLatin1Char(' ') + method));
            }
        }
    }
    QCOMPARE(operations, 9);
    EventReader events;
    QVERIFY(events.Open(m_http));
    QVERIFY(paths.value(QStringLiteral("/v1/events")).toObject().contains(QStringLiteral("get")));
    // And a path the description does not have is not there.
    QCOMPARE(Request(m_http, "GET", QStringLiteral("/v1/cards/x/unknown")).Json.value(QStringLiteral("error")).toString(),
             QStringLiteral("no_route"));
}

namespace {

// A program folder whose SetCfg.ini holds the cards (name, screen, inner
// code), in the communication mode given ("485", or empty for the network).
void WriteProgramFolder(const QString &folder, const QByteArray &mode, const QList<QPair<QByteArray, QByteArray>> &cards)
{
    QFile ini(folder + QStringLiteral("/SetCfg.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    QByteArray text = "[CardsInfo]\r\n";
    for (const auto &card : cards)
        text += card.first + "=96,32,," + card.second + ",,,60\r\n";
    if (!mode.isEmpty())
        text += "[CommSet]\r\nCommMode=" + mode + "\r\nCommParam01=COM1\r\nCommParam02=115200\r\n";
    ini.write(text + "[NetDelayTime]\r\nNetDelayTime=20\r\n");
}

QJsonObject CardIn(const Http &list, const QString &name)
{
    for (const QJsonValue &v : list.Json.value(QStringLiteral("cards")).toArray())
        if (v.toObject().value(QStringLiteral("card")).toString() == name)
            return v.toObject();
    return {};
}

} // namespace

void TestServeE2E::programFolderCards()
{
    // A card of the folder is listed by its name, offline, before it
    // connects; once it has connected it takes sends by that name.
    QTemporaryDir folder;
    CardProfile profile = Profile(20);
    WriteProgramFolder(folder.path(), {}, {{"Front door", profile.InnerCodeText().toLatin1()}});
    const quint16 cardPort = quint16(FreePort());
    const quint16 http = quint16(FreePort());
    QProcess service;
    QVERIFY(StartService(service, cardPort, http,
                         {QStringLiteral("--http"), QStringLiteral("127.0.0.1:%1").arg(http), QStringLiteral("--program-dir"),
                          folder.path(), QStringLiteral("--spool"), m_dir.filePath(QStringLiteral("spool3"))}));
    const QString path = QStringLiteral("/v1/cards/Front%20door");
    QJsonObject door = CardIn(Request(http, "GET", QStringLiteral("/v1/cards")), QStringLiteral("Front door"));
    QCOMPARE(door.value(QStringLiteral("inner_code")).toString(), profile.InnerCodeText());
    QCOMPARE(door.value(QStringLiteral("online")).toBool(), false);
    QCOMPARE(door.value(QStringLiteral("width")).toInt(), 96);
    QVERIFY(door.value(QStringLiteral("last_heard")).isNull());
    // Not connected: the send says so.
    Http r = Request(http, "POST", path + QStringLiteral("/send"), R"({"text":"early"})", "application/json");
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    QCOMPARE(WaitJob(r.Json.value(QStringLiteral("id")).toString(), 10000, http).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("not_connected"));

    VirtualCard card(profile);
    card.SetReconnectInterval(100);
    card.ConnectToServer(QStringLiteral("127.0.0.1"), cardPort);
    QVERIFY(QTest::qWaitFor([&] { return Request(http, "GET", path).Json.value(QStringLiteral("online")).toBool(); }, 10000));
    QCOMPARE(Request(http, "GET", QStringLiteral("/v1/cards")).Json.value(QStringLiteral("cards")).toArray().size(), 1);
    r = Request(http, "POST", path + QStringLiteral("/send"), R"({"text":"Welcome"})", "application/json");
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("card")).toString(), QStringLiteral("Front door"));
    QCOMPARE(WaitJob(r.Json.value(QStringLiteral("id")).toString(), 20000, http).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    QVERIFY(card.LastCompletePlaybill().IsComplete());
    card.SetReconnectInterval(60000);
    card.DisconnectFromServer();
    service.terminate();
    QVERIFY(service.waitForFinished(5000));
}

void TestServeE2E::busCards()
{
    // Two cards on one RS-485 bus: one named on the command line, one from
    // the program folder. Sends to both are taken at once and go over the
    // bus one after the other.
    SerialBus bus(true);
    QVERIFY(bus.Open());
    bus.SetWriteGap(10);
    VirtualCard a(Profile(21));
    VirtualCard b(Profile(22));
    a.AttachToBus(&bus);
    b.AttachToBus(&bus);
    QTemporaryDir folder;
    WriteProgramFolder(folder.path(), "485", {{"Door", b.Profile().InnerCodeText().toLatin1()}});
    const quint16 http = quint16(FreePort());
    QProcess service;
    const QString link = QStringLiteral("rs485:%1:115200").arg(bus.DevicePath());
    QVERIFY(Launch(service, http,
                   {QStringLiteral("--link"), link, QStringLiteral("--card"), a.Profile().InnerCodeText(),
                    QStringLiteral("--program-dir"), folder.path(), QStringLiteral("--http"),
                    QStringLiteral("127.0.0.1:%1").arg(http), QStringLiteral("--spool"), m_dir.filePath(QStringLiteral("spool4"))}));
    const QString codeA = a.Profile().InnerCodeText();
    // Both answer their identify frames: online, with what they reported.
    Http list;
    const bool bothOnline = QTest::qWaitFor([&] {
        list = Request(http, "GET", QStringLiteral("/v1/cards"));
        return CardIn(list, codeA).value(QStringLiteral("online")).toBool()
               && CardIn(list, QStringLiteral("Door")).value(QStringLiteral("online")).toBool();
    }, 10000);
    QVERIFY2(bothOnline, list.Body.constData());
    const QJsonObject cardA = CardIn(list, codeA);
    QCOMPARE(cardA.value(QStringLiteral("link")).toString(), link);
    QCOMPARE(cardA.value(QStringLiteral("address")).toString(), bus.DevicePath());
    QCOMPARE(cardA.value(QStringLiteral("width")).toInt(), 96);
    QCOMPARE(cardA.value(QStringLiteral("colour")).toString(), QStringLiteral("full"));
    QCOMPARE(cardA.value(QStringLiteral("version")).toInt(), a.Profile().FirmwareVersion);
    QCOMPARE(CardIn(list, QStringLiteral("Door")).value(QStringLiteral("inner_code")).toString(), b.Profile().InnerCodeText());

    EventReader events;
    QVERIFY(events.Open(http));
    const Http ja = Request(http, "POST", QStringLiteral("/v1/cards/%1/send").arg(codeA), R"({"text":"Bus A","effect":9})",
                            "application/json");
    const Http jb = Request(http, "POST", QStringLiteral("/v1/cards/Door/send"), R"({"text":"Bus B"})", "application/json");
    QVERIFY2(ja.Status == 202, qPrintable(Why(ja)));
    QVERIFY2(jb.Status == 202, qPrintable(Why(jb)));
    QCOMPARE(ja.Json.value(QStringLiteral("state")).toString(), QStringLiteral("running"));
    // The bus is busy with the first card: the second waits.
    QCOMPARE(jb.Json.value(QStringLiteral("state")).toString(), QStringLiteral("queued"));
    const QString idA = ja.Json.value(QStringLiteral("id")).toString();
    const QString idB = jb.Json.value(QStringLiteral("id")).toString();
    QJsonObject done = WaitJob(idA, 30000, http);
    QCOMPARE(done.value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    const QJsonObject progress = done.value(QStringLiteral("progress")).toObject();
    QVERIFY(progress.value(QStringLiteral("total")).toInt() >= 1);
    QCOMPARE(progress.value(QStringLiteral("items")).toInt(), progress.value(QStringLiteral("total")).toInt());
    QCOMPARE(WaitJob(idB, 30000, http).value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    QVERIFY(a.LastCompletePlaybill().IsComplete());
    QCOMPARE(a.LastCompletePlaybill().Materials.at(0).DisplayMode, 9);
    QVERIFY(b.LastCompletePlaybill().IsComplete());
    // The events tell the order: B ran only after A was done.
    QVERIFY(QTest::qWaitFor([&] {
        return events.Has(QStringLiteral("job"), [&](const QJsonObject &o) {
            return o.value(QStringLiteral("id")).toString() == idB && o.value(QStringLiteral("state")).toString() == QLatin1String("done");
        });
    }, 5000));
    int doneA = -1;
    int runningB = -1;
    const auto all = events.Events();
    for (int i = 0; i < all.size(); ++i) {
        const QJsonObject &o = all.at(i).second;
        if (o.value(QStringLiteral("id")).toString() == idA && o.value(QStringLiteral("state")).toString() == QLatin1String("done") && doneA < 0)
            doneA = i;
        if (o.value(QStringLiteral("id")).toString() == idB && o.value(QStringLiteral("state")).toString() == QLatin1String("running") && runningB < 0)
            runningB = i;
    }
    QVERIFY(doneA >= 0);
    QVERIFY2(runningB > doneA, qPrintable(QStringLiteral("A done at event %1, B running at %2").arg(doneA).arg(runningB)));

    // Commands and the parameter read go over the bus to the card named.
    const QString base = QStringLiteral("/v1/cards/%1/").arg(codeA);
    QVERIFY(a.IsPlaying());
    Http r = Request(http, "POST", base + QStringLiteral("stop"));
    QVERIFY2(r.Status == 200, qPrintable(Why(r)));
    QTRY_COMPARE_WITH_TIMEOUT(a.IsPlaying(), false, 3000);
    QVERIFY(b.IsPlaying());
    QCOMPARE(Request(http, "POST", base + QStringLiteral("play")).Status, 200);
    QTRY_COMPARE_WITH_TIMEOUT(a.IsPlaying(), true, 3000);
    r = Request(http, "GET", QStringLiteral("/v1/cards/Door/params"));
    QVERIFY2(r.Status == 200, qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("params")).toObject().value(QStringLiteral("width")).toInt(), 96);

    // A card that stops answering: the job ends as the send procedure
    // ends it, and the card shows offline.
    b.Faults().SilentAfterProgram = true;
    r = Request(http, "POST", QStringLiteral("/v1/cards/Door/send"), R"({"text":"unheard"})", "application/json");
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    const QJsonObject silent = WaitJob(r.Json.value(QStringLiteral("id")).toString(), 40000, http);
    QCOMPARE(silent.value(QStringLiteral("state")).toString(), QStringLiteral("failed"));
    QVERIFY2(QStringList({QStringLiteral("failed"), QStringLiteral("watchdog")}).contains(silent.value(QStringLiteral("outcome")).toString()),
             qPrintable(QString::fromUtf8(QJsonDocument(silent).toJson())));
    QVERIFY(!silent.value(QStringLiteral("message")).toString().isEmpty());
    QCOMPARE(Request(http, "GET", QStringLiteral("/v1/cards/Door")).Json.value(QStringLiteral("online")).toBool(), false);
    QVERIFY(events.Has(QStringLiteral("card"), [](const QJsonObject &o) {
        return o.value(QStringLiteral("card")).toString() == QLatin1String("Door") && !o.value(QStringLiteral("online")).toBool();
    }));
    // The other card of the bus is still served.
    r = Request(http, "POST", QStringLiteral("/v1/cards/%1/send").arg(codeA), R"({"text":"still here"})", "application/json");
    QCOMPARE(WaitJob(r.Json.value(QStringLiteral("id")).toString(), 30000, http).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    service.terminate();
    QVERIFY(service.waitForFinished(5000));
    QCOMPARE(service.exitCode(), 0);
}

void TestServeE2E::serialLine()
{
    // A plain line with no card named: the card is found by asking the line.
    VirtualCard card(Profile(23));
    const QString device = card.OpenPty(false);
    QVERIFY(!device.isEmpty());
    card.Bus()->SetWriteGap(10);
    const quint16 http = quint16(FreePort());
    QProcess service;
    QVERIFY(Launch(service, http,
                   {QStringLiteral("--link"), QStringLiteral("serial:%1:115200").arg(device), QStringLiteral("--net-delay"),
                    QStringLiteral("20"), QStringLiteral("--http"), QStringLiteral("127.0.0.1:%1").arg(http),
                    QStringLiteral("--spool"), m_dir.filePath(QStringLiteral("spool5"))}));
    const QString code = card.Profile().InnerCodeText();
    QVERIFY(QTest::qWaitFor([&] {
        return Request(http, "GET", QStringLiteral("/v1/cards/") + code).Json.value(QStringLiteral("online")).toBool();
    }, 10000));
    const Http r = Request(http, "POST", QStringLiteral("/v1/cards/%1/send").arg(code),
                           R"({"text":"Line","colour":"yellow","stay":2})", "application/json");
    QVERIFY2(r.Status == 202, qPrintable(Why(r)));
    QCOMPARE(WaitJob(r.Json.value(QStringLiteral("id")).toString(), 30000, http).value(QStringLiteral("outcome")).toString(),
             QStringLiteral("sent"));
    QVERIFY(card.LastCompletePlaybill().IsComplete());
    QCOMPARE(card.LastCompletePlaybill().Materials.at(0).StayTime, 2);
    // The line goes away (the other end closes): the card shows offline and
    // the service keeps serving.
    card.AttachToBus(nullptr);
    card.OpenPty(false);
    QVERIFY(QTest::qWaitFor([&] {
        return !Request(http, "GET", QStringLiteral("/v1/cards/") + code).Json.value(QStringLiteral("online")).toBool(true);
    }, 10000));
    QCOMPARE(service.state(), QProcess::Running);
    service.terminate();
    QVERIFY(service.waitForFinished(5000));
}

void TestServeE2E::missingLine()
{
    // A line that cannot be opened stops the service at start with a clear
    // message; so does a program folder that is not one.
    QProcess service;
    service.start(SignCtlProgram, {QStringLiteral("serve"), QStringLiteral("--link"), QStringLiteral("serial:/dev/no-such-tty"),
                                   QStringLiteral("--http"), QStringLiteral("127.0.0.1:%1").arg(FreePort()), QStringLiteral("--spool"),
                                   m_dir.filePath(QStringLiteral("spool6"))});
    QVERIFY(service.waitForFinished(10000));
    QCOMPARE(service.exitCode(), 6);
    const QByteArray said = service.readAllStandardError();
    QVERIFY2(said.contains("/dev/no-such-tty") && said.contains("no such device"), said.constData());
    QProcess folder;
    folder.start(SignCtlProgram, {QStringLiteral("serve"), QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(FreePort()),
                                  QStringLiteral("--program-dir"), m_dir.filePath(QStringLiteral("nothing-here")), QStringLiteral("--http"),
                                  QStringLiteral("127.0.0.1:%1").arg(FreePort()), QStringLiteral("--spool"),
                                  m_dir.filePath(QStringLiteral("spool6"))});
    QVERIFY(folder.waitForFinished(10000));
    QVERIFY(folder.exitCode() != 0);
    QVERIFY(folder.readAllStandardError().contains("nothing-here"));
}

void TestServeE2E::tokenOnOpenBind()
{
    // Any address but loopback (here: all addresses) needs a token file.
    const quint16 cardPort = quint16(FreePort());
    const quint16 http = quint16(FreePort());
    QProcess refused;
    refused.start(SignCtlProgram, {QStringLiteral("serve"), QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(cardPort),
                                   QStringLiteral("--http"), QStringLiteral("0.0.0.0:%1").arg(http)});
    QVERIFY(refused.waitForFinished(10000));
    QCOMPARE(refused.exitCode(), 2);
    QVERIFY(refused.readAllStandardError().contains("--token-file"));

    const QString tokenFile = m_dir.filePath(QStringLiteral("token"));
    QFile f(tokenFile);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("s3cret-token-0123456789\n");
    f.close();
    QProcess service;
    QVERIFY(StartService(service, cardPort, http,
                         {QStringLiteral("--http"), QStringLiteral("0.0.0.0:%1").arg(http), QStringLiteral("--token-file"), tokenFile,
                          QStringLiteral("--spool"), m_dir.filePath(QStringLiteral("spool2"))}));
    const auto cards = [&](const QByteArray &headers) { return Request(http, "GET", QStringLiteral("/v1/cards"), {}, {}, headers); };
    QCOMPARE(cards({}).Status, 401);
    QCOMPARE(cards({}).Json.value(QStringLiteral("error")).toString(), QStringLiteral("unauthorized"));
    QCOMPARE(cards("Authorization: Bearer s3cret-token-012345678\r\n").Status, 401);
    QCOMPARE(cards("Authorization: Bearer s3cret-token-0123456789x\r\n").Status, 401);
    QCOMPARE(cards("Authorization: Basic s3cret-token-0123456789\r\n").Status, 401);
    QCOMPARE(cards("Authorization: Bearer s3cret-token-0123456789\r\n").Status, 200);
    // Sends and events need it too.
    QCOMPARE(Request(http, "POST", QStringLiteral("/v1/cards/x/send"), "{\"text\":\"x\"}", "application/json").Status, 401);
    service.terminate();
    QVERIFY(service.waitForFinished(5000));
}

void TestServeE2E::errors()
{
    Http r = Request(m_http, "GET", QStringLiteral("/v1/cards/9_9_9_9_9_9_9_9"));
    QCOMPARE(r.Status, 404);
    QCOMPARE(r.Json.value(QStringLiteral("error")).toString(), QStringLiteral("card_not_found"));
    QVERIFY(!r.Json.value(QStringLiteral("message")).toString().isEmpty());
    r = Request(m_http, "GET", QStringLiteral("/v1/jobs/nothing"));
    QCOMPARE(r.Status, 404);
    QCOMPARE(r.Json.value(QStringLiteral("error")).toString(), QStringLiteral("job_not_found"));
    r = Request(m_http, "DELETE", QStringLiteral("/v1/cards"));
    QCOMPARE(r.Status, 405);
    r = Request(m_http, "POST", QStringLiteral("/v1/cards/9_9_9_9_9_9_9_9/send"), "{\"text\":\"x\"}", "application/json");
    QCOMPARE(r.Status, 404);
}

QTEST_MAIN(TestServeE2E)
#include "tst_servee2e.moc"
