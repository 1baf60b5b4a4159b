/*
 * Plays one preview region tick by tick. RunDue calls Step as often as the clock allows. Step
 * loads the next material's images when NeedsNext is set, then picks an effect from the material's
 * Kind and then its DisplayMode, and returns how long until the next tick. Every effect works on
 * the two controls in m_ctl, with m_front marking the visible one. The chain imageShown,
 * repetitionDone, materialDone advances image, play count and material, and Paint draws whatever
 * state the last tick left.
 */
#include "signstudio/render/showregion.h"

#include "signstudio/render/materialtext.h"
#include "signstudio/render/pictureframes.h"
#include "signstudio/render/textlayout.h"
#include "signstudio/render/timetext.h"

#include <QFileInfo>
#include <QPainter>

#include <algorithm>

namespace {

// Ticks one RunDue may catch up with; a longer stall is skipped.
constexpr int kMaxCatchUp = 1000;
// One copy of a column, row or stripe position, as the card paces it.
constexpr qint64 kCopyUs = 50;

bool isTextKind(int kind)
{
    // These kinds are redrawn from the settings on every tick by textStep; their stored images are
    // never painted.
    return kind == fkTime || kind == fkCountUp || kind == fkCountDown || kind == fkRealTime;
}

bool isMove(int mode)
{
    return mode >= 1 && mode <= 4;
}

bool isReveal(int mode)
{
    // Wipes are modes 5 to 8, splits 10 to 13 and blinds 15 and 16. Mode 14 flashes, and 9, 0 or
    // anything else not matched falls through to immediateStep.
    return (mode >= 5 && mode <= 8) || (mode >= 10 && mode <= 13) || mode == 15 || mode == 16;
}

int blindSpacing(int size)
{
    // For a height of 24 this gives 5: stripes start every 5 pixels, and a blind takes 5 ticks to
    // close them.
    return size / 5 + 1;
}

} // namespace

TShowRegion::TShowRegion(const QString &pageName, const QString &regionName, int width, int height,
                         int materialCount, QList<TShowContent> contents)
    : PageName(pageName), RegionName(regionName), Width(width), Height(height), MaterialCount(materialCount),
      Contents(std::move(contents))
{
    // A region without materials has nothing left to play.
    Finished = MaterialCount <= 0;
}

qint64 TShowRegion::StayUs(int stayTime)
{
    const int s = std::clamp(stayTime, 0, 255);
    // 0 means one second, otherwise 5 s per unit: 3 gives 15,000,000 µs, and 300 is clamped to
    // 255, giving 1,275 s.
    return s == 0 ? 1'000'000 : qint64(s) * 5'000'000;
}

qint64 TShowRegion::MoveUs(int speed, bool vertical)
{
    // This is the time per one-pixel move: speed 0 gives 5,000 µs and speed 9 gives 50,000 µs;
    // vertical moves take four times as long.
    const qint64 horizontal = (5 * qint64(std::clamp(speed, 0, 255)) + 5) * 1000;
    return vertical ? 4 * horizontal : horizontal;
}

qint64 TShowRegion::WipeUs(int speed)
{
    // This is the time per revealed column or row: speed 0 gives 101 × 50 = 5,050 µs.
    return (100 * qint64(std::clamp(speed, 0, 255)) + 101) * kCopyUs;
}

qint64 TShowRegion::SplitUs(int speed)
{
    return (50 * qint64(std::clamp(speed, 0, 255)) + 51) * kCopyUs;
}

qint64 TShowRegion::BlindUs(int speed)
{
    // Speed 0 gives 501 × 50 = 25,050 µs per stripe line, and speed 1 gives 50,050 µs.
    return (500 * (qint64(std::clamp(speed, 0, 255)) + 1) + 1) * kCopyUs;
}

qint64 TShowRegion::FlashUs(int speed)
{
    // Half a flash cycle: 700 ms at speed 0, 3,250 ms at 255.
    return (10 * qint64(std::clamp(speed, 0, 255)) + 700) * 1000;
}

qint64 TShowRegion::FrameUs(int speed)
{
    // Each animation frame lasts 10 ms at speed 0 and 2,560 ms at 255.
    return (10 * qint64(std::clamp(speed, 0, 255)) + 10) * 1000;
}

int TShowRegion::speed() const
{
    return std::clamp(ShowImage.Settings.DisplaySpeed, 0, 255);
}

qint64 TShowRegion::stay() const
{
    return StayUs(ShowImage.Settings.StayTime);
}

void TShowRegion::Start(qint64 nowUs)
{
    // RunDue relies on this: with m_due still 0, a first RunDue would run up to kMaxCatchUp ticks
    // at once.
    m_due = nowUs + FirstUs;
}

