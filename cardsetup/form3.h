#pragma once

#include "cardsetup/core/devicelist.h"
#include "cardsetup/core/searchcountdown.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidget;

// The search window: counts down from 11 while the search broadcasts go
// out and lists the cards that answer. Stop or the end of the countdown
// closes it.
class TForm3 : public QDialog
{
    Q_OBJECT
public:
    explicit TForm3(QWidget *parent = nullptr);

    // Starts the countdown (the window shows at the same time).
    void StartCountdown();
    // The countdown timer's handler.
    void OnTimer();
    void AddRow(const DeviceRow &row);

    QTimer &CountdownTimer() { return m_timer; }
    QTreeWidget *lvModList() const { return m_list; }
    QLabel *lbSTime() const { return m_time; }
    QLabel *lbSModm() const { return m_count; }
    QProgressBar *SpBar() const { return m_bar; }
    QPushButton *btStop() const { return m_stop; }

private:
    void ApplyTexts();

    SearchCountdown m_countdown;
    QTimer m_timer;
    QTreeWidget *m_list = nullptr;
    QLabel *m_searching = nullptr;
    QLabel *m_remainingText = nullptr;
    QLabel *m_time = nullptr;
    QLabel *m_seconds = nullptr;
    QLabel *m_foundText = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_devices = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_stop = nullptr;
};
