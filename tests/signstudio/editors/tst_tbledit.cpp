/*
 * Drives the table editor window and its new-table dialog through their widgets and public
 * methods, with hooks replaced so that no real dialog, message box or clock is used. open passes
 * the material to SetMaterial, installs ShowMessage, RunNewTable and Now, and waits for the
 * window; by the time it returns, the new-table dialog has been asked for when no table exists.
 * Each test then checks the table model, the table widget, saved .tbl files or the pictures that
 * accept writes into the temporary directory. init resets the messages, the run counter and the
 * default dialog answer before each test.
 */
#include "signstudio/editors/frmnewtbl.h"
#include "signstudio/editors/frmtbledit.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/render/fontcatalogue.h"
#include "signstudio/render/tablefile.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

class TestTblEdit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void newTableDialog();
    void newTableAndPictures();
    void reopenLoadsTable();
    void toolbarCommands();
    void toolbarFollowsSelection();
    void showModeAndStopTime();
    void damagedFileLeavesGrid();
    void importCsv();
    void saveAsks();

private:
    // Prepares an editor for a 64 x 32 region; the new-table dialog is
    // answered by newTable (nullptr: cancelled).
    void open(TfrmTblEdit &editor, const QString &base, int displayMode = 1, int stayTime = 1);
    // One temporary directory serves the whole test object, so files from earlier tests stay under
    // their own names.
    QTemporaryDir m_dir;
    // Every text the editor passes to ShowMessage, in order.
    QStringList m_messages;
    // How many times the editor asked for the new-table dialog.
    int m_newTableRuns = 0;
    // Fills in the dialog when the editor asks for it; null means the dialog is cancelled.
    std::function<void(TfrmNewTbl &)> m_newTable;
};

void TestTblEdit::init()
{
    m_messages.clear();
    m_newTableRuns = 0;
    // A no-op answer accepts the dialog with its default values.
    m_newTable = [](TfrmNewTbl &) {};
}

void TestTblEdit::open(TfrmTblEdit &editor, const QString &base, int displayMode, int stayTime)
{
    // 64 and 32 are the region size; the test directory is where the tables and pictures are
    // written.
    editor.SetMaterial(base, 0, 0, displayMode, stayTime, 64, 32, m_dir.path());
    editor.ShowMessage = [this](const QString &text) { m_messages << text; };
    // When m_newTable is empty this returns false without touching the dialog, which stands for
    // cancelling.
    editor.RunNewTable = [this](TfrmNewTbl &d) {
        ++m_newTableRuns;
        if (!m_newTable)
            return false;
        m_newTable(d);
        return true;
    };
    // A fixed clock, so that names built from the time are known in advance, as
    // newTableAndPictures checks.
    editor.Now = [] { return QDateTime(QDate(2024, 1, 15), QTime(9, 30, 12)); };
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
}

void TestTblEdit::newTableDialog()
{
    TfrmNewTbl d;
    // The dialog's default values.
    QCOMPARE(d.edtRows()->text(), QStringLiteral("2"));
    QCOMPARE(d.edtCols()->text(), QStringLiteral("2"));
    QCOMPARE(d.edtRowHeight()->text(), QStringLiteral("24"));
    QCOMPARE(d.edtColWidth()->text(), QStringLiteral("64"));
    QCOMPARE(d.windowTitle(), QStringLiteral("New Table"));
    // The section colour list has one entry more than the line colour list.
    QCOMPARE(d.cmbSectionColor()->count(), 8);
    QCOMPARE(d.cmbLineColor()->count(), 7);
    QCOMPARE(d.cmbLineColor()->itemText(0), QStringLiteral("Red"));
    d.show();
    d.activateWindow();
    // Key clicks and focus changes need an active window.
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.edtColWidth()->setFocus();
    d.edtColWidth()->selectAll();
    QTest::keyClicks(d.edtColWidth(), QStringLiteral("70"));
    d.edtRows()->setFocus(); // leaving the field rounds it
    // Leaving the field must round to a multiple of 8: 70 becomes 72, and calling edtColWidthExit
    // directly turns 68 into 64.
    QCOMPARE(d.edtColWidth()->text(), QStringLiteral("72"));
    d.edtColWidth()->setText(QStringLiteral("68"));
    d.edtColWidthExit();
    QCOMPARE(d.ColWidth(), 64);
}