bool TShowRegion::RunDue(qint64 nowUs)
{
    // Only ticks that reach an image bump m_version, so ticks over empty materials report no
    // change.
    const quint64 before = m_version;
    int ticks = 0;
    while (m_due <= nowUs) {
        // The 100 µs floor keeps a zero interval from spinning the loop.
        const qint64 interval = std::max<qint64>(Step(), 100);
        m_due += interval;
        // A 1 s stall at 5,000 µs per tick is 200 ticks and is caught up in full. A 10 s stall is
        // 2,000 ticks: after 1,000 the rest is dropped, and the next tick comes one interval after
        // nowUs.
        if (++ticks >= kMaxCatchUp && m_due <= nowUs) {
            m_due = nowUs + interval;
            break;
        }
    }
    return m_version != before;
}

qint64 TShowRegion::Step()
{
    if (MaterialCount <= 0)
        return stay();
    // This is raised on the tick after the last material wrapped, so that material's stay has
    // already run out.
    if (m_finishPending) {
        Finished = true;
        m_finishPending = false;
    }
    if (NeedsNext)
        gatherNext();
    // When no content carries this material's number, the material is passed over at once.
    if (ShowImage.ImageCount == 0) {
        materialDone();
        return SkipUs;
    }
    ++m_version;
    const int kind = ShowImage.Settings.Kind;
    // Kind is checked before DisplayMode, so text and animation kinds ignore the display mode.
    if (isTextKind(kind))
        return textStep();
    if (kind == fkAnimation)
        return animationStep();
    const int mode = ShowImage.Settings.DisplayMode;
    if (isMove(mode))
        return moveStep();
    if (isReveal(mode))
        return revealStep();
    if (mode == 14)
        return flashStep();
    return immediateStep();
}

void TShowRegion::gatherNext()
{
    // After the last material, materialDone has set CurrentMaterial back to 0, so this gathers
    // material 1 again.
    const int no = CurrentMaterial + 1;
    rShowImage set;
    for (const TShowContent &c : std::as_const(Contents)) {
        if (c.MaterialNo != no)
            continue;
        set.Images.append(c.Image);
        set.FileNames.append(c.FileName);
        // When several contents share the number, the settings of the last one in Contents apply.
        set.Settings = c.Settings;
    }
    set.ImageCount = int(set.Images.size());
    // A fresh set restarts ImageIndex, Repetitions and ElapsedMs at 0.
    ShowImage = set;
    CurrentMaterial = no;
    NeedsNext = false;
    m_incoming = -1;
    m_revealing = false;
    m_effectStep = 0;
    m_flashing = false;
    m_flashMs = 0;
    // The controls keep the previous material's image, so a move slides it out as the first new
    // image comes in.
    m_ctl[m_front].Shown = true;
}

QImage TShowRegion::imageAt(int index)
{
    // An out-of-range index gives a null image, which Paint skips.
    if (index < 0 || index >= ShowImage.ImageCount)
        return QImage();
    QImage &image = ShowImage.Images[index];
    const int kind = ShowImage.Settings.Kind;
    QString &file = ShowImage.FileNames[index];
    // Only picture groups and tables load from a file name. The name is cleared after the first
    // attempt, so a missing file is not tried again.
    if (image.isNull() && !file.isEmpty() && (kind == fkPictureGroup || kind == fkTable)) {
        // Loaded once per play of the material; a file that is gone shows black.
        if (QFileInfo(file).isFile())
            image = ReadPicture(file).convertToFormat(QImage::Format_RGB32);
        file.clear();
    }
    return image;
}

void TShowRegion::load(Control &control, int index)
{
    control.Index = index;
    control.Image = imageAt(index);
    control.Pos = QPoint(0, 0);
    // The position is reset, so a move must call setAlong after loading.
    control.Shown = true;
}

void TShowRegion::clearBack()
{
    Control &back = m_ctl[1 - m_front];
    back = Control();
    // Only the front control is left to paint.
    m_along[1 - m_front] = 0;
}

void TShowRegion::setAlong(int control, int along)
{
    m_along[control] = along;
    QPoint pos;
    switch (ShowImage.Settings.DisplayMode) {
    // With mode 1 and along 64 in a 64-wide region, the image sits just right of the region; each
    // decrement moves it a pixel left until along is 0.
    case 1: pos = QPoint(along, 0); break;  // left: enters from the right
    case 2: pos = QPoint(-along, 0); break; // right: enters from the left
    case 3: pos = QPoint(0, along); break;  // up: enters from below
    default: pos = QPoint(0, -along); break; // down: enters from above
    }
    m_ctl[control].Pos = pos;
}

