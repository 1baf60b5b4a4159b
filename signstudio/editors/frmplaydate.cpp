/*
 * Shows a modal choice between playing every day and playing on chosen weekdays, and turns it into
 * a single string value. Texts come from a 14-entry list: the caller's list, else the language
 * list, else a built-in English list. Prepare runs on every show and rebuilds the radio buttons
 * and checkboxes from the stored value through PlayDaySelection. Set builds the value back from
 * the widgets and closes only when that value is not empty. Day checkboxes are indexed 0 to 6 with
 * 0 holding the Sunday entry.
 */
#include "signstudio/editors/frmplaydate.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/ui/playdayrules.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
// Entries by index: 0 title, 1 and 2 the two radio buttons, 3 to 8 Monday to Saturday, 9 Sunday,
// 10 and 11 the buttons, 12 the every-day token given to PlayDaySelection, and 13 the warning
// shown when no value results.
constexpr int kChoiceCount = 14;

QStringList defaultChoices()
{
    // The Play_By_Week row is entry 4 of the page rows.
    return LangChoices(2, 2, LangItem(TextKind::PropertyRows, 2, 4));
}

QStringList englishFallback()
{
    return {QStringLiteral("Select_Play_Date"), QStringLiteral("Play_Every_Day"),
            QStringLiteral("Play_by_Week"),     QStringLiteral("Monday"),
            QStringLiteral("Tuesday"),          QStringLiteral("Wednesday"),
            QStringLiteral("Thurday"),          QStringLiteral("Friday"),
            QStringLiteral("Saturday"),         QStringLiteral("Sunday"),
            QStringLiteral("Setup"),            QStringLiteral("Exit"),
            QStringLiteral("everyday"),
            QStringLiteral("Please\u3000choice\u3000week\u3000items\u3000to\u3000set!")};
}
} // namespace

TfrmPlayDate::TfrmPlayDate(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPlayDate"));
    setModal(true);

    auto *layout = new QVBoxLayout(this);
    m_rgPlaySpan = new QGroupBox(this);
    m_rgPlaySpan->setObjectName(QStringLiteral("rgPlaySpan"));
    auto *spanLayout = new QVBoxLayout(m_rgPlaySpan);
    for (int i = 0; i < 2; ++i) {
        m_items[i] = new QRadioButton(m_rgPlaySpan);
        spanLayout->addWidget(m_items[i]);
        connect(m_items[i], &QRadioButton::clicked, this, &TfrmPlayDate::rgPlaySpanClick);
    }
    auto *daysGrid = new QGridLayout;
    // Shown Monday first, Sunday last.
    for (int n = 0; n < 7; ++n) {
        // Maps display slot n to day index: n 0 gives day 1 (Monday) and n 6 gives day 0 (Sunday).
        // The grid holds four boxes per row, so Monday to Thursday fill row 0 and Friday to Sunday
        // fill row 1.
        const int day = (n + 1) % 7;
        m_days[day] = new QCheckBox(m_rgPlaySpan);
        m_days[day]->setObjectName(QStringLiteral("cbWeek%1").arg(day));
        daysGrid->addWidget(m_days[day], n / 4, n % 4);
    }
    spanLayout->addLayout(daysGrid);
    layout->addWidget(m_rgPlaySpan);

    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("pnNote"));
    m_note->setWordWrap(true);
    layout->addWidget(m_note);

    auto *buttons = new QHBoxLayout;
    m_btSet = new QPushButton(this);
    m_btSet->setObjectName(QStringLiteral("btSet"));
    m_btSet->setDefault(true);
    m_btClose = new QPushButton(this);
    m_btClose->setObjectName(QStringLiteral("btClose"));
    buttons->addStretch();
    buttons->addWidget(m_btSet);
    buttons->addWidget(m_btClose);
    layout->addLayout(buttons);
    connect(m_btSet, &QPushButton::clicked, this, &TfrmPlayDate::btSetClick);
    connect(m_btClose, &QPushButton::clicked, this, &QDialog::reject);

    // Default message hook; tests may replace it, and a cleared hook makes an empty selection fail
    // silently.
    ShowMessage = [this](const QString &text) {
        QMessageBox::information(this, windowTitle(), text);
    };
    m_items[0]->setChecked(true);
    applyTexts();
}

void TfrmPlayDate::SetChoices(const QStringList &choices)
{
    m_choices = choices;
    applyTexts();
}

void TfrmPlayDate::SetNote(const QString &note)
{
    m_note->setText(note);
    // An empty note hides the label so it takes no room in the layout.
    m_note->setVisible(!note.isEmpty());
}

int TfrmPlayDate::PlaySpan() const
{
    return m_items[1]->isChecked() ? 1 : 0;
}

QRadioButton *TfrmPlayDate::rgPlaySpanItem(int i) const
{
    return i >= 0 && i < 2 ? m_items[i] : nullptr;
}

QCheckBox *TfrmPlayDate::cbWeek(int day) const
{
    return day >= 0 && day < 7 ? m_days[day] : nullptr;
}

void TfrmPlayDate::applyTexts()
{
    // A list shorter than kChoiceCount is discarded whole, so a partial list never leaves some
    // texts unset.
    QStringList c = m_choices;
    if (c.size() < kChoiceCount)
        c = defaultChoices();
    if (c.size() < kChoiceCount)
        c = englishFallback();
    // Stores the list actually used, so later reads of entries 12 and 13 always have 14 entries to
    // index.
    m_choices = c;
    setWindowTitle(c.at(0));
    m_items[0]->setText(c.at(1));
    m_items[1]->setText(c.at(2));
    // Entries 3 to 8 go to days 1 to 6; entry 9, Sunday, goes to day 0.
    for (int i = 1; i <= 6; ++i)
        m_days[i]->setText(c.at(2 + i));
    m_days[0]->setText(c.at(9));
    m_btSet->setText(c.at(10));
    m_btClose->setText(c.at(11));
}

void TfrmPlayDate::enableDays(bool on)
{
    for (QCheckBox *box : m_days) {
        // Disabling also clears the boxes, so switching to every day leaves no stale weekday ticks
        // behind.
        if (!on)
            box->setChecked(false);
        box->setEnabled(on);
    }
}

void TfrmPlayDate::Prepare()
{
    applyTexts();
    // The stored value is decoded with entry 12 as the every-day token, so Value and FromValue
    // must be given the same token.
    const PlayDaySelection s = PlayDaySelection::FromValue(m_value, m_choices.at(12));
    m_items[0]->setChecked(!s.byWeek);
    m_items[1]->setChecked(s.byWeek);
    // enableDays runs before the days are ticked, so in every-day mode the boxes are cleared and
    // disabled before s.days is applied to them.
    enableDays(s.byWeek);
    for (int d = 0; d < 7; ++d)
        m_days[d]->setChecked(s.days[d]);
}

void TfrmPlayDate::showEvent(QShowEvent *event)
{
    Prepare();
    QDialog::showEvent(event);
}

void TfrmPlayDate::rgPlaySpanClick()
{
    enableDays(PlaySpan() == 1);
}

void TfrmPlayDate::btSetClick()
{
    PlayDaySelection s;
    s.byWeek = PlaySpan() == 1;
    for (int d = 0; d < 7; ++d)
        s.days[d] = m_days[d]->isChecked();
    // An empty value, such as by-week with no day ticked, keeps the dialog open with the warning
    // and leaves m_value unchanged.
    const QString value = s.Value(m_choices.at(12));
    if (value.isEmpty()) {
        if (ShowMessage)
            ShowMessage(m_choices.at(13));
        return;
    }
    m_value = value;
    accept();
}
