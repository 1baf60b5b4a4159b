#pragma once

#include <QDialog>

class QComboBox;
class QLineEdit;

// Asks for the size, line and background of a new table.
class TfrmNewTbl : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmNewTbl(QWidget *parent = nullptr);

    // Texts of the current language; the fields back to their defaults.
    void Prepare();

    // Values, each not-a-number read as its default.
    int Rows() const;
    int Cols() const;
    int RowHeight() const;
    int ColWidth() const;
    int LineWidthIndex() const;
    int LineColorIndex() const;
    int SectionColorIndex() const;

    QLineEdit *edtRows() const { return m_rows; }
    QLineEdit *edtCols() const { return m_cols; }
    QLineEdit *edtRowHeight() const { return m_rowHeight; }
    QLineEdit *edtColWidth() const { return m_colWidth; }
    QComboBox *cmbLineWidth() const { return m_lineWidth; }
    QComboBox *cmbLineColor() const { return m_lineColor; }
    QComboBox *cmbSectionColor() const { return m_sectionColor; }

public slots:
    // Leaving the column width brings it to a multiple of 8.
    void edtColWidthExit();

private:
    QLineEdit *m_rows = nullptr;
    QLineEdit *m_cols = nullptr;
    QLineEdit *m_rowHeight = nullptr;
    QLineEdit *m_colWidth = nullptr;
    QComboBox *m_lineWidth = nullptr;
    QComboBox *m_lineColor = nullptr;
    QComboBox *m_sectionColor = nullptr;
};
