// One preview frame on the UI thread: the 20 region timers run the ticks
// that are due (moves, wipes, splits, blinds, flash, time texts, animation)
// and all 20 region panels repaint. The clock is advanced 1/60 s per frame, so
// every frame does the work of a 60 Hz screen. Reports the median, the 95th
// percentile and the worst frame; fails when the median reaches 8 ms.
#include "signstudio/lang/langtext.h"
#include "signstudio/model/project.h"
#include "signstudio/tools/frmperview.h"
#include "signstudio/tools/previewregionview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTest>

#include <algorithm>
#include <vector>

namespace {

const QString kCard = QStringLiteral("Bench");
const QString kData = QStringLiteral(SIGN_TEST_DATA_DIR "/render/");

// Prefixes text with a fixed caret-separated field list whose ninth field is the line number, 1 or
// 2 in the callers below.
QString richRun(const QString &text, int line)
{
    return QStringLiteral("clYellow^宋体^16^0^0^0^0^0^%1^").arg(line) + text;
}

// Picks a material by slot, for 20 slots. Slots 0 to 3 are single-line text with one of four move
// modes. Slots 4 to 14 are two-run multi-line text with one of eleven reveal modes; slot 7, for
// example, takes revealModes[3], which is 8. Slots 15 to 17 are time texts, and 18 and 19 an
// animation from the test data.
TFodder materialFor(int slot)
{
    TFodder f;
    f.DisplaySpeed = 0;
    f.StayTime = 0;
    f.PlayTimes = 1;
    f.TypeCode = tcPicture;
    const int moveModes[4] = {1, 2, 3, 4};
    const int revealModes[11] = {5, 6, 7, 8, 10, 11, 12, 13, 15, 16, 14};
    if (slot < 4) {
        f.Kind = fkSingleText;
        f.DisplayMode = moveModes[slot];
        f.Content = richRun(QStringLiteral("Welcome to the preview of this long moving line of text"), 1);
    } else if (slot < 15) {
        f.Kind = fkMultiText;
        f.DisplayMode = revealModes[slot - 4];
        // The two runs are joined by '>' and carry line numbers 1 and 2.
        f.Content = richRun(QStringLiteral("Wipe"), 1) + QLatin1Char('>') + richRun(QStringLiteral("Split"), 2);
    } else if (slot < 18) {
        f.Kind = fkTime;
        f.TypeCode = tcTime;
        f.DisplayMode = 1;
        f.StayTime = 1;
    } else {
        f.Kind = fkAnimation;
        f.TypeCode = tcAnimation;
        f.DisplayMode = 0;
        f.Content = kData + "three_frames.gif";
    }
    return f;
}

// Builds one page with 20 regions in a 5 x 4 grid of 96 x 64 cells, 480 x 256 in all. Each region
// gets one material, and page, region and material are tied together through PageUID and
// RegionUID.
void buildPlaybill(TProject &project)
{
    auto page = std::make_unique<TProgram>();
    page->CardName = kCard;
    page->PageName = QStringLiteral("page");
    page->PageUID = QStringLiteral("100000001");
    for (int slot = 0; slot < 20; ++slot) {
        auto region = std::make_unique<TRegion>();
        region->CardName = kCard;
        region->PageUID = page->PageUID;
        region->RegionName = QStringLiteral("area%1").arg(slot + 1);
        region->RegionUID = QString::number(200000000 + slot);
        region->SetBounds(QRect((slot % 5) * 96, (slot / 5) * 64, 96, 64));
        auto f = std::make_unique<TFodder>(materialFor(slot));
        f->CardName = kCard;
        f->RegionUID = region->RegionUID;
        f->FodderName = QStringLiteral("m%1").arg(slot + 1);
        // The region is moved into the project last, because the material's RegionUID was just
        // read from it.
        project.Fodders.push_back(std::move(f));
        project.Regions.push_back(std::move(region));
    }
    project.Pages.push_back(std::move(page));
}

// Counts the paint events of the region panels.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets each paint event reach the panel, so counting does not change what
        // is drawn.
        return false;
    }
};

} // namespace

class BenchPreview : public QObject
{
    Q_OBJECT
private slots:
    void twentyRegionsAtSixtyFramesPerSecond();
};

void BenchPreview::twentyRegionsAtSixtyFramesPerSecond()
{
    TProject project;
    buildPlaybill(project);
    TfrmPerview w(project, kCard, QSize(512, 256));
    qint64 nowUs = 0;
    // The preview reads its time from nowUs, so the loop below steps time per frame instead of
    // waiting in real time.
    w.SetClock([&] { return nowUs; });
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w, 5000));
    w.tBtnPlayClick();
    QCOMPARE(w.Player().RegionCount(), 20);
    PaintCounter counter;
    for (int slot = 0; slot < 20; ++slot)
        w.RegionView(slot)->installEventFilter(&counter);

    const int frames = 1200; // 20 s of play
    std::vector<double> ms;
    ms.reserve(frames);
    QElapsedTimer clock;
    for (int frame = 0; frame < frames; ++frame) {
        // Frame f sets the clock to (f + 1) / 60 s in microseconds, so frame 0 is 16666 µs and
        // frame 59 is 1000000 µs. The product is divided afresh each frame, so rounding does not
        // accumulate.
        nowUs = qint64(frame + 1) * 1'000'000 / 60;
        // Only the timer ticks and the forced repaints are timed; setting the clock happens
        // outside the timed span.
        clock.start();
        for (int slot = 0; slot < 20; ++slot)
            w.tRegionTimer(slot);
        // Every panel repaints every frame (more than the changed ones
        // the window repaints).
        for (int slot = 0; slot < 20; ++slot)
            w.RegionView(slot)->repaint();
        ms.push_back(clock.nsecsElapsed() / 1e6);
    }
    int shown = 0;
    for (int slot = 0; slot < 20; ++slot)
        shown += w.Player().Region(slot)->ImagesShown();
    QVERIFY(shown > 100);                // the regions did play
    QVERIFY(counter.paints >= frames * 20); // and were painted

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // Among 1200 sorted times, index 600 is the median and index 1140 the 95th percentile.
    // worstFrame is searched in the unsorted list so that it gives the frame number.
    const double median = sorted[sorted.size() / 2];
    const double p95 = sorted[sorted.size() * 95 / 100];
    const double worst = sorted.back();
    const long worstFrame = long(std::max_element(ms.begin(), ms.end()) - ms.begin());
    qInfo("preview frame, 20 regions on 512 x 256: median %.3f ms, 95th percentile %.3f ms, worst %.3f ms (frame %ld) "
          "(%d frames, %d images shown, %d region paints)", median, p95, worst, worstFrame, frames, shown, counter.paints);
    QVERIFY2(median < 8.0, qPrintable(QStringLiteral("median %1 ms").arg(median)));
}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    // Fixes the default locale so locale-dependent formatting does not follow the machine's
    // settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetLanguage(true, 2);
    BenchPreview bench;
    // qExec runs the private slot as a test, and its result becomes the exit code.
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_preview.moc"
