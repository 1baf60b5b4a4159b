// cardsetup's command line against virtualcard programs on loopback
// addresses: search, show by MAC and by IP, set with restart and read-back,
// a card that does not take the values, and the refusals.

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

// Both paths are built from SIGN_BINARY_DIR, given at build time.
const QString CardSetup = QStringLiteral(SIGN_BINARY_DIR "/cardsetup/cardsetup");
const QString VirtualCardProgram = QStringLiteral(SIGN_BINARY_DIR "/virtualcard/virtualcard");

struct Result
{
    // Stays -1 when Run times out or the program does not exit normally.
    int Code = -1;
    QString Out;
    QString Err;
};

} // namespace

class TestSetupCliE2e : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void help();
    void search();
    void show_data();
    void show();
    void setByMac();
    void setByIpOldFirmware();
    void cardThatDoesNotTakeValues();
    void dhcpModel();
    void refusals_data();
    void refusals();

private:
    void StartCard(const QStringList &args);
    Result Run(const QStringList &args, int timeoutMs = 30000);

    // Given to every cardsetup run as SIGN_PROGRAM_DIR, and shared by all runs in this test case.
    QTemporaryDir m_dir;
    // Held through unique_ptr because QProcess can be neither copied nor moved.
    std::vector<std::unique_ptr<QProcess>> m_cards;
};

void TestSetupCliE2e::initTestCase()
{
    QVERIFY(QFile::exists(CardSetup));
    QVERIFY(QFile::exists(VirtualCardProgram));
    // Four cards with distinct loopback addresses and MACs: two on firmware 60, one on firmware
    // 53, one that ignores writes and one with DHCP.
    StartCard({QStringLiteral("--udp-address"), QStringLiteral("127.0.0.2"), QStringLiteral("--mac"), QStringLiteral("00:A0:C0:01:02:03"),
               QStringLiteral("--firmware"), QStringLiteral("60")});
    StartCard({QStringLiteral("--udp-address"), QStringLiteral("127.0.0.3"), QStringLiteral("--mac"), QStringLiteral("00:A0:C0:01:02:04"),
               QStringLiteral("--firmware"), QStringLiteral("53")});
    StartCard({QStringLiteral("--udp-address"), QStringLiteral("127.0.0.5"), QStringLiteral("--mac"), QStringLiteral("00:A0:C0:01:02:05"),
               QStringLiteral("--firmware"), QStringLiteral("60"), QStringLiteral("--ignore-writes")});
    StartCard({QStringLiteral("--udp-address"), QStringLiteral("127.0.0.6"), QStringLiteral("--mac"), QStringLiteral("00:A0:C0:01:02:06"),
               QStringLiteral("--firmware"), QStringLiteral("60"), QStringLiteral("--dhcp")});
}

void TestSetupCliE2e::cleanupTestCase()
{
    for (auto &p : m_cards) {
        // Asks each card to quit, kills it after 3 seconds if it has not, then waits again so the
        // process is reaped.
        p->terminate();
        if (!p->waitForFinished(3000))
            p->kill();
        p->waitForFinished(3000);
    }
}

void TestSetupCliE2e::StartCard(const QStringList &args)
{
    auto p = std::make_unique<QProcess>();
    p->setProgram(VirtualCardProgram);
    // Every card gets a 500 ms restart and runs quietly, whatever args says.
    p->setArguments(args + QStringList{QStringLiteral("--restart-ms"), QStringLiteral("500"), QStringLiteral("--quiet")});
    p->start();
    QVERIFY(p->waitForStarted(5000));
    // The program prints its summary once its links are open.
    QTRY_VERIFY_WITH_TIMEOUT(p->bytesAvailable() > 0 || p->state() != QProcess::Running, 5000);
    QCOMPARE(p->state(), QProcess::Running);
    m_cards.push_back(std::move(p));
}

Result TestSetupCliE2e::Run(const QStringList &args, int timeoutMs)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The directory path is given with a trailing slash.
    env.insert(QStringLiteral("SIGN_PROGRAM_DIR"), m_dir.path() + QLatin1Char('/'));
    p.setProcessEnvironment(env);
    // The last value of an option counts: a test may give its own.
    p.start(CardSetup, QStringList{QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--broadcast"),
                                   QStringLiteral("127.255.255.255")} + args);
    Result r;
    if (!p.waitForFinished(timeoutMs)) {
        // After a kill the output is not read; Code stays -1 and Err holds "timed out".
        p.kill();
        p.waitForFinished();
        r.Err = QStringLiteral("timed out");
        return r;
    }
    r.Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

