/*
 * Converts between RichRunText and a QTextDocument laid out by TCardTextLayout. A content is a
 * list of runs joined by '>', and each run has ten '^' fields: colour name, face, size, four style
 * flags, alignment code, visual line and text. Load protects breaks, tabs and blanks with
 * private-use marks, then appends each run at the document's end, turning breaks into new blocks.
 * Write lays the document out, trims trailing blanks and breaks, and feeds each character with its
 * format, block alignment and visual line to RunWriter, which merges equal neighbours into runs.
 */
#include "signstudio/editors/richtextcodec.h"

#include "common/base/commatext.h"
#include "signstudio/editors/cardtextlayout.h"
#include "signstudio/render/colourtable.h"
#include "signstudio/render/fontvocabulary.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Protection of line breaks, tabs and blanks while the content is split.
// Characters of the private use area cannot be typed by mistake, unlike
// the printable marks a content could hold.
const QChar kBreakMark(0xE001);
const QChar kTabMark(0xE002);
const QChar kBlankMark(0xE003);

// Break marks are left in place, because Load splits on them itself to make new blocks.
QString restoreMarks(QString field)
{
    field.replace(kTabMark, QLatin1Char('\t'));
    field.replace(kBlankMark, QLatin1Char(' '));
    return field;
}

void forceLayout(QTextDocument &doc)
{
    // The layout of a document without a view is made on demand.
    QAbstractTextDocumentLayout *layout = doc.documentLayout();
    // Callers read block line layouts right after this, and requesting the last block's rectangle
    // is what produces them.
    layout->blockBoundingRect(doc.lastBlock());
}

// Two neighbouring characters share a run only when all of these are equal; line is the 1-based
// visual line.
struct CharAttr
{
    TEditorCharAttr chars;
    int align = 0;
    int line = 0;
    bool operator==(const CharAttr &) const = default;
};

// Runs being written, with the colour name rule: a colour outside the seven
// repeats the name of the run before (empty before the first).
class RunWriter
{
public:
    void add(const CharAttr &a, const QString &text)
    {
        // Any attribute that differs closes the open run and starts a new one. A colour below 1
        // leaves m_colourName unchanged.
        if (!m_open || !(a == m_attr)) {
            close();
            m_attr = a;
            m_open = true;
            if (a.chars.Colour >= 1)
                m_colourName = ColourTable::NameByIndex(a.chars.Colour);
        }
        m_text += text;
    }
    void addBreak()
    {
        // A break with no open run is dropped, which is why Write opens an empty run before
        // writing a break on an empty line.
        if (!m_open)
            return;
        // A break after a quoted text field would not survive the reading
        // of the field: it gets a run of its own on the same line.
        if (m_text.startsWith(QLatin1Char('"'))) {
            // Reopening with the same attributes makes the break a separate run on the same line.
            // For example, text "hi followed by a break writes """hi" and then a run holding only
            // CRLF.
            const CharAttr a = m_attr;
            close();
            m_attr = a;
            m_open = true;
        }
        m_text += QStringLiteral("\r\n");
    }
    // Closes the last run. Runs are joined by '>' and fields by '^', which is why Write stores
    // those characters as tabs.
    QString result()
    {
        close();
        return m_runs.join(QLatin1Char('>'));
    }

private:
    void close()
    {
        if (!m_open)
            return;
        QString text = m_text;
        // A text beginning with a quote is quoted with its inner quotes doubled, so the field
        // reader keeps the leading quote. For example, "ab becomes """ab".
        if (text.startsWith(QLatin1Char('"')))
            text = QLatin1Char('"') + text.replace(QLatin1String("\""), QLatin1String("\"\""))
                   + QLatin1Char('"');
        const TEditorCharAttr &c = m_attr.chars;
        // Style bits 1, 2, 4 and 8 become four 0/1 fields, in that order.
        const auto flag = [&c](int bit) { return (c.Style & bit) ? QStringLiteral("1") : QStringLiteral("0"); };
        m_runs << (QStringList{m_colourName, c.Face, QString::number(c.Size), flag(1), flag(2), flag(4),
                               flag(8), QString::number(m_attr.align), QString::number(m_attr.line), text}
                       .join(QLatin1Char('^')));
        m_text.clear();
        m_open = false;
    }

    CharAttr m_attr;
    bool m_open = false;
    QString m_text;
    QString m_colourName;
    QStringList m_runs;
};

// Paragraph separators, line separators and plain newlines all count as breaks when trimming.
bool isBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QLatin1Char('\n');
}

} // namespace

// Right wins when both right and centre bits are set; anything else, justify included, writes 0.
int TRichTextCodec::AlignmentCode(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignRight)
        return 1;
    if (alignment & Qt::AlignHCenter)
        return 2;
    return 0;
}

