// Figures of signctl as a whole program:
//   bench_signctl firstbyte [RUNS]  process start to the program frame on a
//                                   pty serial line (identity answer included)
//   bench_signctl playbill DIR      writes a 4-page x 4-region 512 x 256
//                                   playbill (texts and pictures) to DIR
//   bench_signctl memory [RUNS]     sends that playbill over TCP to a virtual
//                                   card and reports signctl's peak memory
// Run the network ones inside a private network namespace.

#include "virtualcard/virtualcard.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <sys/resource.h>

namespace {

// Path of the program under test, fixed at build time from SIGN_BINARY_DIR; every mode runs it as
// a child process.
const QString SignCtlProgram = QStringLiteral(SIGN_BINARY_DIR "/signctl/signctl");

QTextStream &Out()
{
    static QTextStream out(stdout);
    return out;
}

void Report(const QString &what, QList<double> values, const QString &unit)
{
    // Sorts its own copy; the median is the element at size/2, so for 20 runs it is index 10, the
    // upper of the two middle values.
    std::sort(values.begin(), values.end());
    Out() << what << ": min " << values.first() << ' ' << unit << ", median " << values.at(values.size() / 2) << ' '
          << unit << ", max " << values.last() << ' ' << unit << " (" << values.size() << " runs)" << Qt::endl;
}

int FirstByte(int runs)
{
    CardProfile profile;
    profile.Width = 128;
    profile.Height = 32;
    profile.ColourPlanes = 1;
    QList<double> firstByte;
    QList<double> whole;
    for (int i = 0; i < runs; ++i) {
        // A fresh line each run, as a card on a line a program opens for the first time.
        VirtualCard card(profile);
        const QString path = card.OpenPty(false);
        if (path.isEmpty())
            return 1;
        QElapsedTimer clock;
        qint64 programAt = -1;
        // Keeps the time of only the first frame with command 0x22; later frames leave programAt
        // alone, and -1 means none came in this run.
        QObject::connect(&card, &VirtualCard::FrameReceived, [&](int command, VirtualCard::Link) {
            if (command == 0x22 && programAt < 0)
                programAt = clock.elapsed();
        });
        QProcess p;
        clock.start();
        p.start(SignCtlProgram, {QStringLiteral("send"), QStringLiteral("--text"), QStringLiteral("Hello %1").arg(i),
                                 QStringLiteral("--card"), QStringLiteral("Line"), QStringLiteral("--link"),
                                 QStringLiteral("serial:%1:115200").arg(path)});
        // qWaitFor runs the event loop while it waits up to 30 s, so the card can answer signctl
        // during the send; a timeout or a nonzero exit stops the whole mode with 1.
        if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 30000) || p.exitCode() != 0) {
            Out() << "run " << i << " failed: " << p.readAllStandardError() << Qt::endl;
            return 1;
        }
        whole.append(double(clock.elapsed()));
        if (programAt >= 0)
            firstByte.append(double(programAt));
    }
    // Every run must have seen that frame, otherwise nothing is printed and the mode fails.
    if (firstByte.size() != runs)
        return 1;
    Report(QStringLiteral("process start to the whole program frame on the line"), firstByte, QStringLiteral("ms"));
    Report(QStringLiteral("whole send"), whole, QStringLiteral("ms"));
    return 0;
}

