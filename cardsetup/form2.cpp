/*
 * Builds the modal about dialog: a bold, word-wrapped title, a version line, and a rights line
 * taken from the language tables. A default OK button is wired to accept, and any mouse press on
 * the dialog also accepts it.
 */
#include "cardsetup/form2.h"

#include "cardsetup/lang/cardsetuplang.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace cardsetup;

TForm2::TForm2(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Form2"));
    setModal(true);
    setWindowTitle(LangText(10, QStringLiteral("item_abort")));
    auto *title = new QLabel(LangText(11, QStringLiteral("softwear_title")), this);
    title->setWordWrap(true);
    QFont big = title->font();
    big.setBold(true);
    title->setFont(big);
    m_verNo = new QLabel(QStringLiteral("Version   ") + ProgramVersion(), this);
    m_verNo->setObjectName(QStringLiteral("lbVerNo"));
    m_version = new QLabel(LangText(10, QStringLiteral("item_all_rights_reserved"))
                               + QStringLiteral(" (C) the cardsetup developers"),
                           this);
    m_version->setObjectName(QStringLiteral("lbVersion"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(m_verNo);
    layout->addWidget(m_version);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    // The fixed width makes the long title wrap instead of widening the dialog; the height still
    // follows the layout.
    setFixedWidth(360);
}

void TForm2::mousePressEvent(QMouseEvent *event)
{
    // The base handler runs first, then accept() closes the dialog with an accepted result
    // wherever the click landed.
    QDialog::mousePressEvent(event);
    accept();
}
