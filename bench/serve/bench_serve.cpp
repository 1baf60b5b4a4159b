// Figures of signctl serve under load:
//   bench_serve [CARDS [RUNS [PROCESSES]]]
//                         starts the service and CARDS virtual cards (100)
//                         in PROCESSES processes (1);
//                         RUNS times (5): times one text send alone, then one
//                         text send to every card started at once through
//                         the API; reports each run and the medians: the total
//                         against the single send, the API's latency during
//                         the runs (p50, p99, max) and the service's memory.
//                         SERVE_WRAPPER="valgrind --tool=callgrind" profiles
//                         the service.
// Run inside a private network namespace.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <vector>
#include <unistd.h>
#include <functional>

namespace {

const QString Bin = QStringLiteral(SIGN_BINARY_DIR);

QTextStream &Out()
{
    // One stream on stdout serves all output, so lines keep their order.
    static QTextStream out(stdout);
    return out;
}

// Listens on port 0 on loopback and returns the port the system chose. The listener closes when
// the function returns, which frees the port for the caller to hand out.
quint16 FreePort()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// One request, answered asynchronously: callback(status, body, milliseconds).
void Request(quint16 port, const QByteArray &method, const QByteArray &path, const QByteArray &body,
             std::function<void(int, QByteArray, double)> done)
{
    // The socket, clock and buffer live on the heap and are shared by pointer across the three
    // lambdas, because the function returns before the answer arrives. The disconnected handler
    // frees them.
    auto *s = new QTcpSocket;
    auto *clock = new QElapsedTimer;
    clock->start();
    auto *got = new QByteArray;
    QObject::connect(s, &QTcpSocket::connected, s, [=] {
        // Connection: close makes the server close after answering, which fires disconnected and
        // completes the request. Content-Type and Content-Length go out only with a body.
        QByteArray r = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
        if (!body.isEmpty())
            r += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        s->write(r + "\r\n" + body);
    });
    QObject::connect(s, &QTcpSocket::readyRead, s, [=] { *got += s->readAll(); });
    QObject::connect(s, &QTcpSocket::disconnected, s, [=] {
        *got += s->readAll();
        const double ms = double(clock->nsecsElapsed()) / 1e6;
        const qsizetype end = got->indexOf("\r\n\r\n");
        // The status code is taken from characters 9 to 11, so "HTTP/1.1 202 Accepted" gives 202.
        // The body is everything after the first blank line, or empty when there is none.
        done(got->mid(9, 3).toInt(), end < 0 ? QByteArray() : got->mid(end + 4), ms);
        delete clock;
        delete got;
        s->deleteLater();
    });
    s->connectToHost(QHostAddress::LocalHost, port);
}

// Waits in the event loop, sleeping between events: a loop that spins
// would take a core from the service and the cards it measures.
bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    QTimer wake;  // keeps the bound when nothing else happens
    wake.start(5);
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

double Percentile(QList<double> v, double p)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.at(qMin(v.size() - 1, qsizetype(p * double(v.size() - 1) + 0.5)));
}

// Returns the rest of the "key:" line from /proc/pid/status, trimmed, such as "12345 kB" for
// VmRSS. It returns an empty string when the file or the key is missing.
QString ProcStatus(qint64 pid, const QByteArray &key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(QByteArray(key + ':')))
            return QString::fromLatin1(line.mid(key.size() + 1).trimmed());
    return QString();
}

