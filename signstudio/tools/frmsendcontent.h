#pragma once

#include <QDialog>
#include <QString>

#include <functional>

struct RemoteItemFields;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableWidget;
class QTextCharFormat;
class QTextEdit;
class QTimeEdit;
class QToolButton;
class TProject;
struct RemoteProgramPlan;

// The remote text program window: pages with daily time windows, styled
// text items under each page, the .tprg file and the send to the current
// card. Pages and items live in the project's lists; the window keeps only
// its rows, the current page and the result path.
class TfrmSendContent : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSendContent(TProject &project, QWidget *parent = nullptr);

    // Seams: the main window's state and the dialogs (tests replace them).
    std::function<bool()> Rs485Mode;
    std::function<QString()> CurrentCardName;
    std::function<void(const QString &cardName, const RemoteProgramPlan &plan)> SendProgram;
    std::function<QString(const QString &folder)> AskOpenFile;
    std::function<QString(const QString &folder)> AskSaveFile;
    std::function<bool(const QString &text)> AskYesNo;
    std::function<void(const QString &text)> ShowMessage;

    // The .tprg file last opened or saved during this showing, or empty.
    QString ResultPath() const { return m_resultPath; }
    QString CurrentPage() const { return m_currentPage; }
    QString StatusText() const;

    // Every showing: editor defaults, empty result path, captions and lists.
    void PrepareShow();

    // Commands (what the buttons call).
    void btNewProgramClick();
    void btEditProgramClick();
    void btDelProgramClick();
    void btNewFodderClick();
    void btEditFodderClick();
    void btDelFodderClick();
    void tBtnOpenPrgClick();
    void tBtnSavePrgClick();
    void tBtnSendPrgClick();
    // Builds the item asked for by the last Add item (called a moment after
    // the click, on the window's thread).
    void BuildItem();
    void lvProgramClick();
    void lvFodderClick();
    void cbFontStyleChange();
    void cbFontSizeChange();
    void cbFontColorChange();
    void rEditMediaSelectionChange();
    // Ctrl+V, Shift+Insert: the clipboard's text as a new last line.
    void PasteAsLastLine();

    // The editor's text as runs, and runs appended to the editor.
    QString EncodeEditor() const;
    bool DecodeIntoEditor(const QString &runText);

    QTextEdit *rEditMedia = nullptr;
    QTimeEdit *dtpPFTime = nullptr;
    QTimeEdit *dtpPTTime = nullptr;
    QLineEdit *edtProgramName = nullptr;
    QPushButton *btNewProgram = nullptr;
    QPushButton *btEditProgram = nullptr;
    QPushButton *btDelProgram = nullptr;
    QTableWidget *lvProgram = nullptr;
    QLineEdit *edtFodderName = nullptr;
    QLineEdit *edtPCount = nullptr;
    QLineEdit *edtSTime = nullptr;
    QComboBox *cbShowMode = nullptr;
    QComboBox *cbPSpeed = nullptr;
    QComboBox *cbContentAttr = nullptr;
    QComboBox *cbFontStyle = nullptr;
    QComboBox *cbFontSize = nullptr;
    QComboBox *cbFontColor = nullptr;
    QPushButton *btNewFodder = nullptr;
    QPushButton *btEditFodder = nullptr;
    QPushButton *btDelFodder = nullptr;
    QTableWidget *lvFodder = nullptr;
    QToolButton *tBtnOpenPrg = nullptr;
    QToolButton *tBtnSavePrg = nullptr;
    QToolButton *tBtnSendPrg = nullptr;
    QToolButton *tBtnExit = nullptr;
    QStatusBar *sBarStatus = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Status(const QString &key);
    // The item fields as they stand.
    RemoteItemFields ItemFields() const;
    void FillLists();
    void ResetItemFields(bool clearList);
    void FillPageRows();
    void FillItemRows();
    void AddPageRow(const QString &uid, const QString &name, const QString &start, const QString &end);
    void AddItemRow(const QString &uid, const QString &name, const QString &content);
    void Renumber(QTableWidget *view);
    void ApplyToEditor(const std::function<void(QTextCharFormat &)> &change);
    QString RowUid(QTableWidget *view) const;

    TProject &m_project;
    QLabel *m_panel0 = nullptr;
    QString m_currentPage;
    QString m_resultPath;
    bool m_guard = false;
    bool m_building = false;
};
