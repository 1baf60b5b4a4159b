/*
 * Checks the import of spreadsheet cells from .xlsx, .csv and .xls data into an imported sheet,
 * and then onto a table grid. The sheet stores texts by (row, column) from 1 upward, with counts,
 * column widths and row heights. Apply then resizes the grid and converts those sizes to pixels.
 * For damaged input each reader must report a specific error instead of a partial sheet. ReadFile
 * picks the reader from the file extension.
 */
#include "signstudio/editors/tableimport.h"
#include "signstudio/editors/zipreader.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>


using namespace TableImport;

#include "tests/signstudio/table/xlsxfixture.h"

namespace {
// Returns an empty string for a cell that has no stored text.
QString text(const TImportedSheet &s, int row, int col)
{
    return s.Texts.value({row, col});
}
} // namespace

class TestTableImport : public QObject
{
    Q_OBJECT
private slots:
    // The same workbook is read once with every entry stored and once with every entry deflated.
    void xlsx_data();
    void xlsx();
    void xlsxAppliedToGrid();
    void damagedXlsx_data();
    void damagedXlsx();
    void csv_data();
    void csv();
    void csvLimits();
    void xlsFixture();
    void damagedXls();
    void readFileByExtension();
};

void TestTableImport::xlsx_data()
{
    QTest::addColumn<bool>("deflate");
    QTest::newRow("stored") << false;
    QTest::newRow("deflated") << true;
}

void TestTableImport::xlsx()
{
    QFETCH(bool, deflate);
    const Result r = ReadXlsx(workbook(deflate));
    QVERIFY(r.Ok());
    const TImportedSheet &s = r.Sheet;
    QCOMPARE(s.Rows, 4);
    QCOMPARE(s.Cols, 4);
    // The seven texts are A1, C1, A2, C2, D2, B4 and D4, so "wrong sheet" from the other worksheet
    // must not appear.
    QCOMPARE(s.Texts.size(), 7);
    QCOMPARE(text(s, 1, 1), QStringLiteral("Item"));
    // Shared string 2 is rich text. Its two runs "Price " and "each" are joined.
    QCOMPARE(text(s, 1, 3), QStringLiteral("Price each"));
    QCOMPARE(text(s, 2, 1), QStringLiteral("苹果"));
    QCOMPARE(text(s, 2, 3), QStringLiteral("12.5"));
    QCOMPARE(text(s, 2, 4), QStringLiteral("3"));
    QCOMPARE(text(s, 4, 2), QStringLiteral("inline"));
    // A boolean cell with value 1 becomes "TRUE", while numbers keep their text, e.g. "12.5".
    QCOMPARE(text(s, 4, 4), QStringLiteral("TRUE"));
    QCOMPARE(s.ColWidths.value(1), 10.0);
    // The range of columns 3 to 4 gives width 4.5 to column 4 as well. Column 2 has no entry
    // because the sheet declares none.
    QCOMPARE(s.ColWidths.value(4), 4.5);
    QVERIFY(!s.ColWidths.contains(2));
    QCOMPARE(s.RowHeights.value(2), 20.0);
    QCOMPARE(s.DefaultRowHeight, 14.25);
}

// The grid starts larger, with a merge and a background of 3 passed to Reset. After Apply it has
// the sheet's 4x4 data plus row 0 and column 0, no merges, and the same column 0 width.
void TestTableImport::xlsxAppliedToGrid()
{
    TTableGrid grid;
    grid.Reset(6, 7, 64, 24, 3, QStringLiteral("Arial"));
    grid.SetColWidth(0, 30);
    grid.Merge(QRect(1, 1, 2, 2));
    QVERIFY(Apply(ReadXlsx(workbook(true)).Sheet, grid));
    QCOMPARE(grid.Rows(), 5);
    QCOMPARE(grid.Cols(), 5);
    QVERIFY(grid.Merges().isEmpty());
    QCOMPARE(grid.ColWidth(0), 30);
    // Widths x 8 (default 8.43 -> 67), heights + 8 (default 14.25 -> 22).
    QCOMPARE(grid.Widths(), (QList<int>{30, 80, 67, 36, 36}));
    // mid(1) skips the height of row 0, which is not asserted.
    QCOMPARE(grid.Heights().mid(1), (QList<int>{22, 28, 22, 22}));
    QCOMPARE(grid.Cell(2, 1).Text, QStringLiteral("苹果"));
    QCOMPARE(grid.Cell(4, 2).Text, QStringLiteral("inline"));
    QCOMPARE(grid.Cell(3, 3).Text, QString());
    // Imported cells keep the background given to Reset.
    QCOMPARE(grid.Cell(2, 1).Background, 3);
}

// Only the first four rows use a full workbook. The hand-built archives after them hold no
// workbook.xml or relationships, and still reach Empty and TooBig, so the reader finds
// xl/worksheets/sheet1.xml without them.
void TestTableImport::damagedXlsx_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("failure");
    const QByteArray good = workbook(true);
    QByteArray flipped = good;
    flipped[200] = char(flipped[200] ^ 0x5A);
    QTest::newRow("flipped byte") << flipped << int(Error::Damaged);
    QTest::newRow("truncated") << good.left(good.size() - 30) << int(Error::Damaged);
    QTest::newRow("not a zip") << QByteArray("plain text, no zip") << int(Error::Damaged);
    QTest::newRow("password (compound file)") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 rest", 13)
                                               << int(Error::Encrypted);
    ZipWriter badIndex;
    badIndex.add("xl/sharedStrings.xml", Strings, false);
    badIndex.add("xl/worksheets/sheet1.xml",
                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>99</v></c></row></sheetData></worksheet>",
                 false);
    // The sheet refers to shared string 99, but the strings part holds only three.
    QTest::newRow("string index out of range") << badIndex.finish() << int(Error::Damaged);
    ZipWriter broken;
    broken.add("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row>", true);
    QTest::newRow("broken xml") << broken.finish() << int(Error::Damaged);
    ZipWriter empty;
    empty.add("xl/worksheets/sheet1.xml", "<worksheet><sheetData/></worksheet>", true);
    QTest::newRow("no cells") << empty.finish() << int(Error::Empty);
    ZipWriter far;
    far.add("xl/worksheets/sheet1.xml",
            "<worksheet><sheetData><row r=\"5000\"><c r=\"A5000\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
            "</sheetData></worksheet>", true);
    QTest::newRow("beyond the row limit") << far.finish() << int(Error::TooBig);
}

