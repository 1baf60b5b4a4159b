/*
 * Drives the text editing dialogs as a user would and checks what each hands back: TfrmTxtEdit for
 * rich text runs, TfrmInnerTxt for plain inner-code text, and TfrmDateTime for a date and time.
 * Key events, toolbar handlers and the clipboard feed input. Injected callbacks (ShowMessage,
 * AskSaveFile, AskOpenFile, AskYesNo, Now) supply file names, answers and the time. A run in the
 * rich content is a header of ^-separated fields (colour name, face, size, style and alignment
 * flags, line number) followed by its text, with runs joined by >. RichTextLines, ParseRichRuns
 * and LayoutRichText read that content back.
 */
#include "common/base/codepage.h"
#include "signstudio/editors/frmdatetime.h"
#include "signstudio/editors/frminnertxt.h"
#include "signstudio/editors/frmtxtedit.h"
#include "signstudio/editors/richtextarea.h"
#include "signstudio/editors/richtextcodec.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/render/runtext.h"
#include "signstudio/render/textlayout.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimeEdit>
#include <QToolButton>

namespace {

// Types the text with key events, one per character; characters outside
// ASCII come as the key events an input method gives.
void typeText(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        // ASCII characters go through keyClick with their Latin-1 code. Other characters are sent
        // as a key event carrying the text and no key code.
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

const QString kRed = QStringLiteral("clRed^Arial^12^0^0^0^0^0^");

// An editor on a region of the width, shown, with the content loaded.
std::unique_ptr<TfrmTxtEdit> openEditor(bool multi, int width, const QString &content = QString(),
                                        int rowSpan = 0, int verAlign = 0, int yAxis = 0)
{
    auto e = std::make_unique<TfrmTxtEdit>();
    // Messages are thrown away here; loadStopsAtBadSize sets its own handler to collect them.
    e->ShowMessage = [](const QString &) {};
    e->SetMaterial(multi, width, content, rowSpan, verAlign, yAxis);
    e->show();
    return e;
}

// Typing attributes: Arial 12 in the colour (index), by the toolbar.
void typingFace(TfrmTxtEdit &e, const QString &face, int size)
{
    // Calls the toolbar's change handlers directly, as picking from the face and size combo boxes
    // would. The size is passed as text.
    e.cbFontNameChange(face);
    e.cbFontSizeChange(QString::number(size));
}

QStringList cardLines(const QString &content)
{
    QStringList out;
    // RichTextLines splits the content into the lines the card receives. Only their text is kept,
    // for comparison with the visual lines.
    for (const RichLine &l : RichTextLines(content))
        out << l.Text;
    return out;
}

} // namespace

class TestEditors : public QObject
{
    Q_OBJECT
private slots:
    // The window titles and labels compared below are the texts chosen by this SetLanguage call,
    // which runs once before all tests.
    void initTestCase() { SetLanguage(true, 2); }
    void shapeOfTheWindow();
    void twoColoursOneLine();
    void wrapGivesCardLines_data();
    void wrapGivesCardLines();
    void greaterThanTypedIsTab();
    void pasteIsPlainInTypingAttributes();
    void blankAtWrappedLineStart();
    void toolbarFollowsSelection();
    void loadStopsAtBadSize();
    void valuesHandedBack();
    void quotesThroughSaveAndOpen();
    void openTextFile();
    void wheelDoesNothing();
    void innerTextCut_data();
    void innerTextCut();
    void innerTextPaste();
    void innerTextFiles();
    void dateTimeEmptyIsNow();
    void dateTimeConfirmAndCancel();
    void dateTimeEveryDayDisables();
    void dateTimeHiddenVariant();
};

void TestEditors::shapeOfTheWindow()
{
    auto single = openEditor(false, 200);
    // A single-line editor is 350 high, and a multi-line one is 500.
    QCOMPARE(single->height(), 350);
    // Single-line mode hides the alignment panel. Its 64 font sizes are each labelled with the
    // size and a bracketed cell size.
    QVERIFY(!single->pnFontAlign()->isVisible());
    QCOMPARE(single->windowTitle(), QStringLiteral("Single Text Edit"));
    QCOMPARE(single->cbFontSize()->count(), 64);
    QCOMPARE(single->cbFontSize()->itemText(0), QStringLiteral("9[12*12]"));
    QCOMPARE(single->cmbFontColor()->count(), 7);
    QCOMPARE(single->cmbFontColor()->itemText(0), QStringLiteral("Red"));
    QVERIFY(!single->cmbFontColor()->itemIcon(6).isNull());
    QCOMPARE(single->DefaultFace(), QStringLiteral("Arial"));
    QCOMPARE(single->cbFontName()->currentText(), QStringLiteral("Arial"));
    // Typing goes to the text area at once.
    QCOMPARE(single->focusWidget(), static_cast<QWidget *>(single->rEditTxt()));
    // The black text area is the region + 3 wide (the scroll bar beside it).
    TRichTextArea *area = single->rEditTxt();
    // Width 200 gives a text area 203 pixels wide plus its scroll bar, while the document wraps at
    // exactly 200, the region width.
    QCOMPARE(area->width() - area->verticalScrollBar()->sizeHint().width(), 203);
    QCOMPARE(area->document()->textWidth(), 200.0);
    QCOMPARE(area->palette().color(QPalette::Base), QColor(Qt::black));
    // The dialog is at least 13 pixels wider than the region: 200 → 213 here, and 600 → 613 below.
    QVERIFY(single->width() >= 213);

    auto multi = openEditor(true, 600);
    QCOMPARE(multi->height(), 500);
    QVERIFY(multi->pnFontAlign()->isVisible());
    QCOMPARE(multi->windowTitle(), QStringLiteral("Multi Text Edit"));
    QCOMPARE(multi->cbVerAlign()->count(), 3);
    QCOMPARE(multi->cbVerAlign()->itemText(1), QStringLiteral("Vertically"));
    QCOMPARE(multi->cmbYAxisPos()->count(), 11);
    QVERIFY(multi->width() >= 613);

    // Closing in any way is OK.
    QSignalSpy finished(multi.get(), &QDialog::finished);
    // Escape would reject a plain QDialog, but here the finished result is Accepted.
    QTest::keyClick(multi.get(), Qt::Key_Escape);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().at(0).toInt(), int(QDialog::Accepted));
}

