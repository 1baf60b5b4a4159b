/*
 * Builds the modal search window and drives its countdown from a QTimer. StartCountdown resets the
 * counter and starts the timer. Each timeout advances the counter and refreshes the remaining
 * time, the found count and the progress bar, and the tick that reports the end stops the timer
 * and accepts the dialog. The Stop button rejects instead, and the finished signal stops the timer
 * either way. AddRow updates the found count at once instead of waiting for the next tick.
 */
#include "cardsetup/form3.h"

#include "cardsetup/devicerows.h"
#include "cardsetup/lang/cardsetuplang.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace cardsetup;

TForm3::TForm3(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form3"));
    setModal(true);
    m_searching = new QLabel(this);
    m_searching->setObjectName(QStringLiteral("lbSearch"));
    m_remainingText = new QLabel(this);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("lbSTime"));
    m_seconds = new QLabel(this);
    m_foundText = new QLabel(this);
    m_count = new QLabel(QStringLiteral("0"), this);
    m_count->setObjectName(QStringLiteral("lbSModm"));
    m_devices = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("SpBar"));
    // The bar spans 0 to SearchCountdown::Start, and OnTimer feeds it Progress() on every tick.
    m_bar->setRange(0, SearchCountdown::Start);
    m_bar->setTextVisible(false);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("lvModList"));
    m_list->setRootIsDecorated(false);
    // Only the first three of the four columns get a fixed width; the last one takes the remaining
    // width.
    m_list->setColumnCount(4);
    m_list->header()->resizeSection(0, 70);
    m_list->header()->resizeSection(1, 90);
    m_list->header()->resizeSection(2, 140);
    m_stop = new QPushButton(this);
    m_stop->setObjectName(QStringLiteral("btStop"));
    m_stop->setDefault(true);
    connect(m_stop, &QPushButton::clicked, this, &QDialog::reject);

    auto *line1 = new QHBoxLayout;
    line1->addWidget(m_searching);
    line1->addStretch();
    line1->addWidget(m_remainingText);
    line1->addWidget(m_time);
    line1->addWidget(m_seconds);
    auto *line2 = new QHBoxLayout;
    line2->addWidget(m_foundText);
    line2->addWidget(m_count);
    line2->addWidget(m_devices);
    line2->addStretch();
    line2->addWidget(m_stop);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(line1);
    layout->addWidget(m_bar);
    layout->addWidget(m_list);
    layout->addLayout(line2);
    resize(520, 320);

    m_timer.setInterval(SearchCountdown::TickMs);
    connect(&m_timer, &QTimer::timeout, this, &TForm3::OnTimer);
    // Stopping the timer on every close, whether by Stop, Escape or the countdown, keeps timeouts
    // from reaching a hidden dialog and calling accept() again.
    connect(this, &QDialog::finished, &m_timer, &QTimer::stop);
    // This must come last because it sets text on the list and every label created above.
    ApplyTexts();
}

void TForm3::ApplyTexts()
{
    setWindowTitle(LangText(9, QStringLiteral("item_search")));
    m_list->setHeaderLabels(LangTexts(8));
    m_searching->setText(LangText(9, QStringLiteral("item_search_network_device")));
    m_remainingText->setText(LangText(9, QStringLiteral("item_remaining_search_time")));
    m_seconds->setText(LangText(9, QStringLiteral("item_second")));
    m_foundText->setText(LangText(9, QStringLiteral("item_search_for")));
    m_devices->setText(LangText(9, QStringLiteral("item_devices")));
    m_stop->setText(LangText(9, QStringLiteral("item_stop")));
}

void TForm3::StartCountdown()
{
    m_countdown.Reset();
    // Shows the starting value right away, since the first timeout only arrives after TickMs.
    m_time->setText(QString::number(m_countdown.Remaining()));
    m_bar->setValue(0);
    m_timer.start();
}

void TForm3::OnTimer()
{
    // Tick() returning true means the countdown is over; the timer is stopped before accept() so
    // that no further timeout runs.
    if (m_countdown.Tick()) {
        m_timer.stop();
        accept();
        return;
    }
    m_time->setText(QString::number(m_countdown.Remaining()));
    // The count is read back from the list, so it stays right however rows were added.
    m_count->setText(QString::number(m_list->topLevelItemCount()));
    m_bar->setValue(m_countdown.Progress());
}

void TForm3::AddRow(const DeviceRow &row)
{
    DeviceRows::Append(m_list, row);
    m_count->setText(QString::number(m_list->topLevelItemCount()));
}