void TestTableImport::damagedXlsx()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, failure);
    QCOMPARE(int(ReadXlsx(bytes).Failure), failure);
}

// The same text uses CRLF and LF line ends, a quoted comma, a doubled quote and empty fields. It
// is encoded as UTF-8, UTF-8 with a byte order mark and GBK, and each encoding must give the same
// cells.
void TestTableImport::csv_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("名称,价格\r\n\"苹果, 红\",\"3\"\"\"\n,,x\n");
    QTest::newRow("utf-8") << text.toUtf8();
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QStringEncoder gbk("GBK");
    QTest::newRow("gbk") << QByteArray(gbk.encode(text));
}

void TestTableImport::csv()
{
    QFETCH(QByteArray, bytes);
    const Result r = ReadCsv(bytes);
    QVERIFY(r.Ok());
    QCOMPARE(r.Sheet.Rows, 3);
    QCOMPARE(r.Sheet.Cols, 3);
    QCOMPARE(text(r.Sheet, 1, 1), QStringLiteral("名称"));
    QCOMPARE(text(r.Sheet, 1, 2), QStringLiteral("价格"));
    QCOMPARE(text(r.Sheet, 2, 1), QStringLiteral("苹果, 红"));
    QCOMPARE(text(r.Sheet, 2, 2), QStringLiteral("3\""));
    QCOMPARE(text(r.Sheet, 3, 3), QStringLiteral("x"));
    // Empty fields are not stored, so only five texts remain although the sheet is 3x3.
    QCOMPARE(r.Sheet.Texts.size(), 5);
}

void TestTableImport::csvLimits()
{
    // An unclosed quote is Damaged. Only commas and a blank line is Empty. 600 commas make 601
    // columns, which exceeds the column limit.
    QCOMPARE(int(ReadCsv("\"never closed\n").Failure), int(Error::Damaged));
    QCOMPARE(int(ReadCsv(",,\n\n").Failure), int(Error::Empty));
    QCOMPARE(int(ReadCsv(QByteArray(600, ',') + "x").Failure), int(Error::TooBig));
}

void TestTableImport::xlsFixture()
{
    const Result r = ReadXls(QStringLiteral(SIGN_TEST_DATA_DIR "/table/prices.xls"));
    QVERIFY(r.Ok());
    QCOMPARE(r.Sheet.Rows, 3);
    QCOMPARE(r.Sheet.Cols, 3);
    QCOMPARE(text(r.Sheet, 1, 1), QStringLiteral("Item"));
    QCOMPARE(text(r.Sheet, 1, 3), QStringLiteral("Price"));
    QCOMPARE(text(r.Sheet, 2, 1), QStringLiteral("苹果"));
    QCOMPARE(text(r.Sheet, 2, 3), QStringLiteral("12.5"));
    QCOMPARE(text(r.Sheet, 3, 2), QStringLiteral("7"));
    QCOMPARE(r.Sheet.Texts.size(), 5);
}

// A file cut to a third, and a file that does not exist, both report Damaged from ReadXls.
// ReadFile instead reports a missing file as NotFound.
void TestTableImport::damagedXls()
{
    QTemporaryDir dir;
    QFile in(QStringLiteral(SIGN_TEST_DATA_DIR "/table/prices.xls"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray good = in.readAll();
    const QString name = dir.filePath(QStringLiteral("cut.xls"));
    QFile out(name);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(good.left(good.size() / 3));
    out.close();
    QCOMPARE(int(ReadXls(name).Failure), int(Error::Damaged));
    QCOMPARE(int(ReadXls(dir.filePath(QStringLiteral("none.xls"))).Failure), int(Error::Damaged));
}

void TestTableImport::readFileByExtension()
{
    QTemporaryDir dir;
    const QString csvName = dir.filePath(QStringLiteral("a.CSV"));
    QFile f(csvName);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("a,b\n");
    f.close();
    // The upper-case ".CSV" still selects the CSV reader, giving the two columns of "a,b".
    QCOMPARE(ReadFile(csvName).Sheet.Cols, 2);
    const QString xlsxName = dir.filePath(QStringLiteral("b.xlsx"));
    QFile x(xlsxName);
    QVERIFY(x.open(QIODevice::WriteOnly));
    x.write(workbook(true));
    x.close();
    QCOMPARE(ReadFile(xlsxName).Sheet.Rows, 4);
    QCOMPARE(int(ReadFile(dir.filePath(QStringLiteral("missing.csv"))).Failure), int(Error::NotFound));
    // This name was never written, so the reader reports NotFound.
    QCOMPARE(int(ReadFile(csvName + QStringLiteral(".doc")).Failure), int(Error::NotFound));
}

QTEST_GUILESS_MAIN(TestTableImport)
#include "tst_tableimport.moc"
