/*
 * Reads and prepares the program folder's files for start-up without needing a window: the caption
 * from Title.ini, the four data folders, the icon file, and the text a second instance shows.
 */
#include "signstudio/app/startupsteps.h"

#include "signstudio/lang/langtext.h"

#include "common/base/inifile.h"

#include <QDir>
#include <QFileInfo>

QString ReadTitleFile(const QString &programFolder)
{
    // The folder is joined without a separator, so callers must pass it with a trailing one.
    const QString path = programFolder + QStringLiteral("Title.ini");
    if (!QFileInfo::exists(path))
        return QString();
    IniFile ini(path);
    return ini.ReadString(QStringLiteral("Title"), QStringLiteral("Title"));
}

QStringList CreateDataFolders(const QString &programFolder)
{
    QStringList folders;
    for (const char *name : {"prgFiles", "picFiles", "txtFiles", "tblFiles"}) {
        const QString path = programFolder + QLatin1String(name);
        if (!QFileInfo(path).isDir())
            QDir().mkpath(path);
        folders.append(path);
    }
    return folders;
}

QString FindAppIcon(const QString &programFolder)
{
    QString found;
    const QFileInfoList entries = QDir(programFolder).entryInfoList(
        QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &fi : entries) {
        if (fi.isDir())
            continue;
        if (fi.fileName().toUpper().endsWith(QLatin1String(".ICO")))
            found = fi.absoluteFilePath();
    }
    return found;
}



QString AlreadyRunningText(const QString &programFolder)
{
    const IniFile ini(programFolder + QStringLiteral("SetCfg.ini"));
    // The stored language number (1 when SetCfg.ini or the key is missing) and the locale
    // abbreviation go to ChooseStartupLanguage. Its language is made current first, so LangText
    // answers in that language.
    const int stored = ini.ReadInteger(QStringLiteral("LgType"), QStringLiteral("LgType"), 1);
    SetLanguage(true, ChooseStartupLanguage(stored, LocaleLangAbbrev()).language);
    return LangText(TextKind::Messages, QStringLiteral("tip_softwear_running"));
}