void TestEditors::twoColoursOneLine()
{
    auto e = openEditor(true, 400);
    typingFace(*e, QStringLiteral("Arial"), 12);
    typeText(e->rEditTxt(), QStringLiteral("red "));
    // Index 1 of the colour combo is green. The runs differ only in colour, so the space typed
    // before the change ends the first run.
    e->cmbFontColorChange(1);
    typeText(e->rEditTxt(), QStringLiteral("green"));
    // Rejecting the dialog still leaves the typed content in Content and sets Modified.
    e->done(QDialog::Rejected);
    QCOMPARE(e->Content(), kRed + QStringLiteral("1^red >clGreen^Arial^12^0^0^0^0^0^1^green"));
    QVERIFY(e->Modified());
}

void TestEditors::wrapGivesCardLines_data()
{
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("latin") << "Arial" << 12 << "one two three four five six seven eight";
    QTest::newRow("chinese") << "宋体" << 18 << "控制卡显示屏编辑软件文字发送";
    QTest::newRow("mixed") << "黑体" << 9 << "LED显示屏 control 控制卡 card";
}

// What wraps in the text area is what the card gets as lines: the typed
// text wraps once, and the card has exactly the two lines, split at the
// same character.
void TestEditors::wrapGivesCardLines()
{
    QFETCH(QString, face);
    QFETCH(int, size);
    QFETCH(QString, text);
    // Width 96 is narrow enough that each sample wraps within its own text.
    auto e = openEditor(false, 96);
    typingFace(*e, face, size);
    QString typed;
    // Characters are typed one at a time, and typing stops as soon as the area shows two visual
    // lines. So typed holds exactly what was entered, and the second line has at least one
    // character.
    for (const QChar c : text) {
        typeText(e->rEditTxt(), QString(c));
        typed += c;
        if (TRichTextCodec::VisualLines(*e->rEditTxt()->document()).size() == 2)
            break;
    }
    const QStringList shown = TRichTextCodec::VisualLines(*e->rEditTxt()->document());
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown.join(QString()), typed);
    e->done(QDialog::Accepted);
    // The card's lines must equal the visual lines, split at the same character.
    QCOMPARE(cardLines(e->Content()), shown);
    // Single-line text: one page per line.
    QCOMPARE(LayoutRichText(e->Content(), false, RichLayoutKind::Paged, false, 0, 0, 0, 32, 96).Count(), 2);
}

