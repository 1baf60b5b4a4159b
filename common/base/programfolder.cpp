/*
 * Chooses the writable folder the program keeps its files in, and finds the shared folder of an
 * installed suite. Both come back as cleaned paths that end in '/'. ProgramFolder tries the
 * environment variable first, then the installed case, then the executable's own folder, then the
 * per-user folder.
 */
#include "common/base/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString withSlash(const QString &path)
{
    QString p = QDir::cleanPath(path);
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

QString madeFolder(const QString &path)
{
    QDir().mkpath(path);
    // A relative $SIGN_PROGRAM_DIR is made absolute against the current folder.
    return withSlash(QFileInfo(path).absoluteFilePath());
}

// Shared by every program of the suite, whatever its own name.
QString perUserFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/signstudio");
}

} // namespace

QString InstalledShareFolder()
{
    const QString appDir = QCoreApplication::applicationDirPath();
    // Only an executable in a folder named bin counts as installed. For example, /usr/bin gives
    // /usr/bin/../share/signstudio, which cleanPath turns into /usr/share/signstudio/.
    if (appDir.isEmpty() || QFileInfo(appDir).fileName() != QLatin1String("bin"))
        return QString();
    const QString share = appDir + QStringLiteral("/../share/signstudio");
    return QFileInfo(share).isDir() ? withSlash(share) : QString();
}

QString ProgramFolder()
{
    const QString forced = qEnvironmentVariable("SIGN_PROGRAM_DIR");
    if (!forced.isEmpty())
        return madeFolder(forced);
    // An installed program never keeps its files beside its executable, even when that folder is
    // writable.
    if (!InstalledShareFolder().isEmpty())
        return madeFolder(perUserFolder());
    const QString appDir = QCoreApplication::applicationDirPath();
    if (!appDir.isEmpty() && QFileInfo(appDir).isWritable())
        return withSlash(appDir);
    return madeFolder(perUserFolder());
}