// CPU time (user + system) of a process so far, in ms.
double CpuMs(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = f.readAll();
    // Splitting starts two characters past the last ')', so a command name containing spaces or
    // parentheses cannot shift the fields. From there index 0 is the state, which makes 11 and 12
    // utime and stime in clock ticks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // Ticks convert to ms through sysconf, so 250 ticks at 100 per second give 2500 ms.
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The service's event stream: the time each job ended.
class Ends : public QObject
{
public:
    // Opens the service's event stream, waiting up to 3 s for the connection. Clock starts after
    // the request is written, and main reads all its times from this clock so they compare
    // directly.
    explicit Ends(quint16 port)
    {
        connect(&m_s, &QTcpSocket::readyRead, this, [this] {
            m_buffer += m_s.readAll();
            qsizetype at;
            // A blank line ends each event. Complete blocks are consumed, and a partial block
            // stays in the buffer for the next read.
            while ((at = m_buffer.indexOf("\n\n")) >= 0) {
                const QByteArray block = m_buffer.left(at);
                m_buffer.remove(0, at + 2);
                const qsizetype data = block.indexOf("data: ");
                // Only job events with a data line are parsed; the JSON runs from after "data: "
                // to the end of the block.
                if (!block.contains("event: job") || data < 0)
                    continue;
                const QJsonObject job = QJsonDocument::fromJson(block.mid(data + 6)).object();
                const QString state = job.value(QStringLiteral("state")).toString();
                // A done or failed event sets the end time and the outcome for its job id, and a
                // later one for the same id replaces them.
                if (state == QLatin1String("done") || state == QLatin1String("failed")) {
                    Ended.insert(job.value(QStringLiteral("id")).toString(), Clock.nsecsElapsed() / 1e6);
                    Outcomes.insert(job.value(QStringLiteral("id")).toString(), job.value(QStringLiteral("outcome")).toString());
                }
            }
        });
        m_s.connectToHost(QHostAddress::LocalHost, port);
        m_s.waitForConnected(3000);
        m_s.write("GET /v1/events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        Clock.start();
    }
    QElapsedTimer Clock;
    QHash<QString, double> Ended;
    QHash<QString, QString> Outcomes;

private:
    QTcpSocket m_s;
    QByteArray m_buffer;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Cards default to 100. Runs are clamped to 1 through 20, default 5, and processes to 1
    // through 16, default 1.
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 100;
    const int rounds = argc > 2 ? qBound(1, QByteArray(argv[2]).toInt(), 20) : 5;
    const int processes = argc > 3 ? qBound(1, QByteArray(argv[3]).toInt(), 16) : 1;
    // Two free ports: one for the card link and one for the HTTP API.
    const quint16 cardPort = FreePort();
    const quint16 http = FreePort();
    QProcess service;
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // SERVE_WRAPPER runs the service under another program, a profiler say
    // ("valgrind --tool=callgrind").
    QStringList command = qEnvironmentVariable("SERVE_WRAPPER").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The wrapper's words come first, so takeFirst below picks the wrapper's program when one is
    // set and the service binary otherwise.
    command << Bin + QStringLiteral("/signctl/signctl") << QStringLiteral("serve") << QStringLiteral("--link")
            << QStringLiteral("tcp:127.0.0.1:%1").arg(cardPort) << QStringLiteral("--http")
            << QStringLiteral("127.0.0.1:%1").arg(http);
    service.start(command.takeFirst(), command);
    service.waitForStarted();
    // The cards, in one process or spread over several (real cards do not
    // share one processor).
    std::vector<std::unique_ptr<QProcess>> cardProcesses;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the card processes run without a display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (int k = 0; k < processes; ++k) {
        // Cards are split as evenly as possible, and the first count % processes processes take
        // one extra card each, so 100 over 3 gives 34, 33, 33.
        const int n = count / processes + (k < count % processes ? 1 : 0);
        auto cards = std::make_unique<QProcess>();
        cards->setProcessEnvironment(env);
        cards->setStandardOutputFile(QProcess::nullDevice());
        cards->setStandardErrorFile(QProcess::nullDevice());
        // Each process gets its own inner code, a MAC with k + 1 as two hex digits, UDP address
        // 127.0.k.2 and its own UDP port, so the cards of different processes stay distinct.
        cards->start(Bin + QStringLiteral("/virtualcard/virtualcard"),
                     {QStringLiteral("--server"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"), QString::number(cardPort),
                      QStringLiteral("--count"), QString::number(n), QStringLiteral("--inner-code"),
                      QStringLiteral("1_2_3_4_5_6_%1_8").arg(k + 7), QStringLiteral("--mac"),
                      QStringLiteral("00:A0:C0:%1:00:01").arg(k + 1, 2, 16, QLatin1Char('0')), QStringLiteral("--udp-address"),
                      QStringLiteral("127.0.%1.2").arg(k), QStringLiteral("--udp-port"), QString::number(FreePort())});
        cardProcesses.push_back(std::move(cards));
    }
    QStringList codes;
    // Polls /v1/cards until at least count cards are online or 60 s pass, and each poll waits up
    // to 2 s for its answer. codes keeps the online card codes from the last answer, and every
    // later send is addressed from it.
    const bool up = WaitFor([&] {
        bool answered = false;
        Request(http, "GET", "/v1/cards", {}, [&](int, QByteArray body, double) {
            codes.clear();
            for (const QJsonValue &c : QJsonDocument::fromJson(body).object().value(QStringLiteral("cards")).toArray())
                if (c.toObject().value(QStringLiteral("online")).toBool())
                    codes.append(c.toObject().value(QStringLiteral("card")).toString());
            answered = true;
        });
        WaitFor([&] { return answered; }, 2000);
        return codes.size() >= count;
    }, 60000);
    if (!up) {
        Out() << "only " << codes.size() << " of " << count << " cards came online" << Qt::endl;
        return 1;
    }
    // Subscribes to events before any send, then waits 300 ms so the stream is open before the
    // first job ends.
    Ends ends(http);
    WaitFor([] { return false; }, 300);
    const QByteArray text = R"({"text":"Platform 2: 12:04 to Leeds"})";

    // One run's figures, in ms, read from the event stream's clock.
    struct Run
    {
        double Single = 0;
        double Total = 0;
        int Sent = 0;
        double LastAnswer = 0;   // the last 202, after the first POST went out
        double Slowest = 0;      // the longest send, from its 202 to its end
        double ServiceCpu = 0;
        QList<double> Latencies;
    };
    QList<Run> runs;
    for (int r = 0; r < rounds; ++r) {
        Run run;
        // One send alone (three times; the middle figure counts).
        QList<double> singles;
        // Sends to the first three online cards one after another. Each send is timed from just
        // before its POST to its end event, with up to 30 s per send.
        for (int i = 0; i < 3; ++i) {
            QString id;
            const double t0 = ends.Clock.nsecsElapsed() / 1e6;
            Request(http, "POST", "/v1/cards/" + codes.at(i).toUtf8() + "/send", text, [&](int status, QByteArray body, double) {
                if (status != 202)
                    Out() << "send refused: " << status << ' ' << body << Qt::endl;
                id = QJsonDocument::fromJson(body).object().value(QStringLiteral("id")).toString();
            });
            WaitFor([&] { return !id.isEmpty() && ends.Ended.contains(id); }, 30000);
            singles.append(ends.Ended.value(id) - t0);
        }
        run.Single = Percentile(singles, 0.5);

        // Every card at once, while a prober keeps asking for a card.
        QTimer probe;
        probe.setInterval(10);
        int k = 0;
        // Every 10 ms, a GET for the next card in turn records its latency, but only for status
        // 200 answers.
        QObject::connect(&probe, &QTimer::timeout, [&] {
            Request(http, "GET", "/v1/cards/" + codes.at(k++ % codes.size()).toUtf8(), {},
                    [&](int status, QByteArray, double ms) {
                        if (status == 200)
                            run.Latencies.append(ms);
                    });
        });
        QHash<QString, double> answered;
        const double t0 = ends.Clock.nsecsElapsed() / 1e6;
        const double serviceCpu0 = CpuMs(service.processId());
        probe.start();
        for (const QString &code : std::as_const(codes)) {
            // All POSTs are issued in one pass before any answer is handled. Every answer's
            // latency counts toward the API figures whatever its status, and answered maps the job
            // id to when its answer came.
            Request(http, "POST", "/v1/cards/" + code.toUtf8() + "/send", text, [&](int status, QByteArray body, double ms) {
                run.Latencies.append(ms);
                if (status != 202)
                    Out() << "send refused: " << status << ' ' << body << Qt::endl;
                answered.insert(QJsonDocument::fromJson(body).object().value(QStringLiteral("id")).toString(),
                                ends.Clock.nsecsElapsed() / 1e6);
            });
        }
        // The run is complete once every card's POST has an answer and every answered job has an
        // end event, or after 120 s.
        WaitFor([&] {
            if (answered.size() < codes.size())
                return false;
            for (auto it = answered.cbegin(); it != answered.cend(); ++it)
                if (!ends.Ended.contains(it.key()))
                    return false;
            return true;
        }, 120000);
        probe.stop();
        // The service's CPU time for the burst is the difference between readings taken before and
        // after it.
        run.ServiceCpu = CpuMs(service.processId()) - serviceCpu0;
        double last = 0;
        // Total runs from t0 to the latest end. LastAnswer is the latest answer, Slowest the
        // longest span from a job's answer to its end, and Sent counts outcome "sent".
        for (auto it = answered.cbegin(); it != answered.cend(); ++it) {
            const double end = ends.Ended.value(it.key());
            last = qMax(last, end);
            run.LastAnswer = qMax(run.LastAnswer, it.value() - t0);
            run.Slowest = qMax(run.Slowest, end - it.value());
            run.Sent += ends.Outcomes.value(it.key()) == QLatin1String("sent") ? 1 : 0;
        }
        run.Total = last - t0;
        // The ratio is Total over Single, so 300 ms all at once against a 60 ms single send prints
        // 5.00.
        Out() << "run " << r + 1 << ": single " << QString::number(run.Single, 'f', 1) << " ms, all at once "
              << QString::number(run.Total, 'f', 1) << " ms (" << run.Sent << " sent), ratio "
              << QString::number(run.Total / run.Single, 'f', 2) << "; last 202 after "
              << QString::number(run.LastAnswer, 'f', 1) << " ms, slowest send from its 202 "
              << QString::number(run.Slowest, 'f', 1) << " ms; API p99 "
              << QString::number(Percentile(run.Latencies, 0.99), 'f', 1) << " ms; service CPU " << run.ServiceCpu
              << " ms" << Qt::endl;
        runs.append(run);
        // A 500 ms pause separates runs so the next one starts from a quiet service.
        WaitFor([] { return false; }, 500);
    }
    // Takes the median of one figure over all runs; with 5 runs that is the third-smallest value.
    const auto median = [&runs](const std::function<double(const Run &)> &figure) {
        QList<double> v;
        for (const Run &run : std::as_const(runs))
            v.append(figure(run));
        return Percentile(v, 0.5);
    };
    // Latencies from all runs are pooled, so p50, p99 and max cover every request.
    QList<double> all;
    for (const Run &run : std::as_const(runs))
        all += run.Latencies;
    Out() << "cards                 " << count << ", " << rounds << " runs, medians:" << Qt::endl;
    Out() << "single send           " << QString::number(median([](const Run &r) { return r.Single; }), 'f', 1) << " ms"
          << Qt::endl;
    Out() << "all at once           " << QString::number(median([](const Run &r) { return r.Total; }), 'f', 1)
          << " ms, ratio " << QString::number(median([](const Run &r) { return r.Total / r.Single; }), 'f', 2) << Qt::endl;
    Out() << "API latency           " << all.size() << " requests: p50 " << QString::number(Percentile(all, 0.5), 'f', 1)
          << " ms, p99 " << QString::number(Percentile(all, 0.99), 'f', 1) << " ms, max "
          << QString::number(Percentile(all, 1.0), 'f', 1) << " ms" << Qt::endl;
    // VmRSS is the service's current resident memory and VmHWM its peak.
    Out() << "service memory        VmRSS " << ProcStatus(service.processId(), "VmRSS") << ", peak VmHWM "
          << ProcStatus(service.processId(), "VmHWM") << Qt::endl;
    // All card processes and then the service are asked to stop before any of them is waited for.
    for (const auto &cards : cardProcesses)
        cards->terminate();
    service.terminate();
    for (const auto &cards : cardProcesses)
        cards->waitForFinished(5000);
    service.waitForFinished(5000);
    return 0;
}