// Left and right carry AlignAbsolute so right-to-left text does not mirror them; unknown codes
// load as left.
Qt::Alignment TRichTextCodec::AlignmentOf(int code)
{
    if (code == 1)
        return Qt::AlignRight | Qt::AlignAbsolute;
    if (code == 2)
        return Qt::AlignHCenter;
    return Qt::AlignLeft | Qt::AlignAbsolute;
}

void TRichTextCodec::PrepareDocument(QTextDocument &doc, int regionWidth)
{
    // With no margin, the wrap width equals the region width exactly.
    doc.setDocumentMargin(0);
    // An installed card layout only gets the new width; otherwise a new one is installed.
    if (auto *layout = qobject_cast<TCardTextLayout *>(doc.documentLayout()))
        layout->SetWidth(regionWidth);
    else
        doc.setDocumentLayout(new TCardTextLayout(&doc, regionWidth));
}

TRichTextCodec::LoadResult TRichTextCodec::Load(QTextDocument &doc, const QString &content)
{
    LoadResult result;
    doc.clear();
    QString text = content;
    // CRLF is replaced first so it gives one break mark, and a lone CR becomes a blank mark. For
    // example, a CRLF b CR c reads as a, break, b, blank, c.
    text.replace(QLatin1String("\r\n"), QString(kBreakMark));
    text.replace(QLatin1Char('\n'), kBreakMark);
    text.replace(QLatin1Char('\t'), kTabMark);
    text.replace(QLatin1Char(' '), kBlankMark);
    text.replace(QLatin1Char('\r'), kBlankMark);

    QTextCursor cursor(&doc);
    cursor.beginEditBlock();
    bool first = true;
    // The line field (index 8) is never read, because the card layout recomputes the visual lines.
    for (const QString &runText : SplitDelimited(text, QLatin1Char('>'))) {
        const QStringList f = SplitDelimited(runText, QLatin1Char('^'));
        // A short run stops loading without an error, keeping the runs already appended.
        if (f.size() < 10)
            break;
        TEditorCharAttr a;
        // An unknown colour name, whose index is below 1, loads as colour 1.
        a.Colour = qMax(1, ColourTable::IndexByName(f.at(0)));
        a.Face = restoreMarks(f.at(1));
        bool ok = false;
        a.Size = f.at(2).toInt(&ok);
        if (!ok) {
            result.Error = QStringLiteral("size");
            result.BadValue = restoreMarks(f.at(2));
            break;
        }
        // Fields 3 to 6 are the style flags, in the order Write's bits 1, 2, 4 and 8.
        a.Style = FontStyleFromFlags(f.at(3).toInt(), f.at(4).toInt(), f.at(5).toInt(), f.at(6).toInt());
        const Qt::Alignment align = AlignmentOf(f.at(7).toInt());
        const QTextCharFormat format = a.Format();

        // The block a run starts in takes that run's alignment, so when several runs share a line
        // the last one decides.
        cursor.movePosition(QTextCursor::End);
        QTextBlockFormat bf = cursor.blockFormat();
        bf.setAlignment(align);
        cursor.setBlockFormat(bf);
        if (first) {
            // The empty document's first block takes the first run's format.
            cursor.setBlockCharFormat(format);
            first = false;
        }
        const QStringList parts = restoreMarks(f.at(9)).split(kBreakMark);
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (i > 0) {
                // Each break mark opens a new block. For example, a, break, b puts a in the
                // current block and b in a new one.
                cursor.insertBlock(bf, format);
            }
            // Empty parts insert nothing, so two breaks in a row leave an empty block between
            // them.
            if (!parts.at(i).isEmpty())
                cursor.insertText(parts.at(i), format);
        }
        bf = cursor.blockFormat();
        bf.setAlignment(align);
        cursor.setBlockFormat(bf);
        ++result.Runs;
    }
    cursor.endEditBlock();
    return result;
}

