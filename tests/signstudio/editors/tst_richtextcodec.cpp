/*
 * Tests the codec that turns an editor QTextDocument into the caret-separated run content the card
 * layout reads, and turns that content back into a document. Helpers build run strings, type
 * formatted text at the document end and find how far the card layout draws. Each codec test first
 * calls PrepareDocument with a region width, then types or Loads, and checks Write, VisualLines or
 * the layout against hand-written content or against RichTextLines and LayoutRichText. The last
 * two tests cover the RTF plain-text reader and writer, one of them under a GBK code page override
 * that is cleared afterwards.
 */
#include "common/base/codepage.h"
#include "signstudio/editors/richtextcodec.h"
#include "signstudio/editors/rtftext.h"
#include "signstudio/render/fontcatalogue.h"
#include "signstudio/render/runtext.h"
#include "signstudio/render/textlayout.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextBlock>

namespace {

// Joins its seven arguments with '^'; flags is itself a four-field group, so a run has ten fields
// with the text last. For example, run("clRed", "Arial", "12", "0^0^0^0", 0, 1, "a") gives
// "clRed^Arial^12^0^0^0^0^0^1^a".
QString run(const QString &colour, const QString &face, const QString &size, const QString &flags,
            int align, int line, const QString &text)
{
    return QStringList{colour, face, size, flags, QString::number(align), QString::number(line), text}
        .join(QLatin1Char('^'));
}

// A red run with zero flags and align 0; the write rows number the lines of three paragraphs 1, 2
// and 3.
QString red(const QString &text, int line, const QString &face = QStringLiteral("Arial"), int size = 12)
{
    return run(QStringLiteral("clRed"), face, QString::number(size), QStringLiteral("0^0^0^0"), 0, line, text);
}

// Typing into the document as the text area does: at the end, in a format.
void type(QTextDocument &doc, const QString &text, const TEditorCharAttr &attr)
{
    // The cursor is moved to the end before inserting, so each call appends and the format covers
    // only the new text.
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(text, attr.Format());
}

// The write rows show colour index 1 written as clRed, 2 as clGreen and 3 as clYellow.
TEditorCharAttr attr(int colour, const QString &face = QStringLiteral("Arial"), int size = 12, int style = 0)
{
    TEditorCharAttr a;
    a.Face = face;
    a.Size = size;
    a.Colour = colour;
    a.Style = style;
    return a;
}

// Rightmost column the card layout draws for a one-line content in a region
// far wider than the line (-1 when nothing is drawn).
int inkRight(const QString &content)
{
    // Count zero means the layout made no page, so nothing was drawn.
    const LayoutResult r = LayoutRichText(content, false, RichLayoutKind::Paged, true, 0, 0, 0, 128, 1200);
    if (r.Count() == 0)
        return -1;
    const QImage &page = r.Pages.first();
    // Scans columns from the right, each one top to bottom, so the first pixel with non-zero RGB
    // bits gives the rightmost drawn column; alpha is masked off.
    for (int x = page.width() - 1; x >= 0; --x) {
        for (int y = 0; y < page.height(); ++y) {
            if ((page.pixel(x, y) & 0xFFFFFF) != 0)
                return x;
        }
    }
    return -1;
}

} // namespace

class TestRichTextCodec : public QObject
{
    Q_OBJECT
private slots:
    void write_data();
    void write();
    void load_data();
    void load();
    void roundTrip_data();
    void roundTrip();
    void blankAtWrappedLineStart();
    void editorLinesAreCardLines_data();
    void editorLinesAreCardLines();
    void alignedLikeTheCard_data();
    void alignedLikeTheCard();
    void rtfPlainText_data();
    void rtfPlainText();
    void rtfRoundTrip();
};

