// signctl as a separate process against virtual cards in this process: on
// TCP, on a pty serial line and on a pty RS-485 bus with two cards. Run
// inside a private network namespace.

#include "common/base/singleinstance.h"
#include "signstudio/render/textlayout.h"
#include "virtualcard/serialbus.h"
#include "virtualcard/virtualcard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Runs the built signctl binary as a child process against VirtualCard objects that live in this
// test process, over a TCP link where the card connects to signctl, over a pty serial line and
// over a pty RS-485 bus shared by two cards. RunCtl starts signctl and keeps this process's event
// loop turning until it exits, so the cards can answer; it collects the exit code, both output
// streams and the JSON object on the last stdout line. Each test then checks that JSON and what
// the card received, comparing received pages pixel by pixel with pictures drawn by Blocks or laid
// out by TextPages. initTestCase must run first, because it points XDG_RUNTIME_DIR at a private
// folder that every later signctl inherits. Code is the inner code of a card made from the default
// Profile.
const QString SignCtlProgram = QStringLiteral(SIGN_BINARY_DIR "/signctl/signctl");
const QString Code = QStringLiteral("1_2_3_4_5_6_7_8");

// Everything one signctl run leaves behind. Code stays -1 when the process never started or timed
// out, and is -2 after a crash. Json stays empty when the last stdout line is not a JSON object,
// so a missing field reads as an empty string or 0 in the checks.
struct Result
{
    int Code = -1;
    QString Out;
    QString Err;
    QJsonObject Json;
    qint64 Ms = 0;
};

// Runs signctl while this process's event loop keeps the virtual cards going.
Result RunCtl(const QStringList &args, int timeoutMs = 60000)
{
    QProcess p;
    p.start(SignCtlProgram, args);
    Result r;
    // The clock starts after start(), so Ms includes process start-up; neverConnects and
    // silentLine bound it from both sides.
    QElapsedTimer t;
    t.start();
    if (!p.waitForStarted(5000))
        return r;
    // qWaitFor processes events while it polls, so the VirtualCard sockets and pty notifiers in
    // this process keep working; a blocking QProcess::waitForFinished would stall them and the
    // card could never answer.
    if (!QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, timeoutMs)) {
        // On timeout the child is killed and reaped, Code stays -1 and Err says timed out, so Why
        // shows the cause.
        p.kill();
        p.waitForFinished(3000);
        r.Err = QStringLiteral("timed out");
        return r;
    }
    r.Ms = t.elapsed();
    // A crash gives -2 rather than an exit code; no test expects -2.
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    // Only the last non-empty stdout line is parsed, so earlier lines cannot spoil the JSON.
    const QStringList lines = r.Out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!lines.isEmpty())
        r.Json = QJsonDocument::fromJson(lines.constLast().toUtf8()).object();
    return r;
}

QString Why(const Result &r)
{
    // Failure text for QVERIFY2, with the exit code and both streams.
    return QStringLiteral("exit %1\nstdout: %2\nstderr: %3").arg(r.Code).arg(r.Out, r.Err);
}

