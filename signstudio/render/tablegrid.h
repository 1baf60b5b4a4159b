#pragma once

#include <QList>
#include <QRect>
#include <QString>

// One cell of a table material.
struct TTableCell
{
    QString Text;
    QString Face = QStringLiteral("Arial");
    int Size = 10;
    int Style = 0;      // FontCatalogue::Style flags (bold, italic, underline)
    int Colour = 0;     // 0..6: red, green, yellow, blue, purple, aqua, white
    int Background = 0; // 0..7: black, then the seven colours in that order
    int Align = 0;      // 0 left, 1 right, 2 centre
    bool operator==(const TTableCell &) const = default;
};

// The grid of a table material. Row 0 and column 0 are the fixed header
// row and column; they are never pictured. Merged cells are rectangles in
// grid coordinates (x = column, y = row); the top-left cell carries the text.
class TTableGrid
{
public:
    static constexpr int MaxRows = 2000;
    static constexpr int MaxCols = 500;
    static constexpr int MaxExtent = 4000; // pixels of one column or row

    TTableGrid();

    // A new table: rows and cols counted with the fixed ones, every cell in
    // the face at size 10 on the background colour.
    void Reset(int rows, int cols, int colWidth, int rowHeight, int background, const QString &face);

    int Rows() const { return m_rows; }
    int Cols() const { return m_cols; }
    int ColWidth(int col) const { return m_widths.value(col); }
    int RowHeight(int row) const { return m_heights.value(row); }
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    int DefaultColWidth() const { return m_defaultWidth; }
    int DefaultRowHeight() const { return m_defaultHeight; }
    int Background() const { return m_background; }
    QString DefaultFace() const { return m_face; }
    void SetDefaultFace(const QString &face) { m_face = face; }

    const TTableCell &Cell(int row, int col) const;
    TTableCell &CellRef(int row, int col);
    bool Valid(int row, int col) const { return row >= 0 && col >= 0 && row < m_rows && col < m_cols; }

    // Inserts before row/col 1.. (the window grows by the default size).
    bool InsertRow(int before);
    bool InsertCol(int before);
    // Deletes data rows/columns first..last unless fewer than two would
    // remain; false when nothing was deleted.
    bool DeleteRows(int first, int last);
    bool DeleteCols(int first, int last);

    // Merges a rectangle of data cells (merges it overlaps are dropped).
    bool Merge(const QRect &area);
    // Splits the merge covering the cell.
    bool Split(int row, int col);
    // The merge covering the cell, or the cell itself.
    QRect SpanAt(int row, int col) const;
    const QList<QRect> &Merges() const { return m_merges; }
    // Whether the cell is hidden under another cell of a merge.
    bool Covered(int row, int col) const;

    // Style flags turned on or off on every cell of the area.
    void SetStyle(const QRect &area, int flag, bool on);

    // Sum of the widths of columns 1.. / heights of rows 1...
    int DataWidth() const;
    int DataHeight() const;

    // The file reader's entry point: sizes, widths, heights, cells in row
    // order, merges. False when the items do not fit together.
    bool Assign(int rows, int cols, const QList<int> &widths, const QList<int> &heights,
                const QList<TTableCell> &cells, const QList<QRect> &merges, int background,
                int defaultWidth, int defaultHeight);
    const QList<TTableCell> &Cells() const { return m_cells; }
    const QList<int> &Widths() const { return m_widths; }
    const QList<int> &Heights() const { return m_heights; }

    bool operator==(const TTableGrid &) const = default;

private:
    void insertRows(int before, int count);
    TTableCell blankCell() const;

    int m_rows = 0;
    int m_cols = 0;
    int m_defaultWidth = 64;
    int m_defaultHeight = 24;
    int m_background = 0;
    QString m_face = QStringLiteral("Arial");
    QList<int> m_widths;
    QList<int> m_heights;
    QList<TTableCell> m_cells; // row by row
    QList<QRect> m_merges;
};
