/*
 * Checks ConvertForSend, which turns one material into the packed bytes a card receives and fills
 * in its PageCount, CardData, CardDataLen and DataPacketCount. Text pages are checked against an
 * independent LayoutRichText plus PackPixels pass, pictures and animation frames against
 * hand-built bit planes, and the frame limit against MaxAnimationFrames. Failing input must leave
 * the output empty, and kinds the card draws itself must produce no card data but still yield send
 * frames. init pins the time-text clock to one moment and cleanup clears it, so any clock text
 * rendered between them is the same on every run.
 */
#include "signstudio/render/contentframes.h"
#include "signstudio/render/convertforsend.h"
#include "signstudio/render/packpixels.h"
#include "signstudio/render/textlayout.h"
#include "signstudio/render/timetext.h"
#include "tests/signstudio/render/tst_helpers.h"
#include "tests/signstudio/render/tst_suites.h"

#include <QTemporaryDir>
#include <QTest>

using RenderTest::Run;

namespace {

// Folder of the checked-in test files; each file name is appended straight after the trailing
// slash.
const QString kData = QStringLiteral(SIGN_TEST_DATA_DIR "/render/");

// Minimal material of the given kind and type code with StayTime and DisplayMode 1; each test
// overrides only the fields it needs.
TFodder ofKind(int kind, int typeCode)
{
    TFodder m;
    m.FodderUID = QStringLiteral("120000001");
    m.Kind = kind;
    m.TypeCode = typeCode;
    m.StayTime = 1;
    m.DisplayMode = 1;
    return m;
}

// Replaces the picture list, numbering entries from 1 in the order given.
void setFiles(TFodder &m, const QStringList &names)
{
    m.PictureFiles.clear();
    for (int i = 0; i < names.size(); ++i)
        m.PictureFiles.append(TFileInfo{i + 1, names.at(i)});
}

} // namespace

void TestConvertForSend::init()
{
    SetTimeTextClock([] { return QDateTime(QDate(2024, 1, 15), QTime(9, 5, 7)); });
}

void TestConvertForSend::cleanup()
{
    SetTimeTextClock({});
}

void TestConvertForSend::textPages()
{
    TFodder m = ofKind(0, '8');
    m.Content = Run("AB", 1) + ">" + Run("CD", 2) + ">" + Run("EF", 3);
    m.StayTime = 1;  // paged: one page per editor line
    const ConvertResult r = ConvertForSend(m, 64, 32, 57);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(m.PageCount, 3);
    // Three pages of 64 x 32 pixels in two bit planes: 3 * 2048 * 2 / 8 = 1536 bytes.
    QCOMPARE(m.CardDataLen, 3 * 64 * 32 * 2 / 8);
    QCOMPARE(m.CardData.size(), qsizetype(m.CardDataLen));
    QCOMPARE(m.DataPacketCount, 1);  // 1536 bytes
    // The expected bytes come from the same page layout packed two planes deep, so the converter
    // must add nothing between pages.
    const LayoutResult pages = LayoutRichText(m.Content, false, RichLayoutKind::Paged, false, 0, 0,
                                              0, 32, 64);
    QByteArray expected;
    for (const QImage &p : pages.Pages)
        expected += PackPixels(p, 2);
    QCOMPARE(m.CardData, expected);

    // Moving left without stop lays the text out as one strip.
    m.StayTime = 0;
    // With StayTime 0 and colour 56 the expected length is 64 * 32 / 8 = 256 bytes, one plane of
    // one page.
    QVERIFY(ConvertForSend(m, 64, 32, 56).Ok);
    QCOMPARE(m.PageCount, 1);
    QCOMPARE(m.CardDataLen, 64 * 32 / 8);
    QCOMPARE(m.DataPacketCount, 1);
}

void TestConvertForSend::picturesFitted()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage white(36, 2, QImage::Format_RGB32);
    white.fill(qRgb(255, 255, 255));
    QImage red(100, 10, QImage::Format_RGB32);
    red.fill(qRgb(255, 0, 0));
    TFodder m = ofKind(2, '8');
    setFiles(m, {RenderTest::SavedPicture(dir, "white.png", white), RenderTest::SavedPicture(dir, "red.bmp", red)});
    // A 64 x 2 region in three planes: each row is 8 groups of 8 columns, with one byte per plane
    // per group, so 24 bytes per row.
    const ConvertResult r = ConvertForSend(m, 64, 2, 58);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(m.PageCount, 2);
    // Page 1: 36 lit columns then padding, in all three planes; page 2 red.
    QByteArray row;
    // A cleared bit is a lit pixel: groups 0 to 3 cover columns 0 to 31, all lit; group 4 covers
    // columns 32 to 39, of which 32 to 35 are lit, giving 0x0F; the rest is padding.
    for (int g = 0; g < 8; ++g)
        row += QByteArray(3, g < 4 ? '\x00' : g == 4 ? '\x0F' : '\xFF');
    QByteArray redRow;
    // The 100 x 10 red picture fills the whole page: the first plane is lit everywhere and the
    // other two are dark.
    for (int g = 0; g < 8; ++g)
        redRow += QByteArray("\x00\xFF\xFF", 3);
    // Comparing hex with spaces makes a mismatch readable byte by byte.
    QCOMPARE(m.CardData.toHex(' '), QByteArray(row + row + redRow + redRow).toHex(' '));
    // 2 pages * 2 rows * 24 bytes = 96.
    QCOMPARE(m.CardDataLen, 96);
    QCOMPARE(m.DataPacketCount, 1);
}