int FreePort()
{
    QTcpServer s;
    // Port 0 lets the system pick a free local port; the server closes when s is destroyed on
    // return, so signctl can listen there. If listening fails the result is 0.
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// The screen every test card has: 128 x 64 with three colour planes. With n set, Stepped(n) is
// used, and busWithTwoCards relies on it giving a different inner code.
CardProfile Profile(int n = 0)
{
    CardProfile p;
    p.Width = 128;
    p.Height = 64;
    p.ColourPlanes = 3;
    p.PaceDigit = 2;
    return n ? p.Stepped(n) : p;
}

// Pure colour blocks: they pass the card's bit planes unchanged, so the
// card must show exactly this picture.
QImage Blocks(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    // For 64 x 64: red fills x 0-31 of the top half and green x 32-63; in the bottom half blue
    // fills x 0-20 and white x 21-41, while x 42-63 stays black.
    p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
    p.fillRect(w / 2, 0, w / 2, h / 2, QColor(0, 255, 0));
    p.fillRect(0, h / 2, w / 3, h / 2, QColor(0, 0, 255));
    p.fillRect(w / 3, h / 2, w / 3, h / 2, QColor(255, 255, 255));
    return image;
}

// The content string of the Prices text. The expected layouts in tcpText and busWithTwoCards use
// the same form with Hello?*TCP and Platform?*2 for --text "Hello TCP" and "Platform 2", so a
// space shows as ?* here; the colour field comes from --text-colour and is clRed when none is
// given.
const QString PriceContent = QStringLiteral("clYellow^宋体^12^0^0^0^0^0^1^Tea?*2.50");

// A program file as signstudio writes it (in the GBK code page): one page
// from 08:00 to 18:00, a 64 x 32 text region and a 64 x 64 picture region.
QByteArray ShopProgram(const QString &picture, int textWidth = 64)
{
    // The encoder turns the non-ASCII characters of the file into GBK bytes, so signctl must read
    // program files in that code page.
    QStringEncoder gbk("GBK");
    // The args fill %1 with the picture path, %2 with the Prices region width and %3 with
    // PriceContent; damagedProgramFile passes 200 so that region runs past the 128-pixel screen.
    return gbk(QStringLiteral("[ProgramList]\r\n"
                          "Shop,100000001,pnProgram1,08:00,18:00,0;1;2;3;4;5;6,,-1\r\n"
                          "[RegionList]\r\n"
                          "Shop,100000001,Prices,200000001,pnRegion1,0,0,%2,32\r\n"
                          "Shop,100000001,Logo,200000002,pnRegion2,64,0,64,64\r\n"
                          "[FodderList]\r\n"
                          "Shop,Prices,200000001,Price,300000001,pnSglTxt1,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
                          "Shop,Logo,200000002,Logo,300000002,pnPic1,2,1,9,1,1,56,49,49,%1,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
                          "[TxtContentList]\r\n"
                          "300000001=%3\r\n")
        .arg(picture)
        .arg(textWidth)
        .arg(PriceContent));
}

// The program text of ShopProgram with the schedule as text (the bus form).
const QByteArray ShopProgramText = "100000001,08:00-18:00."
                                   "30000000180000000080321000000000#01#10;"
                                   "30000000280080000080641000000000#01#10;";

// What a card shows of a drawn pixel: each colour component lit (above 80)
// or dark.
QRgb Lit(QRgb c)
{
    // For example qRgb(100, 50, 200) shows as (255, 0, 255); a component of exactly 80 stays dark.
    const auto on = [](int v) { return v > 80 ? 255 : 0; };
    return qRgb(on(qRed(c)), on(qGreen(c)), on(qBlue(c)));
}

bool SamePixels(const QImage &got, const QImage &drawn)
{
    if (got.size() != drawn.size())
        return false;
    // Sizes are compared first. Alpha is masked off on both sides, so the received pages are
    // compared with the thresholded drawn pixels on colour alone.
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x)
            if ((got.pixel(x, y) & 0xFFFFFF) != (Lit(drawn.pixel(x, y)) & 0xFFFFFF))
                return false;
    return true;
}

// Pages of a paged single-line text as signstudio lays it out.
QList<QImage> TextPages(const QString &content, int W, int H)
{
    // The ChooseLayout result supplies the multi-line flag and rich-text kind. LayoutRichText
    // takes the height before the width, so H and W are passed in that order.
    const LayoutChoice c = ChooseLayout(0, 1, 1);
    return LayoutRichText(content, c.MultiLine, c.RichKind, false, 0, 0, 0, H, W).Pages;
}

void CheckPages(const ReceivedMaterial &m, const QList<QImage> &expected)
{
    // QCOMPARE and QVERIFY2 return only from this helper: the failure is recorded, but the calling
    // test goes on. A page-count mismatch returns before any page is indexed.
    QCOMPARE(m.Pages.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        // Pages are compared in order, and the failure names the 1-based page.
        QVERIFY2(SamePixels(m.Pages.at(i), expected.at(i)), qPrintable(QStringLiteral("page %1").arg(i + 1)));
    }
}

} // namespace

