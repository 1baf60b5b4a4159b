/*
 * Edits a table material in a modal dialog. A TTableGrid held in m_grid is the model and refresh()
 * mirrors it into a QTableWidget. Grid rows and columns count from 1 because index 0 is the fixed
 * header, so view index = grid index − 1. m_guard stops widget signals raised by the code from
 * writing back into the grid. On a show made by the program, Prepare fills the controls and either
 * loads base.tbl or starts a new table. Any close runs Finish through done(), which saves the .tbl
 * file and the rendered pictures listed in m_pictures.
 */
#include "signstudio/editors/frmtbledit.h"

#include "signstudio/editors/editordialogs.h"
#include "signstudio/editors/frmnewtbl.h"
#include "signstudio/editors/tablecombos.h"
#include "signstudio/editors/tableimport.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/render/fontcatalogue.h"
#include "signstudio/render/fontvocabulary.h"
#include "signstudio/render/tablefile.h"
#include "signstudio/render/tablepictures.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QLabel *label(QWidget *parent, const char *name, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setBuddy(buddy);
    return l;
}

// Installs a zero-margin horizontal layout on the widget itself; addTool and the spacer later
// reach it through bar->layout().
QHBoxLayout *row(QWidget *w)
{
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}
} // namespace

TfrmTblEdit::TfrmTblEdit(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTblEdit"));
    setModal(true);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QWidget(this);
    row(bar);
    addTool(bar, QStringLiteral("tBtnNewTbl"), QStringLiteral("document-new"), QKeySequence::New);
    addTool(bar, QStringLiteral("tBtnOpenTbl"), QStringLiteral("document-open"), QKeySequence::Open);
    addTool(bar, QStringLiteral("tBtnSaveTbl"), QStringLiteral("document-save"), QKeySequence::Save);
    addTool(bar, QStringLiteral("tBtnInsertCol"), QString());
    addTool(bar, QStringLiteral("tBtnInsertRow"), QString());
    addTool(bar, QStringLiteral("tBtnDelCol"), QString());
    addTool(bar, QStringLiteral("tBtnDelRow"), QString());
    addTool(bar, QStringLiteral("tBtnMergeCell"), QString(), QKeySequence(Qt::CTRL | Qt::Key_M));
    addTool(bar, QStringLiteral("tBtnSplitCell"), QString());
    // Each style button is a toggle whose checked state is handed to StyleClick as the on/off
    // value for its flag.
    const struct { const char *name; int flag; QKeySequence key; } styles[] = {
        {"tBtnBold", FontCatalogue::Bold, QKeySequence::Bold},
        {"tBtnItalic", FontCatalogue::Italic, QKeySequence::Italic},
        {"tBtnUnderline", FontCatalogue::Underline, QKeySequence::Underline}};
    for (const auto &s : styles) {
        QToolButton *b = addTool(bar, QString::fromLatin1(s.name), QString(), s.key);
        b->setCheckable(true);
        const int flag = s.flag;
        connect(b, &QToolButton::clicked, this, [this, flag](bool on) { StyleClick(flag, on); });
    }
    // Align codes are 0 left, 1 right and 2 centre; refresh and GridMouseDown read the same codes,
    // so the three must stay in step.
    const struct { const char *name; const char *icon; int align; } aligns[] = {
        {"tBtnLeft", "format-justify-left", 0}, {"tBtnCenter", "format-justify-center", 2},
        {"tBtnRight", "format-justify-right", 1}};
    for (const auto &a : aligns) {
        QToolButton *b = addTool(bar, QString::fromLatin1(a.name), QString::fromLatin1(a.icon));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        const int align = a.align;
        connect(b, &QToolButton::clicked, this, [this, align] { AlignClick(align); });
    }
    bar->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding));

    auto *lines = new QWidget(this);
    QHBoxLayout *linesLayout = row(lines);
    m_lineWidthBox = new QComboBox(lines);
    m_lineWidthBox->setObjectName(QStringLiteral("cbLineWidth"));
    m_lineColorBox = new QComboBox(lines);
    m_lineColorBox->setObjectName(QStringLiteral("cbLineColor"));
    m_bkColorBox = new QComboBox(lines);
    m_bkColorBox->setObjectName(QStringLiteral("cbBkColor"));
    m_fontColorBox = new QComboBox(lines);
    m_fontColorBox->setObjectName(QStringLiteral("cbFontColor"));
    m_fontName = new QComboBox(lines);
    m_fontName->setObjectName(QStringLiteral("cbFontName"));
    // The font name combo is editable with NoInsert, so typed names reach cbFontNameChange through
    // textActivated without being added to the list.
    m_fontName->setEditable(true);
    m_fontName->setInsertPolicy(QComboBox::NoInsert);
    m_fontName->setMinimumContentsLength(12);
    m_fontSize = new QComboBox(lines);
    m_fontSize->setObjectName(QStringLiteral("cbFontSize"));
    m_fontSize->setEditable(true);
    m_fontSize->setInsertPolicy(QComboBox::NoInsert);
    linesLayout->addWidget(label(lines, "lbLineWidth", QStringLiteral("Line Width"), m_lineWidthBox));
    linesLayout->addWidget(m_lineWidthBox);
    linesLayout->addWidget(label(lines, "lbLineColor", QStringLiteral("Line Color"), m_lineColorBox));
    linesLayout->addWidget(m_lineColorBox);
    linesLayout->addWidget(label(lines, "lbBkColor", QStringLiteral("Background Color"), m_bkColorBox));
    linesLayout->addWidget(m_bkColorBox);
    linesLayout->addWidget(label(lines, "lbFontColor", QStringLiteral("Font Color"), m_fontColorBox));
    linesLayout->addWidget(m_fontColorBox);
    linesLayout->addWidget(label(lines, "lbFontName", QStringLiteral("Font"), m_fontName));
    linesLayout->addWidget(m_fontName);
    linesLayout->addWidget(label(lines, "lbFontSize", QStringLiteral("Size"), m_fontSize));
    linesLayout->addWidget(m_fontSize);
    linesLayout->addStretch();

    auto *sizes = new QWidget(this);
    QHBoxLayout *sizesLayout = row(sizes);
    m_width = new QSpinBox(sizes);
    m_width->setObjectName(QStringLiteral("udWidth"));
    m_width->setRange(1, TTableGrid::MaxExtent);
    m_width->setValue(64);
    m_height = new QSpinBox(sizes);
    m_height->setObjectName(QStringLiteral("udHeight"));
    m_height->setRange(1, TTableGrid::MaxExtent);
    m_height->setValue(32);
    m_showMode = new QComboBox(sizes);
    m_showMode->setObjectName(QStringLiteral("cbeShowMode"));
    m_stopTime = new QLineEdit(sizes);
    m_stopTime->setObjectName(QStringLiteral("edtStopTime"));
    m_stopTime->setMaximumWidth(60);
    // Remaining time is limited to 0..255 while typing; Finish clamps it to the same range.
    m_stopTime->setValidator(new QIntValidator(0, 255, m_stopTime));
    sizesLayout->addWidget(label(sizes, "lbColWidth", QStringLiteral("Column Width"), m_width));
    sizesLayout->addWidget(m_width);
    sizesLayout->addWidget(label(sizes, "lbRowHeight", QStringLiteral("Row Height"), m_height));
    sizesLayout->addWidget(m_height);
    sizesLayout->addWidget(label(sizes, "lbShowMode", QStringLiteral("Display Mode"), m_showMode));
    sizesLayout->addWidget(m_showMode);
    sizesLayout->addWidget(label(sizes, "lbStopTime", QStringLiteral("Remain Time"), m_stopTime));
    sizesLayout->addWidget(m_stopTime);
    sizesLayout->addStretch();
    auto *ok = new QPushButton(QStringLiteral("OK"), sizes);
    ok->setObjectName(QStringLiteral("btOK"));
    // Not auto-default, so pressing Enter in a field does not close the dialog through this button
    // when it has had focus.
    ok->setAutoDefault(false);
    sizesLayout->addWidget(ok);

    m_view = new QTableWidget(this);
    m_view->setObjectName(QStringLiteral("AdsGrid"));
    m_view->setStyleSheet(QStringLiteral("QTableWidget { background: black; }"));
    // Contiguous selection keeps the selection to a single rectangle, which is why Selection()
    // looks only at the first range.
    m_view->setSelectionMode(QAbstractItemView::ContiguousSelection);

    layout->addWidget(bar);
    layout->addWidget(lines);
    layout->addWidget(sizes);
    layout->addWidget(m_view, 1);

    // Finds each button by its object name, so these names must match the ones given to addTool.
    auto click = [this](const char *name, void (TfrmTblEdit::*slot)()) {
        connect(button(QString::fromLatin1(name)), &QToolButton::clicked, this, slot);
    };
    click("tBtnNewTbl", &TfrmTblEdit::tBtnNewTblClick);
    click("tBtnOpenTbl", &TfrmTblEdit::tBtnOpenTblClick);
    click("tBtnSaveTbl", &TfrmTblEdit::tBtnSaveTblClick);
    click("tBtnInsertCol", &TfrmTblEdit::tBtnInsertColClick);
    click("tBtnInsertRow", &TfrmTblEdit::tBtnInsertRowClick);
    click("tBtnDelCol", &TfrmTblEdit::tBtnDelColClick);
    click("tBtnDelRow", &TfrmTblEdit::tBtnDelRowClick);
    click("tBtnMergeCell", &TfrmTblEdit::tBtnMergeCellClick);
    click("tBtnSplitCell", &TfrmTblEdit::tBtnSplitCellClick);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // activated and textActivated fire only on user choice, so the setCurrentIndex and setEditText
    // calls in Prepare and GridMouseDown do not trigger these handlers.
    connect(m_lineWidthBox, &QComboBox::activated, this, &TfrmTblEdit::cbLineWidthChange);
    connect(m_lineColorBox, &QComboBox::activated, this, &TfrmTblEdit::cbLineColorChange);
    connect(m_bkColorBox, &QComboBox::activated, this, &TfrmTblEdit::cbBkColorChange);
    connect(m_fontColorBox, &QComboBox::activated, this, &TfrmTblEdit::cbFontColorChange);
    connect(m_fontName, &QComboBox::textActivated, this, &TfrmTblEdit::cbFontNameChange);
    connect(m_fontSize, &QComboBox::textActivated, this, &TfrmTblEdit::cbFontSizeChange);
    connect(m_width, &QSpinBox::editingFinished, this, &TfrmTblEdit::udWidthClick);
    connect(m_height, &QSpinBox::editingFinished, this, &TfrmTblEdit::udHeightClick);
    connect(m_showMode, &QComboBox::activated, this, &TfrmTblEdit::cbeShowModeChange);
    connect(m_view, &QTableWidget::itemSelectionChanged, this, &TfrmTblEdit::GridMouseDown);
    // View row and column get +1 to reach grid coordinates; the guard keeps the setText calls in
    // refresh from marking the table modified.
    connect(m_view, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (m_guard)
            return;
        m_grid.CellRef(item->row() + 1, item->column() + 1).Text = item->text();
        m_modified = true;
    });
    // The width shown in the spin box is read back from the grid after SetColWidth, so it shows
    // the value the grid actually stored.
    connect(m_view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
        if (m_guard)
            return;
        m_grid.SetColWidth(col + 1, size);
        m_width->setValue(m_grid.ColWidth(col + 1));
        m_modified = true;
    });
    connect(m_view->verticalHeader(), &QHeaderView::sectionResized, this, [this](int r, int, int size) {
        if (m_guard)
            return;
        m_grid.SetRowHeight(r + 1, size);
        m_modified = true;
    });

    // Dialog hooks that tests can replace; a cleared hook makes the related action do nothing.
    AskOpenFile = [this] {
        return EditorDialogs::AskOpenFile(this, QStringLiteral("Excel(*.xls *.xlsx *.csv *.tbl);;*.tbl;;*.xls;;*.xlsx;;*.csv"));
    };
    AskSaveFile = [this] { return EditorDialogs::AskSaveFile(this, QStringLiteral("*.tbl"), QStringLiteral("tbl")); };
    AskYesNo = [this](const QString &text) { return EditorDialogs::AskYesNo(this, text); };
    ShowMessage = [this](const QString &text) { EditorDialogs::ShowWarning(this, text); };
    // Runs the new-table dialog modally and reports whether it was accepted.
    RunNewTable = [](TfrmNewTbl &dialog) { return dialog.exec() == QDialog::Accepted; };
    Now = [] { return QDateTime::currentDateTime(); };
}