void TestTblEdit::newTableAndPictures()
{
    TfrmTblEdit editor;
    // Three columns, line colour index 2 and section colour index 4; the trailing comments name
    // the colours the pictures show.
    m_newTable = [](TfrmNewTbl &d) {
        d.edtCols()->setText(QStringLiteral("3"));
        d.cmbLineColor()->setCurrentIndex(2); // yellow
        d.cmbSectionColor()->setCurrentIndex(4); // blue
    };
    open(editor, QString());
    QCOMPARE(m_newTableRuns, 1);
    QCOMPARE(editor.windowTitle(), QStringLiteral("Table Edit"));
    QCOMPARE(editor.AdsGrid()->rowCount(), 2);
    QCOMPARE(editor.AdsGrid()->columnCount(), 3);
    // Grid cells are 1-based, and the chosen section colour becomes each cell's background.
    QCOMPARE(editor.Grid().Cell(1, 1).Background, 4);
    QCOMPARE(editor.Grid().Cell(1, 1).Face, QStringLiteral("Arial"));
    QCOMPARE(editor.cbLineColor()->currentIndex(), 2);
    QVERIFY(editor.width() >= 650);

    // accept saves the table and renders pictures under a base name taken from Now.
    editor.accept();
    const QString base = m_dir.path() + QStringLiteral("/t240115093012");
    QCOMPARE(editor.Base(), base);
    QCOMPARE(editor.PictureFiles(), (QStringList{base + "__i0.bmp", base + "__j1.bmp"}));
    QVERIFY(QFile::exists(base + QStringLiteral(".tbl")));
    const QImage first(editor.PictureFiles().first());
    // Each picture is the 64-wide region by one 24-pixel row, the default row height.
    QCOMPARE(first.size(), QSize(64, 24));
    // x 0 lies on the frame and x 30 inside the cell.
    QCOMPARE(first.pixelColor(0, 10), QColor(Qt::yellow)); // frame in the line colour
    QCOMPARE(first.pixelColor(30, 10), QColor(Qt::blue));
    QCOMPARE(editor.LineColor(), 2);
}

void TestTblEdit::reopenLoadsTable()
{
    // A 4 x 3 grid with one text cell and a two-column merge, saved so that the editor opens it
    // instead of asking for a new table.
    TTableGrid grid;
    grid.Reset(4, 3, 40, 16, 0, QStringLiteral("Arial"));
    grid.CellRef(2, 1).Text = QStringLiteral("kept");
    grid.Merge(QRect(1, 1, 2, 1));
    const QString base = m_dir.filePath(QStringLiteral("t1"));
    QVERIFY(TableFile::Save(base + QStringLiteral(".tbl"), grid));
    TfrmTblEdit editor;
    editor.SetMaterial(base, 5, 3, 0, 1, 64, 32, m_dir.path());
    // A null answer would cancel the dialog; the zero run count shows the dialog was never asked
    // for.
    m_newTable = nullptr;
    open(editor, base);
    QCOMPARE(m_newTableRuns, 0);
    QVERIFY(editor.Grid() == grid);
    // Widget rows and columns are 0-based, so grid cell (2, 1) shows at item (1, 0) and the merge
    // starts at (0, 0).
    QCOMPARE(editor.AdsGrid()->item(1, 0)->text(), QStringLiteral("kept"));
    QCOMPARE(editor.AdsGrid()->columnSpan(0, 0), 2);
    // Typing into a cell reaches the table.
    editor.AdsGrid()->item(2, 1)->setText(QStringLiteral("new"));
    QCOMPARE(editor.Grid().Cell(3, 2).Text, QStringLiteral("new"));
    editor.accept();
    QCOMPARE(editor.PictureFiles().size(), 2);
    // accept saved the edited grid to the same .tbl file.
    QCOMPARE(TableFile::Load(base + QStringLiteral(".tbl")).Grid.Cell(3, 2).Text, QStringLiteral("new"));
}

