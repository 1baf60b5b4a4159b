/*
 * Models a table as rows × cols cells, kept row after row in one flat list, with a width per
 * column, a height per row and merges as rectangles in cell coordinates (x column, y row). Row 0
 * and column 0 are held apart from the rest: inserts and deletes never touch them, merges are
 * clipped to start at (1, 1), and DataWidth and DataHeight leave them out. Reset and the edits
 * keep the cell list at exactly rows × cols and the merges non-overlapping, and Assign enforces
 * the same rules for a whole grid given at once.
 */
#include "signstudio/render/tablegrid.h"

#include <algorithm>

TTableGrid::TTableGrid()
{
    // Builds a 3 × 3 grid with 64 × 24 cells and background 0, using the face the member already
    // holds.
    Reset(3, 3, 64, 24, 0, m_face);
}

TTableCell TTableGrid::blankCell() const
{
    // New cells take the grid's current face and background; every other field keeps its default.
    TTableCell cell;
    cell.Face = m_face;
    cell.Background = m_background;
    return cell;
}

void TTableGrid::Reset(int rows, int cols, int colWidth, int rowHeight, int background, const QString &face)
{
    // Sizes are clamped rather than refused: 1 row becomes 2 and a width of 0 becomes 1.
    m_rows = std::clamp(rows, 2, MaxRows);
    m_cols = std::clamp(cols, 2, MaxCols);
    m_defaultWidth = std::clamp(colWidth, 1, MaxExtent);
    m_defaultHeight = std::clamp(rowHeight, 1, MaxExtent);
    m_background = std::clamp(background, 0, 7);
    // The face and background are set before the cells are built, because blankCell reads them.
    m_face = face;
    m_widths = QList<int>(m_cols, m_defaultWidth);
    m_heights = QList<int>(m_rows, m_defaultHeight);
    m_cells = QList<TTableCell>(qsizetype(m_rows) * m_cols, blankCell());
    m_merges.clear();
}

void TTableGrid::SetColWidth(int col, int width)
{
    // A column index out of range is ignored without any report.
    if (col >= 0 && col < m_cols)
        m_widths[col] = std::clamp(width, 1, MaxExtent);
}

void TTableGrid::SetRowHeight(int row, int height)
{
    if (row >= 0 && row < m_rows)
        m_heights[row] = std::clamp(height, 1, MaxExtent);
}

const TTableCell &TTableGrid::Cell(int row, int col) const
{
    // An invalid position returns one shared default cell, which callers can only tell apart by
    // checking Valid.
    static const TTableCell none;
    if (!Valid(row, col))
        return none;
    return m_cells.at(qsizetype(row) * m_cols + col);
}

TTableCell &TTableGrid::CellRef(int row, int col)
{
    // Only the assert checks the position, so callers must pass a valid one.
    Q_ASSERT(Valid(row, col));
    return m_cells[qsizetype(row) * m_cols + col];
}

bool TTableGrid::InsertRow(int before)
{
    // Inserting before 0 is refused, so row 0 stays first. Passing before == m_rows appends a row.
    if (before < 1 || before > m_rows || m_rows >= MaxRows)
        return false;
    m_cells.insert(qsizetype(before) * m_cols, m_cols, blankCell());
    m_heights.insert(before, m_defaultHeight);
    ++m_rows;
    for (QRect &m : m_merges) {
        // For a merge over rows 2..4, inserting before 3 stretches it to 2..5, and inserting
        // before 2 moves it to 3..5.
        if (m.top() >= before)
            m.translate(0, 1);
        else if (m.bottom() >= before)
            m.setBottom(m.bottom() + 1);
    }
    return true;
}

bool TTableGrid::InsertCol(int before)
{
    if (before < 1 || before > m_cols || m_cols >= MaxCols)
        return false;
    // Rows are filled from the bottom up, so the offsets r × m_cols of rows not yet handled still
    // point at their cells.
    for (int r = m_rows - 1; r >= 0; --r)
        m_cells.insert(qsizetype(r) * m_cols + before, blankCell());
    m_widths.insert(before, m_defaultWidth);
    ++m_cols;
    for (QRect &m : m_merges) {
        if (m.left() >= before)
            m.translate(1, 0);
        else if (m.right() >= before)
            m.setRight(m.right() + 1);
    }
    return true;
}

// Shrinks a span [a, b] by the removed range [first, last]; false when
// nothing of it is left.
static bool cutSpan(int &a, int &b, int first, int last)
{
    // Removing [3, 4] turns span [2, 5] into [2, 3] and span [4, 6] into [3, 4]. Span [3, 4]
    // becomes [3, 2], which counts as empty.
    const int n = last - first + 1;
    auto map = [&](int v, bool isEnd) {
        if (v < first)
            return v;
        if (v > last)
            return v - n;
        return isEnd ? first - 1 : first;
    };
    const int na = map(a, false), nb = map(b, true);
    a = na;
    b = nb;
    return a <= b;
}

bool TTableGrid::DeleteRows(int first, int last)
{
    // Row 0 can never be deleted, and at least two rows must remain. In a 5-row grid, deleting
    // 1..3 works, but 1..4 is refused.
    first = std::max(first, 1);
    last = std::min(last, m_rows - 1);
    if (first > last || m_rows - (last - first + 1) < 2)
        return false;
    m_cells.remove(qsizetype(first) * m_cols, qsizetype(last - first + 1) * m_cols);
    m_heights.remove(first, last - first + 1);
    m_rows -= last - first + 1;
    QList<QRect> kept;
    for (QRect m : m_merges) {
        int a = m.top(), b = m.bottom();
        if (!cutSpan(a, b, first, last))
            continue;
        m.setTop(a);
        m.setBottom(b);
        // A merge cut down to a single cell is dropped.
        if (m.width() * m.height() > 1)
            kept.append(m);
    }
    m_merges = kept;
    return true;
}