QToolButton *TfrmTblEdit::addTool(QWidget *bar, const QString &name, const QString &icon, const QKeySequence &key)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    // The button text drops the four-character prefix, so "tBtnNewTbl" shows "NewTbl"; a theme
    // icon is set only when the theme has it.
    b->setText(name.mid(4));
    if (!icon.isEmpty() && QIcon::hasThemeIcon(icon))
        b->setIcon(QIcon::fromTheme(icon));
    if (!key.isEmpty())
        b->setShortcut(key);
    // No focus, so clicking a tool leaves keyboard focus, and the current cell, in the grid.
    b->setFocusPolicy(Qt::NoFocus);
    bar->layout()->addWidget(b);
    return b;
}

QToolButton *TfrmTblEdit::button(const QString &name) const
{
    return findChild<QToolButton *>(name);
}

void TfrmTblEdit::SetMaterial(const QString &base, int lineColor, int lineWidth, int displayMode, int stayTime,
                              int regionWidth, int regionHeight, const QString &folder)
{
    m_base = base;
    m_lineColor = lineColor;
    m_lineWidth = lineWidth;
    m_displayMode = displayMode;
    m_stayTime = stayTime;
    // Region sizes are at least 1. Only members are stored here; the widgets pick them up when
    // Prepare runs on the next show.
    m_regionWidth = qMax(1, regionWidth);
    m_regionHeight = qMax(1, regionHeight);
    m_folder = folder;
    m_pictures.clear();
    m_finished = false;
    m_modified = false;
}

