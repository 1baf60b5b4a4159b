#pragma once

#include "cardsetup/core/devicelist.h"

#include <QList>

class QTreeWidget;

// Device rows in a list view: number, name, MAC, IP; the first, third, ...
// rows in blue.
class DeviceRows
{
public:
    static void Append(QTreeWidget *list, const DeviceRow &row);
    static void Fill(QTreeWidget *list, const QList<DeviceRow> &rows);
};