QString TRichTextCodec::Write(QTextDocument &doc)
{
    // The layout must exist first, because each character's visual line comes from its block
    // layout.
    forceLayout(doc);
    const QString plain = doc.toRawText();
    // end is the position after the last kept character. For "ab" followed by two blanks and an
    // empty line, end is 2, so none of the trailing characters are written.
    qsizetype end = plain.size();
    while (end > 0) {
        const QChar c = plain.at(end - 1);
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar::Nbsp || isBreak(c)
            || c == QLatin1Char('\r'))
            --end;
        else
            break;
    }

    RunWriter out;
    int lineBase = 0;
    // Blocks starting at or after end hold only trailing characters and are skipped.
    for (QTextBlock block = doc.begin(); block.isValid() && block.position() < end; block = block.next()) {
        const QTextLayout *layout = block.layout();
        // any records whether this block has written a run yet, so a line starting with a break,
        // or an empty line, still gets one.
        bool any = false;
        const int align = AlignmentCode(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            if (!frag.isValid())
                continue;
            const TEditorCharAttr chars = TEditorCharAttr::Of(frag.charFormat());
            const QString text = frag.text();
            for (qsizetype k = 0; k < text.size(); ++k) {
                const int pos = frag.position() + int(k);
                if (pos >= end)
                    break;
                CharAttr a;
                a.chars = chars;
                a.align = align;
                const QTextLine line = layout->lineForTextPosition(pos - block.position());
                a.line = lineBase + (line.isValid() ? line.lineNumber() : 0) + 1;
                QChar c = text.at(k);
                // A line separator inside a block is written as CRLF in the current run, not as a
                // character.
                if (c == QChar::LineSeparator) {
                    if (!any) {
                        out.add(a, QString());
                        any = true;
                    }
                    out.addBreak();
                    continue;
                }
                // '>' and '^' would split the content when read, so they are stored as tabs.
                if (c == QLatin1Char('>') || c == QLatin1Char('^'))
                    c = QLatin1Char('\t');
                else if (c == QChar::Nbsp)
                    c = QLatin1Char(' ');
                out.add(a, QString(c));
                any = true;
            }
        }
        // blockEnd is the position of the block's separator. The break is written only when kept
        // text follows it, so the last kept line ends without one.
        const int blockEnd = block.position() + block.length() - 1;
        if (blockEnd < end) {
            // The break stays with the line it ends; an empty line is a run
            // of its own.
            if (!any) {
                CharAttr a;
                // An empty line takes the block's char format, so its face and size still appear
                // in the content.
                a.chars = TEditorCharAttr::Of(block.charFormat());
                a.align = align;
                a.line = lineBase + 1;
                out.add(a, QString());
            }
            out.addBreak();
        }
        // A block without layout lines still counts as one visual line.
        lineBase += qMax(1, layout->lineCount());
    }
    return out.result();
}

// Gives one entry per layout line of each block; a block with no lines gives its whole text.
QStringList TRichTextCodec::VisualLines(QTextDocument &doc)
{
    forceLayout(doc);
    QStringList lines;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QString text = block.text();
        if (layout->lineCount() == 0) {
            lines << text;
            continue;
        }
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            QString part = text.mid(line.textStart(), line.textLength());
            // Line separators sit inside a layout line's text, so they are removed.
            part.remove(QChar::LineSeparator);
            lines << part;
        }
    }
    return lines;
}

bool TRichTextCodec::BreakBeforeTypedBlank(QTextCursor &cursor)
{
    // Returns false for a selection, a caret at the block's start, or a caret that is not at the
    // start of a wrapped line after the first.
    if (cursor.hasSelection())
        return false;
    const QTextBlock block = cursor.block();
    const int inBlock = cursor.position() - block.position();
    if (inBlock == 0 || !block.layout())
        return false;
    forceLayout(*cursor.document());
    const QTextLine line = block.layout()->lineForTextPosition(inBlock);
    // Only at the start of a line that an automatic wrap began.
    if (!line.isValid() || line.lineNumber() == 0 || line.textStart() != inBlock)
        return false;
    const QChar before = block.text().at(inBlock - 1);
    // A line started after a line separator is a hard break already, not a wrap.
    if (before == QChar::LineSeparator)
        return false;
    // A wrap made at a blank loses that blank. For example, "one two" wrapped before "two" with
    // the caret there becomes "one" and "two" in separate blocks, and the caller then types the
    // blank before "two".
    if (before == QLatin1Char(' '))
        cursor.deletePreviousChar();
    cursor.insertBlock();
    return true;
}

void TRichTextCodec::ChangeSelection(QTextCursor &selection,
                                     const std::function<void(TEditorCharAttr &)> &change)
{
    // Stretches are collected first and formatted afterwards, so changing formats cannot alter the
    // fragments still being walked.
    if (!selection.hasSelection() || !selection.document())
        return;
    QTextDocument *doc = selection.document();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    struct Stretch
    {
        int from, to;
        QTextCharFormat format;
    };
    QList<Stretch> stretches;
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Each fragment is clipped to the selection. For example, fragment 3..10 in selection
            // 5..8 gives stretch 5..8.
            const int a = qMax(from, frag.position());
            const int b = qMin(to, frag.position() + frag.length());
            if (a < b)
                stretches.append({a, b, frag.charFormat()});
        }
    }
    QTextCursor c(doc);
    c.beginEditBlock();
    for (const Stretch &s : stretches) {
        TEditorCharAttr attr = TEditorCharAttr::Of(s.format);
        change(attr);
        c.setPosition(s.from);
        c.setPosition(s.to, QTextCursor::KeepAnchor);
        // setCharFormat replaces rather than merges, so the stretch ends up with exactly the
        // format attr.Format() builds.
        c.setCharFormat(attr.Format());
    }
    c.endEditBlock();
}