void TestSetupCliE2e::help()
{
    const Result r = Run({QStringLiteral("--help")});
    QCOMPARE(r.Code, 0);
    QVERIFY(r.Out.contains(QStringLiteral("Exit codes")));
    QVERIFY(r.Out.contains(QStringLiteral("--set MAC|IP")));
    QVERIFY(r.Out.contains(QStringLiteral("server-port")));
}

void TestSetupCliE2e::search()
{
    const Result r = Run({QStringLiteral("--search"), QStringLiteral("--json")});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    const QJsonArray cards = QJsonDocument::fromJson(r.Out.toUtf8()).array();
    QSet<QString> seen;
    for (const QJsonValue &v : cards) {
        const QJsonObject o = v.toObject();
        // Two-argument arg fills %1 and %2, then each following arg fills the next free marker.
        seen << QStringLiteral("%1 %2 %3 %4").arg(o.value(QStringLiteral("mac")).toString(), o.value(QStringLiteral("ip")).toString())
                    .arg(o.value(QStringLiteral("version")).toInt())
                    .arg(o.value(QStringLiteral("serverIp")).toString());
    }
    // Each card answered ten broadcasts and is listed once.
    QCOMPARE(cards.size(), 4);
    // The server IP is the address cardsetup is bound to.
    QVERIFY(seen.contains(QStringLiteral("00:A0:C0:01:02:03 127.0.0.2 60 127.0.0.1")));
    QVERIFY(seen.contains(QStringLiteral("00:A0:C0:01:02:04 127.0.0.3 53 127.0.0.1")));
    QVERIFY(seen.contains(QStringLiteral("00:A0:C0:01:02:05 127.0.0.5 60 127.0.0.1")));
    QCOMPARE(cards.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("TARVO"));
}

void TestSetupCliE2e::show_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("version");
    // A MAC in lowercase with hyphens still finds the card.
    QTest::newRow("by MAC") << "00-a0-c0-01-02-03" << "00:A0:C0:01:02:03" << "60";
    QTest::newRow("old firmware by IP") << "127.0.0.3" << "00:A0:C0:01:02:04" << "53";
}

void TestSetupCliE2e::show()
{
    QFETCH(QString, target);
    QFETCH(QString, mac);
    QFETCH(QString, version);
    const Result r = Run({QStringLiteral("--show"), target});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    const QStringList lines = r.Out.split(QLatin1Char('\n'));
    QVERIFY(lines.contains(QStringLiteral("mac=") + mac));
    QVERIFY(lines.contains(QStringLiteral("version=") + version));
    QVERIFY(lines.contains(QStringLiteral("width=64")));
    QVERIFY(lines.contains(QStringLiteral("height=32")));
    QVERIFY(lines.contains(QStringLiteral("server-port=8900")));
    QVERIFY(lines.contains(QStringLiteral("interface=client")));
}

void TestSetupCliE2e::setByMac()
{
    // The IP change takes effect after the restart, so the read-back at 941 must use the new
    // address.
    Result r = Run({QStringLiteral("--set"), QStringLiteral("00:A0:C0:01:02:03"), QStringLiteral("ip=127.0.0.12"),
                    QStringLiteral("width=320"), QStringLiteral("height=48"), QStringLiteral("row-order=no138")});
    QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
    QVERIFY(r.Out.contains(QStringLiteral("took the new settings")));
    r = Run({QStringLiteral("--show"), QStringLiteral("127.0.0.12"), QStringLiteral("--json")});
    QVERIFY2(r.Code == 0, qPrintable(r.Err));
    const QJsonObject o = QJsonDocument::fromJson(r.Out.toUtf8()).object();
    // In the JSON output, values are strings, numbers included.
    QCOMPARE(o.value(QStringLiteral("width")).toString(), QStringLiteral("320"));
    QCOMPARE(o.value(QStringLiteral("height")).toString(), QStringLiteral("48"));
    QCOMPARE(o.value(QStringLiteral("row-order")).toString(), QStringLiteral("no138"));
    QCOMPARE(o.value(QStringLiteral("mac")).toString(), QStringLiteral("00:A0:C0:01:02:03"));
}

