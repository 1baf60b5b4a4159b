/*
 * Draws device rows into a four-column tree view and colours every other row blue.
 */
#include "cardsetup/devicerows.h"

#include <QTreeWidget>

void DeviceRows::Append(QTreeWidget *list, const DeviceRow &row)
{
    auto *item = new QTreeWidgetItem({QString::number(row.Number), row.Name, row.MacText, row.IpText});
    // The count is taken before adding, so it is 0, 2, ... for the first, third, ... row.
    if (list->topLevelItemCount() % 2 == 0)
        for (int c = 0; c < 4; ++c)
            item->setForeground(c, QColor(0, 0, 255));
    list->addTopLevelItem(item);
}

void DeviceRows::Fill(QTreeWidget *list, const QList<DeviceRow> &rows)
{
    list->clear();
    for (const DeviceRow &row : rows)
        Append(list, row);
}