// Test slots run in declaration order after initTestCase. Each test makes its own cards and free
// port, while m_dir, the logo and the runtime folder are shared by all of them.
class TestSignCtlE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void tcpProgramFile();
    void tcpText();
    void tcpRefusals_data();
    void tcpRefusals();
    void programFolderByName();
    void neverConnects();
    void damagedProgramFile_data();
    void damagedProgramFile();
    void portHeld_data();
    void portHeld();
    void deviceMissing();
    void serialLine();
    void silentLine();
    void busWithTwoCards();

private:
    // Writes the 64 x 64 Blocks logo into m_dir on the first call and returns the same path on
    // every later call.
    QString Picture();
    // Writes bytes to a file in m_dir, replacing any earlier file of that name; the path is
    // returned even when the file cannot be opened.
    QString ProgramFile(const QByteArray &bytes, const QString &name = QStringLiteral("shop.prg"));
    // Points a card at signctl's card server. The card keeps retrying, so it can be started before
    // signctl listens.
    void Connect(VirtualCard &card, int port);
    // Checks a playbill against ShopProgram: the text pages of the Prices region and the logo with
    // display mode 9.
    void CheckShop(const ReceivedPlaybill &got);

    // Holds the runtime folder, the logo and the program files, and is removed with the test
    // object.
    QTemporaryDir m_dir;
};

void TestSignCtlE2E::initTestCase()
{
    // The binary is built separately; without it every test would see only start failures.
    QVERIFY(QFile::exists(SignCtlProgram));
    QVERIFY(m_dir.isValid());
    // A runtime folder of our own: single-instance locks of programs that
    // run elsewhere on this machine must not be seen (signctl inherits it).
    const QString runtime = m_dir.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // Owner-only permissions, because Qt expects the runtime folder to be reachable by its owner
    // alone.
    QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Set in this process's environment before any RunCtl, so the SingleInstance in portHeld and
    // every signctl child use the same folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

QString TestSignCtlE2E::Picture()
{
    const QString path = m_dir.filePath(QStringLiteral("logo.png"));
    if (!QFile::exists(path))
        Blocks(64, 64).save(path);
    return path;
}

QString TestSignCtlE2E::ProgramFile(const QByteArray &bytes, const QString &name)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
    return path;
}

void TestSignCtlE2E::Connect(VirtualCard &card, int port)
{
    // A 100 ms retry gets the card connected soon after signctl opens the port; tcpRefusals raises
    // it to keep a dropped card away.
    card.SetReconnectInterval(100);
    card.ConnectToServer(QStringLiteral("127.0.0.1"), quint16(port));
}

void TestSignCtlE2E::CheckShop(const ReceivedPlaybill &got)
{
    // IsComplete must hold before the materials are checked.
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), 2);
    CheckPages(got.Materials.at(0), TextPages(PriceContent, 64, 32));
    // CheckPages alone would pass if both lists were empty, so the received text must also have at
    // least one page.
    QVERIFY(!got.Materials.at(0).Pages.isEmpty());
    CheckPages(got.Materials.at(1), {Blocks(64, 64)});
    QCOMPARE(got.Materials.at(1).DisplayMode, 9);
}