// The document is built by typing; the content is written by hand.
void TestRichTextCodec::write_data()
{
    QTest::addColumn<QStringList>("typed");   // pieces, in colour index of the row
    QTest::addColumn<QList<int>>("colours");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("content");

    QTest::newRow("red and green word on one line")
        << QStringList{"red ", "green"} << QList<int>{1, 2} << 400
        << red("red ", 1) + ">" + run("clGreen", "Arial", "12", "0^0^0^0", 0, 1, "green");
    // '>' and '^' separate runs and fields in the content, so typed ones are written as tabs.
    QTest::newRow("greater and caret become tabs")
        << QStringList{"a>b^c"} << QList<int>{1} << 400 << red("a\tb\tc", 1);
    QTest::newRow("trailing blanks and breaks dropped")
        << QStringList{"ab  \n\n "} << QList<int>{1} << 400 << red("ab", 1);
    // A paragraph break is written as \r\n at the end of its own line's run; an empty paragraph
    // becomes a run holding only \r\n, with its own line number.
    QTest::newRow("break stays with its line, empty line own run")
        << QStringList{"ab\n\ncd"} << QList<int>{1} << 400
        << red("ab\r\n", 1) + ">" + red("\r\n", 2) + ">" + red("cd", 3);
    // Index 0 gets no name of its own, so the run reuses the previous run's colour name, clYellow.
    QTest::newRow("colour outside the seven repeats the name before")
        << QStringList{"x", "y"} << QList<int>{3, 0} << 400
        << run("clYellow", "Arial", "12", "0^0^0^0", 0, 1, "x") + ">"
               + run("clYellow", "Arial", "12", "0^0^0^0", 0, 1, "y");
    // Text that begins with a quote is wrapped in quotes, with its inner quotes doubled.
    QTest::newRow("leading quote is quoted")
        << QStringList{"\"hi\" there\nnext"} << QList<int>{1} << 400
        << red("\"\"\"hi\"\" there\"", 1) + ">" + red("\r\n", 1) + ">" + red("next", 2);
}

void TestRichTextCodec::write()
{
    QFETCH(QStringList, typed);
    QFETCH(QList<int>, colours);
    QFETCH(int, width);
    QFETCH(QString, content);
    QTextDocument doc;
    TRichTextCodec::PrepareDocument(doc, width);
    for (int i = 0; i < typed.size(); ++i) {
        QString piece = typed.at(i);
        // Each \n is typed as QChar::ParagraphSeparator, so every line of a piece lands in its own
        // block.
        piece.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
        type(doc, piece, attr(colours.at(i)));
    }
    QCOMPARE(TRichTextCodec::Write(doc), content);
}

void TestRichTextCodec::load_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("error");

    // Two runs on one line load into one paragraph with nothing between them.
    QTest::newRow("two runs") << red("a b", 1) + ">" + red("c", 1) << "a bc" << 2 << "";
    QTest::newRow("break and tab kept") << red("a\tb\r\n", 1) + ">" + red("c", 2) << "a\tb\nc" << 2 << "";
    QTest::newRow("marks of other writers stay text")
        << red("~*?`", 1) << "~*?`" << 1 << "";
    // The middle run has one field fewer than a full run; loading keeps what came before it,
    // reports no error and drops the rest, including the well-formed third run.
    QTest::newRow("short run stops loading")
        << red("a", 1) + ">clRed^Arial^12^0^0^0^0^0^x>" + red("b", 2) << "a" << 1 << "";
    // A size that is not a number also stops loading, but this time Error names the field.
    QTest::newRow("size not a number stops loading")
        << red("a", 1) + ">" + run("clRed", "Arial", "big", "0^0^0^0", 0, 1, "b") + ">" + red("c", 2)
        << "a" << 1 << "size";
}

void TestRichTextCodec::load()
{
    QFETCH(QString, content);
    QFETCH(QString, plain);
    QFETCH(int, runs);
    QFETCH(QString, error);
    QTextDocument doc;
    TRichTextCodec::PrepareDocument(doc, 400);
    const TRichTextCodec::LoadResult r = TRichTextCodec::Load(doc, content);
    QCOMPARE(doc.toPlainText(), plain);
    QCOMPARE(r.Runs, runs);
    QCOMPARE(r.Error, error);
}

