/*
 * Lays out the editor's QTextDocument by cutting each paragraph with WrapRichParagraph at the
 * region width, then placing exactly those lines with QTextLayout, stacked from y 0 downwards.
 * relayout walks all blocks: it lays out again those a change touched or that have no lines yet,
 * and shifts the rest. It also keeps the document size that documentSize and frameBoundingRect
 * return. draw, hitTest and blockBoundingRect read the block and line positions relayout stored;
 * blockBoundingRect forces a full relayout when it meets a block without lines.
 */
#include "signstudio/editors/cardtextlayout.h"

#include "signstudio/editors/editorcharformat.h"
#include "signstudio/render/textlayout.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

// Widths below 1 are raised to 1 here and in SetWidth, so the layout never works with a zero or
// negative width.
TCardTextLayout::TCardTextLayout(QTextDocument *doc, int width)
    : QAbstractTextDocumentLayout(doc)
    , m_width(qMax(1, width))
{
}

void TCardTextLayout::SetWidth(int width)
{
    // A new width can move every line break, so the whole document is laid out again.
    m_width = qMax(1, width);
    relayout();
}

qreal TCardTextLayout::layoutBlock(const QTextBlock &block, qreal y)
{
    QTextLayout *tl = block.layout();
    // The lines are cut here; the layout only places the characters. Lines
    // are aligned as the card aligns them, by the width of all their
    // characters.
    QTextOption option = document()->defaultTextOption();
    // Qt's alignment is forced to left because the block's own alignment is applied by hand below,
    // from the measured width of each line.
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::WrapAnywhere);
    tl->setTextOption(option);
    const Qt::Alignment align = block.blockFormat().alignment();

    // Each fragment becomes a piece with the face, size and style read back from its format, so
    // the wrapper measures with the card's fonts; the colour is not passed.
    QList<WrapPiece> pieces;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        if (!frag.isValid())
            continue;
        const TEditorCharAttr a = TEditorCharAttr::Of(frag.charFormat());
        pieces.append({frag.text(), a.Face, a.Size, a.Style});
    }
    // ends holds, in order, the offset within the paragraph where each line ends; the loop turns
    // consecutive offsets into column counts.
    const QList<int> ends = WrapRichParagraph(pieces, m_width);

    tl->beginLayout();
    qreal h = 0;
    int start = 0;
    for (int end : ends) {
        QTextLine line = tl->createLine();
        if (!line.isValid())
            break;
        // An end that does not move past start lays the line out at the full width instead of
        // asking for zero columns.
        if (end > start)
            line.setNumColumns(end - start);
        else
            line.setLineWidth(m_width);
        // w is the drawn width of the line's characters. Example: with a width of 64 and w of 40,
        // x is 24 when right-aligned and 12 when centred.
        const int w = qRound(line.cursorToX(line.textStart() + line.textLength()) - line.cursorToX(line.textStart()));
        int x = 0;
        if (align & Qt::AlignRight)
            x = m_width - w;
        else if (align & Qt::AlignHCenter)
            x = (m_width - w) / 2;
        line.setPosition(QPointF(x, h));
        h += line.height();
        start = end;
    }
    tl->endLayout();
    // Line positions are relative to the block; the block itself is placed at the running y.
    tl->setPosition(QPointF(0, y));
    return h;
}

void TCardTextLayout::relayout(int from, int to)
{
    const QSizeF old = m_size;
    qreal y = 0;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout *tl = b.layout();
        // A block counts as touched when [position, position + length] overlaps [from, to]; a
        // block with no lines yet is always laid out.
        const bool touched = b.position() <= to && b.position() + b.length() >= from;
        if (touched || tl->lineCount() == 0) {
            y += layoutBlock(b, y);
        } else {
            // Paragraphs the change did not reach keep their lines.
            tl->setPosition(QPointF(0, y));
            // The branch guarantees at least one line; the block's height is the bottom of its
            // last line.
            const QTextLine last = tl->lineAt(tl->lineCount() - 1);
            y += last.y() + last.height();
        }
    }
    m_size = QSizeF(m_width, y);
    // documentSizeChanged is emitted only on a real change, while update always asks for a repaint
    // of a rect large enough to cover the whole view.
    if (m_size != old)
        emit documentSizeChanged(m_size);
    emit update(QRectF(0, 0, 1e6, 1e6));
}

