/*
 * Checks the text layout against an independent drawing of the same text. Each case builds runs
 * and has TextOracle draw the expected pages. It then encodes the same runs in the editor's text
 * format and lays them out with LayoutRichText or LayoutPlainText. Page counts must match and
 * every page must match pixel for pixel. Pixels are compared without alpha, and a failure message
 * names the number of differing pixels and the first one.
 */
#include "signstudio/render/textlayout.h"
#include "tests/signstudio/render/textoracle.h"

#include <QGuiApplication>
#include <QTest>

// Registering the list type lets QTest hold a whole run list in one data column.
Q_DECLARE_METATYPE(QList<OracleRun>)

namespace {

struct Colour
{
    const char *name;
    QRgb rgb;
};
// The colour words of the content format and what the card shows for them.
const Colour kColours[] = {{"clRed", 0xFF0000}, {"clGreen", 0x008000}, {"clYellow", 0xFFFF00},
                           {"clBlue", 0x0000FF}, {"clPurple", 0x800080}, {"clAqua", 0x00FFFF},
                           {"clWhite", 0xFFFFFF}};

OracleRun run(const QString &text, int size, int colour = 0, int align = 0, int line = 1)
{
    return OracleRun::Of(text, size, kColours[colour].rgb, align, line);
}

// The same runs in the text editor's format (no blanks or tabs in them).
QString richText(const QList<OracleRun> &runs)
{
    // Each run becomes one group of fields joined by '^': colour word, the fixed face, size, four
    // zero fields, align, line and text. The groups are then joined by '>'. For run("AB", 12) this
    // gives clRed^宋体^12^0^0^0^0^0^1^AB. A colour absent from kColours leaves the word empty.
    QStringList parts;
    for (const OracleRun &r : runs) {
        QString name;
        for (const Colour &c : kColours) {
            if (c.rgb == r.Colour)
                name = QLatin1String(c.name);
        }
        parts << name + QStringLiteral("^宋体^") + QString::number(r.Size) + QStringLiteral("^0^0^0^0^")
                     + QString::number(r.Align) + QLatin1Char('^') + QString::number(r.Line)
                     + QLatin1Char('^') + r.Text;
    }
    return parts.join(QLatin1Char('>'));
}

// First differing pixel as text, or empty when the pictures are equal.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    // A size mismatch is reported on its own, since the pixel positions would not line up.
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    int count = 0;
    QString first;
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            // Masking with 0xFFFFFF drops alpha, so only the colour decides.
            const QRgb a = actual.pixel(x, y) & 0xFFFFFF;
            const QRgb e = expected.pixel(x, y) & 0xFFFFFF;
            if (a != e) {
                if (first.isEmpty())
                    first = QStringLiteral("(%1,%2) is %3, expected %4")
                                .arg(x).arg(y).arg(a, 6, 16, QLatin1Char('0')).arg(e, 6, 16, QLatin1Char('0'));
                ++count;
            }
        }
    }
    // A failure reads, for example, "3 pixels differ, first (5,2) is ff0000, expected 000000".
    return count == 0 ? QString() : QStringLiteral("%1 pixels differ, first %2").arg(count).arg(first);
}

// Every page of the layout equals the oracle's page.
void comparePages(const LayoutResult &actual, const QList<QImage> &expected)
{
    // QCOMPARE returns from the function on failure, so the loop below only indexes pages that
    // exist on both sides.
    QCOMPARE(actual.Count(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        const QString diff = firstDifference(actual.Pages.at(i), expected.at(i));
        QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("page %1: %2").arg(i).arg(diff)));
    }
}

// Returns true at the first pixel whose RGB is not black. Alpha is ignored.
bool hasInk(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) & 0xFFFFFF)
                return true;
    return false;
}

} // namespace

// The class is declared in the .cpp itself, which is why the file includes its own moc output at
// the end.
class TestTextOracle : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void richPaged_data();
    void richPaged();
    void strip_data();
    void strip();
    void plainWrap();
};