void TestRichTextCodec::roundTrip_data()
{
    QTest::addColumn<QString>("content");
    // Non-Latin face names and mixed flags must come back unchanged after Load then Write.
    QTest::newRow("colours, styles, faces")
        << red("a ", 1) + ">" + run("clGreen", "黑体", "18", "1^0^1^0", 0, 1, "绿色")
               + ">" + run("clWhite", "DejaVu Sans", "9", "0^1^0^1", 0, 1, "x y");
    QTest::newRow("alignment per line")
        << run("clRed", "Arial", "12", "0^0^0^0", 2, 1, "mid\r\n")
               + ">" + run("clAqua", "Arial", "12", "0^0^0^0", 1, 2, "right");
    QTest::newRow("face with blanks") << red("t", 1, QStringLiteral("AR PL UMing CN"));
    QTest::newRow("quoted start") << red("\"\"\"q\"\"\"", 1);
}

void TestRichTextCodec::roundTrip()
{
    QFETCH(QString, content);
    QTextDocument doc;
    TRichTextCodec::PrepareDocument(doc, 400);
    // Write is compared only when Load reported no error.
    QVERIFY(TRichTextCodec::Load(doc, content).Error.isEmpty());
    QCOMPARE(TRichTextCodec::Write(doc), content);
}

void TestRichTextCodec::blankAtWrappedLineStart()
{
    QTextDocument doc;
    // At width 60 the three words cannot share one visual line, which the next check asserts
    // before the test relies on it.
    TRichTextCodec::PrepareDocument(doc, 60);
    type(doc, QStringLiteral("aaaa bbbb cccc"), attr(1));
    const QStringList lines = TRichTextCodec::VisualLines(doc);
    QVERIFY2(lines.size() >= 2, qPrintable(lines.join('|')));
    // Caret at the start of the second visual line.
    QTextCursor c(&doc);
    // The first visual line's length is the position where the second visual line starts.
    c.setPosition(int(lines.at(0).size()));
    // At the start of a wrapped line other than the first, the call splits the block there and
    // returns true, so the blank typed next opens the second paragraph.
    QVERIFY(TRichTextCodec::BreakBeforeTypedBlank(c));
    c.insertText(QStringLiteral(" "));
    // The text must read "aaaa", a break, the typed blank, then the rest, with no blank left
    // before the break.
    QCOMPARE(doc.toPlainText(), QStringLiteral("aaaa\n ") + QString(doc.toPlainText().mid(6)));
    QCOMPARE(doc.blockCount(), 2);
    QVERIFY(doc.toPlainText().startsWith(QStringLiteral("aaaa\n b")));
    // Not at a line start, and not on the first line: nothing happens.
    QTextCursor mid(&doc);
    mid.setPosition(2);
    // Position 2 lies inside "aaaa", not at a line start.
    QVERIFY(!TRichTextCodec::BreakBeforeTypedBlank(mid));
    QTextCursor start(&doc);
    // A fresh cursor sits at position 0, the start of the first line, which is excluded.
    QVERIFY(!TRichTextCodec::BreakBeforeTypedBlank(start));
}

