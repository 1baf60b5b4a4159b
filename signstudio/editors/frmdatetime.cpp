/*
 * Builds the date-time dialog in code: a calendar and a time editor, a group of three position
 * radio buttons, a note, and OK and Cancel. The preset string is read only when the dialog is
 * shown. At that point Prepare parses it, or takes Now for an empty one, loads the language texts
 * and enables the pickers to match the position. OK writes the chosen date and time back into the
 * value, while Cancel leaves the preset as it was. Callers set the value and either the positions
 * or HideDatePos before exec.
 */
#include "signstudio/editors/frmdatetime.h"

#include "signstudio/lang/langui.h"
#include "signstudio/render/timetext.h"

#include <QCalendarWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTimeEdit>
#include <QVBoxLayout>

TfrmDateTime::TfrmDateTime(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDateTime"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("mCalendar"));
    m_time = new QTimeEdit(this);
    m_time->setObjectName(QStringLiteral("dtPicker"));
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    layout->addWidget(m_calendar);
    layout->addWidget(m_time);

    m_datePos = new QGroupBox(this);
    m_datePos->setObjectName(QStringLiteral("rgDatePos"));
    auto *posLayout = new QHBoxLayout(m_datePos);
    // The radio buttons share one group box, so checking one unchecks the others; each click
    // re-evaluates whether the pickers are enabled.
    for (int i = 0; i < 3; ++i) {
        m_items[i] = new QRadioButton(m_datePos);
        posLayout->addWidget(m_items[i]);
        connect(m_items[i], &QRadioButton::clicked, this, &TfrmDateTime::rgDatePosClick);
    }
    m_items[0]->setChecked(true);
    layout->addWidget(m_datePos);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("pnNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    m_sure = new QPushButton(QStringLiteral("OK"), this);
    m_sure->setObjectName(QStringLiteral("btSure"));
    m_sure->setDefault(true);
    m_quit = new QPushButton(QStringLiteral("Cancel"), this);
    m_quit->setObjectName(QStringLiteral("btQuit"));
    buttons->addStretch();
    buttons->addWidget(m_sure);
    buttons->addWidget(m_quit);
    layout->addLayout(buttons);
    connect(m_sure, &QPushButton::clicked, this, &TfrmDateTime::btSureClick);
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
    // Now defaults to the system clock; an empty Now also falls back to it in Prepare.
    Now = [] { return QDateTime::currentDateTime(); };
}

void TfrmDateTime::HideDatePos()
{
    m_hidden = true;
    m_datePos->hide();
    m_note->hide();
    // The height is 220 pixels or the minimum size hint, whichever is larger.
    resize(sizeHint().width(), qMax(220, minimumSizeHint().height()));
}

void TfrmDateTime::SetDatePositions(const QStringList &texts, const QString &note, int position)
{
    m_hidden = false;
    for (int i = 0; i < 3; ++i)
        m_items[i]->setText(texts.value(i));
    m_note->setText(note);
    // Out-of-range positions are clamped: -1 selects entry 0 and 5 selects entry 2.
    m_items[qBound(0, position, 2)]->setChecked(true);
    m_datePos->show();
    m_note->show();
}

int TfrmDateTime::Position() const
{
    for (int i = 0; i < 3; ++i) {
        if (m_items[i]->isChecked())
            return i;
    }
    return 0;
}

void TfrmDateTime::showEvent(QShowEvent *event)
{
    // Only shows sent by Qt itself reload the value; spontaneous ones from the window system leave
    // the operator's edits in place.
    if (!event->spontaneous())
        Prepare();
    QDialog::showEvent(event);
}

void TfrmDateTime::Prepare()
{
    QString value = m_value;
    // Ideographic spaces are turned into ordinary spaces before parsing; a value that is blank
    // after that means now.
    value.replace(QChar(0x3000), QLatin1Char(' '));
    const QDateTime moment = value.trimmed().isEmpty() ? (Now ? Now() : QDateTime::currentDateTime())
                                                       : ParseMoment(value);
    m_calendar->setSelectedDate(moment.date());
    m_time->setTime(moment.time());
    ApplyFormTexts(this, true, true, 14, QStringLiteral("datetime_choose"));
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Date and Time"));
    // Runs the enable rule once, so the pickers match the preselected position.
    rgDatePosClick();
}

void TfrmDateTime::rgDatePosClick()
{
    // The pickers are enabled when the position choice is hidden or any entry but the first is
    // checked; with entry 0 they are disabled.
    const bool pick = m_hidden || Position() != 0;
    m_calendar->setEnabled(pick);
    m_time->setEnabled(pick);
}

void TfrmDateTime::btSureClick()
{
    // The value is always rebuilt from both pickers in the fixed "yyyy-MM-dd HH:mm:ss" form,
    // whatever text was preset.
    m_value = m_calendar->selectedDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ')
              + m_time->time().toString(QStringLiteral("HH:mm:ss"));
    accept();
}
