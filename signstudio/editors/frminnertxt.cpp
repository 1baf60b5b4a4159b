/*
 * Edits the inner-code text of a material in a plain text editor, shown in the card's font and
 * colour on black. SetMaterial loads the content and clears the modified flag. The toolbar clears,
 * opens or saves a text file, and pasting always appends the clipboard as a new last line. However
 * the dialog closes, done runs Finish once, storing the lines through InnerTextRules::StoredText
 * and recording whether the document was modified, and the result is always Accepted. File and
 * message prompts go through function members set in the constructor; when a member is empty, that
 * step does nothing.
 */
#include "signstudio/editors/editordialogs.h"
#include "signstudio/editors/frminnertxt.h"

#include "common/base/codepage.h"
#include "signstudio/editors/innertextrules.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/lang/langui.h"
#include "signstudio/render/colourtable.h"
#include "signstudio/render/fontcatalogue.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSaveFile>
#include <QShowEvent>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

TfrmInnerTxt::TfrmInnerTxt(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInnerTxt"));
    setModal(true);
    resize(480, 320);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    // The buttons are found later by object name; their visible text is that name without its
    // first four characters, and NoFocus keeps the caret in the memo when one is clicked.
    for (const char *name : {"tBtnNewTxt", "tBtnOpenTxt", "tBtnSaveTxt"}) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QString::fromLatin1(name).mid(4));
        b->setFocusPolicy(Qt::NoFocus);
        bar->addWidget(b);
    }
    bar->addStretch();
    layout->addLayout(bar);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("mmInnertxt"));
    m_memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_memo->installEventFilter(this);
    layout->addWidget(m_memo, 1);

    m_copy = new QAction(QStringLiteral("Copy"), this);
    m_copy->setObjectName(QStringLiteral("pMenuCopy"));
    m_paste = new QAction(QStringLiteral("Paste"), this);
    m_paste->setObjectName(QStringLiteral("pMenuPaste"));
    connect(m_copy, &QAction::triggered, m_memo, &QPlainTextEdit::copy);
    connect(m_paste, &QAction::triggered, this, &TfrmInnerTxt::pMenuPasteClick);
    // A custom context menu replaces the default one, so its Paste also goes through
    // pMenuPasteClick.
    m_memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_memo, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        menu.addAction(m_copy);
        menu.addAction(m_paste);
        menu.exec(m_memo->mapToGlobal(pos));
    });

    connect(button(QStringLiteral("tBtnNewTxt")), &QToolButton::clicked, this, &TfrmInnerTxt::tBtnNewTxtClick);
    connect(button(QStringLiteral("tBtnOpenTxt")), &QToolButton::clicked, this, &TfrmInnerTxt::tBtnOpenTxtClick);
    connect(button(QStringLiteral("tBtnSaveTxt")), &QToolButton::clicked, this, &TfrmInnerTxt::tBtnSaveTxtClick);

    AskOpenFile = [this] { return EditorDialogs::AskOpenFile(this, QStringLiteral("All(*.txt)")); };
    AskSaveFile = [this] {
        return EditorDialogs::AskSaveFile(this, QStringLiteral("文本文件(*.txt)"), QStringLiteral("txt"));
    };
    AskYesNo = [this](const QString &text) { return EditorDialogs::AskYesNo(this, text); };
    ShowMessage = [this](const QString &text) { EditorDialogs::ShowWarning(this, text); };
}

QToolButton *TfrmInnerTxt::button(const QString &name) const
{
    // Returns null when no child has that name.
    return findChild<QToolButton *>(name);
}

void TfrmInnerTxt::SetMaterial(const QString &face, int pointSize, int colourIndex, const QString &content)
{
    QFont font = FontCatalogue::CardFont(face, pointSize);
    m_memo->setFont(font);
    QPalette pal = m_memo->palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, ColourTable::ColourByIndex(colourIndex));
    m_memo->setPalette(pal);
    m_content = content;
    m_memo->setPlainText(content);
    // Loading marks the document unmodified and resets m_finished, so the next close stores the
    // text again.
    m_memo->document()->setModified(false);
    m_finished = false;
}

