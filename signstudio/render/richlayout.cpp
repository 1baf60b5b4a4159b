/*
 * Lays out rich text runs from ParseRichRuns onto W x H black pages and hands each finished page
 * to a sink; it also splits paragraph pieces into lines by measured width. RichLayouter walks the
 * runs in order and gathers the runs of the current line in m_placed. A change of LineNo finishes
 * that line according to the kind: paged text stacks lines and opens a new page when the height is
 * used up, the vertical strip draws each line and carries its overflow onto the next page, and the
 * horizontal and mirrored strips cut runs at every multiple of W. The number of pages is capped at
 * MaxLayoutPages, and going past it sets the overflow flag. WrapRichParagraph breaks lines at
 * QTextBoundaryFinder opportunities and falls back to breaking between characters.
 */
#include "signstudio/render/textlayout.h"

#include "signstudio/render/fontcatalogue.h"
#include "signstudio/render/fontvocabulary.h"
#include "signstudio/render/layoutfonts.h"
#include "signstudio/render/runtext.h"

#include <QPainter>
#include <QTextBoundaryFinder>

// Gives an x shift, chosen by point size, that is subtracted from every run's drawing position.
// Sizes outside all the listed ranges (below 8, 26 to 28, above 72) get 8. For example, size 30
// gives 9.
int DrawStringXCorrection(int pointSize)
{
    const int s = pointSize;
    if (s == 8) return 1;
    if (s >= 9 && s <= 11) return 2;
    if (s >= 12 && s <= 21) return 3;
    if (s >= 22 && s <= 25) return 6;
    if (s >= 29 && s <= 34) return 9;
    if (s >= 35 && s <= 38) return 10;
    if (s >= 39 && s <= 45) return 11;
    if (s >= 46 && s <= 48) return 12;
    if (s >= 49 && s <= 52) return 13;
    if (s >= 53 && s <= 56) return 14;
    if (s >= 57 && s <= 65) return 15;
    if (s >= 66 && s <= 68) return 16;
    if (s >= 69 && s <= 72) return 17;
    return 8;
}

// Measured heights of 33 and 97 are lowered by one; every other height is returned unchanged.
int LayoutCharHeight(int measuredHeight)
{
    if (measuredHeight == 33)
        return 32;
    if (measuredHeight == 97)
        return 96;
    return measuredHeight;
}

namespace {

// Width of a run as the layout measures it.
int runWidth(const rContAttr &r, const LayoutFont &lf)
{
    // An empty run has zero width and is not measured.
    return r.Text.isEmpty() ? 0 : lf.metrics.horizontalAdvance(r.Text);
}

const LayoutFont &runFont(LayoutFonts &fonts, const rContAttr &r)
{
    // The font is looked up by face, size and the style built from the run's flags.
    return fonts.get(r.FontName, r.FontSize, FontStyleFromFlags(r.Bold, r.Italic, r.Underline, r.StrikeOut));
}

// A run placed on the current page: where it sits, its own character height rh, and the height of
// its line. lineHeight is filled in only when the line is finished.
struct Placed
{
    const rContAttr *attr = nullptr;
    const LayoutFont *font = nullptr;
    int x = 0;
    int y = 0;
    int rh = 0;
    int lineHeight = 0;
};

class RichLayouter
{
public:
    RichLayouter(bool multiLine, RichLayoutKind kind, bool firstOnly, int yAxisPos, int verAlign,
                 int rowSpan, int H, int W, const PageSink &sink)
        : m_multiLine(multiLine), m_kind(kind), m_firstOnly(firstOnly), m_yAxisPos(yAxisPos),
          m_verAlign(verAlign), m_rowSpan(rowSpan), m_H(H), m_W(W), m_sink(sink)
    {
    }