void TestSignCtlE2E::tcpProgramFile()
{
    const int port = FreePort();
    VirtualCard card(Profile());
    // The card starts retrying at once, before signctl listens on the fresh port.
    Connect(card, port);
    const QString file = ProgramFile(ShopProgram(Picture()));
    // --wait bounds in seconds how long signctl waits for the card to connect; neverConnects shows
    // the 1-second case.
    const Result r = RunCtl({QStringLiteral("send"), file, QStringLiteral("--card"), Code, QStringLiteral("--link"),
                             QStringLiteral("tcp:127.0.0.1:%1").arg(port), QStringLiteral("--wait"), QStringLiteral("10"),
                             QStringLiteral("--json")});
    QVERIFY2(r.Code == 0, qPrintable(Why(r)));
    CheckShop(card.LastCompletePlaybill());
    // On TCP the 11 schedule characters travel as schedule bytes; the rest is the text.
    const QByteArray payload = card.LastCompletePlaybill().ProgramPayload;
    QCOMPARE(payload.size(), ShopProgramText.size());
    QVERIFY(payload.startsWith("100000001,"));
    // The first 21 characters are 100000001, (10) plus the 11 of 08:00-18:00, so mid(21) compares
    // everything from the period after the schedule onward.
    QCOMPARE(payload.mid(21), ShopProgramText.mid(21));
    QCOMPARE(r.Json.value(QStringLiteral("outcome")).toString(), QStringLiteral("sent"));
    QCOMPARE(r.Json.value(QStringLiteral("card")).toString(), Code);
    QCOMPARE(r.Json.value(QStringLiteral("link")).toString(), QStringLiteral("tcp:127.0.0.1:%1").arg(port));
    QCOMPARE(r.Json.value(QStringLiteral("materials")).toInt(), 2);
    QVERIFY(r.Json.value(QStringLiteral("items")).toInt() >= 2);
    // 64 * 64 * 3 / 8 = 1536 bytes, the logo at one bit per pixel in each of the three colour
    // planes, so the byte count must exceed that.
    QVERIFY(r.Json.value(QStringLiteral("bytes")).toDouble() > 64 * 64 * 3 / 8);
    QVERIFY(r.Json.value(QStringLiteral("seconds")).toDouble() > 0);
    // The JSON repeats the process exit code.
    QCOMPARE(r.Json.value(QStringLiteral("exit")).toInt(), 0);
    // Progress on standard error as plain lines (no terminal).
    QVERIFY(r.Err.contains(QLatin1String("Playbill been sent.")));
    QVERIFY(!r.Err.contains(QLatin1Char('\r')));
    card.DisconnectFromServer();
}

void TestSignCtlE2E::tcpText()
{
    const int port = FreePort();
    VirtualCard card(Profile());
    Connect(card, port);
    const Result r = RunCtl({QStringLiteral("send"), QStringLiteral("--text"), QStringLiteral("Hello TCP"),
                             QStringLiteral("--card"), Code, QStringLiteral("--link"), QStringLiteral("tcp:%1").arg(port),
                             QStringLiteral("--text-colour"), QStringLiteral("green"), QStringLiteral("--effect"),
                             QStringLiteral("9"), QStringLiteral("--stay"), QStringLiteral("3"), QStringLiteral("--json")});
    QVERIFY2(r.Code == 0, qPrintable(Why(r)));
    const ReceivedPlaybill &got = card.LastCompletePlaybill();
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), 1);
    QCOMPARE(got.Materials.at(0).DisplayMode, 9);
    // --effect 9 and --stay 3 arrive as the material's DisplayMode and StayTime.
    QCOMPARE(got.Materials.at(0).StayTime, 3);
    // One full-screen region of one page.
    QVERIFY(got.ProgramPayload.contains("000000016064"));
    // Text sent with --text fills the whole 128 x 64 screen, in the colour named by --text-colour.
    CheckPages(got.Materials.at(0), TextPages(QStringLiteral("clGreen^宋体^12^0^0^0^0^0^1^Hello?*TCP"), 128, 64));
    QCOMPARE(r.Json.value(QStringLiteral("materials")).toInt(), 1);

    // Stop and start playing on the same link.
    QVERIFY(card.IsPlaying());
    // stop runs first, so IsPlaying is expected false after it and true again after play; each
    // state is polled for up to 2 s.
    for (const QString &command : {QStringLiteral("stop"), QStringLiteral("play")}) {
        const Result c = RunCtl({command, QStringLiteral("--card"), Code, QStringLiteral("--link"),
                                 QStringLiteral("tcp:%1").arg(port), QStringLiteral("--wait"), QStringLiteral("10"),
                                 QStringLiteral("--json")});
        QVERIFY2(c.Code == 0, qPrintable(Why(c)));
        // Commands that carry no content report the outcome written rather than sent.
        QCOMPARE(c.Json.value(QStringLiteral("outcome")).toString(), QStringLiteral("written"));
        QTRY_COMPARE_WITH_TIMEOUT(card.IsPlaying(), command == QLatin1String("play"), 2000);
    }
    card.DisconnectFromServer();
}

