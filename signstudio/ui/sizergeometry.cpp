/*
 * Pure geometry for the sizer. It converts card pixels to canvas pixels and back, lays out and
 * hit-tests the eight 5 x 5 grips, and computes new bounds for a move within the page or for a
 * resize through a grip. Moved clamps the region to the page and then snaps its left edge. Resized
 * shifts the grip's edges, caps the size and hands the result to Snapped, which applies the width
 * and minimum-size rules.
 */
#include "signstudio/ui/sizergeometry.h"

#include <cmath>

#include "signstudio/ui/editrules.h"

namespace SizerGeometry {

QRect Scaled(const QRect &cardBounds, double zoom)
{
    // Each edge is scaled on its own and floored, and the 1e-9 keeps a product such as 2.9999999
    // from losing a pixel. At zoom 1.5, a card rect from x 3 to 8 gets left floor(4.5) = 4 and
    // right 12, and a neighbour starting at 8 also starts at 12.
    auto edge = [zoom](int v) { return int(std::floor(v * zoom + 1e-9)); };
    const int left = edge(cardBounds.x());
    const int top = edge(cardBounds.y());
    return QRect(left, top, edge(cardBounds.x() + cardBounds.width()) - left,
                 edge(cardBounds.y() + cardBounds.height()) - top);
}

QPoint Unscaled(const QPoint &canvasDelta, double zoom)
{
    // Each axis is rounded to the nearest card pixel: a 7-pixel drag at zoom 2 gives qRound(3.5) =
    // 4.
    return QPoint(qRound(canvasDelta.x() / zoom), qRound(canvasDelta.y() / zoom));
}

namespace {
QRect ltrb(int l, int t, int r, int b)
{
    // Turns an exclusive right and bottom into QRect's inclusive corners, so ltrb(0, 0, 5, 5) is 5
    // x 5.
    return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}
} // namespace

QList<QRect> Grips(int w, int h)
{
    const int w2 = w / 2;
    const int h2 = h / 2;
    return {ltrb(0, 0, 5, 5),
            ltrb(w2 - 3, 0, w2 + 2, 5),
            ltrb(w - 5, 0, w, 5),
            ltrb(w - 5, h2 - 3, w, h2 + 2),
            ltrb(w - 5, h - 5, w, h),
            ltrb(w2 - 3, h - 5, w2 + 2, h),
            ltrb(0, h - 5, 5, h),
            ltrb(0, h2 - 3, 5, h2 + 2)};
}

Grip HitTest(const QPoint &p, int w, int h)
{
    const QList<QRect> grips = Grips(w, h);
    for (int i = 0; i < grips.size(); ++i) {
        if (grips.at(i).contains(p))
            return Grip(i + 1);
    }
    return NoGrip;
}

QRect Moved(const QRect &bounds, const QPoint &delta, const QSize &page)
{
    int left = bounds.left() + delta.x();
    int top = bounds.top() + delta.y();
    const int w = bounds.width();
    const int h = bounds.height();
    if (left < 1)
        left = 0;
    // Example: on a page 100 wide with w 30 and left 80, 110 >= 100, so left becomes 70 before
    // snapping.
    if (left + w >= page.width())
        left = page.width() - w;
    if (top <= 0)
        top = 0;
    if (top + h >= page.height())
        top = page.height() - h;
    left = EditRules::SnapTo8(left);
    // Snapping up must not push the region over the right edge.
    while (left > 0 && left + w > page.width())
        left -= 8;
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    return QRect(left, top, w, h);
}

QRect Resized(const QRect &start, Grip grip, const QPoint &delta)
{
    int l = start.left();
    int t = start.top();
    int r = start.left() + start.width();
    int b = start.top() + start.height();
    const bool leftEdge = grip == TopLeft || grip == Left || grip == BottomLeft;
    const bool rightEdge = grip == TopRight || grip == Right || grip == BottomRight;
    const bool topEdge = grip == TopLeft || grip == Top || grip == TopRight;
    const bool bottomEdge = grip == BottomLeft || grip == Bottom || grip == BottomRight;
    // Only the left edge is snapped here. The right edge moves by the raw delta, and the width is
    // snapped later in Snapped.
    if (leftEdge)
        l = EditRules::SnapTo8(l + delta.x());
    if (rightEdge)
        r += delta.x();
    if (topEdge)
        t += delta.y();
    if (bottomEdge)
        b += delta.y();
    // The 5000 x 2000 cap applies to the unsnapped size.
    int w = qMin(r - l, MaxTrackWidth);
    int h = qMin(b - t, MaxTrackHeight);
    return Snapped(QRect(l, t, w, h));
}

QRect Snapped(const QRect &bounds)
{
    int w = EditRules::SnapTo8(bounds.width());
    int h = bounds.height();
    // The minimum is applied after snapping, so a width that snaps below 12 ends at 12.
    if (w < MinimumSize)
        w = MinimumSize;
    if (h < MinimumSize)
        h = MinimumSize;
    return QRect(bounds.left(), bounds.top(), w, h);
}

} // namespace SizerGeometry
