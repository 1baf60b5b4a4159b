#pragma once

#include <QString>

// Rules of the new-table dialog.
namespace TableEditRules {
// The column width brought to a multiple of 8: remainders 1..4 go down,
// 5..7 up; a text that is not a positive number gives 64.
int RoundColWidth(const QString &text);
} // namespace TableEditRules
