/*
 * Tests the adapter helpers: MAC formatting, reading default gateways from route table text,
 * building the adapter list from interface snapshots, choosing the host address, and the live
 * AdapterList of this machine. The last slot runs this same executable again inside new network
 * and mount namespaces made by unshare. There an environment variable makes that slot only print
 * the host address it finds. The moc include at the end is needed because the Q_OBJECT class is
 * declared in this .cpp file.
 */
#include "common/net/adapterinfo.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cstdio>

class TestAdapterInfo : public QObject
{
    Q_OBJECT
private slots:
    void macText_data();
    void macText();
    void defaultGateways();
    void adapterRules();
    void liveListKeepsItsPromises();
    void hostAddressIsTheFirstAdapter_data();
    void hostAddressIsTheFirstAdapter();
    void hostNameMappedToLoopbackIsNotTheHostAddress();
};

void TestAdapterInfo::macText_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // Colons become hyphens and hex digits are uppercased; an empty MAC stays empty.
    QTest::newRow("lower") << "00:1a:2b:3c:4d:5e" << "00-1A-2B-3C-4D-5E";
    QTest::newRow("upper") << "AA:BB:CC:DD:EE:FF" << "AA-BB-CC-DD-EE-FF";
    QTest::newRow("none") << "" << "";
}

void TestAdapterInfo::macText()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(MacWithHyphens(raw), expected);
}

void TestAdapterInfo::defaultGateways()
{
    // This text is in the form of /proc/net/route, where addresses are little-endian hex. For
    // example, 0101A8C0 read byte by byte from the end gives 192.168.1.1. Flags 0003 carries the
    // gateway flag and 0001 does not.
    const QByteArray route =
        "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
        "eth0\t00000000\t0101A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "eth0\t0001A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n"
        "eth0\t00000000\t FE01A8C0\t0003\t0\t0\t200\t00000000\t0\t0\t0\n"
        "wlan0\t00000000\t010A0A0A\t0001\t0\t0\t600\t00000000\t0\t0\t0\n" // no gateway flag
        "eth1\t00000000\t0100000A\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        "garbage line\n";
    const QMap<QString, QString> g = ParseDefaultGateways(route);
    QCOMPARE(g.value("eth0"), QString("192.168.1.1")); // the first default route wins
    QCOMPARE(g.value("eth1"), QString("10.0.0.1"));
    QVERIFY(!g.contains("wlan0"));
    // Only two entries remain. wlan0 lacks the gateway flag, the 0001A8C0 line has a non-zero
    // destination so it is not a default route, the later eth0 route is not taken, and the garbage
    // line is skipped.
    QCOMPARE(g.size(), 2);
}

void TestAdapterInfo::adapterRules()
{
    using A = InterfaceSnapshot::Address;
    InterfaceSnapshot lo{1, "lo", "lo", true, true, "00:00:00:00:00:00",
                         {A{QHostAddress("127.0.0.1"), QHostAddress("255.0.0.0")}}};
    InterfaceSnapshot eth0{2, "eth0", "eth0", true, false, "00:1a:2b:3c:4d:5e",
                           {A{QHostAddress("fe80::1"), QHostAddress("ffff:ffff:ffff:ffff::")},
                            A{QHostAddress("192.168.1.20"), QHostAddress("255.255.255.0")},
                            A{QHostAddress("192.168.1.21"), QHostAddress("255.255.0.0")}}};
    InterfaceSnapshot down{3, "eth1", "eth1", false, false, "00:1a:2b:3c:4d:5f",
                           {A{QHostAddress("10.0.0.2"), QHostAddress("255.0.0.0")}}};
    InterfaceSnapshot v6only{4, "eth2", "eth2", true, false, "00:1a:2b:3c:4d:60",
                             {A{QHostAddress("fe80::2"), QHostAddress("ffff:ffff:ffff:ffff::")}}};
    InterfaceSnapshot wlan{5, "wlan0", QString(200, QLatin1Char('w')), true, false, "aa:bb:cc:dd:ee:ff",
                           {A{QHostAddress("10.1.2.3"), QHostAddress("255.255.0.0")}}};

    // The second map gives gateways and the third DHCP servers, both keyed by interface name.
    const QList<TAdapterInfo> list = BuildAdapterList({lo, eth0, down, v6only, wlan},
                                                      {{"eth0", "192.168.1.1"}},
                                                      {{"wlan0", "10.1.0.1"}});
    // lo, the eth1 snapshot (the only one with false as its first flag) and the IPv6-only eth2 are
    // left out. Ids are renumbered 1 and 2 in list order; the snapshot numbers 2 and 5 are not
    // kept.
    QCOMPARE(list.size(), 2);
    // An adapter with two addresses is listed once, with its first IPv4 address.
    QCOMPARE(list[0].AdapterId, 1);
    QCOMPARE(list[0].AdapterDescription, QString("eth0"));
    QCOMPARE(list[0].AdapterIP, QString("192.168.1.20"));
    QCOMPARE(list[0].AdapterMask, QString("255.255.255.0"));
    QCOMPARE(list[0].AdapterGateway, QString("192.168.1.1"));
    QCOMPARE(list[0].AdapterMac, QString("00-1A-2B-3C-4D-5E"));
    QCOMPARE(list[0].DhcpEnabled, false);
    QCOMPARE(list[1].AdapterId, 2);
    // The 200-character description comes back 132 characters long.
    QCOMPARE(list[1].AdapterDescription.size(), 132);
    // wlan0 has no entry in the gateway map.
    QCOMPARE(list[1].AdapterGateway, QString());
    // A DHCP-server entry for the interface is what marks it DHCP-enabled here.
    QCOMPARE(list[1].DhcpEnabled, true);
    QCOMPARE(list[1].DhcpServer, QString("10.1.0.1"));
}