void TestSignCtlE2E::tcpRefusals_data()
{
    // Columns: the fault to inject, the expected exit code, the JSON outcome and the start of the
    // message. A refusal or an exception gives exit 4; a silent or lost card gives 6.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("message");
    QTest::newRow("exception") << "exception" << 4 << "exception" << "Abnormal, sent out.";
    QTest::newRow("firmware below 52") << "firmware" << 4 << "refused" << "The current version of the control c";
    QTest::newRow("silent after the program") << "silent" << 6 << "watchdog" << "Communication exception. Failed to send!";
    QTest::newRow("connection lost") << "disconnect" << 6 << "failed" << "Fail to send the program!";
}

void TestSignCtlE2E::tcpRefusals()
{
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QString, outcome);
    QFETCH(QString, message);
    const int port = FreePort();
    CardProfile profile = Profile();
    // The firmware fault lives in the profile, below the 52 the row name gives; the other faults
    // are switched on in the card after it is made.
    if (fault == QLatin1String("firmware"))
        profile.FirmwareVersion = 51;
    VirtualCard card(profile);
    if (fault == QLatin1String("exception"))
        card.Faults().ExceptionOnContentFrame = 1;
    else if (fault == QLatin1String("silent"))
        card.Faults().SilentAfterProgram = true;
    else if (fault == QLatin1String("disconnect"))
        card.Faults().DisconnectAfterContentFrames = 1;
    Connect(card, port);
    // A card that dropped its connection stays away.
    if (fault == QLatin1String("disconnect"))
        connect(&card, &VirtualCard::Connected, &card, [&card] { card.SetReconnectInterval(60000); });
    const Result r = RunCtl({QStringLiteral("send"), QStringLiteral("--text"), QStringLiteral("x y z"), QStringLiteral("--card"),
                             Code, QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(port),
                             QStringLiteral("--wait"), QStringLiteral("10"), QStringLiteral("--json")});
    QVERIFY2(r.Code == code, qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("outcome")).toString(), outcome);
    QVERIFY2(r.Json.value(QStringLiteral("message")).toString().startsWith(message), qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("exit")).toInt(), code);
    // Whatever the fault, the card must hold no playbill.
    QVERIFY(!card.HasPlaybill());
    card.DisconnectFromServer();
}

void TestSignCtlE2E::programFolderByName()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("prgFiles")));
    QFile prg(folder.filePath(QStringLiteral("prgFiles/front.prg")));
    QVERIFY(prg.open(QIODevice::WriteOnly));
    prg.write(ShopProgram(Picture()));
    prg.close();
    QFile ini(folder.filePath(QStringLiteral("SetCfg.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Only Front door is asked for. Its line gives the program path with a backslash and the inner
    // code Code, so the run passes only if signctl finds prgFiles/front.prg in the folder, and the
    // JSON must report the name as card and Code as inner_code. Hall's program file is never
    // written.
    ini.write("[CardsInfo]\r\nHall=64,32,prgFiles\\hall.prg,9_9_9_9_9_9_9_9,,,60\r\n"
              "Front door=128,64,prgFiles\\front.prg,1_2_3_4_5_6_7_8,,,60\r\n"
              "[NetDelayTime]\r\nNetDelayTime=20\r\n");
    ini.close();
    const int port = FreePort();
    VirtualCard card(Profile());
    Connect(card, port);
    const Result r = RunCtl({QStringLiteral("send"), QStringLiteral("--program-dir"), folder.path(), QStringLiteral("--card"),
                             QStringLiteral("Front door"), QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(port),
                             QStringLiteral("--json")});
    QVERIFY2(r.Code == 0, qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("card")).toString(), QStringLiteral("Front door"));
    QCOMPARE(r.Json.value(QStringLiteral("inner_code")).toString(), Code);
    CheckShop(card.LastCompletePlaybill());
    // A name the folder does not know.
    const Result unknown = RunCtl({QStringLiteral("send"), QStringLiteral("--program-dir"), folder.path(),
                                   QStringLiteral("--card"), QStringLiteral("Back door"), QStringLiteral("--link"),
                                   QStringLiteral("tcp:127.0.0.1:%1").arg(port)});
    // An unknown card name gives exit 3, the same code neverConnects gets for a card that never
    // appears.
    QVERIFY2(unknown.Code == 3, qPrintable(Why(unknown)));
    QVERIFY(unknown.Err.contains(QLatin1String("Back door")));
    card.DisconnectFromServer();
}

void TestSignCtlE2E::neverConnects()
{
    // No card is created, so nothing ever connects to signctl on this port.
    const int port = FreePort();
    const Result r = RunCtl({QStringLiteral("send"), QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--card"),
                             Code, QStringLiteral("--link"), QStringLiteral("tcp:127.0.0.1:%1").arg(port),
                             QStringLiteral("--wait"), QStringLiteral("1"), QStringLiteral("--json")});
    QVERIFY2(r.Code == 3, qPrintable(Why(r)));
    // At least the 1-second wait, with room up to 8 s for start-up and shutdown.
    QVERIFY2(r.Ms >= 1000 && r.Ms < 8000, qPrintable(QString::number(r.Ms)));
    QCOMPARE(r.Json.value(QStringLiteral("outcome")).toString(), QStringLiteral("not_connected"));
    // The message names the inner code that never connected.
    QVERIFY(r.Json.value(QStringLiteral("message")).toString().contains(Code));
}

void TestSignCtlE2E::damagedProgramFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("named");   // besides the file itself
    QTest::newRow("region beyond the screen") << ShopProgram(QStringLiteral("/x.png"), 200) << QString();
    // The explicit length keeps the embedded zero bytes, which a plain C string would cut off.
    QTest::newRow("not a program file") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage,,,\n", 24) << QString();
    // When the picture file is missing, the message names the Logo material in quotes.
    QTest::newRow("picture missing") << ShopProgram(QStringLiteral("/nonexistent/logo.png")) << QStringLiteral("\"Logo\"");
}

