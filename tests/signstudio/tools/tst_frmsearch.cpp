/*
 * Tests the card search window on top of the search stack built in WindowRig: a card list,
 * FakeHost, CardLinks over a FakeLink and a RecordingUdp, NetDiscovery and CardSearch, with
 * TfrmSearch following the CardSearch. Each test starts a search and moves it along by calling
 * OnSearchTick by hand. It then checks the countdown label, the progress bar and the title, and
 * whether the window and the search are still open after Stop, Escape or the last tick.
 */
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardsearch.h"
#include "common/net/adapterinfo.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/tools/frmsearch.h"
#include "tests/signstudio/comm/fakehost.h"
#include "tests/signstudio/comm/fakelink.h"
#include "tests/signstudio/search/recordingudp.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

class TestFrmSearch : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all tests and sets language 2, which gives the English texts compared
    // below.
    void initTestCase() { SetLanguage(true, 2); }
    void showsCountdownAndStops();
    void escapeEndsTheSearch();
    void closesWithTheLastTick();
};

namespace {

// Members are built in declaration order and each takes references to those above it, so the order
// must stay as written.
struct WindowRig
{
    WindowRig()
    {
        // Defer runs its continuation at once, so deferred work finishes inside the call that
        // asked for it.
        Links.Defer = [](int, std::function<void()> then) { then(); };
        Host.ServerIp = QStringLiteral("192.168.1.100");
        // The search sees no serial ports and no network adapters.
        Search.SerialPorts = [] { return QStringList(); };
        Discovery.Adapters = [] { return QList<TAdapterInfo>(); };
    }
    TCardList Cards;
    FakeHost Host{Cards};
    RecordingUdp *Udp = new RecordingUdp;
    CardLinks Links{Cards, Host, new FakeLink, Udp};
    NetDiscovery Discovery{Cards, Host, Links};
    CardSearch Search{Cards, Host, Links, Discovery};
    TfrmSearch Window{Search};
};

} // namespace

void TestFrmSearch::showsCountdownAndStops()
{
    WindowRig rig;
    QVERIFY(rig.Search.StartSearch(CardSearch::Entry::Menu));
    QVERIFY(rig.Window.isVisible());
    QVERIFY(rig.Window.isModal());
    QCOMPARE(rig.Window.windowTitle(), QStringLiteral("Search Card..."));
    QCOMPARE(rig.Window.findChild<QLabel *>(QStringLiteral("lbSurplus"))->text(), QStringLiteral("Surplus"));
    QCOMPARE(rig.Window.findChild<QPushButton *>(QStringLiteral("btStop"))->text(), QStringLiteral("Stop"));
    QCOMPARE(rig.Window.SecondsLabel()->text(), QStringLiteral("20"));
    rig.Search.OnSearchTick();
    // One tick takes 2 s off the count: 20 becomes 18, and the bar stands at 2 of 20.
    QCOMPARE(rig.Window.SecondsLabel()->text(), QStringLiteral("18"));
    QCOMPARE(rig.Window.ProgressBar()->maximum(), 20);
    QCOMPARE(rig.Window.ProgressBar()->value(), 2);
    // After the first tick the title changes to the network search text.
    QCOMPARE(rig.Window.windowTitle(), QStringLiteral("[Network]Search control card, please wait ..."));
    QTest::mouseClick(rig.Window.findChild<QPushButton *>(QStringLiteral("btStop")), Qt::LeftButton);
    QVERIFY(!rig.Window.isVisible());
    QVERIFY(!rig.Search.WindowOpen());
    QVERIFY(!rig.Search.SearchRunning());
    QVERIFY(!rig.Search.tSearch.isActive());
    // Stopping the search sets the link timer to the after-search interval.
    QCOMPARE(rig.Links.tOnOffLine.interval(), CardLinks::OnlineAfterSearchIntervalMs);
    // A new search opens the window again from the start.
    QVERIFY(rig.Search.StartSearch(CardSearch::Entry::Button));
    QCOMPARE(rig.Window.SecondsLabel()->text(), QStringLiteral("20"));
}

void TestFrmSearch::escapeEndsTheSearch()
{
    WindowRig rig;
    rig.Search.StartSearch(CardSearch::Entry::Menu);
    QTest::keyClick(&rig.Window, Qt::Key_Escape);
    QVERIFY(!rig.Window.isVisible());
    QVERIFY(!rig.Search.WindowOpen());
}

void TestFrmSearch::closesWithTheLastTick()
{
    WindowRig rig;
    rig.Search.StartSearch(CardSearch::Entry::Menu);
    // Eleven ticks of 2 s run past the 20 s the count starts from; by then the window is closed
    // and the label reads 0.
    for (int i = 0; i < 11; ++i)
        rig.Search.OnSearchTick();
    QVERIFY(!rig.Window.isVisible());
    QVERIFY(!rig.Search.WindowOpen());
    QCOMPARE(rig.Window.SecondsLabel()->text(), QStringLiteral("0"));
}

QTEST_MAIN(TestFrmSearch)
#include "tst_frmsearch.moc"