void TestEditors::greaterThanTypedIsTab()
{
    auto e = openEditor(false, 400);
    typingFace(*e, QStringLiteral("Arial"), 12);
    // > and ^ separate runs and fields in the content, so when they are typed they are stored as
    // tabs.
    typeText(e->rEditTxt(), QStringLiteral("a>b^c"));
    e->done(QDialog::Accepted);
    QCOMPARE(e->Content(), kRed + QStringLiteral("1^a\tb\tc"));
    const QList<rContAttr> runs = ParseRichRuns(e->Content());
    QCOMPARE(runs.size(), 1);
    // ParseRichRuns expands each tab to six spaces: a, tab, b, tab, c becomes a, six spaces, b,
    // six spaces, c.
    QCOMPARE(runs.at(0).Text, QStringLiteral("a      b      c"));
}

void TestEditors::pasteIsPlainInTypingAttributes()
{
    auto e = openEditor(false, 400);
    typingFace(*e, QStringLiteral("Arial"), 12);
    auto *mime = new QMimeData;
    // The clipboard carries bold blue Courier HTML beside the plain text, and the result shows
    // only the plain text is used.
    mime->setHtml(QStringLiteral("<b><font color=\"#0000ff\" face=\"Courier\">BIG</font></b>"));
    mime->setText(QStringLiteral("BIG"));
    // The clipboard takes ownership of mime.
    QApplication::clipboard()->setMimeData(mime);
    // Ctrl+V, Shift+Insert and the toolbar paste button each insert BIG once in red Arial 12,
    // giving a single run BIGBIGBIG.
    QTest::keyClick(e->rEditTxt(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(e->rEditTxt(), Qt::Key_Insert, Qt::ShiftModifier);
    e->button(QStringLiteral("tBtnEditPaste"))->click();
    e->done(QDialog::Accepted);
    QCOMPARE(e->Content(), kRed + QStringLiteral("1^BIGBIGBIG"));
}

void TestEditors::blankAtWrappedLineStart()
{
    auto e = openEditor(true, 64);
    typingFace(*e, QStringLiteral("Arial"), 12);
    // At width 64, aaaa bbbb wraps after the blank, giving the visual lines "aaaa " and "bbbb".
    typeText(e->rEditTxt(), QStringLiteral("aaaa bbbb"));
    QTextDocument *doc = e->rEditTxt()->document();
    QStringList shown = TRichTextCodec::VisualLines(*doc);
    QCOMPARE(shown, (QStringList{"aaaa ", "bbbb"}));
    QTextCursor c = e->rEditTxt()->textCursor();
    // Position 5 is the start of the second visual line, just after the blank.
    c.setPosition(5);
    e->rEditTxt()->setTextCursor(c);
    // A blank typed at the start of a wrapped line turns the blank before it into a hard line
    // break, and the typed blank begins the new line: aaaa bbbb becomes aaaa, newline, then a
    // blank and bbbb.
    QTest::keyClick(e->rEditTxt(), Qt::Key_Space);
    QCOMPARE(doc->toPlainText(), QStringLiteral("aaaa\n bbbb"));
    e->done(QDialog::Accepted);
    QCOMPARE(e->Content(), kRed + QStringLiteral("1^aaaa\r\n>") + kRed + QStringLiteral("2^ bbbb"));
}

void TestEditors::toolbarFollowsSelection()
{
    const QString content = kRed + QStringLiteral("1^ab>clGreen^黑体^24^1^0^1^0^0^1^cd");
    auto e = openEditor(true, 400, content);
    QTextCursor c = e->rEditTxt()->textCursor();
    // A cursor takes the format of the character before it. Position 1 follows a (red Arial 12),
    // and position 4 follows d (green 黑体 24, bold and underlined).
    c.setPosition(1);
    e->rEditTxt()->setTextCursor(c);
    QCOMPARE(e->cmbFontColor()->currentIndex(), 0);
    QCOMPARE(e->cbFontName()->currentText(), QStringLiteral("Arial"));
    QCOMPARE(e->cbFontSize()->currentText(), QStringLiteral("12[16*16]"));
    QVERIFY(!e->button(QStringLiteral("tBtnBold"))->isChecked());
    c.setPosition(4);
    e->rEditTxt()->setTextCursor(c);
    QCOMPARE(e->cmbFontColor()->currentIndex(), 1);
    QCOMPARE(e->cbFontName()->currentText(), QStringLiteral("黑体"));
    QCOMPARE(e->cbFontSize()->currentText(), QStringLiteral("24[32*32]"));
    QVERIFY(e->button(QStringLiteral("tBtnBold"))->isChecked());
    QVERIFY(e->button(QStringLiteral("tBtnUnderline"))->isChecked());
    QVERIFY(!e->Guard());

    // A selection takes the toolbar's changes; alignment goes to the line.
    c.setPosition(0);
    // Positions 0 to 2 select ab, so colour and italic change only that run.
    c.setPosition(2, QTextCursor::KeepAnchor);
    e->rEditTxt()->setTextCursor(c);
    e->cmbFontColorChange(6);
    e->button(QStringLiteral("tBtnItalic"))->click();
    e->button(QStringLiteral("tBtnCenter"))->click();
    e->done(QDialog::Accepted);
    // Index 6 of the colour combo is white. Italic sets the fifth field of ab's header to 1, and
    // centring sets the eighth field to 2 in both headers.
    QCOMPARE(e->Content(), QStringLiteral("clWhite^Arial^12^0^1^0^0^2^1^ab>clGreen^黑体^24^1^0^1^0^2^1^cd"));
}

void TestEditors::loadStopsAtBadSize()
{
    QStringList messages;
    auto e = std::make_unique<TfrmTxtEdit>();
    e->ShowMessage = [&](const QString &t) { messages << t; };
    // The second run's size is x1, which is not a number. Loading stops there, so only ok appears
    // and the valid third run is never loaded.
    e->SetMaterial(true, 300,
                   kRed + QStringLiteral("1^ok>clRed^Arial^x1^0^0^0^0^0^1^bad>") + kRed + QStringLiteral("2^no"),
                   0, 0, 0);
    e->show();
    QCOMPARE(e->rEditTxt()->toPlainText(), QStringLiteral("ok"));
    QCOMPARE(messages.size(), 1);
    // One message is shown, and it names the bad text.
    QVERIFY(messages.first().contains(QStringLiteral("x1")));
}

void TestEditors::valuesHandedBack()
{
    auto e = openEditor(true, 300, kRed + QStringLiteral("1^x"), 2, 1, -3);
    QCOMPARE(e->edtRowSpan()->text(), QStringLiteral("2"));
    QCOMPARE(e->cbVerAlign()->currentIndex(), 1);
    QCOMPARE(e->cmbYAxisPos()->currentText(), QStringLiteral("-3"));
    // A row span of abc is not a number and comes back as 0. The edited Y axis text 4 is read as
    // 4.
    e->edtRowSpan()->setText(QStringLiteral("abc"));
    e->cbVerAlign()->setCurrentIndex(2);
    e->cmbYAxisPos()->setEditText(QStringLiteral("4"));
    e->done(QDialog::Accepted);
    QCOMPARE(e->RowSpan(), 0);
    QCOMPARE(e->VerAlign(), 2);
    QCOMPARE(e->YAxisPos(), 4);
    QCOMPARE(e->Content(), kRed + QStringLiteral("1^x"));
    // Only the side values changed, so the content is unchanged and Modified stays false.
    QVERIFY(!e->Modified());
}

void TestEditors::quotesThroughSaveAndOpen()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quoted.rtf"));
    auto e = openEditor(true, 300);
    typingFace(*e, QStringLiteral("Arial"), 12);
    const QString text = QStringLiteral("say \u201C你好\u201D now");
    typeText(e->rEditTxt(), text);
    e->AskSaveFile = [&] { return path; };
    QStringList asked;
    bool answer = false;
    e->AskYesNo = [&](const QString &q) {
        asked << q;
        return answer;
    };
    e->button(QStringLiteral("tBtnSaveTxt"))->click();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray saved = f.readAll();
    f.close();
    QVERIFY(saved.startsWith("{\\rtf1"));
    // The file stores the opening curly quote as ?* and the closing one as *?.
    QVERIFY(saved.contains("?*"));
    QVERIFY(saved.contains("*?"));
    // The file did not exist yet, so saving asked no question.
    QVERIFY(asked.isEmpty());
    // The content stays as it was.
    QCOMPARE(e->rEditTxt()->toPlainText(), text);

    // An existing file is kept unless the question is answered Yes.
    typeText(e->rEditTxt(), QStringLiteral("!"));
    // Saving to the same path again asks whether to overwrite. The answer false leaves the file
    // byte for byte as before, without the !.
    e->button(QStringLiteral("tBtnSaveTxt"))->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first(), QStringLiteral("Whether to overwrite the existing single-file program?"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), saved);
    f.close();

    // New clears the area. Open then reads the RTF back, turning the markers into curly quotes
    // again, and the ! typed after the first save is gone.
    e->button(QStringLiteral("tBtnNewTxt"))->click();
    QCOMPARE(e->rEditTxt()->toPlainText(), QString());
    e->AskOpenFile = [&] { return path; };
    e->button(QStringLiteral("tBtnOpenTxt"))->click();
    QCOMPARE(e->rEditTxt()->toPlainText(), text);
}