void TestSignCtlE2E::damagedProgramFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, named);
    const QString file = ProgramFile(bytes, QStringLiteral("damaged.prg"));
    const int port = FreePort();
    VirtualCard card(Profile());
    Connect(card, port);
    const Result r = RunCtl({QStringLiteral("send"), file, QStringLiteral("--card"), Code, QStringLiteral("--link"),
                             QStringLiteral("tcp:127.0.0.1:%1").arg(port), QStringLiteral("--json")});
    // Every row ends with exit 5 and outcome conversion_failed, and the message names the program
    // file.
    QVERIFY2(r.Code == 5, qPrintable(Why(r)));
    const QString message = r.Json.value(QStringLiteral("message")).toString();
    QVERIFY2(message.contains(file), qPrintable(message));
    if (!named.isEmpty())
        QVERIFY2(message.contains(named), qPrintable(message));
    QCOMPARE(r.Json.value(QStringLiteral("outcome")).toString(), QStringLiteral("conversion_failed"));
    QVERIFY(r.Err.contains(file));
    // Nothing reached the card.
    QVERIFY(card.Playbill().ProgramPayload.isEmpty());
    card.DisconnectFromServer();
}

void TestSignCtlE2E::portHeld_data()
{
    QTest::addColumn<bool>("signstudioRunning");
    QTest::addColumn<QString>("hint");
    QTest::newRow("another program") << false << "another program uses the port";
    // The hint text must differ depending on whether signstudio's single-instance lock is held.
    QTest::newRow("signstudio") << true << "signstudio is running and holds the card server port";
}

void TestSignCtlE2E::portHeld()
{
    QFETCH(bool, signstudioRunning);
    QFETCH(QString, hint);
    // signstudio's single-instance lock, as a running signstudio holds it.
    SingleInstance signstudio(QStringLiteral("hkOneCopy"));
    if (signstudioRunning)
        QVERIFY(signstudio.TryAcquire());
    // other takes the port first, so the cards command cannot listen there and fails with exit 6
    // and outcome link_failed.
    QTcpServer other;
    QVERIFY(other.listen(QHostAddress::LocalHost, 0));
    const Result r = RunCtl({QStringLiteral("cards"), QStringLiteral("--link"),
                             QStringLiteral("tcp:127.0.0.1:%1").arg(other.serverPort()), QStringLiteral("--json")});
    QVERIFY2(r.Code == 6, qPrintable(Why(r)));
    QVERIFY(r.Json.value(QStringLiteral("message")).toString().contains(QLatin1String("cannot listen")));
    QVERIFY2(r.Json.value(QStringLiteral("message")).toString().contains(hint), qPrintable(Why(r)));
    QCOMPARE(r.Json.value(QStringLiteral("outcome")).toString(), QStringLiteral("link_failed"));
}