QString WritePlaybill(const QString &dir)
{
    QDir().mkpath(dir);
    // Each section collects lines across all pages and regions and they are joined only at the
    // end, so the file has every program line first, then every region, material and text line,
    // each ending in CRLF.
    QString prg = QStringLiteral("[ProgramList]\r\n");
    QString regions = QStringLiteral("[RegionList]\r\n");
    QString materials = QStringLiteral("[FodderList]\r\n");
    QString contents = QStringLiteral("[TxtContentList]\r\n");
    // Material ids start at 300000001 and rise by one per region, reaching 300000016 for the last;
    // text contents are keyed by the same id.
    int uid = 300000001;
    for (int page = 1; page <= 4; ++page) {
        const QString pageName = QStringLiteral("Page%1").arg(page);
        // Ids are built by appending digits: page 2 gives program id 100000002, and its region r =
        // 3 gives 200000023.
        const QString pageUid = QStringLiteral("10000000%1").arg(page);
        prg += QStringLiteral("%1,%2,pnProgram%3,00:00,24:00,0;1;2;3;4;5;6,,-1\r\n").arg(pageName, pageUid).arg(page);
        for (int r = 0; r < 4; ++r) {
            const QString regionName = QStringLiteral("Region%1").arg(r + 1);
            const QString regionUid = QStringLiteral("2000000%1%2").arg(page).arg(r);
            // The regions tile the 512 x 256 card as a 2 x 2 grid of 256 x 128 cells: r = 3 gives
            // column 1 and row 1, so origin 256,128.
            regions += QStringLiteral("%1,%2,%3,%4,pnRegion,%5,%6,256,128\r\n")
                           .arg(pageName, pageUid, regionName, regionUid)
                           .arg((r % 2) * 256)
                           .arg((r / 2) * 128);
            const QString common = QStringLiteral("%1,%2,%3,M%4,%5,pnM,").arg(pageName, regionName, regionUid).arg(uid).arg(uid);
            // Regions 0 and 2 carry text, using kinds 0 and 1; regions 1 and 3 carry pictures.
            if (r % 2 == 0) {
                const int kind = r == 0 ? 0 : 1;
                materials += common + QStringLiteral("%1,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n").arg(kind);
                QString content;
                for (int line = 1; line <= 6; ++line)
                    content += QStringLiteral("%1clYellow^宋体^16^0^0^0^0^0^%2^Price?*%3.%4?*欢迎")
                                   .arg(line > 1 ? QStringLiteral(">") : QString())
                                   .arg(kind == 1 ? line : 1)
                                   .arg(page * 10 + r)
                                   .arg(line);
                contents += QStringLiteral("%1=%2\r\n").arg(uid).arg(content);
            } else {
                QStringList files;
                // Three pictures per picture region: 8-pixel coloured stripes every 16 pixels on
                // black, hue (x + 40n + 60page) % 360, so x = 240, n = 2, page 4 gives 200; their
                // paths are joined with ';' in the material line.
                for (int n = 0; n < 3; ++n) {
                    QImage image(256, 128, QImage::Format_RGB32);
                    image.fill(Qt::black);
                    QPainter painter(&image);
                    for (int x = 0; x < 256; x += 16)
                        painter.fillRect(x, 0, 8, 128, QColor::fromHsv((x + 40 * n + 60 * page) % 360, 255, 255));
                    painter.end();
                    const QString file = QDir(dir).filePath(QStringLiteral("p%1r%2n%3.png").arg(page).arg(r).arg(n));
                    image.save(file);
                    files << file;
                }
                materials += common + QStringLiteral("2,1,9,1,1,56,49,49,%1,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n").arg(files.join(QLatin1Char(';')));
            }
            ++uid;
        }
    }
    const QString path = QDir(dir).filePath(QStringLiteral("playbill.prg"));
    QFile f(path);
    // An unopenable file gives an empty path, which the playbill mode turns into exit code 1.
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    QStringEncoder gbk("GBK");
    f.write(gbk(prg + regions + materials + contents));
    return path;
}

int Memory(int runs)
{
    QTemporaryDir dir;
    const QString prg = WritePlaybill(dir.path());
    // Listening on port 0 lets the system pick a free loopback port; closing the probe frees that
    // port for the send's link.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    CardProfile profile;
    profile.Width = 512;
    profile.Height = 256;
    profile.ColourPlanes = 3;
    profile.PaceDigit = 1;
    VirtualCard card(profile);
    // The card is pointed at the port before any signctl runs and retries at the set interval, so
    // it can connect once something listens there.
    card.SetReconnectInterval(100);
    card.ConnectToServer(QStringLiteral("127.0.0.1"), port);
    QList<double> seconds;
    for (int i = 0; i < runs; ++i) {
        QProcess p;
        QElapsedTimer clock;
        clock.start();
        p.start(SignCtlProgram, {QStringLiteral("send"), prg, QStringLiteral("--card"), profile.InnerCodeText(),
                                 QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(port),
                                 QStringLiteral("--net-delay"), QStringLiteral("0"), QStringLiteral("--json")});
        // Each send gets up to 300 s; only the first run's stdout, the --json output, is printed.
        if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 300000) || p.exitCode() != 0) {
            Out() << "run " << i << " failed: " << p.readAllStandardError() << Qt::endl;
            return 1;
        }
        seconds.append(double(clock.elapsed()) / 1000.0);
        if (i == 0)
            Out() << p.readAllStandardOutput();
    }
    rusage usage{};
    // RUSAGE_CHILDREN covers waited-for children, and ru_maxrss is the largest single child's peak
    // in kilobytes on Linux, hence the division by 1024 for megabytes.
    getrusage(RUSAGE_CHILDREN, &usage);
    Report(QStringLiteral("send of the 4 x 4 playbill"), seconds, QStringLiteral("s"));
    Out() << "largest signctl peak resident memory: " << usage.ru_maxrss / 1024.0 << " MB" << Qt::endl;
    Out() << "materials received complete: " << (card.LastCompletePlaybill().IsComplete() ? "yes" : "no") << ", "
          << card.LastCompletePlaybill().Materials.size() << Qt::endl;
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // Set before QGuiApplication is built, because the platform plugin is chosen then; offscreen
    // lets QImage and QPainter work without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Defaults are 20 runs, a directory named playbill, and 3 runs; a missing or unknown mode
    // prints usage and exits with 2.
    const QString mode = args.value(1);
    if (mode == QLatin1String("firstbyte"))
        return FirstByte(args.value(2, QStringLiteral("20")).toInt());
    if (mode == QLatin1String("playbill")) {
        const QString path = WritePlaybill(args.value(2, QStringLiteral("playbill")));
        Out() << path << Qt::endl;
        return path.isEmpty() ? 1 : 0;
    }
    if (mode == QLatin1String("memory"))
        return Memory(args.value(2, QStringLiteral("3")).toInt());
    Out() << "usage: bench_signctl firstbyte [RUNS] | playbill DIR | memory [RUNS]" << Qt::endl;
    return 2;
}