void TestTextOracle::initTestCase()
{
    // If the oracle cannot start, its error is shown once here instead of as a failure in every
    // later case.
    TextOracle oracle;
    QVERIFY2(oracle.Error().isEmpty(), qPrintable(oracle.Error()));
}

void TestTextOracle::richPaged_data()
{
    // The columns are, in order: the runs, multi-line mode, vertical offset, vertical alignment,
    // line spacing, page height, page width, and the page count the oracle must produce.
    QTest::addColumn<QList<OracleRun>>("runs");
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<int>("yAxisPos");
    QTest::addColumn<int>("verAlign");
    QTest::addColumn<int>("rowSpan");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("pages");

    const QString hi = QStringLiteral("Hello,LED");
    const QString zh = QString::fromUtf8("欢迎光临");
    QTest::newRow("latin left") << QList<OracleRun>{run(hi, 12)} << false << 0 << 0 << 0 << 16 << 96 << 1;
    QTest::newRow("chinese left") << QList<OracleRun>{run(zh, 12)} << false << 0 << 0 << 0 << 16 << 96 << 1;
    QTest::newRow("right") << QList<OracleRun>{run(hi, 12, 0, 1)} << false << 0 << 0 << 0 << 16 << 96 << 1;
    QTest::newRow("centre") << QList<OracleRun>{run(zh, 12, 1, 2)} << false << 0 << 0 << 0 << 20 << 99 << 1;
    // In single-line mode each line number becomes its own page, so two lines give two pages.
    QTest::newRow("lines are pages") << QList<OracleRun>{run(hi, 12, 0, 0, 1), run(zh, 12, 2, 2, 2)}
                                     << false << 0 << 0 << 0 << 24 << 80 << 2;
    QTest::newRow("two colours one line") << QList<OracleRun>{run(QStringLiteral("AB"), 12, 0), run(zh, 12, 1)}
                                          << false << 0 << 0 << 0 << 16 << 96 << 1;
    QTest::newRow("mixed sizes one line")
        << QList<OracleRun>{run(QStringLiteral("Ab"), 12, 0), run(QString::fromUtf8("光"), 24, 3, 2)}
        << false << 0 << 0 << 0 << 40 << 96 << 1;
    QTest::newRow("y axis moved") << QList<OracleRun>{run(hi, 12)} << false << 3 << 0 << 0 << 24 << 96 << 1;
    QTest::newRow("smallest size") << QList<OracleRun>{run(hi + zh, 9, 6)} << false << 0 << 0 << 0 << 16 << 128 << 1;
    QTest::newRow("largest size") << QList<OracleRun>{run(QString::fromUtf8("光A"), 72, 4, 2)}
                                  << false << 0 << 0 << 0 << 100 << 200 << 1;
    QTest::newRow("forced line break")
        << QList<OracleRun>{run(hi, 12, 0, 0, 1), run(zh, 12, 1, 1, 2)} << true << 0 << 0 << 0 << 32 << 96 << 1;
    QTest::newRow("line spacing centred")
        << QList<OracleRun>{run(hi, 12, 0, 2, 1), run(zh, 12, 2, 2, 2)} << true << 0 << 1 << 2 << 48 << 96 << 1;
    QTest::newRow("bottom aligned")
        << QList<OracleRun>{run(zh, 12, 0, 0, 1), run(hi, 12, 5, 1, 2)} << true << 0 << 2 << 1 << 48 << 96 << 1;
    QTest::newRow("longer than a page")
        << QList<OracleRun>{run(QStringLiteral("one"), 12, 0, 0, 1), run(QStringLiteral("two"), 12, 1, 1, 2),
                            run(zh, 12, 2, 2, 3), run(QStringLiteral("four"), 12, 3, 0, 4),
                            run(QStringLiteral("five"), 12, 6, 0, 5)}
        << true << 0 << 1 << 1 << 36 << 64 << 3;
    // Two size-12 lines fill a 32-pixel page exactly when there is no spacing. With one pixel of
    // spacing at height 31, the second line moves to a second page.
    QTest::newRow("last line exactly at the bottom")
        << QList<OracleRun>{run(hi, 12, 0, 0, 1), run(zh, 12, 1, 0, 2)} << true << 0 << 0 << 0 << 32 << 96 << 1;
    QTest::newRow("one pixel short moves the last line")
        << QList<OracleRun>{run(hi, 12, 0, 0, 1), run(zh, 12, 1, 0, 2)} << true << 0 << 1 << 0 << 31 << 96 << 2;
    QTest::newRow("two sizes in lines")
        << QList<OracleRun>{run(zh, 9, 0, 2, 1), run(zh, 18, 1, 2, 2), run(hi, 12, 2, 1, 2)}
        << true << 0 << 0 << 1 << 50 << 128 << 1;
}

