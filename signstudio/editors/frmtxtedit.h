#pragma once

#include "signstudio/editors/editorcharformat.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLineEdit;
class QToolButton;
class QWidget;
class TRichTextArea;

// The editor of single-line and multi-line text materials. The text is
// typed on black, wrapped at the region width with the card fonts, so the
// lines the operator sees are the lines the card shows. Closing always
// ends with OK and leaves the content as RichRunText in Content().
class TfrmTxtEdit : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmTxtEdit(QWidget *parent = nullptr);

    // What the material hands over.
    void SetMaterial(bool multiLine, int regionWidth, const QString &content, int rowSpan, int verAlign,
                     int yAxisPos);

    // Filled on closing.
    QString Content() const { return m_content; }
    int RowSpan() const { return m_rowSpan; }
    int VerAlign() const { return m_verAlign; }
    int YAxisPos() const { return m_yAxisPos; }
    // The text (or its formatting) was changed.
    bool Modified() const { return m_modified; }

    bool MultiLine() const { return m_multi; }
    QString DefaultFace() const { return m_defaultFace; }

    // Dialog hooks (tests replace them): file choice ("" cancels), the
    // overwrite question, and messages.
    std::function<QString()> AskOpenFile;
    std::function<QString()> AskSaveFile;
    std::function<bool(const QString &text)> AskYesNo;
    std::function<void(const QString &text)> ShowMessage;

    // Prepares the controls and loads the content; runs on every show.
    void Prepare();
    // Writes the content and the values back (closing does it).
    void Finish();

    TRichTextArea *rEditTxt() const { return m_area; }
    QComboBox *cbFontName() const { return m_fontName; }
    QComboBox *cbFontSize() const { return m_fontSize; }
    QComboBox *cmbFontColor() const { return m_fontColor; }
    QComboBox *cbVerAlign() const { return m_verAlignBox; }
    QComboBox *cmbYAxisPos() const { return m_yAxisBox; }
    QLineEdit *edtRowSpan() const { return m_rowSpanEdit; }
    QWidget *pnFontAlign() const { return m_fontAlign; }
    QToolButton *button(const QString &name) const;
    bool Guard() const { return m_guard; }

public slots:
    void done(int result) override;
    void tBtnNewTxtClick();
    void tBtnOpenTxtClick();
    void tBtnSaveTxtClick();
    void cbFontNameChange(const QString &face);
    void cbFontSizeChange(const QString &text);
    void cmbFontColorChange(int index);
    void StyleClick();
    void AlignClick(int code);
    // The toolbar follows the selection (under the guard flag).
    void SelectionChange();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *addTool(QWidget *bar, const QString &name, const QString &icon, bool checkable = false);
    void applyToSelection(const std::function<void(TEditorCharAttr &)> &change);
    void load();

    bool m_multi = false;
    int m_regionWidth = 256;
    QString m_content;
    int m_rowSpan = 0;
    int m_verAlign = 0;
    int m_yAxisPos = 0;
    bool m_modified = false;
    bool m_guard = false;
    bool m_finished = false;
    QString m_defaultFace;

    TRichTextArea *m_area = nullptr;
    QComboBox *m_fontName = nullptr;
    QComboBox *m_fontSize = nullptr;
    QComboBox *m_fontColor = nullptr;
    QWidget *m_fontAlign = nullptr;
    QLineEdit *m_rowSpanEdit = nullptr;
    QComboBox *m_verAlignBox = nullptr;
    QComboBox *m_yAxisBox = nullptr;
};