void TestEditors::openTextFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("lines.txt"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // The file is written in the code page's encoding, with CRLF line ends and ?* and *? around q.
    f.write(CodePage::Encode(QStringLiteral("第一行?*q*?\r\nline two\r\n")));
    f.close();
    auto e = openEditor(true, 300, kRed + QStringLiteral("1^old"));
    e->AskOpenFile = [&] { return path; };
    e->button(QStringLiteral("tBtnOpenTxt"))->click();
    // Opening replaces the old content. The markers become curly quotes, CRLF becomes a line
    // break, and the final CRLF adds no empty line.
    QCOMPARE(e->rEditTxt()->toPlainText(), QStringLiteral("第一行\u201Cq\u201D\nline two"));
}

void TestEditors::wheelDoesNothing()
{
    QString many;
    for (int i = 1; i <= 60; ++i)
        many += kRed + QString::number(i) + QStringLiteral("^line\r\n>");
    auto e = openEditor(true, 300, many);
    QScrollBar *bar = e->rEditTxt()->verticalScrollBar();
    bar->setValue(0);
    QVERIFY(bar->maximum() > 0);
    // An angle delta of -480 is four wheel notches downward, and the scroll value must stay 0.
    QWheelEvent wheel(QPointF(10, 10), e->rEditTxt()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, -480), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(e->rEditTxt()->viewport(), &wheel);
    QCOMPARE(bar->value(), 0);
}