void TestTblEdit::toolbarCommands()
{
    TfrmTblEdit editor;
    m_newTable = [](TfrmNewTbl &d) {
        d.edtRows()->setText(QStringLiteral("2"));
        d.edtCols()->setText(QStringLiteral("2"));
    };
    open(editor, QString());
    // QRect x is the column, so this selects columns 1 and 2 of row 1.
    editor.Select(QRect(1, 1, 2, 1));
    editor.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&editor));
    QTest::keyClick(&editor, Qt::Key_B, Qt::ControlModifier);
    // The key press goes through the event loop, so QTRY_COMPARE waits for the style; the button
    // clicks that follow act at once.
    QTRY_COMPARE(editor.Grid().Cell(1, 2).Style, int(FontCatalogue::Bold));
    editor.button(QStringLiteral("tBtnItalic"))->click();
    QCOMPARE(editor.Grid().Cell(1, 2).Style, FontCatalogue::Bold | FontCatalogue::Italic);
    QVERIFY(editor.AdsGrid()->item(0, 1)->font().bold());
    QVERIFY(editor.AdsGrid()->item(0, 1)->font().italic());
    // Cells outside the selection keep style 0.
    QCOMPARE(editor.Grid().Cell(2, 1).Style, 0);

    editor.button(QStringLiteral("tBtnMergeCell"))->click();
    QCOMPARE(editor.Grid().Merges(), QList<QRect>{QRect(1, 1, 2, 1)});
    QCOMPARE(editor.AdsGrid()->columnSpan(0, 0), 2);
    // Split works with only the merged cell's anchor selected.
    editor.Select(QRect(1, 1, 1, 1));
    editor.button(QStringLiteral("tBtnSplitCell"))->click();
    QVERIFY(editor.Grid().Merges().isEmpty());

    editor.button(QStringLiteral("tBtnCenter"))->click();
    QCOMPARE(editor.Grid().Cell(1, 1).Align, 2);

    const int w = editor.width();
    editor.button(QStringLiteral("tBtnInsertCol"))->click();
    QCOMPARE(editor.Grid().Cols(), 4);
    // The window grows by 64, one default column width.
    QCOMPARE(editor.width(), w + 64);
    editor.button(QStringLiteral("tBtnDelCol"))->click();
    QCOMPARE(editor.Grid().Cols(), 3);

    editor.Select(QRect(1, 2, 1, 1));
    editor.button(QStringLiteral("tBtnDelRow"))->click();
    QCOMPARE(editor.Grid().Rows(), 2);
    editor.Select(QRect(1, 1, 1, 1));
    editor.button(QStringLiteral("tBtnDelRow"))->click(); // the last data row stays
    QCOMPARE(editor.Grid().Rows(), 2);
    // The grid keeps one row more than the widget shows: 2 against 1.
    QCOMPARE(editor.AdsGrid()->rowCount(), 1);

    editor.Select(QRect(1, 1, 2, 1));
    editor.cbFontColor()->setCurrentIndex(6);
    // Setting the index alone is not enough; the colour is applied on the activated signal.
    emit editor.cbFontColor()->activated(6);
    QCOMPARE(editor.Grid().Cell(1, 2).Colour, 6);
    editor.cbBkColorChange(3); // the top-left cell only
    QCOMPARE(editor.Grid().Cell(1, 1).Background, 3);
    QCOMPARE(editor.Grid().Cell(1, 2).Background, 0);
    // The size is read from the leading number; the blanks and the bracketed part are ignored.
    editor.cbFontSizeChange(QStringLiteral(" 36[48*48] "));
    QCOMPARE(editor.Grid().Cell(1, 2).Size, 36);
    editor.udWidth()->setValue(100);
    editor.udWidthClick();
    // The width goes to every selected column, here 1 and 2.
    QCOMPARE(editor.Grid().ColWidth(1), 100);
    QCOMPARE(editor.Grid().ColWidth(2), 100);
    QCOMPARE(editor.AdsGrid()->columnWidth(1), 100);
}

void TestTblEdit::toolbarFollowsSelection()
{
    TTableGrid grid;
    grid.Reset(3, 3, 64, 24, 0, QStringLiteral("Arial"));
    // Cell (2, 2) and column 2 get values that differ from the defaults, so each toolbar control
    // has something to reflect.
    TTableCell &cell = grid.CellRef(2, 2);
    cell.Style = FontCatalogue::Underline;
    cell.Colour = 4;
    cell.Background = 6;
    cell.Size = 24;
    cell.Align = 1;
    grid.SetColWidth(2, 88);
    const QString base = m_dir.filePath(QStringLiteral("t2"));
    QVERIFY(TableFile::Save(base + QStringLiteral(".tbl"), grid));
    TfrmTblEdit editor;
    open(editor, base);
    // Selecting the cell moves each toolbar control to that cell's values, with align 1 shown as
    // the right button.
    editor.Select(QRect(2, 2, 1, 1));
    QVERIFY(editor.button(QStringLiteral("tBtnUnderline"))->isChecked());
    QVERIFY(!editor.button(QStringLiteral("tBtnBold"))->isChecked());
    QVERIFY(editor.button(QStringLiteral("tBtnRight"))->isChecked());
    QCOMPARE(editor.cbFontColor()->currentIndex(), 4);
    QCOMPARE(editor.cbBkColor()->currentIndex(), 6);
    // The size combo shows its full item text, not just the number.
    QCOMPARE(editor.cbFontSize()->currentText(), QStringLiteral("24[32*32]"));
    QCOMPARE(editor.udWidth()->value(), 88);
    QCOMPARE(editor.udHeight()->value(), 24);
}

