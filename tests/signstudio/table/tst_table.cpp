/*
 * Checks how a table grid is cut into pictures and drawn, how grid edits keep their rules, and how
 * the table file format saves and loads. Grids are built with an extra row 0 and column 0 next to
 * the data rows and columns. Each grid goes through Make with a direction and a region size, and
 * the resulting pictures are compared by suffix and size or pixel by pixel. Editing checks call
 * TTableGrid methods in sequence on one grid, so each assertion relies on the state left by the
 * calls before it. File checks write a grid to bytes, read it back, and expect specific errors for
 * damaged byte sequences.
 */
#include "signstudio/editors/tableeditrules.h"
#include "signstudio/render/fontcatalogue.h"
#include "signstudio/render/tablefile.h"
#include "signstudio/render/tablepictures.h"

#include <QBuffer>
#include <QDataStream>
#include <QPainter>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace TablePictures;

class TestTable : public QObject
{
    Q_OBJECT
private slots:
    void defaultTablePaged();
    void cutting_data();
    void cutting();
    void pagePixels();
    void stripPixels();
    void textDrawnInCardFont();
    void boldThenItalic();
    void deleteLastDataRow();
    void insertAndDeleteMoveMerges();
    void widthRounding_data();
    void widthRounding();
    void direction_data();
    void direction();
    void fileRoundTrip();
    void damagedFileRefused_data();
    void damagedFileRefused();
    void savedPicturesAre24Bit();
};

// Uses widths and heights for data columns and rows from index 1, so column 0 and row 0 keep the
// Reset defaults of 64 by 24; e.g. widths {30, 30} give a three-column grid.
static TTableGrid makeGrid(const QList<int> &widths, const QList<int> &heights)
{
    TTableGrid g;
    g.Reset(int(heights.size()) + 1, int(widths.size()) + 1, 64, 24, 0, QStringLiteral("Arial"));
    for (int c = 0; c < widths.size(); ++c)
        g.SetColWidth(c + 1, widths.at(c));
    for (int r = 0; r < heights.size(); ++r)
        g.SetRowHeight(r + 1, heights.at(r));
    return g;
}

// Turns each picture into "suffix:WxH" so a whole cut can be compared as one string list.
static QStringList suffixes(const QList<Picture> &pictures)
{
    QStringList s;
    for (const Picture &p : pictures)
        s.append(p.Suffix + QLatin1Char(':') + QString::number(p.Image.width()) + QLatin1Char('x')
                 + QString::number(p.Image.height()));
    return s;
}

// The two data columns of 64 exceed the 64-wide region, so only one column fits. Two 24-high rows
// exceed 32, so each page holds one row. Only the final page's suffix uses "j" instead of "i".
void TestTable::defaultTablePaged()
{
    TTableGrid g;
    g.Reset(3, 3, 64, 24, 0, QStringLiteral("Arial"));
    const QList<Picture> p = Make(g, 0, 0, Direction::Pages, 64, 32);
    QCOMPARE(suffixes(p), (QStringList{"__i0:64x24", "__j1:64x24"}));
}