bool TTableGrid::DeleteCols(int first, int last)
{
    first = std::max(first, 1);
    last = std::min(last, m_cols - 1);
    if (first > last || m_cols - (last - first + 1) < 2)
        return false;
    const int n = last - first + 1;
    // Rows are removed from the bottom up for the same reason as in InsertCol.
    for (int r = m_rows - 1; r >= 0; --r)
        m_cells.remove(qsizetype(r) * m_cols + first, n);
    m_widths.remove(first, n);
    m_cols -= n;
    QList<QRect> kept;
    for (QRect m : m_merges) {
        int a = m.left(), b = m.right();
        if (!cutSpan(a, b, first, last))
            continue;
        m.setLeft(a);
        m.setRight(b);
        if (m.width() * m.height() > 1)
            kept.append(m);
    }
    m_merges = kept;
    return true;
}

bool TTableGrid::Merge(const QRect &area)
{
    const QRect data(1, 1, m_cols - 1, m_rows - 1);
    // The area is normalized and clipped to the data cells. In a 5 × 5 grid, (0, 0, 3, 3) becomes
    // (1, 1, 2, 2), which is four cells.
    const QRect a = area.normalized().intersected(data);
    if (a.isEmpty() || a.width() * a.height() < 2)
        return false;
    // Any merge touching the new area is dropped, so merges never overlap.
    m_merges.removeIf([&](const QRect &m) { return m.intersects(a); });
    m_merges.append(a);
    return true;
}

bool TTableGrid::Split(int row, int col)
{
    const qsizetype before = m_merges.size();
    // QRect::contains takes x first, so the column is passed before the row. The result tells
    // whether any merge was removed.
    m_merges.removeIf([&](const QRect &m) { return m.contains(col, row); });
    return m_merges.size() != before;
}

QRect TTableGrid::SpanAt(int row, int col) const
{
    for (const QRect &m : m_merges)
        if (m.contains(col, row))
            return m;
    // A cell outside every merge is its own 1 × 1 span.
    return QRect(col, row, 1, 1);
}

bool TTableGrid::Covered(int row, int col) const
{
    const QRect s = SpanAt(row, col);
    // For a merge at (1, 1, 2, 2), cell (row 1, col 2) is covered and (1, 1) is not.
    return s.top() != row || s.left() != col;
}

void TTableGrid::SetStyle(const QRect &area, int flag, bool on)
{
    // Unlike Merge, styling may reach row 0 and column 0; clipping to the grid keeps every CellRef
    // position valid.
    const QRect a = area.normalized().intersected(QRect(0, 0, m_cols, m_rows));
    for (int r = a.top(); r <= a.bottom(); ++r)
        for (int c = a.left(); c <= a.right(); ++c) {
            TTableCell &cell = CellRef(r, c);
            // Only the bits in flag are set or cleared; the other style bits stay as they were.
            cell.Style = on ? (cell.Style | flag) : (cell.Style & ~flag);
        }
}

int TTableGrid::DataWidth() const
{
    int sum = 0;
    // Column 0 is left out of the sum.
    for (int c = 1; c < m_cols; ++c)
        sum += m_widths.at(c);
    return sum;
}

int TTableGrid::DataHeight() const
{
    int sum = 0;
    for (int r = 1; r < m_rows; ++r)
        sum += m_heights.at(r);
    return sum;
}

bool TTableGrid::Assign(int rows, int cols, const QList<int> &widths, const QList<int> &heights,
                        const QList<TTableCell> &cells, const QList<QRect> &merges, int background,
                        int defaultWidth, int defaultHeight)
{
    // Everything is checked before any member changes, so a refused grid leaves this one as it
    // was.
    if (rows < 2 || cols < 2 || rows > MaxRows || cols > MaxCols || widths.size() != cols
        || heights.size() != rows || cells.size() != qsizetype(rows) * cols || background < 0 || background > 7
        || defaultWidth < 1 || defaultWidth > MaxExtent || defaultHeight < 1 || defaultHeight > MaxExtent)
        return false;
    auto inRange = [](int v) { return v >= 1 && v <= MaxExtent; };
    if (!std::all_of(widths.begin(), widths.end(), inRange) || !std::all_of(heights.begin(), heights.end(), inRange))
        return false;
    for (const TTableCell &c : cells)
        if (c.Size < 1 || c.Size > 500 || c.Style < 0 || c.Style > 15 || c.Colour < 0 || c.Colour > 6
            || c.Background < 0 || c.Background > 7 || c.Align < 0 || c.Align > 2)
            return false;
    const QRect data(1, 1, cols - 1, rows - 1);
    for (int i = 0; i < merges.size(); ++i) {
        // Each merge must lie within the data cells, cover at least two of them, and not overlap
        // any merge listed before it.
        if (!data.contains(merges.at(i)) || merges.at(i).width() * merges.at(i).height() < 2)
            return false;
        for (int j = 0; j < i; ++j)
            if (merges.at(i).intersects(merges.at(j)))
                return false;
    }
    // The default face is not part of Assign; callers set it separately.
    m_rows = rows;
    m_cols = cols;
    m_widths = widths;
    m_heights = heights;
    m_cells = cells;
    m_merges = merges;
    m_background = background;
    m_defaultWidth = defaultWidth;
    m_defaultHeight = defaultHeight;
    return true;
}