void TShowRegion::imageShown()
{
    ++m_imagesShown;
    if (++ShowImage.ImageIndex >= ShowImage.ImageCount) {
        ShowImage.ImageIndex = 0;
        repetitionDone();
    }
}

void TShowRegion::repetitionDone()
{
    // A PlayTimes of 0 or less counts as 1. With PlayTimes 3 and two images, six images are shown
    // before the material ends.
    if (++ShowImage.Repetitions >= std::max(1, ShowImage.Settings.PlayTimes)) {
        ShowImage.Repetitions = 0;
        materialDone();
    }
}

void TShowRegion::materialDone()
{
    NeedsNext = true;
    // Reaching the last material wraps the count back to 0.
    if (CurrentMaterial >= MaterialCount) {
        CurrentMaterial = 0;
        // Raised at the next tick: the last image keeps its stay before
        // the page may change.
        m_finishPending = true;
    }
}

qint64 TShowRegion::moveStep()
{
    const int mode = ShowImage.Settings.DisplayMode;
    const bool vertical = mode == 3 || mode == 4;
    const int size = vertical ? Height : Width;
    // An incoming index of -1 means the next image has not yet been brought in.
    if (m_incoming < 0) {
        // The next image goes into the control that is out of sight, right
        // behind the one in place.
        const int other = 1 - m_front;
        load(m_ctl[other], ShowImage.ImageIndex);
        m_incoming = other;
        // The incoming image starts one region size beyond the front one, so they travel edge to
        // edge. On the first image the front control is empty, and the image slides in over black.
        setAlong(other, m_along[m_front] + size);
    }
    setAlong(0, m_along[0] - 1);
    setAlong(1, m_along[1] - 1);
    const qint64 interval = MoveUs(speed(), vertical);
    // At width 64 the incoming image reaches its place after 64 ticks, 320 ms at speed 0.
    if (m_along[m_incoming] > 0)
        return interval;
    m_front = m_incoming;
    m_incoming = -1;
    imageShown();
    // With no stay the next image starts moving on the following tick, so images scroll on
    // continuously.
    return ShowImage.Settings.StayTime > 0 ? stay() : interval;
}

int TShowRegion::revealSteps() const
{
    switch (ShowImage.Settings.DisplayMode) {
    case 5:
    case 6: return Width;
    case 7:
    case 8: return Height;
    case 10:
    // Split halves round up: a width of 7 needs 4 ticks from each side.
    case 11: return (Width + 1) / 2;
    case 12:
    case 13: return (Height + 1) / 2;
    case 15: return blindSpacing(Height);
    case 16: return blindSpacing(Width);
    default: return 0;
    }
}

QList<QRect> TShowRegion::Revealed() const
{
    QList<QRect> rects;
    if (!m_revealing)
        return rects;
    // Here k is the count of pixels revealed from each edge, or from the middle outward.
    const int k = m_effectStep;
    const int W = Width;
    const int H = Height;
    const QRect area(0, 0, W, H);
    auto add = [&](const QRect &r) {
        const QRect part = r.intersected(area);
        if (!part.isEmpty())
            rects.append(part);
    };
    switch (ShowImage.Settings.DisplayMode) {
    case 5: add(QRect(W - k, 0, k, H)); break;
    case 6: add(QRect(0, 0, k, H)); break;
    case 7: add(QRect(0, H - k, W, k)); break;
    case 8: add(QRect(0, 0, W, k)); break;
    // For W = 8 and k = 2 this is the strip x = 2 to 5, centred.
    case 10: add(QRect(W / 2 - k, 0, 2 * k, H)); break;
    case 11: add(QRect(0, 0, k, H)); add(QRect(W - k, 0, k, H)); break;
    case 12: add(QRect(0, H / 2 - k, W, 2 * k)); break;
    case 13: add(QRect(0, 0, W, k)); add(QRect(0, H - k, W, k)); break;
    case 15:
        for (int y = 0; y < H; y += blindSpacing(H))
            add(QRect(0, y, W, k));
        break;
    case 16:
        for (int x = 0; x < W; x += blindSpacing(W))
            add(QRect(x, 0, k, H));
        break;
    default: break;
    }
    // The halves of the inward splits meet in the middle.
    if (rects.size() == 2 && rects.at(0).intersects(rects.at(1))) {
        const QRect joined = rects.at(0).united(rects.at(1));
        rects = {joined};
    }
    return rects;
}