void TfrmTblEdit::SetGrid(const TTableGrid &grid)
{
    m_grid = grid;
    refresh();
}

void TfrmTblEdit::showEvent(QShowEvent *event)
{
    // Shows sent by the window system, such as restoring from minimised, skip Prepare, which would
    // reload the file and drop unsaved edits.
    if (!event->spontaneous())
        Prepare();
    QDialog::showEvent(event);
}

void TfrmTblEdit::warn(const QString &key, const QString &fallback)
{
    // Looks in the table dialog texts first, then in the messages, and uses the English fallback
    // only when both are empty.
    QString text = LangText(TextKind::TableDialogs, key);
    if (text.isEmpty())
        text = LangText(TextKind::Messages, key);
    if (ShowMessage)
        ShowMessage(text.isEmpty() ? fallback : text);
}

void TfrmTblEdit::Prepare()
{
    // The guard covers the combo refills and value settings below, so none of them edit the grid
    // or set m_modified.
    m_guard = true;
    m_finished = false;
    m_pictures.clear();
    // The default face depends on whether CurLanguage() is 0. It is added to the family list when
    // missing, so the combo always offers it.
    m_defaultFace = CurLanguage() == 0 ? QStringLiteral("宋体") : QStringLiteral("Arial");
    ApplyFormTexts(this, true, true, 6, QStringLiteral("table_edit_caption"));
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Table Edit"));
    QStringList families = QFontDatabase::families();
    if (!families.contains(m_defaultFace))
        families.prepend(m_defaultFace);
    FillCombo(m_fontName, families);
    m_fontName->setEditText(m_defaultFace);
    FillCombo(m_fontSize, FontSizeItems());
    QStringList modes = LangList(TextKind::OptionLists, 2);
    FillCombo(m_showMode, modes);
    TableCombos::FillLineWidths(m_lineWidthBox);
    TableCombos::FillColours(m_lineColorBox, false);
    TableCombos::FillColours(m_bkColorBox, true);
    TableCombos::FillColours(m_fontColorBox, false);
    m_width->setValue(m_grid.DefaultColWidth());
    m_height->setValue(m_grid.DefaultRowHeight());
    m_stopTime->setText(QString::number(m_stayTime));
    // A display mode outside the list leaves the combo blank instead of picking an entry.
    m_showMode->setCurrentIndex(m_displayMode >= 0 && m_displayMode < m_showMode->count() ? m_displayMode : -1);
    // Released before loading, because GridMouseDown at the end returns at once while the guard is
    // set.
    m_guard = false;

    const QString file = m_base.isEmpty() ? QString() : m_base + QStringLiteral(".tbl");
    bool loaded = false;
    if (!file.isEmpty() && QFileInfo::exists(file)) {
        const TableFile::ReadResult r = TableFile::Load(file);
        if (r.Ok()) {
            m_grid = r.Grid;
            loaded = true;
        } else {
            warn(QStringLiteral("warn_table_file_damaged"), QStringLiteral("The table file cannot be read."));
        }
    }
    if (loaded) {
        m_lineWidthBox->setCurrentIndex(qBound(0, m_lineWidth, 4));
        if (m_lineColor >= 0 && m_lineColor <= 6)
            m_lineColorBox->setCurrentIndex(m_lineColor);
        refresh();
    } else {
        // Three rows and columns including the headers, so 2×2 data cells. A missing or damaged
        // file starts this table and then offers the new-table dialog, which replaces it only when
        // accepted.
        m_grid.Reset(3, 3, 64, 24, 0, m_defaultFace);
        refresh();
        tBtnNewTblClick();
    }
    sizeWindow();
    GridMouseDown();
    m_view->setFocus();
}

