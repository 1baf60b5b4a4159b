#pragma once

#include <QAbstractTextDocumentLayout>
#include <QSizeF>

#include <climits>

class QTextBlock;

// The text editor's document layout: each paragraph is cut into lines by
// the card layout's own line breaking (WrapRichParagraph) at the region
// width, so the lines on screen are exactly the lines the card will get.
// Paragraphs stand one below the other, no margins.
class TCardTextLayout : public QAbstractTextDocumentLayout
{
    Q_OBJECT
public:
    TCardTextLayout(QTextDocument *doc, int width);

    void SetWidth(int width);
    int Width() const { return m_width; }

    void draw(QPainter *painter, const PaintContext &context) override;
    int hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame *frame) const override;
    QRectF blockBoundingRect(const QTextBlock &block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Lays out again the paragraphs that touch [from, to] (all by default).
    void relayout(int from = 0, int to = INT_MAX);
    qreal layoutBlock(const QTextBlock &block, qreal y);

    int m_width = 1;
    QSizeF m_size;
};
