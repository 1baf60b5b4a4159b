#pragma once

#include <QString>

class QWidget;

// The file and question dialogs the material editors share.
namespace EditorDialogs {

QString AskOpenFile(QWidget *parent, const QString &filter);
// The editors ask their own overwrite question.
QString AskSaveFile(QWidget *parent, const QString &filter, const QString &suffix);
bool AskYesNo(QWidget *parent, const QString &text);
void ShowWarning(QWidget *parent, const QString &text);

} // namespace EditorDialogs