void TestTblEdit::showModeAndStopTime()
{
    TfrmTblEdit editor;
    open(editor, QString(), 3, 7);
    // The display mode and stay time passed to SetMaterial appear in the combo and the field.
    QCOMPARE(editor.cbeShowMode()->currentIndex(), 3);
    QCOMPARE(editor.edtStopTime()->text(), QStringLiteral("7"));
    editor.cbeShowMode()->setCurrentIndex(1);
    // As with the colour combo, the mode changes on activated.
    emit editor.cbeShowMode()->activated(1);
    QCOMPARE(editor.DisplayMode(), 1);
    editor.edtStopTime()->clear();
    QTest::keyClicks(editor.edtStopTime(), QStringLiteral("x"));
    QCOMPARE(editor.edtStopTime()->text(), QString()); // digits only
    editor.accept();
    // An empty stop time gives 0.
    QCOMPARE(editor.StayTime(), 0);
    // Right to left without stop: one horizontal strip of the 128-wide table.
    QCOMPARE(editor.PictureFiles().size(), 2);
    // The table's two default 64-wide columns make the 128-wide strip.
    QVERIFY(editor.PictureFiles().first().endsWith(QStringLiteral("__0.bmp")));
}

void TestTblEdit::damagedFileLeavesGrid()
{
    TfrmTblEdit editor;
    open(editor, QString());
    const TTableGrid before = editor.Grid();
    const QString name = m_dir.filePath(QStringLiteral("bad.tbl"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Only the first 40 bytes of a valid table file are written, so the file is damaged.
    f.write(TableFile::Write(before).left(40));
    f.close();
    QVERIFY(!editor.OpenFile(name));
    QCOMPARE(m_messages, QStringList{LangText(TextKind::TableDialogs, QStringLiteral("warn_table_file_damaged"))});
    // The message must be the translated warning and must not be empty.
    QVERIFY(!m_messages.first().isEmpty());
    // A failed open leaves the grid as it was.
    QVERIFY(editor.Grid() == before);
    QVERIFY(!editor.OpenFile(m_dir.filePath(QStringLiteral("none.tbl"))));
    QCOMPARE(m_messages.last(), QStringLiteral("Open the file does not exist!"));
    const QString csv = m_dir.filePath(QStringLiteral("open.csv"));
    QFile c(csv);
    QVERIFY(c.open(QIODevice::WriteOnly));
    // A quoted field with no closing quote.
    c.write("\"unclosed\n");
    c.close();
    QVERIFY(!editor.OpenFile(csv));
    QCOMPARE(m_messages.last(), LangText(TextKind::TableDialogs, QStringLiteral("warn_import_damaged")));
    QVERIFY(editor.Grid() == before);
}

void TestTblEdit::importCsv()
{
    TfrmTblEdit editor;
    open(editor, QString());
    const QString csv = m_dir.filePath(QStringLiteral("prices.csv"));
    QFile c(csv);
    QVERIFY(c.open(QIODevice::WriteOnly));
    c.write("a,b,c\n1,2,3\n4,5,6\n");
    c.close();
    QVERIFY(editor.OpenFile(csv));
    QCOMPARE(editor.AdsGrid()->rowCount(), 3);
    QCOMPARE(editor.AdsGrid()->columnCount(), 3);
    QCOMPARE(editor.AdsGrid()->item(2, 2)->text(), QStringLiteral("6"));
    QCOMPARE(editor.AdsGrid()->columnWidth(0), 67);
    QCOMPARE(editor.AdsGrid()->rowHeight(0), 23);
}

void TestTblEdit::saveAsks()
{
    TfrmTblEdit editor;
    open(editor, QString());
    const QString name = m_dir.filePath(QStringLiteral("saved.tbl"));
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("old");
    f.close();
    QStringList questions;
    bool answer = false;
    // Both hooks replace dialogs: the save name is fixed, and each question is recorded and
    // answered with answer.
    editor.AskSaveFile = [&] { return name; };
    editor.AskYesNo = [&](const QString &q) {
        questions << q;
        return answer;
    };
    editor.tBtnSaveTblClick();
    QCOMPARE(questions, QStringList{QStringLiteral("File already exists, confirm overwrite?")});
    // Declining leaves the old bytes in place, and they do not load as a table.
    QVERIFY(!TableFile::Load(name).Ok());
    answer = true;
    editor.tBtnSaveTblClick();
    // Accepting overwrites the file with the current grid.
    QVERIFY(TableFile::Load(name).Grid == editor.Grid());
}

int main(int argc, char *argv[])
{
    // A custom main instead of QTEST_MAIN, so that SetLanguage runs before any test; the tests
    // compare messages with fixed English texts and with LangText lookups.
    QApplication app(argc, argv);
    SetLanguage(true, 2);
    TestTblEdit test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_tbledit.moc"
