#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QAction;
class QPlainTextEdit;
class QToolButton;

// The editor of an inner-code text material: a plain memo in the face,
// size and colour the card will use. Closing always ends with OK and leaves
// the stored text (at most 1024 bytes) in Content().
class TfrmInnerTxt : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmInnerTxt(QWidget *parent = nullptr);

    // The material's face (FontNameByIndex), point size and colour index.
    void SetMaterial(const QString &face, int pointSize, int colourIndex, const QString &content);
    QString Content() const { return m_content; }
    bool Modified() const { return m_modified; }

    // Dialog hooks (tests replace them).
    std::function<QString()> AskOpenFile;
    std::function<QString()> AskSaveFile;
    std::function<bool(const QString &text)> AskYesNo;
    std::function<void(const QString &text)> ShowMessage;

    void Prepare();
    void Finish();

    QPlainTextEdit *mmInnertxt() const { return m_memo; }
    QAction *pMenuCopy() const { return m_copy; }
    QAction *pMenuPaste() const { return m_paste; }
    QToolButton *button(const QString &name) const;

public slots:
    void done(int result) override;
    void tBtnNewTxtClick();
    void tBtnOpenTxtClick();
    void tBtnSaveTxtClick();
    void pMenuPasteClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_memo = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QString m_content;
    bool m_modified = false;
    bool m_finished = false;
};