void TestTable::cutting_data()
{
    QTest::addColumn<QList<int>>("widths");
    QTest::addColumn<QList<int>>("heights");
    QTest::addColumn<int>("direction");
    QTest::addColumn<int>("rw");
    QTest::addColumn<int>("rh");
    QTest::addColumn<QStringList>("expected");
    const int pages = int(Direction::Pages), hs = int(Direction::HorizontalStrips),
              vs = int(Direction::VerticalStrips);
    // 30+30 = 60 fits in 64. Rows of 16 fill 32 exactly, so three rows give pages of 32 and 16.
    QTest::newRow("page exactly full") << QList<int>{30, 30} << QList<int>{16, 16, 16} << pages << 64 << 32
                                       << QStringList{"__i0:60x32", "__j1:60x16"};
    QTest::newRow("all rows on one page") << QList<int>{30} << QList<int>{10, 10} << pages << 64 << 32
                                          << QStringList{"__j0:30x20"};
    // Two 20-high rows would need 40 of the region's 30, so each row gets its own page.
    QTest::newRow("row overflows to next page") << QList<int>{40, 40} << QList<int>{20, 20, 20} << pages << 100 << 30
                                                << QStringList{"__i0:80x20", "__i1:80x20", "__j2:80x20"};
    // 40+40+40 = 120 exceeds 100, and a partial column is not drawn, so the width is 80.
    QTest::newRow("only whole columns") << QList<int>{40, 40, 40} << QList<int>{8} << pages << 100 << 32
                                        << QStringList{"__j0:80x8"};
    // A 50-high row is clipped to the region's 32 rather than pushed to a later page.
    QTest::newRow("row taller than region") << QList<int>{16} << QList<int>{50, 8} << pages << 16 << 32
                                            << QStringList{"__i0:16x32", "__j1:16x8"};
    // Horizontal strips cut the 120-pixel width at region width without regard to column edges,
    // giving 64 plus the remaining 56. The height is the whole rows that fit in 40, which is 32.
    QTest::newRow("horizontal strips") << QList<int>{40, 40, 40} << QList<int>{16, 16, 16} << hs << 64 << 40
                                       << QStringList{"__0:64x32", "__1:56x32"};
    QTest::newRow("horizontal strip exact") << QList<int>{32, 32} << QList<int>{8} << hs << 64 << 16
                                            << QStringList{"__0:64x8"};
    // Vertical strips use only the columns that fit (one of 40) and cut the 80-pixel height into
    // 32, 32 and 16.
    QTest::newRow("vertical strips") << QList<int>{40, 40} << QList<int>{16, 16, 16, 16, 16} << vs << 64 << 32
                                     << QStringList{"__0:40x32", "__1:40x32", "__2:40x16"};
    // Forty one-row pages of 8 would be needed. The cut stops at 31, and even the thirty-first
    // keeps the "i" suffix because more rows remain.
    QList<int> many(40, 8);
    QStringList thirtyOne;
    for (int k = 0; k < 31; ++k)
        thirtyOne.append(QStringLiteral("__i%1:8x8").arg(k));
    QTest::newRow("at most 31 pages") << QList<int>{8} << many << pages << 8 << 8 << thirtyOne;
}

void TestTable::cutting()
{
    QFETCH(QList<int>, widths);
    QFETCH(QList<int>, heights);
    QFETCH(int, direction);
    QFETCH(int, rw);
    QFETCH(int, rh);
    QFETCH(QStringList, expected);
    const TTableGrid g = makeGrid(widths, heights);
    QCOMPARE(suffixes(Make(g, 0, 0, Direction(direction), rw, rh)), expected);
}

// Four cells of 10 x 8 in four colours, yellow lines 1 pixel wide.
static TTableGrid colourGrid()
{
    TTableGrid g = makeGrid({10, 10}, {8, 8});
    g.CellRef(1, 1).Background = 1; // red
    g.CellRef(1, 2).Background = 2; // green
    g.CellRef(2, 1).Background = 4; // blue
    g.CellRef(2, 2).Background = 7; // white
    return g;
}

