/*
 * Shows property rows in a three-column table: a fixed key, a value cell edited through
 * ValueDelegate, and an ellipsis button or an inert blank cell. The rows given are kept in m_rows.
 * m_filling is raised while the grid fills or rewrites its own cells, so onItemChanged reports as
 * rowEdited only edits made through the value editor or SetValue; a button click or PressEllipsis
 * reports ellipsisPressed with the row index.
 */
#include "signstudio/ui/propertygrid.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyle>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QToolButton>

namespace {

constexpr int kPickRole = Qt::UserRole;
constexpr int kHasPickRole = Qt::UserRole + 1;

// Value cells: an editable combo box for pick-list rows, a line edit
// otherwise. Choosing a list entry commits at once.
class ValueDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Rows without a pick list get the default editor, a line edit for text.
        if (!index.data(kHasPickRole).toBool())
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *combo = new QComboBox(parent);
        // The combo accepts free text, but with NoInsert typed text is never added to the list.
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(index.data(kPickRole).toStringList());
        // The list is as wide as its longest entry, however narrow the column.
        combo->view()->setMinimumWidth(combo->view()->sizeHintForColumn(0) + 2 * combo->view()->frameWidth()
                                       + combo->view()->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        // createEditor is const, but emitting commitData needs a non-const delegate.
        auto *self = const_cast<ValueDelegate *>(this);
        QObject::connect(combo, &QComboBox::activated, self, [self, combo] {
            // Choosing an entry commits at once instead of waiting for the editor to close.
            emit self->commitData(combo);
        });
        return combo;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // setEditText shows the current value even when it is not one of the list entries.
            combo->setEditText(index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Writing only a changed text means an unchanged commit raises no itemChanged and so
            // no rowEdited.
            if (model->data(index, Qt::EditRole).toString() != combo->currentText())
                model->setData(index, combo->currentText(), Qt::EditRole);
            return;
        }
        auto *line = qobject_cast<QLineEdit *>(editor);
        // A line edit is skipped the same way when its text is unchanged; other editors take the
        // default path.
        if (line && model->data(index, Qt::EditRole).toString() == line->text())
            return;
        QStyledItemDelegate::setModelData(editor, model, index);
    }
};

} // namespace

TPropertyGrid::TPropertyGrid(QWidget *parent)
    : QTableWidget(parent)
{
    setObjectName(QStringLiteral("vLEditor"));
    setColumnCount(3);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    horizontalHeader()->setSectionResizeMode(2, QHeaderView::Fixed);
    // Column 2 is a fixed 24-pixel column for the ellipsis button.
    horizontalHeader()->resizeSection(2, 24);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Any click or key in an editable cell opens its editor.
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setItemDelegateForColumn(1, new ValueDelegate(this));
    connect(this, &QTableWidget::itemChanged, this, &TPropertyGrid::onItemChanged);
}

void TPropertyGrid::ClearRows()
{
    m_filling = true;
    m_rows.clear();
    clearContents();
    setRowCount(0);
    m_filling = false;
}

void TPropertyGrid::ShowRows(const QList<TGridRow> &rows)
{
    m_filling = true;
    // The cells are replaced under m_filling so the new texts raise no rowEdited.
    clearContents();
    m_rows = rows;
    setRowCount(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const TGridRow &r = rows.at(i);
        auto *key = new QTableWidgetItem(r.key);
        // Key cells are only enabled: neither selectable nor editable.
        key->setFlags(Qt::ItemIsEnabled);
        setItem(i, 0, key);
        auto *value = new QTableWidgetItem(r.value);
        // The pick list travels with the cell in user roles for ValueDelegate to read.
        value->setData(kPickRole, r.pickList);
        value->setData(kHasPickRole, r.hasPickList);
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!r.readOnly)
            flags |= Qt::ItemIsEditable;
        value->setFlags(flags);
        setItem(i, 1, value);
        if (r.ellipsis) {
            auto *button = new QToolButton(this);
            button->setObjectName(QStringLiteral("ellipsis%1").arg(i));
            button->setText(QStringLiteral("…"));
            // The lambda captures the row index, so each button reports its own row.
            connect(button, &QToolButton::clicked, this, [this, i] { emit ellipsisPressed(i); });
            setCellWidget(i, 2, button);
        } else {
            auto *blank = new QTableWidgetItem;
            // With no flags the blank cell can be neither selected nor edited.
            blank->setFlags(Qt::NoItemFlags);
            setItem(i, 2, blank);
        }
    }
    m_filling = false;
}

void TPropertyGrid::RewriteRows(const QList<TGridRow> &rows, const QList<int> &which)
{
    m_filling = true;
    for (int row : which) {
        // Rows outside the given list or the table are skipped: with 3 table rows, which {0, 5}
        // rewrites only row 0. Only the value text and pick list change; key, flags and button
        // stay as they were.
        if (row < 0 || row >= rows.size() || row >= rowCount())
            continue;
        m_rows[row] = rows.at(row);
        if (QTableWidgetItem *value = item(row, 1)) {
            value->setText(rows.at(row).value);
            value->setData(kPickRole, rows.at(row).pickList);
            value->setData(kHasPickRole, rows.at(row).hasPickList);
        }
    }
    m_filling = false;
}

QString TPropertyGrid::Key(int row) const
{
    const QTableWidgetItem *i = item(row, 0);
    return i ? i->text() : QString();
}

QString TPropertyGrid::Value(int row) const
{
    const QTableWidgetItem *i = item(row, 1);
    return i ? i->text() : QString();
}

QStringList TPropertyGrid::PickList(int row) const
{
    const QTableWidgetItem *i = item(row, 1);
    return i ? i->data(kPickRole).toStringList() : QStringList();
}

bool TPropertyGrid::HasEllipsis(int row) const
{
    return cellWidget(row, 2) != nullptr;
}

void TPropertyGrid::SetValue(int row, const QString &text)
{
    QTableWidgetItem *i = item(row, 1);
    // Rows that are missing or read-only ignore the value.
    if (!i || !(i->flags() & Qt::ItemIsEditable))
        return;
    if (i->text() == text)
        emit rowEdited(row, text); // the same text typed again still applies its rule
    else
        i->setText(text);
}

void TPropertyGrid::PressEllipsis(int row)
{
    if (HasEllipsis(row))
        emit ellipsisPressed(row);
}

void TPropertyGrid::onItemChanged(QTableWidgetItem *changed)
{
    // Changes made while filling, and changes to any cell but the value, are not reported.
    if (m_filling || !changed || changed->column() != 1)
        return;
    emit rowEdited(changed->row(), changed->text());
}