// The view mirrors the grid: data cells with their fonts, colours,
// alignment and merges; the fixed row and column are the headers.
void TfrmTblEdit::refresh()
{
    // Saves and restores the caller's guard, so refresh can run inside guarded code such as
    // Prepare without releasing the guard early.
    const bool guarded = m_guard;
    m_guard = true;
    // Old spans are cleared because the merges are set again from scratch below; a merge removed
    // from the grid would otherwise stay visible.
    m_view->clearSpans();
    m_view->setRowCount(m_grid.Rows() - 1);
    m_view->setColumnCount(m_grid.Cols() - 1);
    for (int c = 1; c < m_grid.Cols(); ++c)
        m_view->setColumnWidth(c - 1, m_grid.ColWidth(c));
    for (int r = 1; r < m_grid.Rows(); ++r) {
        m_view->setRowHeight(r - 1, m_grid.RowHeight(r));
        for (int c = 1; c < m_grid.Cols(); ++c) {
            const TTableCell &cell = m_grid.Cell(r, c);
            // Existing items are reused and only missing ones are created, so the view keeps its
            // items across refreshes.
            QTableWidgetItem *item = m_view->item(r - 1, c - 1);
            if (!item) {
                item = new QTableWidgetItem;
                m_view->setItem(r - 1, c - 1, item);
            }
            item->setText(cell.Text);
            QFont font = FontCatalogue::CardFont(cell.Face, cell.Size, cell.Style);
            item->setFont(font);
            item->setForeground(TablePictures::FontColour(cell.Colour));
            item->setBackground(TablePictures::BackgroundColour(cell.Background));
            const Qt::Alignment h = cell.Align == 1 ? Qt::AlignRight : cell.Align == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
            item->setTextAlignment(h | Qt::AlignVCenter);
        }
    }
    // Merge rectangles are in grid coordinates and are shifted by one into view coordinates.
    for (const QRect &m : m_grid.Merges())
        m_view->setSpan(m.top() - 1, m.left() - 1, m.height(), m.width());
    // Grid lines take their colour from the line colour combo, so that combo must be set before
    // refresh for a colour change to show.
    const QColor line = TablePictures::LineColour(m_lineColorBox->currentIndex());
    m_view->setStyleSheet(QStringLiteral("QTableWidget { background: black; gridline-color: %1; }").arg(line.name()));
    m_guard = guarded;
}