// Masks off alpha so pixel comparisons use only RGB.
static QRgb px(const QImage &image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

// The second and third arguments of Make choose the line colour and the line width index. Here
// index 0 draws one-pixel lines.
void TestTable::pagePixels()
{
    // Region 20 x 8: one row per page, a yellow frame around each.
    const QList<Picture> p = Make(colourGrid(), 2, 0, Direction::Pages, 20, 8);
    QCOMPARE(suffixes(p), (QStringList{"__i0:20x8", "__i1:20x8"})); // each page exactly full
    const QRgb yellow = 0xFFFF00, red = 0xFF0000, green = 0x008000, blue = 0x0000FF, white = 0xFFFFFF;
    QCOMPARE(px(p[0].Image, 4, 4), red);
    QCOMPARE(px(p[0].Image, 14, 4), green);
    QCOMPARE(px(p[1].Image, 4, 4), blue);
    QCOMPARE(px(p[1].Image, 14, 4), white);
    for (const Picture &pic : p) {
        QCOMPARE(px(pic.Image, 5, 0), yellow);  // top
        QCOMPARE(px(pic.Image, 5, 7), yellow);  // bottom
        QCOMPARE(px(pic.Image, 0, 4), yellow);  // left
        QCOMPARE(px(pic.Image, 19, 4), yellow); // right
        // The divider is drawn on the last pixel of the first column (x 9). Column 2 starts at x
        // 10 with its own colour, so lines overwrite cell pixels and the picture stays 20 wide.
        QCOMPARE(px(pic.Image, 9, 4), yellow);  // line between the columns
        QCOMPARE(px(pic.Image, 10, 4) == yellow, false);
    }
    // Width index 2: three pixels of frame.
    const QList<Picture> wide = Make(colourGrid(), 6, 2, Direction::Pages, 20, 8);
    // With the wider lines, pixels 0 to 2 belong to the line and the red cell starts at x 3.
    QCOMPARE(px(wide[0].Image, 2, 4), 0xFFFFFFu);
    QCOMPARE(px(wide[0].Image, 3, 4), red);
}

void TestTable::stripPixels()
{
    // Region 10 wide: column 1 on the first strip, column 2 on the second.
    const QList<Picture> p = Make(colourGrid(), 3, 0, Direction::HorizontalStrips, 10, 16);
    // Each strip is exactly one 10-wide column and both 8-high rows, so 10x16.
    QCOMPARE(suffixes(p), (QStringList{"__0:10x16", "__1:10x16"}));
    const QRgb blueLine = 0x0000FF;
    QCOMPARE(px(p[0].Image, 4, 4), 0xFF0000u);
    QCOMPARE(px(p[0].Image, 4, 12), 0x0000FFu);
    QCOMPARE(px(p[1].Image, 4, 4), 0x008000u);
    QCOMPARE(px(p[1].Image, 4, 12), 0xFFFFFFu);
    // First strip: top, left and right; later strips: top only.
    QCOMPARE(px(p[0].Image, 0, 3), blueLine);
    QCOMPARE(px(p[0].Image, 4, 0), blueLine);
    QCOMPARE(px(p[1].Image, 4, 0), blueLine);
    // x 0 of the second strip is the inside of column 2, so it shows the green cell instead of a
    // left border.
    QCOMPARE(px(p[1].Image, 0, 3), 0x008000u);
}

// Renders one white "H" and checks it pixel for pixel against a copy drawn directly with
// FontCatalogue::CardFont in the same size. The output must be pure black and white with no
// antialiasing.
void TestTable::textDrawnInCardFont()
{
    TTableGrid g = makeGrid({40}, {20});
    TTableCell &cell = g.CellRef(1, 1);
    cell.Text = QStringLiteral("H");
    cell.Colour = 6; // white
    cell.Size = 12;
    cell.Align = 2;
    const QImage image = Make(g, 0, 0, Direction::Pages, 40, 20).first().Image;
    // The same letter drawn independently, centred in the cell without the lines.
    QImage expected(40, 20, QImage::Format_RGB888);
    expected.fill(Qt::black);
    {
        QPainter p(&expected);
        p.setFont(FontCatalogue::CardFont(QStringLiteral("Arial"), 12, 0));
        p.setPen(Qt::white);
        // This rectangle is the text area the renderer is expected to centre in. Any shift of a
        // pixel makes the comparison fail.
        p.drawText(QRect(1, 0, 37, 19), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("H"));
    }
    int lit = 0;
    // Only the interior from 2 to 37 by 2 to 17 is compared, so the cell lines never enter the
    // comparison.
    for (int y = 2; y < 18; ++y)
        for (int x = 2; x < 38; ++x) {
            const QRgb got = px(image, x, y);
            QVERIFY2(got == 0 || got == 0xFFFFFF, "no antialiased pixels");
            QCOMPARE(got, px(expected, x, y));
            lit += got == 0xFFFFFF;
        }
    // Requires more than ten lit pixels, so two blank images cannot pass by matching each other.
    QVERIFY(lit > 10);
}

// Styles are bit flags. Setting Italic over Bold keeps both, and clearing Bold on the one cell
// (1,1) leaves only Italic there.
void TestTable::boldThenItalic()
{
    TTableGrid g = makeGrid({10, 10}, {8});
    // QRect x is the column and y is the row, while Cell takes (row, column). This rectangle
    // therefore covers cells (1,1) and (1,2).
    g.SetStyle(QRect(1, 1, 2, 1), FontCatalogue::Bold, true);
    g.SetStyle(QRect(1, 1, 2, 1), FontCatalogue::Italic, true);
    QCOMPARE(g.Cell(1, 1).Style, FontCatalogue::Bold | FontCatalogue::Italic);
    QCOMPARE(g.Cell(1, 2).Style, FontCatalogue::Bold | FontCatalogue::Italic);
    g.SetStyle(QRect(1, 1, 1, 1), FontCatalogue::Bold, false);
    QCOMPARE(g.Cell(1, 1).Style, int(FontCatalogue::Italic));
}

void TestTable::deleteLastDataRow()
{
    TTableGrid g = makeGrid({10, 10}, {8});
    const TTableGrid before = g;
    // The only data row cannot be deleted. The following comparison shows that the refused call
    // leaves the grid unchanged.
    QVERIFY(!g.DeleteRows(1, 1));
    QVERIFY(g == before);
    QVERIFY(!g.DeleteCols(1, 2)); // would leave no data column
    // Deleting data column 2 leaves column 0 and column 1, so Cols counts column 0 as well.
    QVERIFY(g.DeleteCols(2, 2));
    QCOMPARE(g.Cols(), 2);
    QVERIFY(!g.DeleteCols(1, 1));
}

// One 2x2 merge is followed through row and column inserts and deletes. Each step depends on the
// merge rectangle left by the one before.
void TestTable::insertAndDeleteMoveMerges()
{
    TTableGrid g = makeGrid({10, 10, 10}, {8, 8, 8});
    QVERIFY(g.Merge(QRect(2, 2, 2, 2)));
    g.CellRef(2, 2).Text = QStringLiteral("m");
    // Inserting at row 1 pushes the merge from row 2 to row 3 and moves the anchor's text with it.
    QVERIFY(g.InsertRow(1));
    QCOMPARE(g.Merges(), QList<QRect>{QRect(2, 3, 2, 2)});
    QCOMPARE(g.Cell(3, 2).Text, QStringLiteral("m"));
    QVERIFY(g.InsertCol(3)); // inside the merge: it grows
    QCOMPARE(g.Merges(), QList<QRect>{QRect(2, 3, 3, 2)});
    // The merge now spans rows 3 and 4, so deleting row 4 leaves it one row high.
    QVERIFY(g.DeleteRows(4, 4));
    QCOMPARE(g.Merges(), QList<QRect>{QRect(2, 3, 3, 1)});
    // The merge spans columns 2 to 4. Deleting 3 and 4 leaves a single cell, and a one-cell merge
    // is dropped.
    QVERIFY(g.DeleteCols(3, 4));
    QVERIFY(g.Merges().isEmpty()); // one cell left: no merge
    QVERIFY(g.Covered(3, 2) == false);
    // A merge that reaches row 0 and column 0 is either refused or stored without covering (0,0).
    QVERIFY(!g.Merge(QRect(0, 0, 2, 2)) || !g.Merges().first().contains(0, 0));
}

void TestTable::widthRounding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::newRow("60") << "60" << 56;
    QTest::newRow("61") << "61" << 64;
    QTest::newRow("70") << "70" << 72;
    QTest::newRow("68") << "68" << 64;
    QTest::newRow("64") << "64" << 64;
    QTest::newRow("3") << "3" << 8;
    QTest::newRow("not a number") << "abc" << 64;
}

