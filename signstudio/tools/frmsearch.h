#pragma once

#include <QDialog>

class CardSearch;
class QLabel;
class QProgressBar;
class QPushButton;

// The modal progress window of a card search: seconds left, a progress bar
// and Stop. The search itself (ticks, probes, broadcasts) is CardSearch's;
// the window shows it and closes with it.
class TfrmSearch : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSearch(CardSearch &search, QWidget *parent = nullptr);

    void ApplyLanguage();
    QProgressBar *ProgressBar() const { return m_pBar; }
    QLabel *SecondsLabel() const { return m_lbSeconds; }

protected:
    void done(int result) override;

private:
    CardSearch &m_search;
    QLabel *m_lbSurplus = nullptr;
    QLabel *m_lbSeconds = nullptr;
    QLabel *m_lbSecond = nullptr;
    QProgressBar *m_pBar = nullptr;
    QPushButton *m_btStop = nullptr;
};
