/*
 * Loads a program folder. It checks that the folder exists and holds SetCfg.ini, then reads the
 * send settings and the stored cards, which are kept until the next Load.
 */
#include "signctl/programdirectory.h"

#include "common/base/inifile.h"

#include <QDir>
#include <QFileInfo>

bool ProgramDirectory::Load(const QString &dir, QString *error)
{
    const QFileInfo folder(dir);
    if (!folder.isDir()) {
        *error = QStringLiteral("program folder %1 does not exist").arg(dir);
        return false;
    }
    // The path is made absolute and ends in a slash, so file names can be appended directly.
    m_folder = QDir(folder.absoluteFilePath()).absolutePath() + QLatin1Char('/');
    const QString path = m_folder + QStringLiteral("SetCfg.ini");
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("%1 has no SetCfg.ini: not a signstudio program folder").arg(dir);
        return false;
    }
    IniFile ini;
    const QString loadError = ini.Load(path);
    if (!loadError.isEmpty()) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, loadError);
        return false;
    }
    // The folder's files are read in the folder's own code page.
    m_settings.CodePageName = TAppSettings::ApplyFolderCodePage(ini);
    m_settings.Read(ini, QString());
    m_cards = TAppSettings::ReadCards(ini, m_folder);
    return true;
}

const StoredCard *ProgramDirectory::Find(const QString &nameOrCode) const
{
    // A name match in any card wins over an inner-code match, even one that comes earlier in the
    // list.
    for (const StoredCard &card : m_cards)
        if (card.Name == nameOrCode)
            return &card;
    for (const StoredCard &card : m_cards)
        if (card.Line.InnerCode == nameOrCode)
            return &card;
    // The pointer points into m_cards and stays valid only while that list is unchanged.
    return nullptr;
}