void TestAdapterInfo::liveListKeepsItsPromises()
{
    // Whatever this machine has: no loopback, every entry IPv4 with a MAC in
    // hyphen form and ids counting from 1.
    const AdapterListResult r = AdapterList();
    QVERIFY(r.error.isEmpty());
    for (int i = 0; i < r.adapters.size(); ++i) {
        const TAdapterInfo &a = r.adapters.at(i);
        // Ids run 1, 2, 3… with no gaps.
        QCOMPARE(a.AdapterId, i + 1);
        QVERIFY(!a.AdapterIP.startsWith("127."));
        QVERIFY(QHostAddress(a.AdapterIP).protocol() == QAbstractSocket::IPv4Protocol);
        QVERIFY(!a.AdapterMac.contains(':'));
    }
}

void TestAdapterInfo::hostAddressIsTheFirstAdapter_data()
{
    QTest::addColumn<QStringList>("ips");
    QTest::addColumn<QString>("host");
    // With no adapters the host address falls back to loopback. The last row shows that adapters
    // with an empty address are skipped.
    QTest::newRow("no adapter") << QStringList() << "127.0.0.1";
    QTest::newRow("one adapter") << QStringList{"192.168.1.20"} << "192.168.1.20";
    QTest::newRow("first of two") << QStringList{"10.0.0.5", "192.168.1.20"} << "10.0.0.5";
    QTest::newRow("first with an address") << QStringList{"", "172.16.0.9"} << "172.16.0.9";
}

void TestAdapterInfo::hostAddressIsTheFirstAdapter()
{
    QFETCH(QStringList, ips);
    QFETCH(QString, host);
    // Only AdapterIP is set; every other field keeps its default.
    QList<TAdapterInfo> adapters;
    for (const QString &ip : ips) {
        TAdapterInfo a;
        a.AdapterIP = ip;
        adapters.append(a);
    }
    QCOMPARE(HostAddressOf(adapters), host);
}

// In a namespace of its own with one adapter at 192.168.1.20 and a hosts
// file that maps the host name to 127.0.1.1, as Debian writes it: the host
// address is the adapter's. This test executable is run again in there and
// prints what it finds.
void TestAdapterInfo::hostNameMappedToLoopbackIsNotTheHostAddress()
{
    // Child mode: when the script below runs this executable again with the variable set, the slot
    // only prints its finding for the parent to read.
    if (qEnvironmentVariableIsSet("SIGN_PRINT_HOST_ADDRESS")) {
        std::printf("HOST=%s\n", qPrintable(HostAddress()));
        return;
    }
    const QString script = QStringLiteral(
        "set -e; ip link set lo up; ip link add sgn0 type veth peer name sgn1; "
        "ip addr add 192.168.1.20/24 dev sgn0; ip link set sgn0 up; ip link set sgn1 up; "
        "h=$(mktemp); printf '127.0.0.1 localhost\\n127.0.1.1 %s\\n' \"$(hostname)\" > \"$h\"; "
        "mount --bind \"$h\" /etc/hosts; getent hosts \"$(hostname)\"; "
        "SIGN_PRINT_HOST_ADDRESS=1 \"$0\" hostNameMappedToLoopbackIsNotTheHostAddress");
    QProcess p;
    // With sh -c, the argument after the script becomes $0, so the script can run this executable
    // by that name.
    p.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("--mount"), QStringLiteral("sh"),
                                       QStringLiteral("-c"), script, QCoreApplication::applicationFilePath()});
    QVERIFY(p.waitForFinished(20000));
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    // The test is skipped only when the shell failed before getent printed the loopback mapping,
    // meaning the namespace could not be built. A later failure is still reported by the checks
    // below.
    if (p.exitCode() != 0 && !out.contains(QLatin1String("127.0.1.1")))
        QSKIP(qPrintable(QStringLiteral("cannot make a namespace with a veth pair here: ") + err.trimmed()));
    // The name does resolve to loopback in there, and is not taken.
    QVERIFY2(out.contains(QLatin1String("127.0.1.1")), qPrintable(out + err));
    QVERIFY2(out.contains(QLatin1String("HOST=192.168.1.20")), qPrintable(out + err));
}

QTEST_GUILESS_MAIN(TestAdapterInfo)
#include "tst_adapterinfo.moc"
