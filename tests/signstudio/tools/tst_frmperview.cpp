// The preview window: size, texts, buttons, region panels and the timers
// that drive the player, with a fake clock.
#include "signstudio/lang/langtext.h"
#include "signstudio/model/project.h"
#include "signstudio/tools/frmperview.h"
#include "signstudio/tools/previewregionview.h"

#include <QApplication>
#include <QLabel>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// Every page, region and item that addPage builds carries this card name, and each test opens the
// window for the same name.
const QString kCard = QStringLiteral("Card1");
// SIGN_TEST_DATA_DIR is joined to the literal at compile time, and the trailing slash lets addPage
// append a bare file name.
const QString kData = QStringLiteral(SIGN_TEST_DATA_DIR "/render/");
// The fake clock counts in milliseconds, so 10 * kMs is 10 s; the 5 s stay in
// regionTimerFollowsTheClock shows up as a 5000 ms timer interval.
constexpr qint64 kMs = 1000;

// A card with pages of picture regions, each showing three_frames.gif's
// first frame at once for StayTime x 5 s.
void addPage(TProject &project, const QString &name, int regions, int stayTime = 1)
{
    auto page = std::make_unique<TProgram>();
    page->CardName = kCard;
    page->PageName = name;
    // The page is pushed only at the end, so Pages.size() here counts the earlier pages: the first
    // page gets 100000000 and the second 100000001.
    page->PageUID = QString::number(100000000 + project.Pages.size());
    for (int i = 0; i < regions; ++i) {
        auto region = std::make_unique<TRegion>();
        region->CardName = kCard;
        region->PageName = name;
        region->PageUID = page->PageUID;
        region->RegionName = QStringLiteral("area%1").arg(i + 1);
        // Regions.size() runs over all pages, so region ids stay unique across pages: two regions
        // on p1 get 200000000 and 200000001, and the one on p2 gets 200000002.
        region->RegionUID = QString::number(200000000 + project.Regions.size());
        // Regions sit side by side, 8 pixels wide, with region i at x = 8 * i;
        // playBuildsPanelsAndStartsTimers expects each panel at exactly this rectangle.
        region->SetBounds(QRect(8 * i, 4, 8, 8));
        auto f = std::make_unique<TFodder>();
        f->CardName = kCard;
        // The item is tied to its region by RegionUID, not by name.
        f->RegionUID = region->RegionUID;
        // Item names count over the whole project, so the second page's first item continues the
        // numbering.
        f->FodderName = QStringLiteral("m%1").arg(project.Fodders.size() + 1);
        f->Kind = fkPictureGroup;
        f->DisplayMode = 0;
        f->StayTime = stayTime;
        f->SetFileNames({kData + "three_frames.gif"});
        project.Fodders.push_back(std::move(f));
        project.Regions.push_back(std::move(region));
    }
    project.Pages.push_back(std::move(page));
}

// findChild searches all descendants by object name and gives null when none matches; callers use
// the result at once, so these names must match the window's buttons.
QToolButton *button(const TfrmPerview &w, const char *name)
{
    return w.findChild<QToolButton *>(QLatin1String(name));
}

} // namespace

// QtTest runs each private slot as a test, and sizeAndTexts_data supplies the rows for
// sizeAndTexts.
class TestFrmPerview : public QObject
{
    Q_OBJECT
private slots:
    void sizeAndTexts_data();
    void sizeAndTexts();
    void nothingPlaysUntilPlay();
    void playBuildsPanelsAndStartsTimers();
    void regionTimerFollowsTheClock();
    void pageTimerChangesPage();
    void stopAndExitStopTimers();
    void tooManyRegionsIsSaid();
};

void TestFrmPerview::sizeAndTexts_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("window");
    // In both rows the window is 50 pixels taller than the screen, and the 64-pixel screen still
    // gives a 200-pixel-wide window.
    QTest::newRow("512 x 256") << QSize(512, 256) << QSize(512, 306);
    QTest::newRow("narrow") << QSize(64, 32) << QSize(200, 82);
}