void TfrmInnerTxt::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        Prepare();
    QDialog::showEvent(event);
}

void TfrmInnerTxt::Prepare()
{
    // Each show allows one more Finish.
    m_finished = false;
    ApplyFormTexts(this, true, true, 7, QStringLiteral("internal_code_caption"));
    if (windowTitle().isEmpty())
        setWindowTitle(QStringLiteral("Internal Code Text Edit"));
    const QString copy = LangText(TextKind::InnerCodeEditor, QStringLiteral("pMenuCopy"));
    const QString paste = LangText(TextKind::InnerCodeEditor, QStringLiteral("pMenuPaste"));
    m_copy->setText(copy.isEmpty() ? QStringLiteral("Copy") : copy);
    m_paste->setText(paste.isEmpty() ? QStringLiteral("Paste") : paste);
    m_memo->setFocus();
}

bool TfrmInnerTxt::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+V and Shift+Insert paste the way the menu does.
    if (watched == m_memo && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Paste)
            || (key->key() == Qt::Key_Insert && key->modifiers() == Qt::ShiftModifier)) {
            pMenuPasteClick();
            // Returning true keeps the editor from pasting in its own way.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmInnerTxt::done(int)
{
    // Every close, including Cancel and Escape, stores the text and reports Accepted.
    Finish();
    QDialog::done(QDialog::Accepted);
}

void TfrmInnerTxt::Finish()
{
    // Guards against a second done in the same showing overwriting the stored content.
    if (m_finished)
        return;
    m_finished = true;
    QStringList lines;
    for (QTextBlock b = m_memo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    m_content = InnerTextRules::StoredText(lines);
    // The flag was cleared by SetMaterial and is set by New, Open, Paste and typing.
    m_modified = m_memo->document()->isModified();
}

void TfrmInnerTxt::tBtnNewTxtClick()
{
    m_memo->clear();
    // Clearing counts as a change, so an emptied text is stored as modified.
    m_memo->document()->setModified(true);
}

void TfrmInnerTxt::tBtnOpenTxtClick()
{
    const QString path = AskOpenFile ? AskOpenFile() : QString();
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ShowMessage)
            ShowMessage(file.errorString());
        return;
    }
    // The file is decoded with the code page; line ends become \n and one trailing newline is
    // dropped, so "a\r\nb\r\n" loads as two lines.
    QString text = CodePage::Decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    m_memo->setPlainText(text);
    m_memo->document()->setModified(true);
}

void TfrmInnerTxt::tBtnSaveTxtClick()
{
    QString path = AskSaveFile ? AskSaveFile() : QString();
    if (path.isEmpty())
        return;
    // A name without a suffix gets .txt before the existence check, so the overwrite question is
    // about the file actually written.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".txt");
    if (QFileInfo::exists(path)) {
        QString question = LangText(TextKind::Messages, QStringLiteral("dlg_overwrite_exist_program_file"));
        // Without a language text, the key itself is shown as the question.
        if (question.isEmpty())
            question = QStringLiteral("dlg_overwrite_exist_program_file");
        // No AskYesNo, or a No answer, cancels the save.
        if (!AskYesNo || !AskYesNo(question))
            return;
    }
    QStringList lines;
    for (QTextBlock b = m_memo->document()->begin(); b.isValid(); b = b.next())
        lines << b.text();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Every line, the last included, ends with CRLF. QSaveFile replaces the target only when
        // commit succeeds; a failed open or commit shows the file's error text.
        file.write(CodePage::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
        if (file.commit())
            return;
    }
    if (ShowMessage)
        ShowMessage(file.errorString());
}

void TfrmInnerTxt::pMenuPasteClick()
{
    // An empty clipboard changes nothing.
    const QString clip = QApplication::clipboard()->text();
    if (clip.isEmpty())
        return;
    // The pasted text becomes a new last line, wherever the caret is.
    m_memo->appendPlainText(InnerTextRules::PastedLine(clip));
    m_memo->document()->setModified(true);
}
