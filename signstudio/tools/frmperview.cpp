/*
 * Runs the preview of one card's project. The constructor builds a button bar, a black fixed-size
 * preview area inside a scroll area, one single-shot timer per region slot and a page-check timer.
 * Play starts the player at the current clock, makes one view per player region and starts every
 * timer. Each region timer then runs its region and reschedules itself from the player's next due
 * time. The check timer polls the player and rebuilds everything when it reports true. Showing,
 * stopping and closing all stop the timers and the player first, so no tick runs against stale
 * views.
 */
#include "signstudio/tools/frmperview.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/tools/previewregionview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The player's constants are microseconds and QTimer takes milliseconds, so these divide by 1000
// and drop any remainder.
constexpr int kFirstMs = int(TShowRegion::FirstUs / 1000);
constexpr int kCheckMs = int(TPreviewPlayer::CheckUs / 1000);
constexpr int kExtraHeight = 50;
constexpr int kMinWidth = 200;

QString previewText(const char *key)
{
    return LangText(TextKind::Preview, QLatin1String(key));
}

} // namespace

TfrmPerview::TfrmPerview(const TProject &project, const QString &cardName, QSize screenSize, QWidget *parent)
    : QDialog(parent), m_player(project, cardName), m_screen(screenSize)
{
    setObjectName(QStringLiteral("TfrmPerview"));
    m_elapsed.start();
    // The default clock counts microseconds since construction; SetClock can replace it, and every
    // player call takes its time from m_clock.
    m_clock = [this] { return m_elapsed.nsecsElapsed() / 1000; };

    auto makeButton = [this](const char *name, QStyle::StandardPixmap icon) {
        auto *button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setIcon(style()->standardIcon(icon));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setAutoRaise(true);
        return button;
    };
    m_tBtnPlay = makeButton("tBtnPlay", QStyle::SP_MediaPlay);
    m_tBtnStop = makeButton("tBtnStop", QStyle::SP_MediaStop);
    m_tBtnExit = makeButton("tBtnExit", QStyle::SP_DialogCloseButton);
    m_tBtnStop->setEnabled(false);
    connect(m_tBtnPlay, &QToolButton::clicked, this, &TfrmPerview::tBtnPlayClick);
    connect(m_tBtnStop, &QToolButton::clicked, this, &TfrmPerview::tBtnStopClick);
    connect(m_tBtnExit, &QToolButton::clicked, this, &TfrmPerview::tBtnExitClick);

    m_lbStatus = new QLabel(this);
    m_lbStatus->setObjectName(QStringLiteral("lbPreviewStatus"));
    m_lbStatus->setStyleSheet(QStringLiteral("color: red"));

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    bar->addWidget(m_tBtnPlay);
    bar->addWidget(m_tBtnStop);
    bar->addWidget(m_tBtnExit);
    bar->addSpacing(12);
    bar->addWidget(m_lbStatus, 1);

    m_pnPreView = new QWidget;
    m_pnPreView->setObjectName(QStringLiteral("pnPreView"));
    m_pnPreView->setAutoFillBackground(true);
    QPalette black = m_pnPreView->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_pnPreView->setPalette(black);
    // The panel takes the screen size, at least 1x1 so a zero size still gives a usable widget;
    // the scroll area shows larger screens at full size instead of shrinking them.
    m_pnPreView->setFixedSize(std::max(1, screenSize.width()), std::max(1, screenSize.height()));
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->viewport()->setPalette(black);
    scroll->viewport()->setAutoFillBackground(true);
    scroll->setWidget(m_pnPreView);
    scroll->setWidgetResizable(false);
    // It stays hidden until rebuildViews asks the player whether the page area shows.
    m_pnPreView->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(scroll, 1);

    // A timer is made for each of the MaxRegions slots up front; startTimers starts only as many
    // as there are views.
    for (int i = 0; i < TPreviewPlayer::MaxRegions; ++i) {
        auto *timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("tRegion%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, this, [this, i] { tRegionTimer(i); });
        m_tRegion.append(timer);
    }
    m_tCheckStatus = new QTimer(this);
    m_tCheckStatus->setObjectName(QStringLiteral("tCheckStatus"));
    m_tCheckStatus->setSingleShot(true);
    m_tCheckStatus->setInterval(kCheckMs);
    connect(m_tCheckStatus, &QTimer::timeout, this, &TfrmPerview::tCheckStatusTimer);

    // The window is at least kMinWidth wide, and kExtraHeight leaves room for the button bar above
    // the screen area.
    resize(std::max(kMinWidth, screenSize.width()), screenSize.height() + kExtraHeight);
    ApplyLanguage();
}

void TfrmPerview::SetTip(std::function<void(const QString &)> tip)
{
    m_player.SetTip(std::move(tip));
}

void TfrmPerview::ApplyLanguage()
{
    ApplyFormTexts(this, true, false, int(TextKind::Preview), QStringLiteral("perview_caption"));
    // New captions drop the keys; Esc closes the window.
    m_tBtnPlay->setShortcut(QKeySequence(Qt::Key_F5));
    m_tBtnStop->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    showBuildOutcome();
}

QString TfrmPerview::StatusText() const
{
    return m_lbStatus->text();
}

void TfrmPerview::showEvent(QShowEvent *event)
{
    // A reopened window starts idle, with the page list rebuilt from the project as it is now.
    stopTimers();
    m_player.Stop();
    m_player.BuildPageList();
    m_pnPreView->hide();
    ApplyLanguage();
    QDialog::showEvent(event);
}

void TfrmPerview::done(int result)
{
    stopTimers();
    m_player.Stop();
    QDialog::done(result);
}

void TfrmPerview::tBtnPlayClick()
{
    // Stopping first means a second Play restarts the run instead of adding timers to one already
    // running.
    stopTimers();
    m_player.Play(m_clock());
    rebuildViews();
    startTimers();
    showBuildOutcome();
}

void TfrmPerview::tBtnStopClick()
{
    stopTimers();
    m_player.Stop();
    m_tBtnStop->setEnabled(false);
}

void TfrmPerview::tBtnExitClick()
{
    close();
}

int TfrmPerview::frameMs() const
{
    const QScreen *s = screen();
    const qreal rate = s ? s->refreshRate() : 60.0;
    // Example: 60 Hz gives 16 ms, 144 Hz gives 6 ms, and any rate below 25 Hz is held at 40 ms;
    // with no screen 60 Hz is assumed.
    return std::clamp(int(1000.0 / std::max<qreal>(rate, 1.0)), 1, 40);
}

void TfrmPerview::tRegionTimer(int slot)
{
    // A timeout can still arrive after Stop, or for a slot with no view after a rebuild with fewer
    // regions.
    if (!m_player.Playing() || slot < 0 || slot >= m_views.size())
        return;
    const qint64 now = m_clock();
    if (m_player.RunRegion(slot, now))
        m_views.at(slot)->update();
    // Ticks due faster than the screen refreshes are run together, one
    // frame apart; their pace comes from the clock.
    const qint64 waitUs = m_player.NextRegionDue(slot) - now;
    // Rounds up to whole milliseconds. Example at 60 Hz: due in 2500 us gives 3 ms, raised to the
    // 16 ms frame; a due time already past gives a negative wait, which also becomes 16 ms; the
    // one-day cap keeps the value within int.
    const qint64 waitMs = std::clamp<qint64>((waitUs + 999) / 1000, frameMs(), 24 * 3600 * 1000);
    m_tRegion.at(slot)->start(int(waitMs));
}

void TfrmPerview::tCheckStatusTimer()
{
    if (!m_player.Playing())
        return;
    // On true, the views are rebuilt from the player's current regions and all timers restart;
    // otherwise polling continues every kCheckMs.
    if (m_player.CheckStatus(m_clock())) {
        stopTimers();
        rebuildViews();
        startTimers();
        showBuildOutcome();
        return;
    }
    m_tCheckStatus->start(kCheckMs);
}

void TfrmPerview::rebuildViews()
{
    // The old views refer to the player's previous regions, so they are deleted before new ones
    // are made.
    qDeleteAll(m_views);
    m_views.clear();
    for (int i = 0; i < m_player.RegionCount(); ++i) {
        auto *view = new TPreviewRegionView(*m_player.Region(i), m_pnPreView);
        view->setObjectName(QStringLiteral("pnRegion%1").arg(i + 1));
        view->move(m_player.RegionRect(i).topLeft());
        view->show();
        m_views.append(view);
    }
    m_pnPreView->setVisible(m_player.PageAreaVisible());
}

void TfrmPerview::startTimers()
{
    for (int i = 0; i < m_views.size(); ++i)
        m_tRegion.at(i)->start(kFirstMs);
    // The check timer also fires first after kFirstMs, then every kCheckMs.
    m_tCheckStatus->start(kFirstMs);
    // Stop is enabled only while timers run; tBtnStopClick disables it again.
    m_tBtnStop->setEnabled(true);
}

void TfrmPerview::stopTimers()
{
    for (QTimer *timer : std::as_const(m_tRegion))
        timer->stop();
    m_tCheckStatus->stop();
}

void TfrmPerview::showBuildOutcome()
{
    const TPreviewPlayer::BuildResult &r = m_player.LastBuild();
    QString text;
    if (r.Outcome == TPreviewPlayer::BuildOutcome::TooManyRegions)
        text = previewText("warn_preview_areas_exceed").arg(r.PageName).arg(TPreviewPlayer::MaxRegions);
    else if (r.Outcome == TPreviewPlayer::BuildOutcome::ConversionFailed)
        text = previewText("warn_preview_material_failed").arg(r.MaterialName, r.RegionName, r.PageName);
    // When the last build had neither outcome, the empty text clears any earlier warning.
    m_lbStatus->setText(text);
}