void TestFrmPerview::sizeAndTexts()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, window);
    TProject project;
    addPage(project, QStringLiteral("p1"), 1);
    // Language 2 gives the English texts compared here; 0 gives the Chinese ones checked after
    // ApplyLanguage.
    SetLanguage(true, 2);
    TfrmPerview w(project, kCard, screen);
    QCOMPARE(w.size(), window);
    QCOMPARE(w.PreviewArea()->size(), screen);
    QCOMPARE(w.windowTitle(), QStringLiteral("Program Preview"));
    QCOMPARE(button(w, "tBtnPlay")->text(), QStringLiteral("Play"));
    QCOMPARE(button(w, "tBtnStop")->text(), QStringLiteral("Stop"));
    QCOMPARE(button(w, "tBtnExit")->text(), QStringLiteral("Exit"));
    QCOMPARE(button(w, "tBtnPlay")->shortcut(), QKeySequence(Qt::Key_F5));
    SetLanguage(true, 0);
    // The open window is re-labelled by ApplyLanguage after the language switch.
    w.ApplyLanguage();
    QCOMPARE(w.windowTitle(), QString::fromUtf8("节目预览"));
    QCOMPARE(button(w, "tBtnPlay")->text(), QString::fromUtf8("播放"));
    // Later tests compare English status text, so the language is set back before leaving.
    SetLanguage(true, 2);
}

void TestFrmPerview::nothingPlaysUntilPlay()
{
    TProject project;
    addPage(project, QStringLiteral("p1"), 2);
    TfrmPerview w(project, kCard, QSize(64, 32));
    w.show();
    QCOMPARE(w.Player().Pages().size(), 1);
    QVERIFY(!w.Player().Playing());
    QVERIFY(!w.CheckTimer()->isActive());
    // The window holds twenty region timers however many regions the page has, and none runs
    // before Play.
    for (int i = 0; i < 20; ++i)
        QVERIFY(!w.RegionTimer(i)->isActive());
    QVERIFY(!w.PreviewArea()->isVisible());
    QVERIFY(!button(w, "tBtnStop")->isEnabled());
}

void TestFrmPerview::playBuildsPanelsAndStartsTimers()
{
    TProject project;
    addPage(project, QStringLiteral("p1"), 3);
    TfrmPerview w(project, kCard, QSize(64, 32));
    qint64 now = 0;
    // The lambda holds now by reference, so each assignment to now moves the window's clock; in
    // each test now lives as long as the window.
    w.SetClock([&] { return now; });
    w.show();
    QTest::mouseClick(button(w, "tBtnPlay"), Qt::LeftButton);
    QVERIFY(w.Player().Playing());
    QVERIFY(w.PreviewArea()->isVisible());
    for (int i = 0; i < 3; ++i) {
        QVERIFY(w.RegionView(i));
        QCOMPARE(w.RegionView(i)->geometry(), QRect(8 * i, 4, 8, 8));
        QVERIFY(w.RegionTimer(i)->isActive());
        // Freshly started region timers and the check timer tick every 10 ms.
        QCOMPARE(w.RegionTimer(i)->interval(), 10);
    }
    // RegionView gives null past the page's regions, while RegionTimer(3) exists but stays idle.
    QVERIFY(!w.RegionView(3));
    QVERIFY(!w.RegionTimer(3)->isActive());
    QVERIFY(w.CheckTimer()->isActive());
    QCOMPARE(w.CheckTimer()->interval(), 10);
    // Timer object names count from 1, so index 19 is tRegion20.
    QCOMPARE(w.RegionTimer(19)->objectName(), QStringLiteral("tRegion20"));
    QVERIFY(button(w, "tBtnStop")->isEnabled());
}

void TestFrmPerview::regionTimerFollowsTheClock()
{
    TProject project;
    addPage(project, QStringLiteral("p1"), 1);
    TfrmPerview w(project, kCard, QSize(64, 32));
    qint64 now = 0;
    w.SetClock([&] { return now; });
    w.show();
    // Calling the slot directly starts play without a mouse event.
    w.tBtnPlayClick();
    // Not due yet: nothing shown, the timer waits for the rest.
    now = 5 * kMs;
    // At 5 s the picture is not yet due, and the timer is set to a short wait for the rest.
    w.tRegionTimer(0);
    QCOMPARE(w.Player().Region(0)->ImagesShown(), 0);
    QVERIFY(w.RegionTimer(0)->interval() >= 5);
    QVERIFY(w.RegionTimer(0)->interval() <= 40);
    // Due: the picture is shown and the timer waits for the stay of 5 s.
    now = 10 * kMs;
    w.tRegionTimer(0);
    QCOMPARE(w.Player().Region(0)->ImagesShown(), 1);
    // StayTime 1 times 5 s gives 5000 ms.
    QCOMPARE(w.RegionTimer(0)->interval(), 5000);
    QImage shown = w.RegionView(0)->grab().toImage();
    // At least one corner pixel that is not black shows that the panel drew the picture.
    QVERIFY(shown.pixel(0, 0) != QColor(Qt::black).rgb() || shown.pixel(7, 7) != QColor(Qt::black).rgb());
}