    int run(const QList<rContAttr> &runs, bool *overflow);

private:
    // Starts a new opaque black page and begins painting on it. For that reason startPage must end
    // the painter before the page is handed on.
    void newImage()
    {
        m_page = QImage(m_W, m_H, QImage::Format_RGB32);
        m_page.fill(0xFF000000u);
        m_painter.begin(&m_page);
    }
    // Starts the next page; false when the page limit is reached.
    bool startPage()
    {
        m_painter.end();
        // The last allowed page is never handed on here; run() hands it at the end. At most
        // MaxLayoutPages pages therefore reach the sink.
        if (m_index >= MaxLayoutPages - 1) {
            m_overflow = true;
            return false;
        }
        m_sink(m_index, m_page);
        ++m_index;
        newImage();
        return true;
    }
    int alignOffset() const
    {
        // Alignment 1 is right, 2 is centre and anything else is left, measured against the line
        // width m_w. For example, W 64 with a centred 40-pixel line gives an offset of 12.
        if (m_a == 1)
            return m_W - m_w;
        if (m_a == 2)
            return (m_W - m_w) / 2;
        return 0;
    }
    int vOffset(int used) const
    {
        // Vertical alignment 1 centres the used height and 2 places it at the bottom; anything
        // else keeps it at the top.
        if (m_verAlign == 1)
            return (m_H - used) / 2;
        if (m_verAlign == 2)
            return m_H - used;
        return 0;
    }
    void drawRun(const Placed &p, int px, int py)
    {
        m_painter.setFont(p.font->font);
        m_painter.setPen(QColor::fromRgb(p.attr->ColourPlus));
        // drawText takes a baseline, so the font's ascent is added to the top position.
        m_painter.drawText(px + p.font->drawPadding, py + p.font->ascent, p.attr->Text);
    }
    void drawD1(qsizetype from, qsizetype to, int offset, int baseShift)
    {
        for (qsizetype i = from; i < to; ++i) {
            const Placed &p = m_placed.at(i);
            const int px = p.x + offset - DrawStringXCorrection(p.attr->FontSize);
            // Multi-line text draws from the run's y plus baseShift, while single-line text
            // centres each run on its own height. In both cases the run's bottom meets base + m_h.
            // For example, with H 16 and rh 12, base is 2 and the top is 2 + 12 - 12 = 2.
            const int base = m_multiLine ? p.y + baseShift : (m_H - p.rh) / 2;
            drawRun(p, px, base + m_h + m_yAxisPos - p.rh);
        }
    }
    void drawD2(qsizetype from, qsizetype to, int v)
    {
        for (qsizetype i = from; i < to; ++i) {
            const Placed &p = m_placed.at(i);
            const int px = p.x - DrawStringXCorrection(p.attr->FontSize);
            // Paged lines are drawn with each run's bottom aligned to its line's final height and
            // shifted down by v.
            drawRun(p, px, v + p.y + p.lineHeight + m_yAxisPos - p.rh);
        }
    }
    // Stores the final line height and the horizontal alignment shift on the runs of the line just
    // ended. This has to happen first because these runs may be drawn later, on the next page.
    void finishLineRuns(int offset)
    {
        for (qsizetype i = m_lineStart; i < m_placed.size(); ++i) {
            m_placed[i].lineHeight = m_h;
            m_placed[i].x += offset;
        }
    }
    // Moves the runs of the current line to the top of the next page.
    void dropEarlierLines()
    {
        // The earlier lines must already have been drawn, because they are dropped here.
        m_placed.remove(0, m_lineStart);
        for (Placed &p : m_placed)
            p.y = 0;
        m_lineStart = 0;
    }
    bool pagedLineChange();
    bool verticalLineFinish();
    bool stripBreak(Placed &p, int rw, int &xNext);
    bool endOfText();

    const bool m_multiLine;
    const RichLayoutKind m_kind;
    const bool m_firstOnly;
    const int m_yAxisPos, m_verAlign, m_rowSpan, m_H, m_W;
    const PageSink &m_sink;

    LayoutFonts m_fonts;
    QImage m_page;
    QPainter m_painter;
    int m_index = 0;
    bool m_overflow = false;