void TestConvertForSend::animationFramesInOrder()
{
    TFodder m = ofKind(11, ';');
    m.Content = kData + "three_frames.gif";
    // An 8 x 8 page in three planes is 8 rows * 3 bytes = 24 bytes, so three frames make 72.
    const ConvertResult r = ConvertForSend(m, 8, 8, 58);
    QVERIFY2(r.Ok, qPrintable(r.Error));
    QCOMPARE(m.PageCount, 3);
    QCOMPARE(m.CardDataLen, 3 * 8 * 3);
    // Red, green, blue frames: the lit plane is all 0x00, the others 0xFF.
    for (int page = 0; page < 3; ++page) {
        for (int group = 0; group < 8; ++group) {
            for (int plane = 0; plane < 3; ++plane) {
                const char want = plane == page ? '\x00' : '\xFF';
                // At 8 pixels wide each row is a single group, so the loop variable named group
                // walks the rows.
                QCOMPARE(m.CardData.at(page * 24 + group * 3 + plane), want);
            }
        }
    }
    QList<rSendFdrContent> queue;
    m.MaterialNo = 1;
    // BuildContentFrames needs a material number; the 72 bytes fit in one frame.
    QVERIFY(BuildContentFrames(m, false, 58, 8, 8, queue).Ok);
    QCOMPARE(queue.size(), 1);
    // PageCount travels in the header at frame offset b + 31 (b = 16 + 9).
    QCOMPARE(quint8(queue.first().Data.at(16 + 9 + 31)), quint8(3));
}

void TestConvertForSend::animationLimitedByWhatOneMaterialCarries_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("colour");
    QTest::addColumn<int>("frames");
    // 65535 packets of 2048 bytes over the bytes of one page (w * h * planes / 8).
    QTest::newRow("512 x 256 full colour") << 512 << 256 << 58 << 2730;
    QTest::newRow("64 x 32 single: the packet count limits") << 64 << 32 << 56 << 65535;
    // 11000 * 11000 * 3 / 8 = 45375000 bytes per page, so the budget of 134215680 bytes holds only
    // 2.
    QTest::newRow("11000 x 11000 full colour") << 11000 << 11000 << 58 << 2;
}

void TestConvertForSend::animationLimitedByWhatOneMaterialCarries()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, colour);
    QFETCH(int, frames);
    QCOMPARE(MaxAnimationFrames(w, h, colour), frames);
    // Only rows that allow fewer than three frames go on to convert the three-frame file.
    if (frames >= 3)
        return;
    // Three frames where two fit: refused from the file's frame count,
    // before a single 11000 x 11000 page is made.
    TFodder m = ofKind(11, ';');
    m.Content = kData + "three_frames.gif";
    const ConvertResult r = ConvertForSend(m, w, h, colour);
    QVERIFY(!r.Ok);
    QCOMPARE(r.Error, QStringLiteral("animation has too many frames"));
    QVERIFY(m.CardData.isEmpty());
}