void TestSignCtlE2E::deviceMissing()
{
    // A serial device that does not exist also fails the link with exit 6.
    const Result r = RunCtl({QStringLiteral("play"), QStringLiteral("--card"), Code, QStringLiteral("--link"),
                             QStringLiteral("serial:/dev/nonexistent-line:9600"), QStringLiteral("--json")});
    QVERIFY2(r.Code == 6, qPrintable(Why(r)));
    QVERIFY(r.Json.value(QStringLiteral("message")).toString().contains(QLatin1String("no such device")));
}

void TestSignCtlE2E::serialLine()
{
    VirtualCard card(Profile());
    // OpenPty returns the pty path signctl opens as its serial device; an empty path means no pty
    // was made.
    const QString path = card.OpenPty(false);
    QVERIFY(!path.isEmpty());
    const QString link = QStringLiteral("serial:%1:115200").arg(path);
    const QString file = ProgramFile(ShopProgram(Picture()));
    // The card answers its identify frame: its screen comes from there.
    const Result r = RunCtl({QStringLiteral("send"), file, QStringLiteral("--card"), QStringLiteral("Counter"),
                             QStringLiteral("--link"), link, QStringLiteral("--net-delay"), QStringLiteral("20"),
                             QStringLiteral("--json")});
    // The --card value Counter is a name that no folder knows, yet the run succeeds and reports
    // Code as inner_code, so on a serial line the card that answers is the one used.
    QVERIFY2(r.Code == 0, qPrintable(Why(r)));
    CheckShop(card.LastCompletePlaybill());
    // The card records which kind of link delivered the playbill.
    QCOMPARE(card.LastCompletePlaybill().Link, QStringLiteral("serial"));
    QCOMPARE(r.Json.value(QStringLiteral("inner_code")).toString(), Code);

    // The spy is set up before clock runs so the ClockSet emission is not missed; its first
    // argument is the time that was sent.
    QSignalSpy clock(&card, &VirtualCard::ClockSet);
    const Result c = RunCtl({QStringLiteral("clock"), QStringLiteral("--card"), QStringLiteral("Counter"),
                             QStringLiteral("--link"), link});
    QVERIFY2(c.Code == 0, qPrintable(Why(c)));
    QTRY_COMPARE_WITH_TIMEOUT(clock.size(), 1, 2000);
    // Within 5 s of now: signctl sends this machine's current time.
    QVERIFY(qAbs(clock.first().first().toDateTime().secsTo(QDateTime::currentDateTime())) < 5);

    const Result p = RunCtl({QStringLiteral("params"), QStringLiteral("--card"), QStringLiteral("Counter"),
                             QStringLiteral("--link"), link, QStringLiteral("--json")});
    QVERIFY2(p.Code == 0, qPrintable(Why(p)));
    const QJsonObject params = p.Json.value(QStringLiteral("params")).toObject();
    QCOMPARE(params.value(QStringLiteral("width")).toInt(), 128);
    QCOMPARE(params.value(QStringLiteral("height")).toInt(), 64);

    // cards lists what answers on the line: exactly one card with the profile's size and inner
    // code, with colour full for this three-plane profile.
    const Result cards = RunCtl({QStringLiteral("cards"), QStringLiteral("--link"), link, QStringLiteral("--json")});
    QVERIFY2(cards.Code == 0, qPrintable(Why(cards)));
    const QJsonArray list = cards.Json.value(QStringLiteral("cards")).toArray();
    QCOMPARE(list.size(), 1);
    const QJsonObject listed = list.first().toObject();
    QCOMPARE(listed.value(QStringLiteral("inner_code")).toString(), Code);
    QCOMPARE(listed.value(QStringLiteral("width")).toInt(), 128);
    QCOMPARE(listed.value(QStringLiteral("height")).toInt(), 64);
    QCOMPARE(listed.value(QStringLiteral("colour")).toString(), QStringLiteral("full"));
    QCOMPARE(listed.value(QStringLiteral("version")).toInt(), 60);
}