void TestTextOracle::richPaged()
{
    QFETCH(QList<OracleRun>, runs);
    QFETCH(bool, multiLine);
    QFETCH(int, yAxisPos);
    QFETCH(int, verAlign);
    QFETCH(int, rowSpan);
    QFETCH(int, H);
    QFETCH(int, W);
    QFETCH(int, pages);

    TextOracle oracle;
    const QList<QImage> expected = oracle.Paged(runs, multiLine, yAxisPos, verAlign, rowSpan, H, W);
    // This checks the oracle, not the layout: a row that does not yield the page count its name
    // implies is caught here.
    QCOMPARE(expected.size(), pages); // the case is what its name says
    const LayoutResult actual = LayoutRichText(richText(runs), multiLine, RichLayoutKind::Paged, false,
                                               yAxisPos, verAlign, rowSpan, H, W);
    // A blank expected page would match a blank actual page and prove nothing.
    for (int i = 0; i < expected.size(); ++i)
        QVERIFY2(hasInk(expected.at(i)), qPrintable(QStringLiteral("page %1 is blank").arg(i)));
    comparePages(actual, expected);
}

void TestTextOracle::strip_data()
{
    QTest::addColumn<QList<OracleRun>>("runs");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("pages");

    QTest::newRow("latin strip") << QList<OracleRun>{run(QStringLiteral("Welcome-to-the-show"), 12)} << 16 << 48 << 4;
    QTest::newRow("chinese strip two colours")
        << QList<OracleRun>{run(QString::fromUtf8("欢迎光临"), 12, 0), run(QString::fromUtf8("本店"), 12, 2)}
        << 20 << 40 << 3;
    QTest::newRow("ends exactly at the edge") << QList<OracleRun>{run(QStringLiteral("ABCDEF"), 12, 6)} << 16 << 48 << 2;
}

void TestTextOracle::strip()
{
    QFETCH(QList<OracleRun>, runs);
    QFETCH(int, H);
    QFETCH(int, W);
    QFETCH(int, pages);

    TextOracle oracle;
    // The strip pages come from the oracle with vertical offset 0, the same value the layout
    // receives below.
    const QList<QImage> expected = oracle.Strip(runs, 0, H, W);
    QCOMPARE(expected.size(), pages);
    const LayoutResult actual =
        LayoutRichText(richText(runs), false, RichLayoutKind::HorizontalStrip, false, 0, 0, 0, H, W);
    comparePages(actual, expected);
}

void TestTextOracle::plainWrap()
{
    const QString text = QString::fromUtf8("Open9-21欢迎光临本店");
    TextOracle oracle;
    const QList<QImage> expected = oracle.PlainWrapped(text, 12, 0x00FFFF, 32, 40);
    QCOMPARE(expected.size(), 3);
    // The plain format starts with colour word, face and size, followed by the text itself; here
    // that is aqua at size 12.
    const LayoutResult actual = LayoutPlainText(QStringLiteral("clAqua^宋体^12^") + text, 40, 32, false,
                                                PlainLayoutKind::Paged);
    comparePages(actual, expected);
}

int main(int argc, char *argv[])
{
    // A QGuiApplication must exist before fonts can be drawn into images, so a plain core
    // application would not do.
    QGuiApplication app(argc, argv);
    TestTextOracle t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_textoracle.moc"