void TestFrmPerview::pageTimerChangesPage()
{
    TProject project;
    addPage(project, QStringLiteral("p1"), 2);
    addPage(project, QStringLiteral("p2"), 1);
    TfrmPerview w(project, kCard, QSize(64, 32));
    qint64 now = 0;
    w.SetClock([&] { return now; });
    w.show();
    w.tBtnPlayClick();
    now = 10 * kMs;
    w.tCheckStatusTimer();
    // Once play is under way, the check timer polls every 2000 ms.
    QCOMPARE(w.CheckTimer()->interval(), 2000);
    w.tRegionTimer(0);
    w.tRegionTimer(1);
    // 5010 s is far past both 5 s stays that began at 10 s, but a region's stay ends only when its
    // own timer runs.
    now = 5010 * kMs;
    w.tRegionTimer(0);
    w.tCheckStatusTimer(); // region 2 has not finished its stay
    QCOMPARE(w.Player().PageChanges(), 0);
    w.tRegionTimer(1);
    w.tCheckStatusTimer();
    // Only after region 1's timer has run as well does the check see both regions done and move to
    // p2.
    QCOMPARE(w.Player().PageChanges(), 1);
    QVERIFY(w.RegionView(0));
    // p2 has one region, so panel 1 and its timer are gone, and region 0 restarts at the 10 ms
    // start interval.
    QVERIFY(!w.RegionView(1));
    QCOMPARE(w.Player().Region(0)->PageName, QStringLiteral("p2"));
    QCOMPARE(w.RegionTimer(0)->interval(), 10);
    QVERIFY(!w.RegionTimer(1)->isActive());
    QCOMPARE(w.CheckTimer()->interval(), 10);
}

void TestFrmPerview::stopAndExitStopTimers()
{
    TProject project;
    addPage(project, QStringLiteral("p1"), 2);
    TfrmPerview w(project, kCard, QSize(64, 32));
    w.show();
    w.tBtnPlayClick();
    // Stop is clicked through a real mouse event, unlike the slot call just above.
    QTest::mouseClick(button(w, "tBtnStop"), Qt::LeftButton);
    QVERIFY(!w.Player().Playing());
    QVERIFY(!w.RegionTimer(0)->isActive());
    QVERIFY(!w.CheckTimer()->isActive());
    QVERIFY(!button(w, "tBtnStop")->isEnabled());
    w.tBtnPlayClick();
    QVERIFY(w.RegionTimer(1)->isActive());
    // Escape closes the window; closing also ends play and stops every timer checked below.
    QTest::keyClick(&w, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QVERIFY(!w.Player().Playing());
    QVERIFY(!w.RegionTimer(0)->isActive());
    QVERIFY(!w.CheckTimer()->isActive());
}

void TestFrmPerview::tooManyRegionsIsSaid()
{
    TProject project;
    // Twenty-one regions is one more than the twenty region timers.
    addPage(project, QStringLiteral("crowded"), 21);
    // At 256 pixels wide all 21 regions fit, the last at x = 160.
    TfrmPerview w(project, kCard, QSize(256, 32));
    w.show();
    w.tBtnPlayClick();
    QVERIFY(!w.PreviewArea()->isVisible());
    QCOMPARE(w.StatusText(), QStringLiteral("Page 'crowded' has more than 20 areas and cannot be previewed."));
    QVERIFY(!w.RegionView(0));
}

// This main sets the US English locale and language 2 before any test runs.
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetLanguage(true, 2);
    TestFrmPerview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_frmperview.moc"
