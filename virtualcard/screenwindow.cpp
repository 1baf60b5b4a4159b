/*
 * Shows one card's screen in a widget. The card's playbill and parameter signals call Reload,
 * which hands the card's last complete playbill and screen size to m_player and restarts the
 * m_since clock. A 100 ms timer repaints the widget. paintEvent renders the player at the card's
 * clock and the time elapsed since the last reload, scales the frame by a whole factor, and draws
 * it either as one dot per pixel or as a scaled image, with StatusText in a strip below.
 */
#include "virtualcard/screenwindow.h"

#include "virtualcard/virtualcard.h"

#include <QPainter>

namespace {
// Height in pixels of the status strip at the bottom; sizeHint adds it and paintEvent keeps the
// screen area above it.
constexpr int StatusHeight = 22;
}

ScreenWindow::ScreenWindow(VirtualCard *card, double timeScale, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    m_player.SetTimeScale(timeScale);
    setWindowTitle(QStringLiteral("virtualcard %1").arg(card->Profile().InnerCodeText()));
    // A new playbill goes through Reload, so playback time starts again from zero.
    connect(card, &VirtualCard::PlaybillReceived, this, &ScreenWindow::Reload);
    // A parameter write can change Width and Height, so the size hint is announced again after
    // reloading.
    connect(card, &VirtualCard::ParamsWritten, this, [this] {
        Reload();
        updateGeometry();
    });
    // qOverload picks the no-argument update among QWidget's overloads; each tick only schedules a
    // paint, which is what animates the player.
    connect(&m_tick, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    m_tick.start(100);
    m_since.start();
    // A card that already holds a playbill is shown at once instead of waiting for the next
    // PlaybillReceived.
    if (card->HasPlaybill())
        Reload();
}

void ScreenWindow::Reload()
{
    if (m_card->HasPlaybill())
        m_player.SetPlaybill(m_card->LastCompletePlaybill(), m_card->Profile().Width, m_card->Profile().Height);
    // Elapsed time restarts on every reload, with or without a playbill.
    m_since.restart();
    update();
}

QSize ScreenWindow::sizeHint() const
{
    // Sizes of zero or less are taken as 1, so the division below never divides by zero.
    const int w = qMax(1, m_card->Profile().Width);
    const int h = qMax(1, m_card->Profile().Height);
    // Integer zoom aiming at about 960 pixels wide, kept within 1..8; e.g. Width 64 gives 960/64 =
    // 15, bounded to 8, so a 64x32 screen hints 512x278, while Width 200 gives 4.
    const int scale = qBound(1, 960 / w, 8);
    // At least 320 wide so the status line has room even for tiny screens.
    return QSize(qMax(320, w * scale), h * scale + StatusHeight);
}

QString ScreenWindow::StatusText() const
{
    QStringList parts;
    parts << m_card->Profile().InnerCodeText();
    parts << QStringLiteral("%1x%2").arg(m_card->Profile().Width).arg(m_card->Profile().Height);
    parts << (m_card->IsConnected() ? QStringLiteral("online") : QStringLiteral("not connected"));
    parts << (m_card->IsPlaying() ? QStringLiteral("playing") : QStringLiteral("stopped"));
    if (m_card->HasPlaybill()) {
        const ReceivedPlaybill &p = m_card->LastCompletePlaybill();
        parts << QStringLiteral("%1 page(s), %2 material(s), received %3")
                     .arg(p.Program.Pages.size())
                     .arg(p.Materials.size())
                     .arg(p.Finished.toString(QStringLiteral("HH:mm:ss")));
        // RemoteText is present only once a remote text program has completed for this card.
        if (p.RemoteText)
            parts << QStringLiteral("remote text: %1 page(s), %2 item(s), received %3")
                         .arg(p.RemoteText->Program.Pages.size())
                         .arg(p.RemoteText->Materials.size())
                         .arg(p.RemoteText->Finished.toString(QStringLiteral("HH:mm:ss")));
    } else {
        parts << QStringLiteral("no playbill yet");
    }
    return parts.join(QStringLiteral("  |  "));
}

void ScreenWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(24, 24, 24));
    const int w = qMax(1, m_card->Profile().Width);
    const int h = qMax(1, m_card->Profile().Height);
    const QRect area(0, 0, width(), height() - StatusHeight);
    // Largest whole zoom that fits both directions, never below 1; e.g. a 640x298 window leaves a
    // 640x276 area, and a 64x32 screen gets min(10, 8) = 8.
    const int scale = qMax(1, qMin(area.width() / w, area.height() / h));
    // Centres the scaled screen; the offsets go negative when even zoom 1 does not fit.
    const QPoint origin((area.width() - w * scale) / 2, (area.height() - h * scale) / 2);

    // When the card is stopped or the player is empty, a black frame of the screen size is drawn.
    QImage screen(w, h, QImage::Format_RGB32);
    screen.fill(Qt::black);
    if (m_card->IsPlaying() && !m_player.IsEmpty())
        screen = m_player.Render(m_card->CardTime(), m_since.elapsed());

    // From zoom 4 up each pixel becomes a circle 80 % of its cell, centred in the cell; below that
    // the frame is drawn as a scaled image.
    if (scale >= 4) {
        // One round LED per pixel.
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.fillRect(QRect(origin, QSize(w * scale, h * scale)), Qt::black);
        const qreal d = scale * 0.8;
        // Loops over the rendered image's own size, which is what Render returned.
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QRgb c = screen.pixel(x, y);
                // The mask ignores alpha: pixels whose colour bits are all zero are drawn dark
                // grey, so unlit dots stay visible.
                painter.setBrush((c & 0xFFFFFF) ? QColor(c) : QColor(40, 40, 40));
                painter.drawEllipse(QRectF(origin.x() + x * scale + (scale - d) / 2,
                                           origin.y() + y * scale + (scale - d) / 2, d, d));
            }
    } else {
        painter.drawImage(QRect(origin, QSize(w * scale, h * scale)), screen);
    }
    painter.setPen(Qt::lightGray);
    // Status text sits in the bottom strip with 6-pixel margins on both sides.
    painter.drawText(QRect(6, height() - StatusHeight, width() - 12, StatusHeight),
                     Qt::AlignVCenter | Qt::AlignLeft, StatusText());
}
