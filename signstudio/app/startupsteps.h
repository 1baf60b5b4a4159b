#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The file and socket steps of the main window's creation, each usable
// without a window.


// The caption from Title.ini in folder (section Title, key Title); empty
// when the file or the value is missing.
QString ReadTitleFile(const QString &programFolder);

// The four data folders prgFiles, picFiles, txtFiles, tblFiles under the
// program folder, in that order; each one that is missing is created
// (a failure is not reported).
QStringList CreateDataFolders(const QString &programFolder);

// The icon file the application takes: the last entry of the folder, in
// name order, that is not a directory and whose extension is ".ico" in any
// case. Empty when there is none.
QString FindAppIcon(const QString &programFolder);


// What a second instance says, in the language the settings of the
// program folder choose (as the running instance chose it at its start).
QString AlreadyRunningText(const QString &programFolder);