    QList<Placed> m_placed;
    qsizetype m_lineStart = 0; // first placed run of the unfinished line
    int m_x = 0, m_y = 0, m_h = 0, m_n = 0, m_u = 0, m_w = 0, m_L = 0, m_a = 0;
};

bool RichLayouter::pagedLineChange()
{
    const int offset = alignOffset();
    if (!m_multiLine) {
        // Each editor line of a single-line text is its own page.
        drawD1(0, m_placed.size(), offset, 0);
        m_placed.clear();
        m_lineStart = 0;
        if (!startPage())
            return false;
        m_n = 0;
    } else {
        ++m_n;
        // m_y is where the next line starts; m_u is the height used on this page, including that
        // line.
        m_y += m_h + m_rowSpan;
        m_u += m_h + m_rowSpan;
        finishLineRuns(offset);
        if (m_y >= m_H) {
            const int fullUsed = m_u;
            if (m_y > m_H)
                m_u -= m_h + m_rowSpan;
            // A line taller than the region that is alone on its page stays
            // there (clipped) rather than leaving a blank page behind.
            if (m_y == m_H || m_lineStart == 0) {
                drawD2(0, m_placed.size(), vOffset(fullUsed));
                m_placed.clear();
                m_y = 0;
                m_u = 0;
                m_n = 0;
            } else {
                drawD2(0, m_lineStart, vOffset(m_u));
                dropEarlierLines();
                m_n = 1;
                m_y = m_u = m_h + m_rowSpan;
            }
            if (!startPage())
                return false;
        }
        // The next line starts after the runs that were kept.
        m_lineStart = m_placed.size();
    }
    m_w = 0;
    m_h = 0;
    m_x = 0;
    if (!m_multiLine)
        m_y = 0;
    return true;
}

// Draws the line at once. If the line crosses the bottom edge, it is drawn again on the next page
// shifted up by H, so its lower part continues there.
bool RichLayouter::verticalLineFinish()
{
    const int offset = alignOffset();
    drawD1(0, m_placed.size(), offset, 0);
    ++m_n;
    m_y += m_h + m_rowSpan;
    if (m_y > m_H) {
        if (!startPage())
            return false;
        drawD1(0, m_placed.size(), offset, -m_H);
        m_y -= m_H;
        m_n = 0;
    }
    m_placed.clear();
    m_lineStart = 0;
    m_w = 0;
    m_x = 0;
    return true;
}

bool RichLayouter::stripBreak(Placed &p, int rw, int &xNext)
{
    const bool mirrored = m_kind == RichLayoutKind::MirroredStrip;
    // A run crossing the right edge shows its left part on this page and the
    // rest on the next ones (also when it is wider than a page).
    while (xNext >= m_W) {
        // Each pass hands on the current page, starts a new one and places the run again, shifted
        // left by W. For example, a run 150 wide at x 0 with W 64 is drawn on three pages at x 0,
        // -64 and -128.
        drawD1(0, m_placed.size(), 0, 0);
        m_placed.clear();
        if (!startPage())
            return false;
        // With firstOnly set, layout ends once the first page has been handed on.
        if (m_firstOnly)
            return false;
        m_y = 0;
        m_x -= m_W;
        p.x = mirrored ? m_W - m_x - rw : m_x;
        p.y = m_y;
        m_placed.append(p);
        xNext = m_x + rw;
    }
    return true;
}

bool RichLayouter::endOfText()
{
    // No placed runs means there is nothing left to draw: there were no runs, or the last line has
    // already been drawn.
    if (m_placed.isEmpty())
        return true;
    if (m_kind == RichLayoutKind::VerticalStrip)
        return verticalLineFinish();
    ++m_n;
    m_y += m_h + m_rowSpan;
    m_u += m_h + m_rowSpan;
    // The final paged line is handled like a line change, except that the last page is left for
    // run() to hand on.
    if (m_multiLine && m_kind == RichLayoutKind::Paged) {
        const bool over = m_y > m_H;
        const int fullUsed = m_u;
        if (over)
            m_u -= m_h + m_rowSpan;
        finishLineRuns(alignOffset());
        int v = vOffset(m_u);
        if (over && m_lineStart > 0) {
            drawD2(0, m_lineStart, v);
            dropEarlierLines();
            if (!startPage())
                return false;
            // The moved line keeps the offset of the lines it left behind.
        } else if (over) {
            v = vOffset(fullUsed);
        }
        drawD2(0, m_placed.size(), v);
    } else {
        // All other kinds draw the remaining runs on the current page.
        drawD1(0, m_placed.size(), alignOffset(), 0);
    }
    return true;
}

int RichLayouter::run(const QList<rContAttr> &runs, bool *overflow)
{
    newImage();
    const bool strip = m_kind == RichLayoutKind::HorizontalStrip
                       || m_kind == RichLayoutKind::MirroredStrip;
    bool complete = true;
    for (const rContAttr &r : runs) {
        // A line ends only between runs with different LineNo values; m_L of 0 means no run has
        // been seen yet.
        if (m_L != 0 && r.LineNo != m_L) {
            if (m_kind == RichLayoutKind::Paged && !pagedLineChange()) {
                complete = false;
                break;
            }
            if (m_kind == RichLayoutKind::VerticalStrip && !verticalLineFinish()) {
                complete = false;
                break;
            }
        }
        // Once firstOnly has handed on one page, no further runs are laid out.
        if (m_firstOnly && m_index >= 1)
            break;

        const LayoutFont &lf = runFont(m_fonts, r);
        const int rw = runWidth(r, lf);
        const int rh = lf.charHeight;
        m_h = qMax(m_h, rh);

        Placed p;
        p.attr = &r;
        p.font = &lf;
        // The mirrored strip places runs leftward from the right edge.
        p.x = m_kind == RichLayoutKind::MirroredStrip ? m_W - m_x - rw : m_x;
        p.y = m_y;
        p.rh = rh;
        m_placed.append(p);
        int xNext = m_x + rw;
        m_w += rw;

        if (strip && !stripBreak(p, rw, xNext)) {
            complete = false;
            break;
        }
        // The line's alignment is taken from its last run.
        m_a = r.Alignment;
        m_L = r.LineNo;
        m_x = xNext;
    }

    // The first page has already been handed on, so the unfinished current page is dropped and 1
    // is returned.
    if (m_firstOnly && m_index >= 1) {
        m_painter.end();
        if (overflow)
            *overflow = false;
        return 1;
    }
    // The final line is finished only when the loop was not cut short by the page limit.
    if (complete)
        endOfText();
    if (m_painter.isActive())
        m_painter.end();
    // The current page is always handed on last, and the count of pages handed on is returned.
    m_sink(m_index, m_page);
    if (overflow)
        *overflow = m_overflow;
    return m_index + 1;
}

} // namespace

