// The preview model: conversion as for sending, the effects' geometry and
// pace, play counts, text refreshes and page changes, driven by a fake clock.
#include "signstudio/lang/langtext.h"
#include "signstudio/model/project.h"
#include "signstudio/render/convertforpreview.h"
#include "signstudio/render/convertforsend.h"
#include "signstudio/render/packpixels.h"
#include "signstudio/render/previewplayer.h"
#include "signstudio/render/showregion.h"
#include "signstudio/render/timetext.h"
#include "tests/signstudio/render/tst_helpers.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using RenderTest::Run;

namespace {

// Folder of the checked-in test files; each file name is appended straight after the trailing
// slash.
const QString kData = QStringLiteral(SIGN_TEST_DATA_DIR "/render/");
// Card name stamped on every page, region and material Playbill creates; the player is opened on
// this card.
const QString kCard = QStringLiteral("Card1");
// Opaque ARGB values, so they compare equal to QImage::pixel on RGB32 images.
constexpr QRgb kRed = 0xFFFF0000u;
constexpr QRgb kGreen = 0xFF00FF00u;
constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;
// Microseconds per millisecond: the player's clock and the intervals returned by Step are in
// microseconds.
constexpr qint64 kMs = 1000;

QImage filled(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// The type code follows from the kind: inner code, time, or else picture; tests needing another
// code set it afterwards.
TFodder material(int kind, int mode, int speed, int stay, int playTimes = 1)
{
    TFodder f;
    f.Kind = kind;
    f.TypeCode = kind == fkInnerCode ? tcInnerCode : (kind == fkTime ? tcTime : tcPicture);
    f.DisplayMode = mode;
    f.DisplaySpeed = speed;
    f.StayTime = stay;
    f.PlayTimes = playTimes;
    return f;
}

// A picture group of the first frame of three_frames.gif.
TFodder gifPicture(int mode, int stay, int playTimes = 1)
{
    TFodder f = material(fkPictureGroup, mode, 1, stay, playTimes);
    f.SetFileNames({kData + "three_frames.gif"});
    return f;
}

// A region playing the given images of one material.
TShowRegion regionOf(int w, int h, const TFodder &settings, const QList<QImage> &images)
{
    // Each image becomes one content of material 1 carrying the same settings, so the region plays
    // them in order.
    QList<TShowContent> contents;
    for (const QImage &image : images) {
        TShowContent c;
        c.Image = image;
        c.MaterialNo = 1;
        c.Width = w;
        c.Height = h;
        c.Settings = settings;
        contents.append(c);
    }
    return TShowRegion(QStringLiteral("p"), QStringLiteral("r"), w, h, 1, contents);
}

// Pixels the region leaves unpainted keep the 0xFF123456 fill, which matches none of the test
// colours.
QImage painted(const TShowRegion &region)
{
    QImage image(region.Width, region.Height, QImage::Format_RGB32);
    image.fill(0xFF123456u); // anything the region does not paint shows
    QPainter painter(&image);
    region.Paint(painter);
    return image;
}

// Paints the whole region again for a single pixel.
QRgb pixel(const TShowRegion &region, int x, int y)
{
    return painted(region).pixel(x, y);
}

// A card's playbill built straight into the project's lists.
class Playbill
{
public:
    // Holds a reference only, so the project must outlive the Playbill.
    explicit Playbill(TProject &project) : m_project(project) {}

    // UIDs derive from list sizes, so the first page gets 100000001 and the second 100000002; the
    // pointer stays valid while the project owns the page.
    TProgram *page(const QString &name)
    {
        auto p = std::make_unique<TProgram>();
        p->CardName = kCard;
        p->PageName = name;
        p->PageUID = QString::number(100000000 + m_project.Pages.size() + 1);
        m_project.Pages.push_back(std::move(p));
        return m_project.Pages.back().get();
    }
    // The region copies the page's name and UID, which is what ties it to that page.
    TRegion *region(const TProgram *page, const QRect &bounds)
    {
        auto r = std::make_unique<TRegion>();
        r->CardName = kCard;
        r->PageName = page->PageName;
        r->PageUID = page->PageUID;
        r->RegionName = QStringLiteral("area%1").arg(m_project.Regions.size() + 1);
        r->RegionUID = QString::number(200000000 + m_project.Regions.size() + 1);
        r->SetBounds(bounds);
        m_project.Regions.push_back(std::move(r));
        return m_project.Regions.back().get();
    }
    // The argument is stamped and copied onto the heap; the returned pointer is the project's
    // copy, not the caller's.
    TFodder *add(const TRegion *region, TFodder f)
    {
        f.CardName = kCard;
        f.PageName = region->PageName;
        f.RegionName = region->RegionName;
        f.RegionUID = region->RegionUID;
        f.FodderName = QStringLiteral("m%1").arg(m_project.Fodders.size() + 1);
        f.FodderUID = QString::number(300000000 + m_project.Fodders.size() + 1);
        m_project.Fodders.push_back(std::make_unique<TFodder>(f));
        return m_project.Fodders.back().get();
    }

private:
    TProject &m_project;
};

} // namespace

// Declared here with Q_OBJECT, so the moc output is included at the end of the file.
class TestPreview : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void effectGeometry_data();
    void effectGeometry();
    void movingImagesFollowOneBehindTheOther();
    void pageWithoutRegionsShowsEmptyArea();
    void movingTextScrollsOutIntoBlack();
    void playTimesThreeOnTwoPictures();
    void timeMaterialRefreshesTwiceASecond();
    void animationFramesThenClearedStay();
    void materialWithoutImagesIsSkipped();
    void onePageNeverChanges();
    void pageChangesAfterTheLastStay();
    void regionWithoutMaterialsDoesNotHoldThePage();
    void twentyFirstRegionStopsTheBuild();
    void failedConversionHidesThePage();
    void previewPagesAreTheSentPages();
    void openingRefusal_data();
    void openingRefusal();
};

