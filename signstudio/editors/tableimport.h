#pragma once

#include "signstudio/render/tablegrid.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QPair>
#include <QString>

// What a spreadsheet delivers to the table editor: the used range's cell
// texts at their 1-based row and column numbers, and the sheet's column
// widths (in characters) and row heights (in points) where it has them.
struct TImportedSheet
{
    int Rows = 0; // last used row
    int Cols = 0; // last used column
    QHash<QPair<int, int>, QString> Texts; // (row, col) -> text
    QMap<int, double> ColWidths;            // col -> characters
    QMap<int, double> RowHeights;           // row -> points
    double DefaultColWidth = 8.43;
    double DefaultRowHeight = 15.0;
};

namespace TableImport {
// Why a file was not imported; the window words it.
enum class Error { None, NotFound, TooLarge, Damaged, Encrypted, Empty, TooBig };

struct Result
{
    Error Failure = Error::None;
    TImportedSheet Sheet;
    bool Ok() const { return Failure == Error::None; }
};

constexpr qint64 MaxFileSize = 32 * 1024 * 1024;

// By the file's extension (.xls, .xlsx, .csv; compared in upper case).
Result ReadFile(const QString &fileName);
// Comma-separated text in UTF-8 (with or without mark) or, when it is not
// valid UTF-8, GBK.
Result ReadCsv(const QByteArray &bytes);
// The first worksheet of an Office Open XML workbook.
Result ReadXlsx(const QByteArray &bytes);
// The first worksheet of a BIFF workbook (.xls).
Result ReadXls(const QString &fileName);

// The grid as the sheet makes it: cut back to one data row and column,
// grown to the used range, texts at the same numbers, widths x 8 and
// heights + 8. Cells keep the grid's face; false (grid untouched) when the
// range exceeds the grid's limits.
bool Apply(const TImportedSheet &sheet, TTableGrid &grid);
} // namespace TableImport
