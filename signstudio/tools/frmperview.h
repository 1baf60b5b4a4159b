#pragma once

#include "signstudio/render/previewplayer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QList>
#include <QSize>

#include <functional>

class QLabel;
class QTimer;
class QToolButton;
class TProject;
class TPreviewRegionView;

// The preview window: plays the pages of one card with every effect, one
// panel per region on the black area pnPreView, one timer per region
// (tRegion01 .. tRegion20) and the page timer tCheckStatus. Nothing plays
// until Play; Stop halts, Exit closes.
class TfrmPerview : public QDialog
{
    Q_OBJECT
public:
    TfrmPerview(const TProject &project, const QString &cardName, QSize screenSize, QWidget *parent = nullptr);

    // Where the progress text of the conversion goes (the main window's
    // status panel 4).
    void SetTip(std::function<void(const QString &)> tip);
    // Monotonic clock in microseconds; default a QElapsedTimer.
    void SetClock(std::function<qint64()> clock) { m_clock = std::move(clock); }
    void ApplyLanguage();

    TPreviewPlayer &Player() { return m_player; }
    QWidget *PreviewArea() const { return m_pnPreView; }
    QTimer *RegionTimer(int slot) const { return m_tRegion.value(slot); }
    QTimer *CheckTimer() const { return m_tCheckStatus; }
    TPreviewRegionView *RegionView(int slot) const { return m_views.value(slot); }
    QString StatusText() const;

    // Button and timer handlers.
    void tBtnPlayClick();
    void tBtnStopClick();
    void tBtnExitClick();
    void tRegionTimer(int slot);
    void tCheckStatusTimer();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void rebuildViews();
    void startTimers();
    void stopTimers();
    void showBuildOutcome();
    int frameMs() const;

    TPreviewPlayer m_player;
    QSize m_screen;
    QWidget *m_pnPreView = nullptr;
    QToolButton *m_tBtnPlay = nullptr;
    QToolButton *m_tBtnStop = nullptr;
    QToolButton *m_tBtnExit = nullptr;
    QLabel *m_lbStatus = nullptr;
    QList<QTimer *> m_tRegion;
    QTimer *m_tCheckStatus = nullptr;
    QList<TPreviewRegionView *> m_views;
    QElapsedTimer m_elapsed;
    std::function<qint64()> m_clock;
};