qint64 TShowRegion::revealStep()
{
    const int steps = revealSteps();
    // The first tick of a reveal loads the image and empties the back control.
    if (!m_revealing) {
        // The visible control turns black and takes the image column by
        // column, row by row or stripe by stripe.
        load(m_ctl[m_front], ShowImage.ImageIndex);
        m_along[m_front] = 0;
        clearBack();
        m_revealing = true;
        m_effectStep = 0;
    }
    ++m_effectStep;
    // With steps = 64 the reveal grows from 1 to 63 pixels over the ticks, and the tick that
    // reaches 64 ends it and shows the whole image. A zero size ends the reveal on its first tick.
    if (m_effectStep < steps) {
        const int mode = ShowImage.Settings.DisplayMode;
        // The ranges follow isReveal: wipes up to 8, splits up to 13, blinds beyond that.
        if (mode <= 8)
            return WipeUs(speed());
        if (mode <= 13)
            return SplitUs(speed());
        return BlindUs(speed());
    }
    m_revealing = false;
    m_effectStep = 0;
    imageShown();
    return stay();
}

qint64 TShowRegion::flashStep()
{
    const qint64 period = FlashUs(speed());
    Control &front = m_ctl[m_front];
    // The first tick shows the image for one period before any toggling.
    if (!m_flashing) {
        load(front, ShowImage.ImageIndex);
        m_along[m_front] = 0;
        clearBack();
        m_flashing = true;
        m_flashMs = 0;
        return period;
    }
    front.Shown = !front.Shown;
    m_flashMs += period / 1000;
    // At 700 ms per period, the tick that brings m_flashMs to 5,600 ends the flash. The image is
    // shown whatever that toggle did.
    if (m_flashMs <= 5000)
        return period;
    front.Shown = true;
    m_flashing = false;
    imageShown();
    return stay();
}

qint64 TShowRegion::immediateStep()
{
    // Each tick shows the next image outright and then waits the stay.
    load(m_ctl[m_front], ShowImage.ImageIndex);
    m_along[m_front] = 0;
    clearBack();
    imageShown();
    return stay();
}

qint64 TShowRegion::textStep()
{
    // The text is rebuilt from the settings and the current time on every tick; only the first
    // laid-out page is used.
    const QString text = CardDrawnRunText(ShowImage.Settings, TimeTextNow());
    const LayoutResult page = LayoutPlainText(text, Width, Height, true, PlainLayoutKind::CentredLine);
    Control &front = m_ctl[m_front];
    front = Control();
    front.Index = 0;
    front.Image = page.Count() > 0 ? page.Pages.constFirst() : QImage();
    m_along[m_front] = 0;
    clearBack();
    ShowImage.ElapsedMs += TextUs / 1000;
    // With StayTime 0 the limit is 1,000 ms. Ticks bring ElapsedMs to 500, then 1,000, then 1,500,
    // and only the third ends the material.
    if (ShowImage.ElapsedMs > stay() / 1000) {
        ShowImage.ElapsedMs = 0;
        materialDone();
    }
    return TextUs;
}

qint64 TShowRegion::animationStep()
{
    Control &front = m_ctl[m_front];
    m_along[m_front] = 0;
    clearBack();
    // Frames do not go through imageShown: each one only advances ImageIndex and m_imagesShown,
    // and the pass is counted after the last frame.
    if (ShowImage.ImageIndex < ShowImage.ImageCount) {
        load(front, ShowImage.ImageIndex);
        ++ShowImage.ImageIndex;
        ++m_imagesShown;
        return FrameUs(speed());
    }
    // After the last frame the picture is cleared for a stay.
    front = Control();
    ShowImage.ImageIndex = 0;
    repetitionDone();
    return stay();
}

void TShowRegion::Paint(QPainter &painter) const
{
    const QRect area(0, 0, Width, Height);
    // Hidden or empty controls leave this black, which is how a flash blanks the picture.
    painter.fillRect(area, Qt::black);
    auto draw = [&](const Control &c, const QRect &within) {
        if (c.Image.isNull() || !c.Shown)
            return;
        const QRect target = QRect(c.Pos, c.Image.size()).intersected(within);
        if (!target.isEmpty())
            painter.drawImage(target.topLeft(), c.Image, target.translated(-c.Pos));
    };
    // During a reveal only the front control is drawn, and only within the revealed rectangles.
    if (m_revealing) {
        for (const QRect &part : Revealed())
            draw(m_ctl[m_front], part);
        return;
    }
    // Outside a reveal both controls are drawn at their own positions, so the outgoing and
    // incoming images of a move appear together.
    draw(m_ctl[0], area);
    draw(m_ctl[1], area);
}