void TestEditors::innerTextCut_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("bytes");
    QTest::newRow("1030 ascii") << QString(1030, QLatin1Char('a')) << 1024;
    // GBK is forced so each Chinese character takes 2 bytes and each ASCII character 1. So 1030
    // a's are cut to 1024 bytes. Then 1023 a's plus 中 would make 1025, so the cut stops before 中
    // at 1023 instead of splitting it. Finally, abc中 is 3 + 2 = 5 bytes and kept whole.
    QTest::newRow("chinese across byte 1024") << QString(1023, QLatin1Char('a')) + QStringLiteral("中文") << 1023;
    QTest::newRow("short kept") << QStringLiteral("abc中") << 5;
}

void TestEditors::innerTextCut()
{
    QFETCH(QString, typed);
    QFETCH(int, bytes);
    CodePage::SetOverride("GBK");
    TfrmInnerTxt e;
    e.SetMaterial(QStringLiteral("宋体"), 12, 3, QString());
    e.show();
    // A line break is inserted after 600 characters. The Content must still be a prefix of the
    // typed text, so the break is not kept.
    e.mmInnertxt()->textCursor().insertText(typed.left(600) + QLatin1Char('\n') + typed.mid(600));
    // Closing with Rejected still leaves the result Accepted and Modified set.
    e.done(QDialog::Rejected);
    QCOMPARE(int(CodePage::Encode(e.Content()).size()), bytes);
    QVERIFY(typed.startsWith(e.Content()));
    QCOMPARE(e.result(), int(QDialog::Accepted));
    QVERIFY(e.Modified());
    CodePage::SetOverride(QByteArray());
}

