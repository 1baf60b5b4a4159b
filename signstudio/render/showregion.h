#pragma once

#include "signstudio/render/showcontent.h"
#include "signstudio/render/showimage.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QPainter;

// One region of the page the preview plays: its materials' images, the
// material being played and the effect in progress. Step() is one tick of
// the region's timer and returns the next interval; RunDue() runs the ticks
// a clock says are due, so the effects keep their pace whatever the frame
// rate. The picture is two image controls (the visible one and the one an
// effect brings in) over black, or the visible one revealed in columns,
// rows or stripes.
class TShowRegion
{
public:
    TShowRegion(const QString &pageName, const QString &regionName, int width, int height,
                int materialCount, QList<TShowContent> contents);

    QString PageName;
    QString RegionName;
    int Width = 0;
    int Height = 0;
    int MaterialCount = 0;
    int CurrentMaterial = 0;      // 0 before the first
    bool Finished = false;        // the last material has played its PlayTimes and its stay
    bool NeedsNext = true;
    rShowImage ShowImage;
    QList<TShowContent> Contents;

    struct Control
    {
        int Index = -1;           // position in ShowImage, -1 when empty
        QImage Image;
        QPoint Pos;               // top-left corner in the region
        bool Shown = true;
    };

    // One tick; the next interval in microseconds.
    qint64 Step();

    // The first tick 10 ms after nowUs.
    void Start(qint64 nowUs);
    // Runs the ticks due up to nowUs; true when the picture changed.
    bool RunDue(qint64 nowUs);
    qint64 NextDue() const { return m_due; }

    const Control &ControlAt(int i) const { return m_ctl[i & 1]; }
    int FrontControl() const { return m_front; }
    // While a wipe, split or blind runs: the parts of the visible image
    // shown so far; the rest is black.
    bool Revealing() const { return m_revealing; }
    QList<QRect> Revealed() const;
    // Images that have counted as shown (advancing the play count).
    int ImagesShown() const { return m_imagesShown; }
    // Changes whenever the picture may have changed.
    quint64 Version() const { return m_version; }

    // Draws the region at (0, 0): black, then the controls or the revealed parts.
    void Paint(QPainter &painter) const;

    // Intervals of the effects in microseconds, by speed (0..255).
    static qint64 StayUs(int stayTime);
    static qint64 MoveUs(int speed, bool vertical);
    static qint64 WipeUs(int speed);
    static qint64 SplitUs(int speed);
    static qint64 BlindUs(int speed);
    static qint64 FlashUs(int speed);
    static qint64 FrameUs(int speed);
    static constexpr qint64 TextUs = 500'000;
    static constexpr qint64 FirstUs = 10'000;
    // Interval after a material without images (remote text, queue).
    static constexpr qint64 SkipUs = 10'000;

private:
    void gatherNext();
    QImage imageAt(int index);
    void load(Control &control, int index);
    void clearBack();
    void setAlong(int control, int along);
    void imageShown();
    void repetitionDone();
    void materialDone();
    qint64 moveStep();
    qint64 revealStep();
    qint64 flashStep();
    qint64 immediateStep();
    qint64 textStep();
    qint64 animationStep();
    int revealSteps() const;
    int speed() const;
    qint64 stay() const;

    Control m_ctl[2];
    int m_along[2] = {0, 0};      // distance from the place, toward the entry side
    int m_front = 0;
    int m_incoming = -1;
    bool m_revealing = false;
    int m_effectStep = 0;
    bool m_flashing = false;
    qint64 m_flashMs = 0;
    bool m_finishPending = false;
    int m_imagesShown = 0;
    quint64 m_version = 0;
    qint64 m_due = 0;
};
