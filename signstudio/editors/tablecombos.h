#pragma once

class QComboBox;

// The colour and line-width combos of the table dialogs.
namespace TableCombos {
// Section_Color_Options with swatches: all eight (background) or without
// black (line and font colours).
void FillColours(QComboBox *combo, bool withBlack);
// "1" .. "5" pixels.
void FillLineWidths(QComboBox *combo);
} // namespace TableCombos