void TestConvertForSend::failures_data()
{
    // The third column is the file name the error must report, or empty when the failure is not
    // tied to a file.
    QTest::addColumn<TFodder>("m");
    QTest::addColumn<QSize>("region");
    QTest::addColumn<QString>("file");

    TFodder text = ofKind(1, '8');
    QTest::newRow("empty text") << text << QSize(64, 16) << QString();
    // Text with no '^' fields holds no run.
    text.Content = QStringLiteral("no runs at all");
    QTest::newRow("text without runs") << text << QSize(64, 16) << QString();
    text.Content = Run("A", 1);
    QTest::newRow("zero-sized region") << text << QSize(0, 16) << QString();
    TFodder pictures = ofKind(2, '8');
    QTest::newRow("no pictures") << pictures << QSize(64, 16) << QString();
    setFiles(pictures, {kData + "not_a_picture.bmp"});
    QTest::newRow("unreadable picture") << pictures << QSize(64, 16) << kData + "not_a_picture.bmp";
    setFiles(pictures, {kData + "missing.png"});
    QTest::newRow("missing picture") << pictures << QSize(64, 16) << kData + "missing.png";
    TFodder table = ofKind(3, '8');
    // The first file is readable, so the error must name the second.
    setFiles(table, {kData + "three_frames.gif", kData + "no_frames.gif"});
    QTest::newRow("table with an unreadable page") << table << QSize(8, 8) << kData + "no_frames.gif";
    TFodder movie = ofKind(11, ';');
    QTest::newRow("animation without file name") << movie << QSize(8, 8) << QString();
    movie.Content = kData + "missing.gif";
    QTest::newRow("animation file missing") << movie << QSize(8, 8) << kData + "missing.gif";
    movie.Content = kData + "no_frames.gif";
    QTest::newRow("animation with no frames") << movie << QSize(8, 8) << kData + "no_frames.gif";
    // The content is the data folder itself, not a file.
    movie.Content = kData;
    QTest::newRow("animation names a folder") << movie << QSize(8, 8) << kData;
    TFodder inner = ofKind(9, '7');
    QTest::newRow("empty inner-code text") << inner << QSize(64, 16) << QString();
}

void TestConvertForSend::failures()
{
    QFETCH(TFodder, m);
    QFETCH(QSize, region);
    QFETCH(QString, file);
    // Stale output is seeded so that a failure is shown to clear it rather than leave it in place.
    m.CardData = QByteArray("old");
    m.CardDataLen = 3;
    const ConvertResult r = ConvertForSend(m, region.width(), region.height(), 56);
    QVERIFY(!r.Ok);
    QVERIFY(!r.Error.isEmpty());
    QCOMPARE(r.FileName, file);
    QVERIFY(m.CardData.isEmpty());
    QCOMPARE(m.CardDataLen, 0);
    QCOMPARE(m.DataPacketCount, 0);
}

void TestConvertForSend::cardDrawnKinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<QString>("content");
    QTest::addColumn<int>("packets");
    QTest::newRow("time") << 4 << int('1') << QString() << 0;
    QTest::newRow("queue") << 6 << int('5') << QString() << 0;
    QTest::newRow("count-up") << 7 << int('4') << QStringLiteral("2024-01-01 00:00:00") << 0;
    QTest::newRow("count-down, empty target") << 8 << int('3') << QString() << 0;
    QTest::newRow("real-time data") << 10 << int('6') << QString() << 0;
    // 1500 characters of inner-code text need 2 packets even though no card data is made.
    QTest::newRow("inner-code text") << 9 << int('7') << QString(1500, QLatin1Char('x')) << 2;
}

void TestConvertForSend::cardDrawnKinds()
{
    QFETCH(int, kind);
    QFETCH(int, typeCode);
    QFETCH(QString, content);
    QFETCH(int, packets);
    TFodder m = ofKind(kind, typeCode);
    m.Content = content;
    QVERIFY(ConvertForSend(m, 64, 16, 56).Ok);
    QVERIFY(m.CardData.isEmpty());
    QCOMPARE(m.CardDataLen, 0);
    QCOMPARE(m.DataPacketCount, packets);
    m.MaterialNo = 1;
    QList<rSendFdrContent> queue;
    QVERIFY(BuildContentFrames(m, false, 56, 16, 64, queue).Ok);
    // At least one frame goes out even when DataPacketCount is 0.
    QCOMPARE(queue.size(), qMax(1, packets));
    QCOMPARE(ConvertStatusText(QStringLiteral("C1")),
             QStringLiteral("[C1]Sent Content is being transformed."));
}

void TestConvertForSend::textOverPageLimit()
{
    TFodder m = ofKind(0, '8');
    QStringList runs;
    // One run per editor line, so paged layout makes one page per run, one more than the limit.
    for (int i = 1; i <= MaxLayoutPages + 1; ++i)
        runs.append(Run("A", i));
    m.Content = runs.join(QLatin1Char('>'));
    const ConvertResult r = ConvertForSend(m, 8, 16, 56);
    QVERIFY(!r.Ok);
    // The error message names the limit.
    QVERIFY(r.Error.contains(QString::number(MaxLayoutPages)));
    QVERIFY(m.CardData.isEmpty());
    // Dropping one run brings the count to exactly the limit, which is accepted.
    runs.removeLast();
    m.Content = runs.join(QLatin1Char('>'));
    QVERIFY(ConvertForSend(m, 8, 16, 56).Ok);
    QCOMPARE(m.PageCount, MaxLayoutPages);
}
