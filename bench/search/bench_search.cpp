// One network search answered by many virtual cards (one `virtualcard
// --count N` process): how long until every card is registered and online,
// and how late the event loop runs meanwhile.
//
// It runs itself again inside a network namespace of its own with a veth
// pair: this computer's server at 10.0.0.1, the cards at 10.0.0.2 and up.
//
//     bench_search [N]     (N = 254 by default)

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardsearch.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlist.h"
#include "tests/signstudio/comm/fakehost.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace {

int RunInNamespace(int count)
{
    QString script = QStringLiteral(
        "set -e; ip link set lo up; ip link add sgn0 type veth peer name sgn1; "
        "ip addr add 10.0.0.1/24 dev sgn0; ip link set sgn0 up; ip link set sgn1 up; "
        "i=0; while [ $i -lt %1 ]; do n=$((i + 2)); ip addr add 10.0.$((n / 256)).$((n % 256))/16 dev sgn1; "
        "i=$((i + 1)); done; SIGN_BENCH_NETNS=1 \"$0\" %1").arg(count);
    QProcess p;
    // Forwarding both channels shows the inner run's output directly.
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    // sh -c takes the argument after the script as $0, so "$0" runs this binary again.
    // SIGN_BENCH_NETNS marks that inner run, which skips this step.
    p.start(QStringLiteral("unshare"), {QStringLiteral("--net"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                       QCoreApplication::applicationFilePath()});
    if (!p.waitForFinished(300000))
        return 3;
    return p.exitCode();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    SetLanguage(true, 2);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 254;
    // Counts outside 1 to 1000 exit with 2 before anything starts.
    if (count < 1 || count > 1000)
        return 2;
    if (!qEnvironmentVariableIsSet("SIGN_BENCH_NETNS"))
        return RunInNamespace(count);

    TCardList cards;
    FakeHost host(cards);
    host.Mode = LinkNetwork;
    host.ServerIp = QStringLiteral("10.0.0.1");
    CardLinks links(cards, host);
    UploadConversation conversation(cards, host, links);
    NetDiscovery discovery(cards, host, links);
    CardSearch search(cards, host, links, discovery);
    search.SerialPorts = [] { return QStringList(); };
    // With SIGN_BENCH_NO_ARP set, the ARP flush becomes a no-op, so runs with and without it can
    // be compared.
    if (qEnvironmentVariableIsSet("SIGN_BENCH_NO_ARP"))
        discovery.FlushArpEntry = [](const QString &) {};
    // The UDP binding and the TCP server on 8900 come up before the card process starts.
    links.BindUdp(host.ServerIp);
    links.OpenServer(8900);

    QProcess cardsProcess;
    cardsProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    cardsProcess.start(QStringLiteral(SIGN_BINARY_DIR "/virtualcard/virtualcard"),
                       {QStringLiteral("--udp-address"), QStringLiteral("10.0.0.2"), QStringLiteral("--count"),
                        QString::number(count), QStringLiteral("--quiet"), QStringLiteral("--reconnect"),
                        QStringLiteral("1")});
    // Waits for the card process to start and for its first output on stdout, and takes that as
    // the sign it is ready. Otherwise the bench exits with 1.
    if (!cardsProcess.waitForStarted(5000) || !cardsProcess.waitForReadyRead(10000)) {
        std::fprintf(stderr, "virtualcard did not start\n");
        return 1;
    }

    // Event loop lateness: a 10 ms timer, the worst gap beyond 10 ms.
    QElapsedTimer sinceTick;
    qint64 worstLate = 0;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // restart() returns the time since the previous tick and starts the next interval. The
        // worst excess over 10 ms is kept, and since worstLate starts at 0, an early tick never
        // lowers it.
        worstLate = qMax(worstLate, sinceTick.restart() - 10);
    });

    QElapsedTimer clock;
    qint64 allRegisteredMs = -1, allOnlineMs = -1, searchClosedMs = -1;
    qint64 lastRegisteredMs = -1, lastOnlineMs = -1;
    int seenCards = 0, seenOnline = 0;
    QTimer watch;
    watch.setInterval(20);
    // Every 20 ms, counts registered and online cards. It records when each count last rose and
    // when each threshold was first reached. It quits once all cards are online and the search
    // window has closed, or after 32 s.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        int online = 0;
        for (const auto &card : cards)
            online += card->Online;
        if (cards.Count() > seenCards) {
            seenCards = cards.Count();
            lastRegisteredMs = clock.elapsed();
        }
        if (online > seenOnline) {
            seenOnline = online;
            lastOnlineMs = clock.elapsed();
        }
        if (allRegisteredMs < 0 && cards.Count() >= count)
            allRegisteredMs = clock.elapsed();
        if (allOnlineMs < 0 && online >= count)
            allOnlineMs = clock.elapsed();
        if (searchClosedMs < 0 && !search.WindowOpen())
            searchClosedMs = clock.elapsed();
        if ((allOnlineMs >= 0 && searchClosedMs >= 0) || clock.elapsed() > 32000)
            app.quit();
    });
    QTimer::singleShot(500, [&] { // the UDP binding and the server are up
        // Every time below counts from the search start, not from the program start.
        clock.start();
        sinceTick.start();
        probe.start();
        watch.start();
        search.StartSearch(CardSearch::Entry::Menu);
    });
    app.exec();

    int online = 0;
    for (const auto &card : cards)
        online += card->Online;
    std::printf("cards answering:             %d (one virtualcard process)\n", count);
    std::printf("registered:                  %d, online: %d\n", int(cards.Count()), online);
    std::printf("last registered after:       %lld ms, last online after: %lld ms\n", lastRegisteredMs, lastOnlineMs);
    std::printf("all registered after:        %lld ms\n", allRegisteredMs);
    std::printf("all online after:            %lld ms (limit 32000)\n", allOnlineMs);
    std::printf("search window closed after:  %lld ms\n", searchClosedMs);
    std::printf("event loop worst lateness:   %lld ms (limit 50)\n", worstLate);
    std::printf("status panel 4:              %s\n", qPrintable(host.Status.value(4)));
    // The card process is asked to stop, with up to 3 s to exit.
    cardsProcess.terminate();
    cardsProcess.waitForFinished(3000);
    // Exit 0 requires every card to be online at the end, all of them online within 32000 ms, and
    // event-loop lateness never above 50 ms.
    return online >= count && allOnlineMs <= 32000 && worstLate <= 50 ? 0 : 1;
}