void TCardTextLayout::documentChanged(int from, int, int charsAdded)
{
    // Removed characters are ignored. The range runs from the change start over the added
    // characters, so a pure deletion still lays out the block containing from.
    relayout(from, from + charsAdded);
}

void TCardTextLayout::draw(QPainter *painter, const PaintContext &context)
{
    const QColor text = context.palette.color(QPalette::Text);
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        QTextLayout *tl = b.layout();
        const QRectF r = blockBoundingRect(b);
        // Drawing stops at the first block lying wholly below a valid clip; earlier blocks are
        // drawn and clipped by the layout itself.
        if (context.clip.isValid() && !r.intersects(context.clip) && r.top() > context.clip.bottom())
            break;
        QList<QTextLayout::FormatRange> selections;
        const int bStart = b.position();
        const int bEnd = b.position() + b.length();
        // Each selection is cut to this block and made block-relative. Example: a selection of
        // 5..20 over a block at 10 with length 6 gives start 0 and length 6.
        for (const Selection &s : context.selections) {
            const int from = qMax(s.cursor.selectionStart(), bStart);
            const int to = qMin(s.cursor.selectionEnd(), bEnd);
            if (from < to) {
                QTextLayout::FormatRange range;
                range.start = from - bStart;
                range.length = to - from;
                range.format = s.format;
                selections.append(range);
            }
        }
        painter->setPen(text);
        // The offset is 0,0 because each layout's position already holds its block's y.
        tl->draw(painter, QPointF(0, 0), selections, context.clip);
        // The cursor is drawn only in the block that contains it, 1 pixel wide.
        if (context.cursorPosition >= bStart && context.cursorPosition < bEnd) {
            painter->setPen(text);
            tl->drawCursor(painter, QPointF(0, 0), context.cursorPosition - bStart, 1);
        }
    }
}

int TCardTextLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    QTextBlock last;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        last = b;
        const QTextLayout *tl = b.layout();
        const QPointF pos = tl->position();
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            // The first line whose bottom lies below the point gets the hit, so a point above the
            // text maps to the first line; ExactHit also needs x between 0 and the line's natural
            // text width.
            if (point.y() < pos.y() + line.y() + line.height()) {
                if (accuracy == Qt::ExactHit && (point.x() < 0 || point.x() > line.naturalTextWidth()))
                    return -1;
                return b.position() + line.xToCursor(point.x() - pos.x());
            }
        }
    }
    // Below all text, a fuzzy hit lands on the last line of the last block, or at that block's
    // start when it has no lines.
    if (accuracy == Qt::ExactHit || !last.isValid())
        return -1;
    const QTextLayout *tl = last.layout();
    if (tl->lineCount() == 0)
        return last.position();
    return last.position() + tl->lineAt(tl->lineCount() - 1).xToCursor(point.x() - tl->position().x());
}

QSizeF TCardTextLayout::documentSize() const
{
    return m_size;
}

QRectF TCardTextLayout::frameBoundingRect(QTextFrame *) const
{
    return QRectF(QPointF(0, 0), m_size);
}

QRectF TCardTextLayout::blockBoundingRect(const QTextBlock &block) const
{
    if (!block.isValid())
        return QRectF();
    const QTextLayout *tl = block.layout();
    // A block without lines triggers a full relayout first; const_cast is needed because this is a
    // const query.
    if (tl->lineCount() == 0)
        const_cast<TCardTextLayout *>(this)->relayout();
    QRectF r = tl->boundingRect();
    // The rect starts at x 0 and is at least the region width, so the space beside an aligned line
    // still belongs to its block.
    r.setLeft(0);
    r.setWidth(qMax<qreal>(r.width(), m_width));
    return r.translated(tl->position());
}