void TestEditors::innerTextPaste()
{
    TfrmInnerTxt e;
    e.SetMaterial(QStringLiteral("宋体"), 12, 2, QStringLiteral("first"));
    e.show();
    QCOMPARE(e.windowTitle(), QStringLiteral("Internal Code Text Edit"));
    // The text area shows its text in green (0, 128, 0).
    QCOMPARE(e.mmInnertxt()->palette().color(QPalette::Text), QColor(0, 128, 0));
    QTextCursor c = e.mmInnertxt()->textCursor();
    c.setPosition(2);
    e.mmInnertxt()->setTextCursor(c);
    QApplication::clipboard()->setText(QStringLiteral("a\r\nb\tc"));
    // The menu paste puts the text on a new line after first even though the cursor is at 2. The
    // clipboard's line break and tab each arrive as two spaces.
    e.pMenuPaste()->trigger();
    QCOMPARE(e.mmInnertxt()->toPlainText(), QStringLiteral("first\na  b  c"));
    QTest::keyClick(e.mmInnertxt(), Qt::Key_V, Qt::ControlModifier);
    // Ctrl+V adds another line the same way, giving three blocks.
    QCOMPARE(e.mmInnertxt()->document()->blockCount(), 3);
    e.done(QDialog::Accepted);
    // Content joins the lines with nothing between them.
    QCOMPARE(e.Content(), QStringLiteral("firsta  b  ca  b  c"));
}

void TestEditors::innerTextFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("inner.txt"));
    TfrmInnerTxt e;
    e.SetMaterial(QStringLiteral("宋体"), 12, 1, QStringLiteral("one"));
    e.show();
    e.mmInnertxt()->appendPlainText(QStringLiteral("二"));
    e.AskSaveFile = [&] { return path; };
    e.AskYesNo = [](const QString &) { return false; };
    e.button(QStringLiteral("tBtnSaveTxt"))->click();
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Every line in the saved file ends in CRLF, the last one included.
    QCOMPARE(CodePage::Decode(f.readAll()), QStringLiteral("one\r\n二\r\n"));
    f.close();
    e.button(QStringLiteral("tBtnNewTxt"))->click();
    QCOMPARE(e.mmInnertxt()->toPlainText(), QString());
    e.AskOpenFile = [&] { return path; };
    e.button(QStringLiteral("tBtnOpenTxt"))->click();
    // Opening drops the final line end.
    QCOMPARE(e.mmInnertxt()->toPlainText(), QStringLiteral("one\n二"));
}