int LayoutRichText(const QString &text, bool multiLine, RichLayoutKind kind, bool firstOnly,
                   int yAxisPos, int verAlign, int rowSpan, int H, int W, const PageSink &sink,
                   bool *overflow)
{
    if (overflow)
        *overflow = false;
    // Empty text, a region with no pixels, or text with no runs gives 0 pages, and the sink is
    // never called.
    if (text.isEmpty() || W <= 0 || H <= 0)
        return 0;
    const QList<rContAttr> runs = ParseRichRuns(text);
    if (runs.isEmpty())
        return 0;
    RichLayouter layouter(multiLine, kind, firstOnly, yAxisPos, verAlign, rowSpan, H, W, sink);
    return layouter.run(runs, overflow);
}

// Groups runs into lines wherever LineNo changes, joining their text and summing their widths with
// the same measurement the layout uses; nothing is drawn.
QList<RichLine> RichTextLines(const QString &text)
{
    QList<RichLine> lines;
    LayoutFonts fonts;
    int previous = 0;
    for (const rContAttr &r : ParseRichRuns(text)) {
        if (lines.isEmpty() || (previous != 0 && r.LineNo != previous))
            lines.append(RichLine());
        previous = r.LineNo;
        lines.last().Text += r.Text;
        lines.last().Width += runWidth(r, runFont(fonts, r));
    }
    return lines;
}

