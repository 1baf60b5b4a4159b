#pragma once

#include <QDateTime>
#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCalendarWidget;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// Picks a date and a time: the target moment of count-up and count-down
// materials (without the position choice) and the play-by-date setting of
// a page (every day, before or after the date, with a note).
class TfrmDateTime : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmDateTime(QWidget *parent = nullptr);

    // The preset moment, possibly empty (now); after OK the chosen one as
    // "YYYY-MM-DD HH:mm:ss".
    void SetValue(const QString &value) { m_value = value; }
    QString Value() const { return m_value; }

    // Counter targets: no position choice and no note, 220 pixels high.
    void HideDatePos();
    // Play by date: the three position texts, the note and the preselected
    // entry (0 every day, 1 before, 2 after the date).
    void SetDatePositions(const QStringList &texts, const QString &note, int position);
    int Position() const;

    // The clock for an empty value (tests set it).
    std::function<QDateTime()> Now;

    void Prepare();

    QCalendarWidget *mCalendar() const { return m_calendar; }
    QTimeEdit *dtPicker() const { return m_time; }
    QGroupBox *rgDatePos() const { return m_datePos; }
    QRadioButton *rgDatePosItem(int i) const { return i >= 0 && i < 3 ? m_items[i] : nullptr; }
    QLabel *pnNote() const { return m_note; }
    QPushButton *btSure() const { return m_sure; }
    QPushButton *btQuit() const { return m_quit; }

public slots:
    void rgDatePosClick();
    void btSureClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_value;
    bool m_hidden = false;
    QCalendarWidget *m_calendar = nullptr;
    QTimeEdit *m_time = nullptr;
    QGroupBox *m_datePos = nullptr;
    QRadioButton *m_items[3] = {nullptr, nullptr, nullptr};
    QLabel *m_note = nullptr;
    QPushButton *m_sure = nullptr;
    QPushButton *m_quit = nullptr;
};