void TestSignCtlE2E::silentLine()
{
    // A line with no card on it: nobody answers the identify frame.
    SerialBus line(false);
    QVERIFY(line.Open());
    const Result r = RunCtl({QStringLiteral("send"), QStringLiteral("--text"), QStringLiteral("x"), QStringLiteral("--card"),
                             QStringLiteral("Nobody"), QStringLiteral("--link"),
                             QStringLiteral("serial:%1:9600").arg(line.DevicePath()), QStringLiteral("--json")});
    // With no answer signctl cannot learn the screen size, so it exits 3 and points at --width.
    QVERIFY2(r.Code == 3, qPrintable(Why(r)));
    QVERIFY(r.Json.value(QStringLiteral("message")).toString().contains(QLatin1String("--width")));
    // The 3-second lower bound shows that signctl waits at least that long for an answer before
    // giving up.
    QVERIFY2(r.Ms >= 3000 && r.Ms < 10000, qPrintable(QString::number(r.Ms)));
}

void TestSignCtlE2E::busWithTwoCards()
{
    SerialBus bus(true);
    QVERIFY(bus.Open());
    bus.SetWriteGap(20);
    VirtualCard first(Profile());
    // Profile(1) must give the second card a different inner code, checked below, so the two cards
    // on the bus can be told apart.
    VirtualCard second(Profile(1));
    first.AttachToBus(&bus);
    second.AttachToBus(&bus);
    const QString link = QStringLiteral("rs485:%1:115200").arg(bus.DevicePath());
    const QString secondCode = second.Profile().InnerCodeText();
    QVERIFY(secondCode != Code);

    const Result text = RunCtl({QStringLiteral("send"), QStringLiteral("--text"), QStringLiteral("Platform 2"),
                                QStringLiteral("--card"), secondCode, QStringLiteral("--link"), link,
                                QStringLiteral("--net-delay"), QStringLiteral("30"), QStringLiteral("--json")});
    QVERIFY2(text.Code == 0, qPrintable(Why(text)));
    // Only the addressed card takes the text; the other must stay without a playbill.
    QVERIFY(second.HasPlaybill());
    QVERIFY(!first.HasPlaybill());
    CheckPages(second.LastCompletePlaybill().Materials.value(0),
               TextPages(QStringLiteral("clRed^宋体^12^0^0^0^0^0^1^Platform?*2"), 128, 64));

    const QString file = ProgramFile(ShopProgram(Picture()));
    const Result prg = RunCtl({QStringLiteral("send"), file, QStringLiteral("--card"), Code, QStringLiteral("--link"), link,
                               QStringLiteral("--net-delay"), QStringLiteral("30"), QStringLiteral("--json")});
    QVERIFY2(prg.Code == 0, qPrintable(Why(prg)));
    // The bus carries the program text with the schedule as text.
    QCOMPARE(first.LastCompletePlaybill().ProgramPayload, ShopProgramText);
    CheckShop(first.LastCompletePlaybill());
    // The second card still holds its one text material, so the program sent to the first card did
    // not reach it.
    QCOMPARE(second.LastCompletePlaybill().Materials.size(), 1);

    QVERIFY(first.IsPlaying() && second.IsPlaying());
    const Result stop = RunCtl({QStringLiteral("stop"), QStringLiteral("--card"), secondCode, QStringLiteral("--link"), link});
    QVERIFY2(stop.Code == 0, qPrintable(Why(stop)));
    QTRY_VERIFY_WITH_TIMEOUT(!second.IsPlaying(), 2000);
    // Stopping the second card leaves the first one playing.
    QVERIFY(first.IsPlaying());
}

// QTEST_MAIN creates the application object whose event loop RunCtl and the QTRY checks turn.
QTEST_MAIN(TestSignCtlE2E)
#include "tst_signctle2e.moc"