void TestSetupCliE2e::setByIpOldFirmware()
{
    // The old-firmware card is addressed by IP and gets serial interface settings.
    const Result r = Run({QStringLiteral("--set"), QStringLiteral("127.0.0.3"), QStringLiteral("server-port=9100"),
                          QStringLiteral("interface=serial"), QStringLiteral("baud=38400")});
    QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
    const Result after = Run({QStringLiteral("--show"), QStringLiteral("127.0.0.3")});
    QVERIFY(after.Out.split(QLatin1Char('\n')).contains(QStringLiteral("server-port=9100")));
    QVERIFY(after.Out.split(QLatin1Char('\n')).contains(QStringLiteral("baud=38400")));
}

void TestSetupCliE2e::cardThatDoesNotTakeValues()
{
    const Result r = Run({QStringLiteral("--set"), QStringLiteral("127.0.0.5"), QStringLiteral("width=128")});
    // Exit code 4 means the card answered but kept its old values. The error names each value with
    // what the card reports, as 965 checks.
    QCOMPARE(r.Code, 4);
    QVERIFY2(r.Err.contains(QStringLiteral("did not take")), qPrintable(r.Err));
    QVERIFY(r.Err.contains(QStringLiteral("width=128 (card says 64)")));
}

void TestSetupCliE2e::dhcpModel()
{
    // --dhcp enables the DHCP-only settings server-by, domain, dns-mode and dns.
    const Result r = Run({QStringLiteral("--set"), QStringLiteral("00:A0:C0:01:02:06"), QStringLiteral("--dhcp"),
                          QStringLiteral("server-by=domain"), QStringLiteral("domain=led.example.com"),
                          QStringLiteral("dns-mode=manual"), QStringLiteral("dns=8.8.4.4")});
    QVERIFY2(r.Code == 0, qPrintable(r.Out + r.Err));
    const Result after = Run({QStringLiteral("--show"), QStringLiteral("127.0.0.6"), QStringLiteral("--dhcp")});
    const QStringList lines = after.Out.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("server-by=domain")), qPrintable(after.Out));
    QVERIFY(lines.contains(QStringLiteral("domain=led.example.com")));
    QVERIFY(lines.contains(QStringLiteral("dns=8.8.4.4")));
    // dns-mode=manual is shown back as config=manual.
    QVERIFY(lines.contains(QStringLiteral("config=manual")));
    // Without the feature the same card shows no DHCP settings.
    const Result plain = Run({QStringLiteral("--show"), QStringLiteral("127.0.0.6")});
    QVERIFY(!plain.Out.contains(QStringLiteral("domain=")));
}

void TestSetupCliE2e::refusals_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Expected exit codes: 2 for bad usage, 3 when no card answers, 1 when binding fails.
    QTest::newRow("no command") << QStringList{QStringLiteral("--json")} << 2 << "one of --search";
    QTest::newRow("two commands") << QStringList{QStringLiteral("--search"), QStringLiteral("--show"), QStringLiteral("127.0.0.2")} << 2 << "one of --search";
    QTest::newRow("unknown key") << QStringList{QStringLiteral("--set"), QStringLiteral("127.0.0.2"), QStringLiteral("size=3")} << 2 << "unknown setting";
    QTest::newRow("port too big") << QStringList{QStringLiteral("--set"), QStringLiteral("127.0.0.2"), QStringLiteral("server-port=65536")} << 2 << "server-port takes";
    QTest::newRow("bad target") << QStringList{QStringLiteral("--show"), QStringLiteral("card7")} << 2 << "neither a MAC";
    QTest::newRow("nobody there") << QStringList{QStringLiteral("--show"), QStringLiteral("127.0.0.9")} << 3 << "answered the search";
    QTest::newRow("address not on this machine") << QStringList{QStringLiteral("--search"), QStringLiteral("--bind"), QStringLiteral("192.0.2.1")} << 1 << "cannot bind";
    QTest::newRow("bad broadcast") << QStringList{QStringLiteral("--search"), QStringLiteral("--broadcast"), QStringLiteral("everyone")} << 2 << "--broadcast takes";
    // A domain is refused without --dhcp.
    QTest::newRow("domain without DHCP") << QStringList{QStringLiteral("--set"), QStringLiteral("127.0.0.2"), QStringLiteral("domain=a.b")} << 2 << "DHCP";
}

void TestSetupCliE2e::refusals()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, text);
    const Result r = Run(args);
    QCOMPARE(r.Code, code);
    QVERIFY2(r.Err.contains(text), qPrintable(r.Err));
}

// QTEST_GUILESS_MAIN runs the slots without a GUI application. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestSetupCliE2e)
#include "tst_setupclie2e.moc"
