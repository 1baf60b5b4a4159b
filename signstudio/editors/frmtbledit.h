#pragma once

#include "signstudio/render/tablegrid.h"

#include <QDialog>
#include <QRect>
#include <QStringList>

#include <functional>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QToolButton;
class TfrmNewTbl;

// The table editor. The grid's row 0 and column 0 are the fixed headers
// of the view; the data cells follow. Closing writes the table file and
// cuts the table into the region-sized pictures of the material.
class TfrmTblEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTblEdit(QWidget *parent = nullptr);

    // What the material hands over: base name of its table ("" for none),
    // line colour and width indices, display mode, stop time, region size,
    // and the folder new tables go to.
    void SetMaterial(const QString &base, int lineColor, int lineWidth, int displayMode, int stayTime,
                     int regionWidth, int regionHeight, const QString &folder);

    // Filled on closing.
    QStringList PictureFiles() const { return m_pictures; }
    int LineColor() const { return m_lineColor; }
    int LineWidth() const { return m_lineWidth; }
    int DisplayMode() const { return m_displayMode; }
    int StayTime() const { return m_stayTime; }
    QString Base() const { return m_base; }
    bool Modified() const { return m_modified; }

    const TTableGrid &Grid() const { return m_grid; }
    void SetGrid(const TTableGrid &grid);

    // Dialog hooks (tests replace them).
    std::function<QString()> AskOpenFile;
    std::function<QString()> AskSaveFile;
    std::function<bool(const QString &text)> AskYesNo;
    std::function<void(const QString &text)> ShowMessage;
    // Runs the new-table dialog; true on OK.
    std::function<bool(TfrmNewTbl &)> RunNewTable;
    // The moment a new table's base name is made of.
    std::function<QDateTime()> Now;

    // Texts, combos and the grid; runs on every show.
    void Prepare();
    // Stores the values and makes the pictures (closing does it).
    void Finish();

    // The selected data cells in grid coordinates (x column, y row).
    QRect Selection() const;
    void Select(const QRect &area);

    QTableWidget *AdsGrid() const { return m_view; }
    QToolButton *button(const QString &name) const;
    QComboBox *cbLineWidth() const { return m_lineWidthBox; }
    QComboBox *cbLineColor() const { return m_lineColorBox; }
    QComboBox *cbBkColor() const { return m_bkColorBox; }
    QComboBox *cbFontColor() const { return m_fontColorBox; }
    QComboBox *cbFontName() const { return m_fontName; }
    QComboBox *cbFontSize() const { return m_fontSize; }
    QComboBox *cbeShowMode() const { return m_showMode; }
    QLineEdit *edtStopTime() const { return m_stopTime; }
    QSpinBox *udWidth() const { return m_width; }
    QSpinBox *udHeight() const { return m_height; }

public slots:
    void done(int result) override;
    void tBtnNewTblClick();
    void tBtnOpenTblClick();
    void tBtnSaveTblClick();
    void tBtnInsertColClick();
    void tBtnInsertRowClick();
    void tBtnDelColClick();
    void tBtnDelRowClick();
    void tBtnMergeCellClick();
    void tBtnSplitCellClick();
    void StyleClick(int flag, bool on);
    void AlignClick(int align);
    void cbLineWidthChange(int index);
    void cbLineColorChange(int index);
    void cbBkColorChange(int index);
    void cbFontColorChange(int index);
    void cbFontNameChange(const QString &face);
    void cbFontSizeChange(const QString &text);
    void udWidthClick();
    void udHeightClick();
    void cbeShowModeChange(int index);
    // The toolbar follows the cell under the selection's top-left.
    void GridMouseDown();
    // Opens a .tbl, .xls, .xlsx or .csv file into the grid.
    bool OpenFile(const QString &fileName);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addTool(QWidget *bar, const QString &name, const QString &icon, const QKeySequence &key = {});
    void refresh();
    void sizeWindow();
    void applyCells(const std::function<void(TTableCell &)> &change);
    void warn(const QString &key, const QString &fallback);

    TTableGrid m_grid;
    QString m_base;
    QString m_folder;
    int m_lineColor = 0;
    int m_lineWidth = 0;
    int m_displayMode = 1;
    int m_stayTime = 1;
    int m_regionWidth = 64;
    int m_regionHeight = 32;
    QStringList m_pictures;
    QString m_defaultFace;
    bool m_modified = false;
    bool m_guard = false;
    bool m_finished = false;

    QTableWidget *m_view = nullptr;
    QComboBox *m_lineWidthBox = nullptr;
    QComboBox *m_lineColorBox = nullptr;
    QComboBox *m_bkColorBox = nullptr;
    QComboBox *m_fontColorBox = nullptr;
    QComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QComboBox *m_showMode = nullptr;
    QLineEdit *m_stopTime = nullptr;
    QSpinBox *m_width = nullptr;
    QSpinBox *m_height = nullptr;
};
