/*
 * Builds a modal form that asks for the rows, columns, row height, column width, line width, line
 * colour and section colour of a new table, and hands them back through clamped getters. The
 * constructor lays out the labelled fields, makes OK round the column width before accepting, and
 * calls Prepare for texts and default values. Prepare can be called again to reset the form. Every
 * getter reads its widget at the time of the call, so values are taken after exec() returns and
 * while the dialog still exists.
 */
#include "signstudio/editors/frmnewtbl.h"

#include "signstudio/editors/tablecombos.h"
#include "signstudio/editors/tableeditrules.h"
#include "signstudio/lang/langui.h"
#include "signstudio/render/tablegrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Parses the trimmed text and clamps it to low..high; text that is not an integer, including an
// empty field, gives fallback instead. For example "0" with low 1 gives 1, and "" gives fallback.
int number(const QLineEdit *edit, int fallback, int low, int high)
{
    bool ok = false;
    const int v = edit->text().trimmed().toInt(&ok);
    return ok ? qBound(low, v, high) : fallback;
}
} // namespace

TfrmNewTbl::TfrmNewTbl(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmNewTbl"));
    setModal(true);
    auto *form = new QFormLayout(this);
    auto addRow = [&](const char *label, QWidget *field, const char *name) {
        // The label's object name keeps the full "lb" name while its shown text drops the first
        // two characters, so "lbRow" shows "Row" until ApplyFormTexts supplies the language's
        // text.
        auto *l = new QLabel(QString::fromLatin1(label).mid(2), this);
        l->setObjectName(QString::fromLatin1(label));
        l->setBuddy(field);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(l, field);
    };
    m_rows = new QLineEdit(this);
    m_cols = new QLineEdit(this);
    m_rowHeight = new QLineEdit(this);
    m_colWidth = new QLineEdit(this);
    // The validators allow 0..9999 while typing; the getters clamp again, so a typed 0 still reads
    // as 1 rows or columns.
    for (QLineEdit *e : {m_rows, m_cols, m_rowHeight, m_colWidth})
        e->setValidator(new QIntValidator(0, 9999, e));
    m_lineWidth = new QComboBox(this);
    m_lineColor = new QComboBox(this);
    m_sectionColor = new QComboBox(this);
    addRow("lbRow", m_rows, "edtRows");
    addRow("lbCol", m_cols, "edtCols");
    addRow("lbRowHeight", m_rowHeight, "edtRowHeight");
    addRow("lbColWidth", m_colWidth, "edtColWidth");
    addRow("lbLineWidth", m_lineWidth, "cmbLineWidth");
    addRow("lbLineColor", m_lineColor, "cmbLineColor");
    addRow("lbBkColor", m_sectionColor, "cmbSectionColor");
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btCancel"));
    form->addRow(buttons);
    // Rounding the column width before accept() makes the field and ColWidth() agree even when OK
    // is pressed while the width field still holds unrounded text.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        edtColWidthExit();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_colWidth, &QLineEdit::editingFinished, this, &TfrmNewTbl::edtColWidthExit);
    Prepare();
}

void TfrmNewTbl::Prepare()
{
    ApplyFormTexts(this, false, true, 6, QStringLiteral("table_new_caption"));
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("New Table"));
    m_rows->setText(QStringLiteral("2"));
    m_cols->setText(QStringLiteral("2"));
    m_rowHeight->setText(QStringLiteral("24"));
    m_colWidth->setText(QStringLiteral("64"));
    // The combos are refilled on every Prepare call and put back on their first entry.
    TableCombos::FillLineWidths(m_lineWidth);
    TableCombos::FillColours(m_lineColor, false);
    TableCombos::FillColours(m_sectionColor, true);
    m_lineWidth->setCurrentIndex(0);
    m_lineColor->setCurrentIndex(0);
    m_sectionColor->setCurrentIndex(0);
    m_rows->setFocus();
}

void TfrmNewTbl::edtColWidthExit()
{
    m_colWidth->setText(QString::number(TableEditRules::RoundColWidth(m_colWidth->text())));
}

int TfrmNewTbl::Rows() const
{
    // One less than the grid maximum, because the caller adds the fixed header row when it builds
    // the grid.
    return number(m_rows, 2, 1, TTableGrid::MaxRows - 1);
}

int TfrmNewTbl::Cols() const
{
    return number(m_cols, 2, 1, TTableGrid::MaxCols - 1);
}

int TfrmNewTbl::RowHeight() const
{
    return number(m_rowHeight, 24, 1, TTableGrid::MaxExtent);
}

int TfrmNewTbl::ColWidth() const
{
    // Goes through the same rounding as the field, then caps at the grid's maximum extent.
    return qMin(TableEditRules::RoundColWidth(m_colWidth->text()), TTableGrid::MaxExtent);
}

int TfrmNewTbl::LineWidthIndex() const
{
    // An empty combo reports -1; reading it as 0 keeps callers on a valid index.
    return qMax(0, m_lineWidth->currentIndex());
}

int TfrmNewTbl::LineColorIndex() const
{
    return qMax(0, m_lineColor->currentIndex());
}

int TfrmNewTbl::SectionColorIndex() const
{
    return qMax(0, m_sectionColor->currentIndex());
}