void TestEditors::dateTimeEmptyIsNow()
{
    TfrmDateTime d;
    // Now is injected, so an empty value shows a fixed date and time.
    d.Now = [] { return QDateTime(QDate(2024, 1, 15), QTime(9, 30, 0)); };
    d.SetValue(QString());
    d.HideDatePos();
    d.show();
    QCOMPARE(d.mCalendar()->selectedDate(), QDate(2024, 1, 15));
    QCOMPARE(d.dtPicker()->time(), QTime(9, 30, 0));
    QCOMPARE(d.windowTitle(), QStringLiteral("Date and Time"));
    QCOMPARE(d.btSure()->text(), QStringLiteral("OK"));
    d.btSure()->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));
    // Value is formatted as yyyy-MM-dd HH:mm:ss.
    QCOMPARE(d.Value(), QStringLiteral("2024-01-15 09:30:00"));
}

void TestEditors::dateTimeConfirmAndCancel()
{
    TfrmDateTime d;
    // An ideographic space between date and time is accepted as the separator.
    d.SetValue(QStringLiteral("2030-12-31\u300023:59:58"));
    d.HideDatePos();
    d.show();
    QCOMPARE(d.mCalendar()->selectedDate(), QDate(2030, 12, 31));
    QCOMPARE(d.dtPicker()->time(), QTime(23, 59, 58));
    d.mCalendar()->setSelectedDate(QDate(2031, 2, 3));
    d.dtPicker()->setTime(QTime(4, 5, 6));
    // Quit rejects the dialog.
    d.btQuit()->click();
    QCOMPARE(d.result(), int(QDialog::Rejected));
    d.show();
    d.mCalendar()->setSelectedDate(QDate(2031, 2, 3));
    d.dtPicker()->setTime(QTime(4, 5, 6));
    d.btSure()->click();
    // On OK, the output uses a plain space between date and time.
    QCOMPARE(d.Value(), QStringLiteral("2031-02-03 04:05:06"));
}

void TestEditors::dateTimeEveryDayDisables()
{
    TfrmDateTime d;
    d.SetValue(QStringLiteral("2024-05-06 07:08:09"));
    // Position 0 (every day) is chosen at the start, which disables both pickers.
    d.SetDatePositions({QStringLiteral("every day"), QStringLiteral("before"), QStringLiteral("after")},
                       QStringLiteral("a note"), 0);
    d.show();
    QVERIFY(d.rgDatePos()->isVisible());
    QCOMPARE(d.pnNote()->text(), QStringLiteral("a note"));
    QVERIFY(!d.mCalendar()->isEnabled());
    QVERIFY(!d.dtPicker()->isEnabled());
    // Any other position enables them again, and Position reports the chosen index.
    d.rgDatePosItem(2)->click();
    QVERIFY(d.mCalendar()->isEnabled());
    QVERIFY(d.dtPicker()->isEnabled());
    QCOMPARE(d.Position(), 2);
    d.rgDatePosItem(0)->click();
    QVERIFY(!d.mCalendar()->isEnabled());
    d.rgDatePosItem(1)->click();
    d.btSure()->click();
    QCOMPARE(d.Position(), 1);
    // Choosing position 1 without editing keeps the value as it was set.
    QCOMPARE(d.Value(), QStringLiteral("2024-05-06 07:08:09"));
}

void TestEditors::dateTimeHiddenVariant()
{
    TfrmDateTime d;
    // With HideDatePos and no value set, the position group and note are hidden, and both pickers
    // stay enabled.
    d.HideDatePos();
    d.show();
    QVERIFY(!d.rgDatePos()->isVisible());
    QVERIFY(!d.pnNote()->isVisible());
    QVERIFY(d.mCalendar()->isEnabled());
    QVERIFY(d.dtPicker()->isEnabled());
}

// QTEST_MAIN builds a main that creates the QApplication and runs only TestEditors.
QTEST_MAIN(TestEditors)
#include "tst_editors.moc"