// The lines the editor shows are the lines the card layout makes of the
// written content, each fits the region by the layout's own measure, and
// the next line's first character would not have fitted.
void TestRichTextCodec::editorLinesAreCardLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("face");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("width");

    const QString latin = QStringLiteral("The quick brown fox jumps over the lazy dog again and again");
    const QString chinese = QStringLiteral("显示屏编辑软件可以把文字发送到控制卡上并且按行显示出来");
    const QString mixed = QStringLiteral("LED显示屏 control 控制卡 card 12345 节目");
    // Five faces, five sizes and four widths are crossed with three texts (Latin words, Chinese
    // with no blanks, and a mix), giving 300 rows.
    const int sizes[] = {9, 12, 18, 24, 36};
    const char *faces[] = {"宋体", "黑体", "Arial", "Times New Roman", "DejaVu Sans"};
    for (const char *face : faces) {
        for (int size : sizes) {
            for (int width : {64, 96, 160, 256}) {
                const QByteArray tag = QByteArray(face) + " " + QByteArray::number(size) + "pt w"
                                       + QByteArray::number(width);
                QTest::newRow(QByteArray(tag + " latin").constData()) << latin << QString::fromUtf8(face) << size << width;
                QTest::newRow(QByteArray(tag + " chinese").constData()) << chinese << QString::fromUtf8(face) << size << width;
                QTest::newRow(QByteArray(tag + " mixed").constData()) << mixed << QString::fromUtf8(face) << size << width;
            }
        }
    }
}

void TestRichTextCodec::editorLinesAreCardLines()
{
    QFETCH(QString, text);
    QFETCH(QString, face);
    QFETCH(int, size);
    QFETCH(int, width);
    QTextDocument doc;
    TRichTextCodec::PrepareDocument(doc, width);
    type(doc, text, attr(1, face, size));
    const QStringList editor = TRichTextCodec::VisualLines(doc);
    const QString content = TRichTextCodec::Write(doc);
    // RichTextLines breaks the written content as the card does; its line texts must equal the
    // editor's visual lines one for one.
    const QList<RichLine> card = RichTextLines(content);
    QStringList cardTexts;
    for (const RichLine &l : card)
        cardTexts << l.Text;
    QCOMPARE(cardTexts, editor);

    const QString head = QStringLiteral("clRed^") + face + QLatin1Char('^') + QString::number(size)
                         + QStringLiteral("^0^0^0^0^0^1^");
    for (qsizetype i = 0; i < card.size(); ++i) {
        // Trailing blanks are stripped, so only the shown text is measured and drawn.
        const QString shown = QString(card.at(i).Text).remove(QRegularExpression(QStringLiteral(" +$")));
        const QList<RichLine> measured = RichTextLines(head + shown);
        // An empty layout result counts as width 0.
        const int w = measured.isEmpty() ? 0 : measured.first().Width;
        // A line of one character may be wider than the region; any other
        // fits, by the layout's measure and by the pixels it draws.
        if (shown.size() > 1) {
            QVERIFY2(w <= width, qPrintable(QStringLiteral("line %1 '%2' is %3 wide").arg(i).arg(shown).arg(w)));
            QVERIFY2(inkRight(head + shown) < width,
                     qPrintable(QStringLiteral("line %1 '%2' draws past the edge").arg(i).arg(shown)));
        }
        // The wrap was needed: with the next line's first word (or Chinese
        // character) this line would be wider than the region.
        if (i + 1 < card.size()) {
            const QString next = card.at(i + 1).Text;
            qsizetype n = 1;
            // For a Latin start, n grows to the end of the first word; a character at or above
            // 0x2E80 is taken alone. For next = "brown fox", n = 5 and the word is "brown".
            if (next.at(0).unicode() < 0x2E80) {
                while (n < next.size() && next.at(n) != QLatin1Char(' ') && next.at(n).unicode() < 0x2E80)
                    ++n;
            }
            const QString longer = head + card.at(i).Text + next.left(n);
            // Adding that word to the untrimmed line must push the width past the region;
            // otherwise the wrap came too early.
            const int wider = RichTextLines(longer).first().Width;
            QVERIFY2(wider > width,
                     qPrintable(QStringLiteral("line %1 '%2' could take '%3' (%4)")
                                    .arg(i).arg(card.at(i).Text, next.left(n)).arg(wider)));
        }
    }
}

