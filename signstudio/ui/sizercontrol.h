#pragma once

#include "signstudio/ui/sizergeometry.h"

#include <QPointer>
#include <QWidget>

// The sizer laid exactly over a region panel: drag its client area to move
// the region within the page, drag one of its eight grips to resize it.
// Horizontal positions and widths snap to 8, sizes stay at least 12, all in
// card pixels whatever the canvas zoom. It reports the bounds (in card
// pixels) it gives its target and destroys itself when it loses the
// keyboard focus.
class TSizerControl : public QWidget
{
    Q_OBJECT
public:
    enum ReportMode { CreateMode, MoveMode, ResizeMode };

    // Lays the sizer over target (same parent) and takes the focus. Call
    // ReportCreated once the receiver of boundsReported is connected.
    // cardBounds: the target's bounds in card pixels (its geometry when null).
    explicit TSizerControl(QWidget *target, double zoom = 1.0, const QRect &cardBounds = QRect());

    // The canvas zoom changed; the sizer and its target follow.
    void SetZoom(double zoom);
    // New bounds in card pixels (an edit in the grid, an undo).
    void SetBounds(const QRect &cardBounds);
    QRect Bounds() const { return m_bounds; }

    QWidget *Target() const { return m_target; }
    QString TargetName() const { return m_targetName; }
    bool Dragging() const { return m_dragging; }
    // Number of the current gesture: a mouse drag from press to release,
    // or one keyboard step. Its reports are one undo step.
    int Gesture() const { return m_gesture; }

    void ReportCreated();

    // Moves or resizes the sizer and its target, as the mouse would; the
    // delta is in canvas pixels.
    void MoveBy(const QPoint &delta);
    void ResizeBy(SizerGeometry::Grip grip, const QPoint &delta);

signals:
    void boundsReported(int mode, const QRect &bounds);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void applyBounds(const QRect &r);
    QSize pageSize() const;
    QRect snappedBounds() const;
    void updateCursor(const QPoint &p);

    QPointer<QWidget> m_target;
    QString m_targetName;
    bool m_dragging = false;
    int m_gesture = 0;
    SizerGeometry::Grip m_grip = SizerGeometry::NoGrip;
    QPoint m_start;       // press point, parent coordinates
    QRect m_startBounds;  // bounds at the press, card pixels
    QRect m_bounds;       // card pixels
    double m_zoom = 1.0;
};