void TestTable::widthRounding()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(TableEditRules::RoundColWidth(text), width);
}

// In these rows, right-to-left gives horizontal strips unless stay is nonzero, bottom-to-top gives
// vertical strips, and left-to-right gives pages.
void TestTable::direction_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("stay");
    QTest::addColumn<int>("direction");
    QTest::newRow("right to left") << 1 << 0 << int(Direction::HorizontalStrips);
    QTest::newRow("right to left, stop") << 1 << 3 << int(Direction::Pages);
    QTest::newRow("bottom to top") << 3 << 0 << int(Direction::VerticalStrips);
    QTest::newRow("left to right") << 2 << 0 << int(Direction::Pages);
}

void TestTable::direction()
{
    QFETCH(int, mode);
    QFETCH(int, stay);
    QFETCH(int, direction);
    QCOMPARE(int(DirectionOf(mode, stay)), direction);
}

// Fills every kind of cell data the file must keep: non-ASCII default and cell faces, size, style
// bits, colours, alignment, a newline in text, text in row 0 and one merge.
static TTableGrid richGrid()
{
    TTableGrid g = makeGrid({10, 20, 30}, {8, 16});
    g.SetDefaultFace(QStringLiteral("宋体"));
    TTableCell &a = g.CellRef(1, 1);
    a.Text = QStringLiteral("价格 12.50");
    a.Face = QStringLiteral("黑体");
    a.Size = 24;
    a.Style = FontCatalogue::Bold | FontCatalogue::Underline;
    a.Colour = 5;
    a.Background = 3;
    a.Align = 2;
    g.CellRef(2, 3).Text = QStringLiteral("line\nbreak");
    g.CellRef(0, 2).Text = QStringLiteral("header");
    // Covers columns 2 and 3 of row 1.
    g.Merge(QRect(2, 1, 2, 1));
    return g;
}