void TestRichTextCodec::alignedLikeTheCard_data()
{
    QTest::addColumn<int>("align");
    QTest::newRow("right") << 1;
    QTest::newRow("centre") << 2;
}

// A right or centred line stands where the card puts it: W - w or
// (W - w) / 2, w being the width the card layout measures.
void TestRichTextCodec::alignedLikeTheCard()
{
    QFETCH(int, align);
    // With card width w, right alignment puts x at 150 - w and centring at (150 - w) / 2; for
    // example, w = 90 gives 60 or 30.
    const int W = 150;
    const QString content = run(QStringLiteral("clRed"), QStringLiteral("Arial"), QStringLiteral("12"),
                                QStringLiteral("0^0^0^0"), align, 1, QStringLiteral("Mixed 文字"));
    QTextDocument doc;
    TRichTextCodec::PrepareDocument(doc, W);
    QVERIFY(TRichTextCodec::Load(doc, content).Error.isEmpty());
    // The result is discarded; the call comes before the block's first line position is read.
    TRichTextCodec::VisualLines(doc);
    const int w = RichTextLines(content).first().Width;
    const QTextLine line = doc.firstBlock().layout()->lineAt(0);
    // line.x() is a qreal, so it is rounded before the integer compare.
    QCOMPARE(qRound(line.x()), align == 1 ? W - w : (W - w) / 2);
    // Loading and laying out must not change what Write produces.
    QCOMPARE(TRichTextCodec::Write(doc), content);
}

// Hand-written RTF as word processors write it.
void TestRichTextCodec::rtfPlainText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // Font and colour tables are skipped, \par and \tab become \n and \t, and control words such
    // as \b and \cf1 leave no text.
    QTest::newRow("tables skipped, paragraphs")
        << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
                      "\\pard\\cf1\\b Hello\\b0  world\\par\r\nnext\\tab line\\par}")
        << "Hello world\nnext\tline\n";
    // The hex byte escapes are decoded through a code page; the test sets a GBK override before
    // reading.
    QTest::newRow("code page bytes") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3\\'ba\\'c3!}")
                                     << QStringLiteral("你好!");
    QTest::newRow("unicode escapes skip stand-ins")
        << QByteArray("{\\rtf1\\uc1\\u20320?\\u22909\\'3fa}") << QStringLiteral("你好a");
    QTest::newRow("escaped braces, ignored destination")
        << QByteArray("{\\rtf1{\\*\\generator Riched20;}a\\{b\\}c\\\\d}") << "a{b}c\\d";
    QTest::newRow("quotes") << QByteArray("{\\rtf1 \\ldblquote x\\rdblquote}")
                            << QStringLiteral("\u201Cx\u201D");
    // Input that is not RTF comes back as it is.
    QTest::newRow("not rtf") << QByteArray("plain") << "plain";
}

void TestRichTextCodec::rtfPlainText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    CodePage::SetOverride("GBK");
    QCOMPARE(RtfText::PlainText(rtf), text);
    // The override is cleared after the compare, so later calls use no override.
    CodePage::SetOverride(QByteArray());
}

void TestRichTextCodec::rtfRoundTrip()
{
    // The text mixes RTF special characters, a tab, Chinese, curly quotes, a newline and a
    // character outside the BMP, so that every escape path is taken.
    const QString text = QStringLiteral("a{b}\\c\t中文 \u201Cq\u201D\nline 2 😀");
    // PlainText must undo Document exactly for this text.
    QCOMPARE(RtfText::PlainText(RtfText::Document(text)), text);
    const QByteArray saved = RtfText::SavedDocument(text);
    // The saved form must contain this literal marker, and OpenedText with false must still
    // restore the original text.
    QVERIFY(saved.contains("?*q*?"));
    QCOMPARE(RtfText::OpenedText(saved, false), text);
}

QTEST_MAIN(TestRichTextCodec)
#include "tst_richtextcodec.moc"
