/*
 * Thin wrappers over QFileDialog and QMessageBox; an empty string from either file dialog means
 * the operator cancelled.
 */
#include "signstudio/editors/editordialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace EditorDialogs {

QString AskOpenFile(QWidget *parent, const QString &filter)
{
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString AskSaveFile(QWidget *parent, const QString &filter, const QString &suffix)
{
    QFileDialog dlg(parent, QString(), QString(), filter);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // The suffix is added when the typed name has none; the first selected file is returned only
    // when the dialog is accepted.
    dlg.setDefaultSuffix(suffix);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                           : QString();
}

bool AskYesNo(QWidget *parent, const QString &text)
{
    // Each message box takes the parent's window title, or no title without a parent.
    return QMessageBox::question(parent, parent ? parent->windowTitle() : QString(), text,
                                 QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

void ShowWarning(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, parent ? parent->windowTitle() : QString(), text);
}

} // namespace EditorDialogs