void TestPreview::init()
{
    // A fixed clock keeps any time text drawn during a test the same on every run.
    SetTimeTextClock([] { return QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7)); });
}

void TestPreview::cleanup()
{
    SetTimeTextClock({});
}

void TestPreview::effectGeometry_data()
{
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("speed");
    QTest::addColumn<int>("steps");
    QTest::addColumn<QList<QRect>>("shown");   // where the white image shows; black elsewhere
    QTest::addColumn<qint64>("interval");      // the last step's next interval, microseconds

    // Once an effect is complete, Step returns the stay: StayTime 1 is 5 s, i.e. 5'000'000
    // microseconds.
    const qint64 stay = 5'000'000; // StayTime 1
    const QRect all(0, 0, 10, 12);
    // Moves: one pixel per step, 5s + 5 ms across, four times that up and down.
    QTest::newRow("left 3") << 10 << 12 << 1 << 2 << 3 << QList<QRect>{QRect(7, 0, 3, 12)} << qint64(15'000);
    QTest::newRow("right 3") << 10 << 12 << 2 << 2 << 3 << QList<QRect>{QRect(0, 0, 3, 12)} << qint64(15'000);
    QTest::newRow("up 5") << 10 << 12 << 3 << 2 << 5 << QList<QRect>{QRect(0, 7, 10, 5)} << qint64(60'000);
    QTest::newRow("down 5") << 10 << 12 << 4 << 2 << 5 << QList<QRect>{QRect(0, 0, 10, 5)} << qint64(60'000);
    // Ten one-pixel steps cross the width of 10, so the image is in place and the stay follows.
    QTest::newRow("left in place") << 10 << 12 << 1 << 2 << 10 << QList<QRect>{all} << stay;
    QTest::newRow("up in place") << 10 << 12 << 3 << 0 << 12 << QList<QRect>{all} << stay;
    // Wipes: a column or row per step from the entry side, (100s + 101) copies of 50 us.
    QTest::newRow("wipe from right 3") << 10 << 12 << 5 << 2 << 3 << QList<QRect>{QRect(7, 0, 3, 12)} << qint64(15'050);
    QTest::newRow("wipe from left 3") << 10 << 12 << 6 << 2 << 3 << QList<QRect>{QRect(0, 0, 3, 12)} << qint64(15'050);
    QTest::newRow("wipe from bottom 4") << 10 << 12 << 7 << 2 << 4 << QList<QRect>{QRect(0, 8, 10, 4)} << qint64(15'050);
    QTest::newRow("wipe from top 4") << 10 << 12 << 8 << 0 << 4 << QList<QRect>{QRect(0, 0, 10, 4)} << qint64(5'050);
    QTest::newRow("wipe done") << 10 << 12 << 6 << 2 << 10 << QList<QRect>{all} << stay;
    // Splits: two columns or rows per step, (50s + 51) copies.
    QTest::newRow("middle out 2") << 10 << 12 << 10 << 2 << 2 << QList<QRect>{QRect(3, 0, 4, 12)} << qint64(7'550);
    QTest::newRow("sides in 2") << 10 << 12 << 11 << 2 << 2
                                << QList<QRect>{QRect(0, 0, 2, 12), QRect(8, 0, 2, 12)} << qint64(7'550);
    QTest::newRow("middle out vertically 3") << 10 << 12 << 12 << 2 << 3 << QList<QRect>{QRect(0, 3, 10, 6)}
                                             << qint64(7'550);
    QTest::newRow("top and bottom in 3") << 10 << 12 << 13 << 2 << 3
                                         << QList<QRect>{QRect(0, 0, 10, 3), QRect(0, 9, 10, 3)} << qint64(7'550);
    QTest::newRow("sides in done") << 10 << 12 << 11 << 2 << 5 << QList<QRect>{all} << stay;
    // At width 5, two steps show 4 columns; the third step completes the image.
    QTest::newRow("odd width middle out 2") << 5 << 2 << 10 << 0 << 2 << QList<QRect>{QRect(0, 0, 4, 2)} << qint64(2'550);
    QTest::newRow("odd width middle out done") << 5 << 2 << 10 << 0 << 3 << QList<QRect>{QRect(0, 0, 5, 2)} << stay;
    // Blinds: stripes every H/5 + 1 (15) or W/5 + 1 (16) pixels grow a pixel per step.
    QTest::newRow("blinds 15 2") << 10 << 12 << 15 << 2 << 2
                                 << QList<QRect>{QRect(0, 0, 10, 2), QRect(0, 3, 10, 2), QRect(0, 6, 10, 2), QRect(0, 9, 10, 2)}
                                 << qint64(75'050);
    // W = 10 gives stripes every 3 columns; the stripe at x = 9 is clipped to 1 column.
    QTest::newRow("blinds 16 2") << 10 << 12 << 16 << 2 << 2
                                 << QList<QRect>{QRect(0, 0, 2, 12), QRect(3, 0, 2, 12), QRect(6, 0, 2, 12), QRect(9, 0, 1, 12)}
                                 << qint64(75'050);
    QTest::newRow("blinds 15 done") << 10 << 12 << 15 << 2 << 3 << QList<QRect>{all} << stay;
    // Flash: shown, then toggled every 10s + 700 ms until more than 5 s have passed.
    QTest::newRow("flash shown") << 10 << 12 << 14 << 2 << 1 << QList<QRect>{all} << qint64(720'000);
    QTest::newRow("flash hidden") << 10 << 12 << 14 << 2 << 2 << QList<QRect>{} << qint64(720'000);
    QTest::newRow("flash shown again") << 10 << 12 << 14 << 2 << 7 << QList<QRect>{all} << qint64(720'000);
    QTest::newRow("flash hidden fifth toggle") << 10 << 12 << 14 << 2 << 6 << QList<QRect>{} << qint64(720'000);
    QTest::newRow("flash done") << 10 << 12 << 14 << 2 << 8 << QList<QRect>{all} << stay;
    // Everything else at once.
    QTest::newRow("mode 0") << 10 << 12 << 0 << 2 << 1 << QList<QRect>{all} << stay;
    QTest::newRow("mode 9") << 10 << 12 << 9 << 2 << 1 << QList<QRect>{all} << stay;
    QTest::newRow("mode 17") << 10 << 12 << 17 << 2 << 1 << QList<QRect>{all} << stay;
}

void TestPreview::effectGeometry()
{
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, mode);
    QFETCH(int, speed);
    QFETCH(int, steps);
    QFETCH(QList<QRect>, shown);
    QFETCH(qint64, interval);

    TShowRegion region = regionOf(W, H, material(fkPictureGroup, mode, speed, 1), {filled(W, H, kWhite)});
    qint64 last = 0;
    // Only the interval from the last step is compared.
    for (int i = 0; i < steps; ++i)
        last = region.Step();
    QCOMPARE(last, interval);
    const QImage picture = painted(region);
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            bool inside = false;
            for (const QRect &r : shown)
                inside = inside || r.contains(x, y);
            QVERIFY2(picture.pixel(x, y) == (inside ? kWhite : kBlack), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
    // The image counts as shown only when the effect is complete.
    QCOMPARE(region.ImagesShown(), interval == 5'000'000 ? 1 : 0);
}

void TestPreview::movingImagesFollowOneBehindTheOther()
{
    // Mode 1 moves left at speed 0 with no stay, so after 4 steps across a width of 4 the red
    // image fills the region.
    TShowRegion region = regionOf(4, 2, material(fkPictureGroup, 1, 0, 0), {filled(4, 2, kRed), filled(4, 2, kGreen)});
    for (int i = 0; i < 4; ++i)
        region.Step();
    QCOMPARE(pixel(region, 0, 0), kRed);
    QCOMPARE(region.ImagesShown(), 1);
    region.Step();
    region.Step();
    // Red has gone two columns out on the left, green follows right behind.
    const QImage picture = painted(region);
    QCOMPARE(picture.pixel(0, 1), kRed);
    QCOMPARE(picture.pixel(1, 1), kRed);
    QCOMPARE(picture.pixel(2, 1), kGreen);
    QCOMPARE(picture.pixel(3, 1), kGreen);
    QCOMPARE(region.ControlAt(0).Pos.x() + region.ControlAt(1).Pos.x(), 0); // -2 and +2
}

void TestPreview::pageWithoutRegionsShowsEmptyArea()
{
    TProject project;
    Playbill(project).page(QStringLiteral("p1"));
    TPreviewPlayer player(project, kCard);
    // BuildPageList must run before BuildPage so the player has this card's pages to build from.
    player.BuildPageList();
    QCOMPARE(player.Pages().size(), 1);
    // A page with no regions still builds, and its area is shown empty.
    QCOMPARE(player.BuildPage().Outcome, TPreviewPlayer::BuildOutcome::Built);
    QVERIFY(player.PageAreaVisible());
    QCOMPARE(player.RegionCount(), 0);
}

void TestPreview::movingTextScrollsOutIntoBlack()
{
    TProject project;
    Playbill bill(project);
    const TRegion *area = bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 32, 16));
    TFodder text = material(fkSingleText, 1, 0, 0);
    text.Content = Run(QStringLiteral("AB"), 1);
    bill.add(area, text);
    // Moving left with StayTime 0 makes the text scroll out into a black page; the second material
    // shows at once and plays twice.
    TFodder next = material(fkSingleText, 0, 0, 1, 2);
    next.Content = Run(QStringLiteral("C"), 1);
    bill.add(area, next);

    TPreviewPlayer player(project, kCard);
    player.BuildPageList();
    QCOMPARE(player.BuildPage().Outcome, TPreviewPlayer::BuildOutcome::Built);
    TShowRegion &region = *player.Region(0);
    QCOMPARE(region.MaterialCount, 2);
    // The strip pages of the text and the black one behind them.
    int images = 0;
    // Material 1 holds the text's strip pages followed by one black page; after them comes the
    // single page for "C".
    while (images < region.Contents.size() && region.Contents.at(images).MaterialNo == 1)
        ++images;
    QVERIFY(images >= 2);
    QCOMPARE(region.Contents.size(), images + 1);
    for (int i = 0; i < images; ++i)
        QCOMPARE(RenderTest::InkBox(region.Contents.at(i).Image).isValid(), i + 1 < images);
    QCOMPARE(region.Contents.at(images - 1).Image.size(), QSize(32, 16));

    int step = 0;
    qint64 interval = 0;
    // At speed 0 each step is 5 ms; after 32 steps, the region width, the first text page is fully
    // in.
    for (; step < 32; ++step)
        interval = region.Step();
    QVERIFY(RenderTest::InkBox(painted(region)).isValid()); // the text is in place
    QCOMPARE(interval, qint64(5'000));                       // and does not stop
    QCOMPARE(region.CurrentMaterial, 1);
    // Stepping through every page but the last column keeps NeedsNext false, since black is still
    // moving in.
    for (; step < 32 * images - 1; ++step) {
        region.Step();
        QVERIFY(!region.NeedsNext);
    }
    // Before the last step one column of the last text page is still in sight.
    QCOMPARE(region.ControlAt(region.FrontControl()).Pos, QPoint(-31, 0));
    QCOMPARE(region.ControlAt(1 - region.FrontControl()).Pos, QPoint(1, 0));
    region.Step();
    QVERIFY(!RenderTest::InkBox(painted(region)).isValid()); // all black
    // Only once the black page fills the region does the region ask for the next material, which
    // the following step starts.
    QVERIFY(region.NeedsNext);
    region.Step();
    QCOMPARE(region.CurrentMaterial, 2);
}

void TestPreview::playTimesThreeOnTwoPictures()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TProject project;
    Playbill bill(project);
    const TRegion *area = bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 8, 4));
    // Mode 0 shows at once and StayTime 1 holds each picture 5 s; three plays of red and green
    // make six steps before the white material.
    TFodder group = material(fkPictureGroup, 0, 1, 1, 3);
    group.SetFileNames({RenderTest::SavedPicture(dir, QStringLiteral("red.png"), filled(8, 4, kRed)),
                        RenderTest::SavedPicture(dir, QStringLiteral("green.png"), filled(8, 4, kGreen))});
    bill.add(area, group);
    TFodder other = material(fkPictureGroup, 0, 1, 1, 2);
    other.SetFileNames({RenderTest::SavedPicture(dir, QStringLiteral("white.png"), filled(8, 4, kWhite))});
    bill.add(area, other);

    TPreviewPlayer player(project, kCard);
    player.Play(0);
    TShowRegion &region = *player.Region(0);
    QList<QRgb> seen;
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(region.Step(), qint64(5'000'000));
        seen.append(pixel(region, 0, 0));
    }
    QCOMPARE(seen, (QList<QRgb>{kRed, kGreen, kRed, kGreen, kRed, kGreen, kWhite}));
    QCOMPARE(region.CurrentMaterial, 2);
    QCOMPARE(region.ImagesShown(), 7);
}

void TestPreview::timeMaterialRefreshesTwiceASecond()
{
    TProject project;
    Playbill bill(project);
    const TRegion *area = bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 128, 32));
    bill.add(area, material(fkTime, 1, 1, 2));
    TFodder after = gifPicture(0, 1, 2);
    bill.add(area, after);

    qint64 fakeNowUs = 0;
    // The clock follows fakeNowUs, so the time text changes as the player advances.
    SetTimeTextClock([&] { return QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7)).addMSecs(fakeNowUs / 1000); });
    TPreviewPlayer player(project, kCard);
    player.Play(0);
    TShowRegion &region = *player.Region(0);

    QList<qint64> refreshes; // ms at which the time picture was drawn
    // A change of Version marks a redraw of the region's picture.
    quint64 version = region.Version();
    qint64 nextMaterialAt = -1;
    // Ticks of 10 ms up to 12 s, stopping once the second material starts.
    for (fakeNowUs = 0; fakeNowUs <= 12'000 * kMs && nextMaterialAt < 0; fakeNowUs += 10 * kMs) {
        player.AdvanceTo(fakeNowUs);
        if (region.CurrentMaterial == 2)
            nextMaterialAt = fakeNowUs / kMs;
        if (region.Version() != version && region.CurrentMaterial == 1) {
            refreshes.append(fakeNowUs / kMs);
            QVERIFY(RenderTest::InkBox(painted(region)).isValid());
        }
        version = region.Version();
    }
    // Every 500 ms from the first tick until 10 s (StayTime 2 x 5 s) are exceeded.
    QList<qint64> expected;
    // The first draw is at 10 ms and the last at 10 + 20 * 500 = 10'010; the check at 10'510 is
    // past the 10 s stay, so material 2 starts there.
    for (qint64 t = 10; t <= 10'010; t += 500)
        expected.append(t);
    QCOMPARE(refreshes, expected);
    QCOMPARE(nextMaterialAt, 10'510);
}

void TestPreview::animationFramesThenClearedStay()
{
    TProject project;
    Playbill bill(project);
    const TRegion *area = bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 16, 8));
    // Each of the three GIF frames becomes one content of the region.
    TFodder movie = material(fkAnimation, 0, 1, 1);
    movie.TypeCode = tcAnimation;
    movie.Content = kData + "three_frames.gif";
    bill.add(area, movie);
    TPreviewPlayer player(project, kCard);
    player.Play(0);
    TShowRegion &region = *player.Region(0);
    QCOMPARE(region.Contents.size(), 3);
    for (int frame = 0; frame < 3; ++frame) {
        QCOMPARE(region.Step(), qint64(20'000)); // 10s + 10 ms
        QCOMPARE(region.ControlAt(region.FrontControl()).Index, frame);
        QVERIFY(!region.ControlAt(region.FrontControl()).Image.isNull());
    }
    QVERIFY(!region.NeedsNext);
    // After the last frame, the front image is cleared and held for the 5 s stay before the next
    // material is requested.
    QCOMPARE(region.Step(), qint64(5'000'000));
    QVERIFY(region.ControlAt(region.FrontControl()).Image.isNull());
    QVERIFY(region.NeedsNext);
    QVERIFY(!region.Finished);
    region.Step(); // the stay is over: the region has played everything
    QVERIFY(region.Finished);
    // When finished, the front control is back at frame 0.
    QCOMPARE(region.ControlAt(region.FrontControl()).Index, 0);
}

void TestPreview::materialWithoutImagesIsSkipped()
{
    TProject project;
    Playbill bill(project);
    const TRegion *area = bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 8, 4));
    // A queue material has no images, so the first step skips it with SkipUs and the second shows
    // the picture.
    TFodder queue = material(fkQueue, 1, 1, 1);
    queue.TypeCode = tcQueue;
    bill.add(area, queue);
    TFodder picture = gifPicture(0, 1);
    bill.add(area, picture);
    TPreviewPlayer player(project, kCard);
    player.Play(0);
    TShowRegion &region = *player.Region(0);
    QCOMPARE(region.Step(), TShowRegion::SkipUs);
    QCOMPARE(region.Step(), qint64(5'000'000));
    QCOMPARE(region.CurrentMaterial, 0); // both played
    QCOMPARE(region.ImagesShown(), 1);
}

void TestPreview::onePageNeverChanges()
{
    TProject project;
    Playbill bill(project);
    const TRegion *area = bill.region(bill.page(QStringLiteral("only")), QRect(0, 0, 8, 4));
    // With a single page there is nothing to change to: the picture repeats, giving more than 50
    // images in 60 s.
    TFodder picture = gifPicture(0, 0);
    bill.add(area, picture);
    TPreviewPlayer player(project, kCard);
    player.Play(0);
    player.AdvanceTo(60'000 * kMs);
    QVERIFY(player.Region(0)->Finished);
    QCOMPARE(player.PageChanges(), 0);
    QCOMPARE(player.Pages().size(), 1);
    QVERIFY(player.Playing());
    QVERIFY(player.Region(0)->ImagesShown() > 50);
}

void TestPreview::pageChangesAfterTheLastStay()
{
    TProject project;
    Playbill bill(project);
    const TRegion *first = bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 8, 4));
    const TFodder picture = gifPicture(0, 1); // 5 s stay
    bill.add(first, picture);
    const TRegion *second = bill.region(bill.page(QStringLiteral("p2")), QRect(8, 0, 8, 4));
    bill.add(second, picture);

    TPreviewPlayer player(project, kCard);
    player.Play(0);
    QCOMPARE(player.Pages().size(), 2);
    QCOMPARE(player.RegionRect(0), QRect(0, 0, 8, 4));
    // Shown at 10 ms, stays until 5010 ms; the page check runs at 10, 2010, 4010, 6010 ms.
    player.AdvanceTo(6'000 * kMs);
    QCOMPARE(player.PageChanges(), 0);
    QVERIFY(player.Region(0)->Finished);
    player.AdvanceTo(6'010 * kMs);
    QCOMPARE(player.PageChanges(), 1);
    QCOMPARE(player.Pages().size(), 1);
    QCOMPARE(player.Region(0)->PageName, QStringLiteral("p2"));
    QCOMPARE(player.RegionRect(0), QRect(8, 0, 8, 4));
    // The new page's region is first due 10 ms after the change at 6010 ms.
    QCOMPARE(player.NextRegionDue(0), 6'020 * kMs);
    // The last page repeats.
    player.AdvanceTo(120'000 * kMs);
    QCOMPARE(player.PageChanges(), 1);
    QVERIFY(player.Region(0)->ImagesShown() > 10);
}

void TestPreview::regionWithoutMaterialsDoesNotHoldThePage()
{
    TProject project;
    Playbill bill(project);
    // A page whose only region has no materials: that region counts as finished, so the first page
    // check at 10 ms moves to p2.
    bill.region(bill.page(QStringLiteral("p1")), QRect(0, 0, 8, 4));
    bill.add(bill.region(bill.page(QStringLiteral("p2")), QRect(0, 0, 8, 4)), gifPicture(0, 1));
    TPreviewPlayer player(project, kCard);
    player.Play(0);
    QCOMPARE(player.RegionCount(), 1);
    QVERIFY(player.Region(0)->Finished);
    player.AdvanceTo(10 * kMs); // the first page check
    QCOMPARE(player.PageChanges(), 1);
    QCOMPARE(player.Region(0)->PageName, QStringLiteral("p2"));
}

void TestPreview::twentyFirstRegionStopsTheBuild()
{
    // Twenty regions are accepted; a twenty-first refuses the whole page and shows nothing.
    for (const int count : {20, 21}) {
        TProject project;
        Playbill bill(project);
        const TProgram *page = bill.page(QStringLiteral("p1"));
        for (int i = 0; i < count; ++i) {
            bill.add(bill.region(page, QRect(i * 8, 0, 8, 8)), gifPicture(0, 1));
        }
        TPreviewPlayer player(project, kCard);
        player.Play(0);
        if (count == 20) {
            QCOMPARE(player.LastBuild().Outcome, TPreviewPlayer::BuildOutcome::Built);
            QCOMPARE(player.RegionCount(), 20);
            QVERIFY(player.PageAreaVisible());
        } else {
            QCOMPARE(player.LastBuild().Outcome, TPreviewPlayer::BuildOutcome::TooManyRegions);
            QCOMPARE(player.LastBuild().PageName, QStringLiteral("p1"));
            QCOMPARE(player.RegionCount(), 0);
            QVERIFY(!player.PageAreaVisible());
        }
    }
}

void TestPreview::failedConversionHidesThePage()
{
    TProject project;
    Playbill bill(project);
    const TProgram *page = bill.page(QStringLiteral("p1"));
    TFodder picture = gifPicture(0, 1);
    bill.add(bill.region(page, QRect(0, 0, 8, 8)), picture);
    const TRegion *bad = bill.region(page, QRect(8, 0, 8, 8));
    // Inner-code text with no content fails conversion, as in the send tests, and the failed
    // material and region are reported.
    const TFodder *empty = bill.add(bad, material(fkInnerCode, 0, 1, 1)); // no text
    QStringList tips;
    TPreviewPlayer player(project, kCard);
    // Every tip is recorded; after a failure only the "please wait" tip may appear.
    player.SetTip([&](const QString &text) { tips.append(text); });
    player.Play(0);
    const TPreviewPlayer::BuildResult &r = player.LastBuild();
    QCOMPARE(r.Outcome, TPreviewPlayer::BuildOutcome::ConversionFailed);
    QCOMPARE(r.MaterialName, empty->FodderName);
    QCOMPARE(r.RegionName, bad->RegionName);
    QVERIFY(!player.PageAreaVisible());
    QCOMPARE(player.RegionCount(), 0);
    // No "Done" after a failed conversion: the window says what failed.
    QCOMPARE(tips, QStringList{QStringLiteral("Preview content is being transformed, please wait ...")});
}

void TestPreview::previewPagesAreTheSentPages()
{
    const int W = 32;
    const int H = 16;
    TFodder text = material(fkSingleText, 1, 0, 0);
    text.Content = Run(QStringLiteral("ABCDEFGHIJ"), 1);
    TFodder movie = material(fkAnimation, 0, 1, 1);
    movie.TypeCode = tcAnimation;
    movie.Content = kData + "three_frames.gif";
    // m is a copy, so ConvertForSend does not change text or movie.
    for (TFodder m : {text, movie}) {
        const PreviewImages preview = ConvertForPreview(m, W, H);
        QVERIFY(preview.Result.Ok);
        QVERIFY(preview.Count() > 1);
        QVERIFY(ConvertForSend(m, W, H, 58).Ok);
        QCOMPARE(m.PageCount, preview.Count());
        QByteArray packed;
        for (const QImage &page : preview.Images) {
            QCOMPARE(page.size(), QSize(W, H));
            // Preview pages packed three planes deep must equal the bytes sent at colour 58.
            packed += PackPixels(page, 3);
        }
        QCOMPARE(packed, m.CardData);
    }
    // Inner-code text: plain pages, as many as the strip needs.
    TFodder inner = material(fkInnerCode, 1, 0, 0);
    inner.Content = QStringLiteral("0123456789");
    const PreviewImages pages = ConvertForPreview(inner, W, H);
    QVERIFY(pages.Result.Ok);
    QVERIFY(pages.Count() >= 2);
    // Mode 1 with StayTime 0 scrolls out into black; a stay of 1 stops it.
    QVERIFY(ScrollsOutIntoBlack(inner));
    inner.StayTime = 1;
    QVERIFY(!ScrollsOutIntoBlack(inner));
    // Picture files stay files; an empty group fails as for sending.
    TFodder group = material(fkPictureGroup, 0, 1, 1);
    // A group with no files fails, but files that do not exist are accepted, since preview keeps
    // names rather than loading images.
    QVERIFY(!ConvertForPreview(group, W, H).Result.Ok);
    group.SetFileNames({QStringLiteral("/nowhere/a.bmp"), QStringLiteral("/nowhere/b.bmp")});
    const PreviewImages files = ConvertForPreview(group, W, H);
    QVERIFY(files.Result.Ok);
    QCOMPARE(files.FileNames, (QStringList{QStringLiteral("/nowhere/a.bmp"), QStringLiteral("/nowhere/b.bmp")}));
    // A picture file that is gone shows black.
    TShowRegion region = regionOf(W, H, group, {QImage()});
    region.Contents[0].FileName = QStringLiteral("/nowhere/a.bmp");
    QCOMPARE(region.Step(), qint64(5'000'000));
    QVERIFY(!RenderTest::InkBox(painted(region)).isValid());
}

void TestPreview::openingRefusal_data()
{
    QTest::addColumn<bool>("selected");
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("regions");
    QTest::addColumn<int>("materials");
    QTest::addColumn<QString>("key");
    // The select key applies when no card is selected; the empty-card key applies when pages,
    // regions or materials are missing; content gives an empty key.
    const QString select = QStringLiteral("warn_send_preview_card_select");
    const QString empty = QStringLiteral("warn_send_preview_card");
    QTest::newRow("nothing selected") << false << 1 << 1 << 1 << select;
    QTest::newRow("no pages") << true << 0 << 0 << 0 << empty;
    QTest::newRow("no regions") << true << 1 << 0 << 0 << empty;
    QTest::newRow("no materials") << true << 1 << 1 << 0 << empty;
    QTest::newRow("content") << true << 1 << 1 << 1 << QString();
}

void TestPreview::openingRefusal()
{
    QFETCH(bool, selected);
    QFETCH(int, pages);
    QFETCH(int, regions);
    QFETCH(int, materials);
    QFETCH(QString, key);
    TProject project;
    Playbill bill(project);
    for (int p = 0; p < pages; ++p) {
        const TProgram *page = bill.page(QStringLiteral("p%1").arg(p));
        for (int r = 0; r < regions; ++r) {
            const TRegion *region = bill.region(page, QRect(0, 0, 8, 8));
            for (int m = 0; m < materials; ++m)
                bill.add(region, material(fkTime, 0, 1, 1));
        }
    }
    QCOMPARE(TPreviewPlayer::OpeningRefusal(project, selected, kCard), key);
}

int main(int argc, char *argv[])
{
    // A QGuiApplication is needed for the font and QPainter text drawing the layouts use.
    QGuiApplication app(argc, argv);
    // The tip compared in failedConversionHidesThePage is English text, so the locale and language
    // set here must yield it.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    SetLanguage(true, 2);
    TestPreview test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_preview.moc"