void TfrmTblEdit::sizeWindow()
{
    // The sums include the header row and column at index 0. For example, column widths summing to
    // 700 give w 740 and a wanted width of 790; the width is never under 650.
    int w = 40, h = 0;
    for (int c = 0; c < m_grid.Cols(); ++c)
        w += m_grid.ColWidth(c);
    for (int r = 0; r < m_grid.Rows(); ++r)
        h += m_grid.RowHeight(r);
    const QSize wanted(qMax(650, w + 50), h + 200);
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect avail = screen ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
    // A table larger than the available screen area maximises the window. Otherwise the window is
    // centred, and never placed above or left of the available area.
    if (wanted.width() > avail.width() || wanted.height() > avail.height()) {
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    resize(wanted);
    move(qMax(avail.left(), avail.left() + (avail.width() - wanted.width()) / 2),
         qMax(avail.top(), avail.top() + (avail.height() - wanted.height()) / 2));
}

QRect TfrmTblEdit::Selection() const
{
    const QList<QTableWidgetSelectionRange> ranges = m_view->selectedRanges();
    if (ranges.isEmpty()) {
        // With no selected range, the current cell is used; when there is none, currentRow and
        // currentColumn are -1 and clamp to 0, giving grid cell (1,1).
        const int r = qMax(0, m_view->currentRow()), c = qMax(0, m_view->currentColumn());
        return QRect(c + 1, r + 1, 1, 1);
    }
    const QTableWidgetSelectionRange &s = ranges.first();
    // Built from two corner points, so right() and bottom() are the last selected cell. For
    // example, view rows 2..3 and columns 0..1 give left 1, top 3, right 2 and bottom 4.
    return QRect(QPoint(s.leftColumn() + 1, s.topRow() + 1), QPoint(s.rightColumn() + 1, s.bottomRow() + 1));
}

void TfrmTblEdit::Select(const QRect &area)
{
    m_view->clearSelection();
    m_view->setCurrentCell(area.top() - 1, area.left() - 1);
    m_view->setRangeSelected(QTableWidgetSelectionRange(area.top() - 1, area.left() - 1, area.bottom() - 1,
                                                        area.right() - 1),
                             true);
}

void TfrmTblEdit::applyCells(const std::function<void(TTableCell &)> &change)
{
    // Clips the selection to the data cells, columns 1..Cols−1 and rows 1..Rows−1, so header
    // indices are never changed.
    const QRect a = Selection().intersected(QRect(1, 1, m_grid.Cols() - 1, m_grid.Rows() - 1));
    for (int r = a.top(); r <= a.bottom(); ++r)
        for (int c = a.left(); c <= a.right(); ++c)
            change(m_grid.CellRef(r, c));
    // Marks modified and refreshes even when the clipped area is empty.
    m_modified = true;
    refresh();
}

void TfrmTblEdit::tBtnNewTblClick()
{
    TfrmNewTbl dialog(this);
    if (!RunNewTable || !RunNewTable(dialog))
        return;
    // Adds one to rows and columns for the fixed header row and column. The arguments are rows,
    // columns, column width, row height, background and face, the same order Prepare uses.
    m_grid.Reset(dialog.Rows() + 1, dialog.Cols() + 1, dialog.ColWidth(), dialog.RowHeight(),
                 dialog.SectionColorIndex(), m_defaultFace);
    m_lineWidth = dialog.LineWidthIndex();
    m_lineColor = dialog.LineColorIndex();
    m_lineWidthBox->setCurrentIndex(m_lineWidth);
    m_lineColorBox->setCurrentIndex(m_lineColor);
    m_width->setValue(dialog.ColWidth());
    m_height->setValue(dialog.RowHeight());
    m_modified = true;
    refresh();
    sizeWindow();
}

bool TfrmTblEdit::OpenFile(const QString &fileName)
{
    if (!QFileInfo::exists(fileName)) {
        warn(QStringLiteral("warn_file_not_exist"), QStringLiteral("Open the file does not exist!"));
        return false;
    }
    // The extension is compared upper-cased, so ".tbl" and ".TBL" both load as table files.
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    if (ext == QLatin1String("TBL")) {
        const TableFile::ReadResult r = TableFile::Load(fileName);
        if (!r.Ok()) {
            if (r.Failure == TableFile::Error::NewerVersion)
                warn(QStringLiteral("warn_table_file_newer"), QStringLiteral("The table file is of a newer version."));
            else
                warn(QStringLiteral("warn_table_file_damaged"), QStringLiteral("The table file cannot be read."));
            return false;
        }
        m_grid = r.Grid;
        // The base becomes the opened path without its extension, so Finish later saves back
        // beside that file.
        m_base = fileName.left(fileName.lastIndexOf(QLatin1Char('.')));
    } else {
        const TableImport::Result r = TableImport::ReadFile(fileName);
        // Imports into a copy, so a sheet that is too big or a failed read leaves m_grid as it
        // was.
        TTableGrid grid = m_grid;
        if (r.Ok() && !TableImport::Apply(r.Sheet, grid)) {
            warn(QStringLiteral("warn_import_too_big"), QStringLiteral("The sheet is larger than a table can hold."));
            return false;
        }
        // Only the None case falls through to replace the grid; every other failure warns and
        // returns false.
        switch (r.Failure) {
        case TableImport::Error::None:
            break;
        case TableImport::Error::Encrypted:
            warn(QStringLiteral("warn_import_encrypted"), QStringLiteral("The spreadsheet is protected by a password."));
            return false;
        case TableImport::Error::Empty:
            warn(QStringLiteral("warn_import_empty"), QStringLiteral("The spreadsheet holds no cells."));
            return false;
        case TableImport::Error::TooBig:
            warn(QStringLiteral("warn_import_too_big"), QStringLiteral("The sheet is larger than a table can hold."));
            return false;
        default:
            warn(QStringLiteral("warn_import_damaged"), QStringLiteral("The spreadsheet cannot be read."));
            return false;
        }
        m_grid = grid;
    }
    m_modified = true;
    refresh();
    sizeWindow();
    GridMouseDown();
    return true;
}

void TfrmTblEdit::tBtnOpenTblClick()
{
    const QString file = AskOpenFile ? AskOpenFile() : QString();
    if (!file.isEmpty())
        OpenFile(file);
}

void TfrmTblEdit::tBtnSaveTblClick()
{
    QString file = AskSaveFile ? AskSaveFile() : QString();
    if (file.isEmpty())
        return;
    // A name without a suffix gets ".tbl". Saving here changes neither m_base nor m_modified.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".tbl");
    if (QFileInfo::exists(file)) {
        const QString q = LangText(TextKind::Messages, QStringLiteral("dlg_overwrite_exist_file"));
        // Declining, or a cleared hook, cancels the save.
        if (!AskYesNo || !AskYesNo(q.isEmpty() ? QStringLiteral("File already exists, confirm overwrite?") : q))
            return;
    }
    if (!TableFile::Save(file, m_grid))
        warn(QStringLiteral("warn_table_write_failed"), QStringLiteral("The table could not be written."));
}

void TfrmTblEdit::tBtnInsertColClick()
{
    // Inserts at the first selected column; the window then widens by one default column width.
    if (!m_grid.InsertCol(Selection().left()))
        return;
    m_modified = true;
    refresh();
    resize(width() + m_grid.DefaultColWidth(), height());
}

void TfrmTblEdit::tBtnInsertRowClick()
{
    if (!m_grid.InsertRow(Selection().top()))
        return;
    m_modified = true;
    refresh();
    resize(width(), height() + m_grid.DefaultRowHeight());
}

void TfrmTblEdit::tBtnDelColClick()
{
    const QRect s = Selection();
    if (m_grid.DeleteCols(s.left(), s.right())) {
        m_modified = true;
        refresh();
    }
}

void TfrmTblEdit::tBtnDelRowClick()
{
    const QRect s = Selection();
    // Deletes every row from the top to the bottom of the selection; the grid decides whether the
    // range is allowed.
    if (m_grid.DeleteRows(s.top(), s.bottom())) {
        m_modified = true;
        refresh();
    }
}

void TfrmTblEdit::tBtnMergeCellClick()
{
    if (m_grid.Merge(Selection())) {
        m_modified = true;
        refresh();
    }
}

void TfrmTblEdit::tBtnSplitCellClick()
{
    const QRect s = Selection();
    // Splitting works on the merge at the selection's top-left cell.
    if (m_grid.Split(s.top(), s.left())) {
        m_modified = true;
        refresh();
    }
}

void TfrmTblEdit::StyleClick(int flag, bool on)
{
    m_grid.SetStyle(Selection(), flag, on);
    m_modified = true;
    refresh();
}

void TfrmTblEdit::AlignClick(int align)
{
    applyCells([align](TTableCell &c) { c.Align = align; });
}

void TfrmTblEdit::cbLineWidthChange(int index)
{
    if (m_guard)
        return;
    // Only stored: the view does not draw line widths. The value is used by Finish when the
    // pictures are made.
    m_lineWidth = qBound(0, index, 4);
    m_modified = true;
}

void TfrmTblEdit::cbLineColorChange(int index)
{
    if (m_guard || index < 0 || index > 6)
        return;
    m_lineColor = index;
    m_modified = true;
    // Refreshes so the grid lines take the new colour from the combo.
    refresh();
}

void TfrmTblEdit::cbBkColorChange(int index)
{
    // Backgrounds allow index 7, one more than the font and line colours, matching the extra entry
    // in the background colour list.
    if (m_guard || index < 0 || index > 7)
        return;
    const QRect s = Selection();
    if (!m_grid.Valid(s.top(), s.left()))
        return;
    // Unlike font colour, the background is set only on the top-left selected cell, after checking
    // that cell is valid.
    m_grid.CellRef(s.top(), s.left()).Background = index;
    m_modified = true;
    refresh();
}

void TfrmTblEdit::cbFontColorChange(int index)
{
    if (m_guard || index < 0 || index > 6)
        return;
    applyCells([index](TTableCell &c) { c.Colour = index; });
}

void TfrmTblEdit::cbFontNameChange(const QString &face)
{
    if (m_guard || face.trimmed().isEmpty())
        return;
    const QString f = face.trimmed();
    applyCells([f](TTableCell &c) { c.Face = f; });
}

void TfrmTblEdit::cbFontSizeChange(const QString &text)
{
    if (m_guard)
        return;
    // Parses the size text, shown form included, and clamps the result to 1..500.
    const int size = qBound(1, ParseFontSizeItem(text.trimmed()), 500);
    applyCells([size](TTableCell &c) { c.Size = size; });
}

void TfrmTblEdit::udWidthClick()
{
    const QRect s = Selection();
    // Every column in the selection gets the spin value, and the grid is refreshed once at the
    // end.
    for (int c = s.left(); c <= s.right(); ++c)
        m_grid.SetColWidth(c, m_width->value());
    m_modified = true;
    refresh();
}

void TfrmTblEdit::udHeightClick()
{
    const QRect s = Selection();
    for (int r = s.top(); r <= s.bottom(); ++r)
        m_grid.SetRowHeight(r, m_height->value());
    m_modified = true;
    refresh();
}

void TfrmTblEdit::cbeShowModeChange(int index)
{
    if (m_guard || index < 0)
        return;
    // Only stored; Finish turns it into a direction together with the remaining time.
    m_displayMode = index;
    m_modified = true;
}

void TfrmTblEdit::GridMouseDown()
{
    if (m_guard)
        return;
    // Set while syncing, so the combo and button updates below do not write back into the grid.
    m_guard = true;
    const QRect s = Selection();
    // All controls show the selection's top-left cell.
    const TTableCell &cell = m_grid.Cell(s.top(), s.left());
    m_lineWidthBox->setCurrentIndex(qBound(0, m_lineWidth, 4));
    if (m_lineColor >= 0 && m_lineColor <= 6)
        m_lineColorBox->setCurrentIndex(m_lineColor);
    m_bkColorBox->setCurrentIndex(cell.Background);
    m_fontColorBox->setCurrentIndex(cell.Colour);
    m_fontName->setEditText(cell.Face);
    m_fontSize->setEditText(ShowFontSizeItem(cell.Size));
    m_width->setValue(m_grid.ColWidth(s.left()));
    m_height->setValue(m_grid.RowHeight(s.top()));
    const struct { const char *name; int flag; } styles[] = {
        {"tBtnBold", FontCatalogue::Bold}, {"tBtnItalic", FontCatalogue::Italic},
        {"tBtnUnderline", FontCatalogue::Underline}};
    for (const auto &st : styles)
        button(QString::fromLatin1(st.name))->setChecked(cell.Style & st.flag);
    // Indexed by the align code, 0 left, 1 right and 2 centre; codes out of range are clamped into
    // 0..2.
    const char *alignNames[] = {"tBtnLeft", "tBtnRight", "tBtnCenter"};
    button(QString::fromLatin1(alignNames[qBound(0, cell.Align, 2)]))->setChecked(true);
    m_guard = false;
}

void TfrmTblEdit::Finish()
{
    // Runs once per showing; Prepare and SetMaterial clear the flag.
    if (m_finished)
        return;
    m_finished = true;
    m_view->clearSelection();
    bool ok = false;
    // Text that is not a number reads as 0, and the result is clamped to 0..255.
    m_stayTime = m_stopTime->text().trimmed().toInt(&ok);
    if (!ok)
        m_stayTime = 0;
    m_stayTime = qBound(0, m_stayTime, 255);
    m_view->setEnabled(false);
    // A table with no base gets a new name in the folder, built from Now, and the folder is
    // created first.
    if (m_base.isEmpty()) {
        QDir().mkpath(m_folder);
        m_base = TablePictures::NewBaseName(m_folder, Now ? Now() : QDateTime::currentDateTime());
    }
    const auto direction = TablePictures::DirectionOf(m_displayMode, m_stayTime);
    QStringList files;
    // Pictures are made only after the .tbl file saved; if either step fails, m_pictures is left
    // empty and a warning is shown.
    if (TableFile::Save(m_base + QStringLiteral(".tbl"), m_grid))
        files = TablePictures::Save(m_base, TablePictures::Make(m_grid, m_lineColor, m_lineWidth, direction,
                                                                m_regionWidth, m_regionHeight));
    if (files.isEmpty())
        warn(QStringLiteral("warn_table_write_failed"), QStringLiteral("The table could not be written."));
    m_pictures = files;
    m_view->setEnabled(true);
}

void TfrmTblEdit::done(int result)
{
    // accept, reject and closing the window all pass through done, so Finish saves even when the
    // dialog is cancelled.
    Finish();
    QDialog::done(result);
}