namespace {

// Widths of stretches of a paragraph, measured run by run as the layout
// measures the runs a line is made of.
class ParagraphMeasure
{
public:
    explicit ParagraphMeasure(const QList<WrapPiece> &pieces)
        : m_pieces(pieces)
    {
        // Records where each piece begins in the joined paragraph text, so that a character range
        // can be mapped back onto pieces.
        int at = 0;
        for (const WrapPiece &p : pieces) {
            m_starts.append(at);
            at += int(p.Text.size());
        }
        m_length = at;
    }
    int length() const { return m_length; }
    QString text() const
    {
        QString t;
        for (const WrapPiece &p : m_pieces)
            t += p.Text;
        return t;
    }
    // Sums the overlap of each piece with the range, measured in that piece's own font, so a
    // stretch that crosses a style change is measured in parts. A tab is measured as six blanks.
    int width(int from, int to)
    {
        int w = 0;
        for (qsizetype i = 0; i < m_pieces.size(); ++i) {
            const WrapPiece &p = m_pieces.at(i);
            const int a = qMax(from, m_starts.at(i));
            const int b = qMin(to, m_starts.at(i) + int(p.Text.size()));
            if (a >= b)
                continue;
            // A tab is drawn as six blanks.
            QString part = p.Text.mid(a - m_starts.at(i), b - a);
            part.replace(QLatin1Char('\t'), QString(6, QLatin1Char(' ')));
            w += m_fonts.get(p.Face, p.Size, p.Style).metrics.horizontalAdvance(part);
        }
        return w;
    }

private:
    const QList<WrapPiece> &m_pieces;
    QList<int> m_starts;
    int m_length = 0;
    LayoutFonts m_fonts;
};

bool isBlank(QChar c)
{
    // Counts space, tab, no-break space and ideographic space as blank.
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QChar::Nbsp || c == QChar(0x3000);
}

} // namespace

// Returns the end offset of each line of the paragraph. Blanks and line separators at the end of a
// line are not counted against W.
QList<int> WrapRichParagraph(const QList<WrapPiece> &pieces, int W)
{
    ParagraphMeasure measure(pieces);
    const QString text = measure.text();
    const int n = measure.length();
    QList<int> opportunities;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text);
    // Offset 0 is never a usable end, so only boundaries after the start are collected.
    for (qsizetype p = finder.toNextBoundary(); p > 0; p = finder.toNextBoundary())
        opportunities.append(int(p));
    QList<int> ends;
    int start = 0;
    qsizetype next = 0;
    while (start < n) {
        int best = -1;
        // Opportunities are scanned from the first one past start. The scan stops at the first one
        // that no longer fits, because widths only grow as the end moves right.
        for (qsizetype k = next; k < opportunities.size(); ++k) {
            const int p = opportunities.at(k);
            if (p <= start)
                continue;
            int e = p;
            while (e > start && (isBlank(text.at(e - 1)) || text.at(e - 1) == QChar::LineSeparator))
                --e;
            if (measure.width(start, e) > W)
                break;
            best = p;
            if (text.at(p - 1) == QChar::LineSeparator)
                break;
        }
        // A separator inside the stretch that fits ends the line there.
        const int limit = best > 0 ? best : n;
        // A line separator before the chosen end cuts the line there; the +1 keeps the separator
        // inside that line.
        const qsizetype sep = text.indexOf(QChar::LineSeparator, start);
        if (sep >= 0 && sep < limit)
            best = int(sep) + 1;
        // The fallback always takes at least one character, and both halves of a surrogate pair,
        // so each line advances even when a single character is wider than W.
        if (best < 0) {
            // Nothing fits up to a break opportunity: as many characters as fit.
            best = start + 1;
            if (best < n && text.at(best - 1).isHighSurrogate())
                ++best;
            for (int e = best + 1; e <= n; ++e) {
                if (text.at(e - 1).isHighSurrogate())
                    continue;
                if (measure.width(start, e) > W)
                    break;
                best = e;
            }
        }
        ends.append(best);
        start = best;
        // Skips the opportunities that the new start has already passed.
        while (next < opportunities.size() && opportunities.at(next) <= start)
            ++next;
    }
    // An empty paragraph still gives one line, ending at 0.
    if (ends.isEmpty())
        ends.append(0);
    return ends;
}

LayoutResult LayoutRichText(const QString &text, bool multiLine, RichLayoutKind kind,
                            bool firstOnly, int yAxisPos, int verAlign, int rowSpan, int H, int W)
{
    LayoutResult result;
    // Gathers the pages in the order the sink receives them, together with the overflow flag.
    LayoutRichText(text, multiLine, kind, firstOnly, yAxisPos, verAlign, rowSpan, H, W,
                   [&result](int, const QImage &page) { result.Pages.append(page); },
                   &result.Overflow);
    return result;
}