void TestTable::fileRoundTrip()
{
    const TTableGrid g = richGrid();
    QBuffer buffer;
    // Write returns bytes. Read accepts a device here and a byte array in damagedFileRefused.
    buffer.setData(TableFile::Write(g));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const TableFile::ReadResult r = TableFile::Read(buffer);
    QVERIFY(r.Ok());
    QVERIFY(r.Grid == g);
    QCOMPARE(r.Grid.Merges(), QList<QRect>{QRect(2, 1, 2, 1)});
    QCOMPARE(r.Grid.Cell(1, 1).Face, QStringLiteral("黑体"));

    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("t.tbl"));
    QVERIFY(TableFile::Save(name, g));
    // Save and Load go through a real file, and a missing file reports NotFound instead of
    // Damaged.
    QVERIFY(TableFile::Load(name).Grid == g);
    QCOMPARE(int(TableFile::Load(dir.filePath(QStringLiteral("none.tbl"))).Failure),
             int(TableFile::Error::NotFound));
}

// Each row expects one specific error. The header built at the end shows the layout the other rows
// rely on: a four-byte tag, then big-endian quint16 version, quint32 body size and quint16
// qChecksum of the body, 12 bytes in all.
void TestTable::damagedFileRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failure");
    const QByteArray good = TableFile::Write(richGrid());
    const int damaged = int(TableFile::Error::Damaged);
    QByteArray flipped = good;
    // Inverting one bit in the middle keeps the size correct but no longer matches the checksum.
    flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x40);
    QTest::newRow("flipped byte") << flipped << damaged;
    // Cutting three bytes makes the body shorter than the size in the header.
    QTest::newRow("truncated") << good.left(good.size() - 3) << damaged;
    // The first 12 bytes are the whole header with no body after it.
    QTest::newRow("header only") << good.left(12) << damaged;
    // Bytes with no table tag report NotTable instead of Damaged.
    QTest::newRow("empty") << QByteArray() << int(TableFile::Error::NotTable);
    QTest::newRow("other file") << QByteArray("BM\x36\x00\x00\x00", 6) << int(TableFile::Error::NotTable);
    QByteArray newer = good;
    // Byte 5 is the low byte of the big-endian version, so the stored version becomes 9.
    newer[5] = 9;
    QTest::newRow("newer version") << newer << int(TableFile::Error::NewerVersion);
    // A consistent header over a body that claims a huge grid.
    QByteArray body;
    {
        QDataStream out(&body, QIODevice::WriteOnly);
        // These fields claim a 2000 by 500 grid with no cell data after them.
        out << QStringLiteral("Arial") << qint32(2000) << qint32(500) << qint32(0) << qint32(64) << qint32(24);
    }
    QByteArray head("SSTB");
    QDataStream h(&head, QIODevice::Append);
    // Size and checksum are correct, so only checking the claimed counts against the body length
    // can refuse this file.
    h << quint16(1) << quint32(body.size()) << quint16(qChecksum(body));
    QTest::newRow("huge counts, short body") << head + body << damaged;
}

void TestTable::damagedFileRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, failure);
    const TableFile::ReadResult r = TableFile::Read(bytes);
    QCOMPARE(int(r.Failure), failure);
    QVERIFY(!r.Ok());
}

// Saves two page pictures as 24-bit bitmap files and checks the file names, the suffix-to-base
// mapping and the bitmap header.
void TestTable::savedPicturesAre24Bit()
{
    QTemporaryDir dir;
    // The base name is the directory, then "t", then the two-digit year, month, day, hour, minute
    // and second of the given time.
    const QString base = NewBaseName(dir.path(), QDateTime(QDate(2024, 1, 15), QTime(9, 30, 12)));
    QCOMPARE(base, dir.path() + QStringLiteral("/t240115093012"));
    // Each file name is the base plus the picture suffix plus ".bmp", returned in picture order.
    const QStringList names = Save(base, Make(colourGrid(), 0, 0, Direction::Pages, 20, 8));
    QCOMPARE(names, (QStringList{base + "__i0.bmp", base + "__i1.bmp"}));
    // BaseOfPicture strips the suffix and extension to recover the base.
    QCOMPARE(BaseOfPicture(names.first()), base);
    QFile f(names.first());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bmp = f.readAll();
    QVERIFY(bmp.startsWith("BM"));
    QCOMPARE(int(quint8(bmp.at(28))), 24); // bits per pixel
    QCOMPARE(int(quint8(bmp.at(18))), 20); // width
    QCOMPARE(QImage(names.first()).pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
    // Saving into a directory that does not exist writes nothing and returns an empty list, so no
    // directory is created.
    QVERIFY(Save(dir.filePath(QStringLiteral("missing/t")), Make(colourGrid(), 0, 0, Direction::Pages, 20, 8))
                .isEmpty());
}

QTEST_MAIN(TestTable)
#include "tst_table.moc"
