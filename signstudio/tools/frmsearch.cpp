/*
 * Builds a modal dialog that mirrors a running CardSearch, driven entirely by the search object's
 * signals. ShowWindow re-applies the language texts and opens the dialog, and CaptionChanged sets
 * its title. ProgressChanged updates the seconds label and the progress bar, and CloseWindow ends
 * the dialog. Every way the dialog ends (Stop, Escape, the close box or CloseWindow) passes
 * through the overridden done, which then calls CloseSearch on the search.
 */
#include "signstudio/tools/frmsearch.h"

#include "signstudio/comm/cardsearch.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfrmSearch::TfrmSearch(CardSearch &search, QWidget *parent) : QDialog(parent), m_search(search)
{
    setObjectName(QStringLiteral("frmSearch"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_lbSurplus = new QLabel(QStringLiteral("Surplus"), this);
    m_lbSurplus->setObjectName(QStringLiteral("lbSurplus"));
    m_lbSeconds = new QLabel(QStringLiteral("0"), this);
    m_lbSeconds->setObjectName(QStringLiteral("lbSeconds"));
    m_lbSecond = new QLabel(QStringLiteral("seconds"), this);
    m_lbSecond->setObjectName(QStringLiteral("lbSecond"));
    row->addWidget(m_lbSurplus);
    row->addWidget(m_lbSeconds);
    row->addWidget(m_lbSecond);
    row->addStretch();
    layout->addLayout(row);
    m_pBar = new QProgressBar(this);
    m_pBar->setObjectName(QStringLiteral("pBar"));
    m_pBar->setTextVisible(false);
    layout->addWidget(m_pBar);
    m_btStop = new QPushButton(QStringLiteral("Stop"), this);
    m_btStop->setObjectName(QStringLiteral("btStop"));
    m_btStop->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btStop);
    layout->addLayout(buttons);
    setMinimumWidth(420);

    // Rejecting reaches the overridden done, so Stop also ends the search.
    connect(m_btStop, &QPushButton::clicked, this, &QDialog::reject);
    connect(&m_search, &CardSearch::ShowWindow, this, [this] {
        ApplyLanguage();
        open();
    });
    connect(&m_search, &CardSearch::CloseWindow, this, [this] {
        // Only a visible dialog is ended, so a CloseWindow that arrives while it is hidden does
        // not run done and CloseSearch again.
        if (isVisible())
            QDialog::done(QDialog::Accepted);
    });
    connect(&m_search, &CardSearch::CaptionChanged, this, &QWidget::setWindowTitle);
    connect(&m_search, &CardSearch::ProgressChanged, this, [this](int remaining, int position, int maximum) {
        // A negative count of remaining seconds shows as 0. The bar's maximum is set before its
        // value, so a position beyond the old maximum is not clamped.
        m_lbSeconds->setText(QString::number(qMax(0, remaining)));
        m_pBar->setMaximum(maximum);
        m_pBar->setValue(position);
    });
}

void TfrmSearch::ApplyLanguage()
{
    ApplyFormTexts(this, true, true, int(TextKind::CardSearch), QStringLiteral("search_cards"));
}

void TfrmSearch::done(int result)
{
    // Stop, Escape or the close box end the search.
    QDialog::done(result);
    // The dialog is closed first and the search told to close afterwards, whatever the result
    // code.
    m_search.CloseSearch();
}
