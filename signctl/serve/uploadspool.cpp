/*
 * Puts uploaded programs into per-job folders below the spool root. Unpack reads a tar or zip
 * archive fully into memory and refuses links, special files, bad names, too many entries or too
 * many bytes before handing the files to Store. Store checks the names again, picks the program
 * file, creates the job folder through NewFolder and writes each file, removing the folder if any
 * write fails. NewFolder creates only the last folder level, so the root must exist first, which
 * Prepare ensures. Remove and ConfinePictures rely on Inside, which compares canonical paths so
 * links are resolved before the check.
 */
#include "signctl/serve/uploadspool.h"

#include "signstudio/model/fodder.h"
#include "signstudio/model/project.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// True only when both paths exist and path lies strictly below folder. canonicalFilePath is empty
// for a missing path, and the appended '/' keeps "/spool2/x" from matching the root "/spool", and
// the folder from matching itself.
bool Inside(const QString &path, const QString &folder)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = QFileInfo(folder).canonicalFilePath();
    return !canonical.isEmpty() && !root.isEmpty() && canonical.startsWith(root + QLatin1Char('/'));
}

// Lets unique_ptr free the libarchive reader on every return from Unpack.
struct ArchiveCloser
{
    void operator()(struct archive *a) const { archive_read_free(a); }
};

} // namespace

bool UploadSpool::Prepare(QString *error) const
{
    QDir dir(m_root);
    if (!dir.mkpath(QStringLiteral("."))) {
        *error = QStringLiteral("cannot create the spool folder %1").arg(m_root);
        return false;
    }
    // Limits the root to its owner, mode 0700.
    QFile::setPermissions(m_root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return true;
}

// Normalises as well as checks: "./a//b.png" becomes "a/b.png". A name is refused when it starts
// with '/', holds a backslash, a drive prefix such as "C:x", a NUL, or any "." or ".." part. Only
// one leading "./" is stripped, so "././a" is refused.
QString UploadSpool::CheckedName(const QString &name, QString *error)
{
    QString n = name;
    if (n.startsWith(QLatin1String("./")))
        n = n.mid(2);
    if (n.isEmpty() || n.startsWith(QLatin1Char('/')) || n.contains(QLatin1Char('\\')) ||
        (n.size() >= 2 && n.at(1) == QLatin1Char(':')) || n.contains(QChar(0))) {
        *error = QStringLiteral("\"%1\" is not a relative path").arg(name);
        return QString();
    }
    const QStringList parts = n.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part == QLatin1String("..") || part == QLatin1String(".")) {
            *error = QStringLiteral("\"%1\" leads out of the upload (\"..\")").arg(name);
            return QString();
        }
    }
    if (parts.isEmpty()) {
        *error = QStringLiteral("empty file name");
        return QString();
    }
    return parts.join(QLatin1Char('/'));
}

// The job id goes through CheckedName and must be a single part. mkdir, unlike mkpath, fails when
// the folder already exists, so two jobs with one id never share a folder.
QString UploadSpool::NewFolder(const QString &jobId, QString *error) const
{
    QString idError;
    const QString id = CheckedName(jobId, &idError);
    const QString folder = QDir(m_root).filePath(id);
    if (id.isEmpty() || id.contains(QLatin1Char('/')) || !QDir().mkdir(folder)) {
        *error = QStringLiteral("cannot create a spool folder for the upload");
        return QString();
    }
    return folder;
}

// Nothing is removed unless folder resolves below the root; an empty or outside path is ignored.
void UploadSpool::Remove(const QString &folder) const
{
    if (folder.isEmpty() || !Inside(folder, m_root))
        return;
    QDir(folder).removeRecursively();
}

// Accepts plain tar, GNU tar and zip under any compression filter libarchive supports. The whole
// upload stays in memory, and each file's data is copied into files before Store is called.
UploadSpool::Result UploadSpool::Unpack(const QString &jobId, const QByteArray &archive, const QString &program) const
{
    Result r;
    std::unique_ptr<struct archive, ArchiveCloser> a(archive_read_new());
    archive_read_support_filter_all(a.get());
    archive_read_support_format_tar(a.get());
    archive_read_support_format_gnutar(a.get());
    archive_read_support_format_zip(a.get());
    // A start that cannot be read fails here; damage further in is caught entry by entry below.
    if (archive_read_open_memory(a.get(), archive.constData(), size_t(archive.size())) != ARCHIVE_OK) {
        r.Error = QStringLiteral("the upload is not a readable tar or zip archive: %1")
                      .arg(QString::fromLocal8Bit(archive_error_string(a.get())));
        return r;
    }
    // Every entry is read and checked before anything is written.
    QList<File> files;
    qint64 total = 0;
    struct archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(a.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // Headers read with ARCHIVE_WARN are accepted; any worse status ends the upload.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN) {
            r.Error = QStringLiteral("the archive is damaged: %1").arg(QString::fromLocal8Bit(archive_error_string(a.get())));
            return r;
        }
        const char *rawName = archive_entry_pathname(entry);
        const QString name = rawName ? QString::fromUtf8(rawName) : QString();
        const mode_t type = archive_entry_filetype(entry);
        // Directory entries are skipped; Store recreates the folders each file needs.
        if (type == AE_IFDIR)
            continue;
        // Hard links are refused even when the entry is typed as a regular file.
        if (type != AE_IFREG || archive_entry_hardlink(entry) || archive_entry_symlink(entry)) {
            r.Error = QStringLiteral("the archive entry \"%1\" is a link or a special file; only plain files are taken").arg(name);
            return r;
        }
        QString error;
        if (CheckedName(name, &error).isEmpty()) {
            r.Error = QStringLiteral("the archive is refused: %1").arg(error);
            return r;
        }
        // Checked before the entry's data is read, so exactly MaxEntries files pass and the 2001st
        // is refused.
        if (files.size() >= MaxEntries) {
            r.Error = QStringLiteral("the archive holds more than %1 files").arg(MaxEntries);
            return r;
        }
        File f;
        f.Name = name;
        char buffer[65536];
        for (;;) {
            const la_ssize_t n = archive_read_data(a.get(), buffer, sizeof buffer);
            if (n == 0)
                break;
            if (n < 0) {
                r.Error = QStringLiteral("the archive is damaged at \"%1\": %2")
                              .arg(name, QString::fromLocal8Bit(archive_error_string(a.get())));
                return r;
            }
            // total adds up the data of all entries. With the 256 MB limit, 1 MiB files are
            // refused at the 257th file.
            total += n;
            if (total > MaxUnpackedBytes) {
                r.Error = QStringLiteral("the archive unpacks to more than %1 MB").arg(MaxUnpackedBytes / (1024 * 1024));
                return r;
            }
            f.Data.append(buffer, qsizetype(n));
        }
        files.append(f);
    }
    // An archive holding only directories ends here.
    if (files.isEmpty()) {
        r.Error = QStringLiteral("the archive holds no files");
        return r;
    }
    return Store(jobId, files, program);
}

// Nothing is written until every name passes and no two names are equal after normalisation, so
// "a.prg" and "./a.prg" count as the same file.
UploadSpool::Result UploadSpool::Store(const QString &jobId, const QList<File> &files, const QString &program) const
{
    Result r;
    QStringList names;
    for (const File &f : files) {
        const QString name = CheckedName(f.Name, &r.Error);
        if (name.isEmpty())
            return r;
        if (names.contains(name)) {
            r.Error = QStringLiteral("the upload holds \"%1\" twice").arg(name);
            return r;
        }
        names.append(name);
    }
    // Without a program name, exactly one *.prg file of any case is required; "A.PRG" and "b.prg"
    // together need ?program=NAME.
    QString chosen = program;
    if (chosen.isEmpty()) {
        QStringList programs;
        for (const QString &name : std::as_const(names))
            if (name.endsWith(QLatin1String(".prg"), Qt::CaseInsensitive))
                programs.append(name);
        if (programs.size() != 1) {
            r.Error = programs.isEmpty() ? QStringLiteral("the upload holds no program file (*.prg)")
                                         : QStringLiteral("the upload holds several program files: name one with ?program=NAME");
            return r;
        }
        chosen = programs.first();
    } else if (!names.contains(CheckedName(chosen, &r.Error))) {
        r.Error = QStringLiteral("the upload holds no program file \"%1\"").arg(program);
        return r;
    }
    const QString folder = NewFolder(jobId, &r.Error);
    if (folder.isEmpty())
        return r;
    // names holds the normalised names in the order of files, so names.at(i) belongs to
    // files.at(i).
    for (int i = 0; i < files.size(); ++i) {
        const QString path = QDir(folder).filePath(names.at(i));
        // Creates subfolders for names such as "img/a.png". If that fails, the open below fails
        // and the job folder is removed.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile out(path);
        // A file that is there already (or a link put there) is never followed.
        const QString parent = QFileInfo(QFileInfo(path).absolutePath()).canonicalFilePath();
        // The parent folder must be the job folder itself or resolve below it after links are
        // followed; otherwise the whole job folder is removed.
        if (parent != QFileInfo(folder).canonicalFilePath() && !Inside(parent, folder)) {
            Remove(folder);
            r.Error = QStringLiteral("\"%1\" leads out of the upload").arg(names.at(i));
            return r;
        }
        // NewOnly refuses a file that already exists, and a short write counts as a failure;
        // either one removes the job folder.
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly) || out.write(files.at(i).Data) != files.at(i).Data.size()) {
            Remove(folder);
            r.Error = QStringLiteral("cannot write \"%1\" to the spool folder").arg(names.at(i));
            return r;
        }
    }
    r.Ok = true;
    // The program path uses the normalised name, and Error is cleared so an Ok result carries no
    // text.
    r.ProgramFile = QDir(folder).filePath(CheckedName(chosen, &r.Error));
    r.Error.clear();
    return r;
}

// Replaces each picture list of cardName's materials with canonical absolute paths of existing
// files below folder; relative names are resolved against base first. Names that fail are returned
// as given, in the order met.
QStringList UploadSpool::ConfinePictures(TProject &project, const QString &cardName, const QString &base,
                                         const QString &folder)
{
    QStringList dropped;
    for (TFodder *fodder : project.FoddersOfCard(cardName)) {
        QStringList kept;
        for (const QString &name : fodder->FileNames()) {
            const QString path = QFileInfo(name).isAbsolute() ? name : QDir(base).filePath(name);
            if (Inside(path, folder) && QFileInfo(path).isFile())
                kept.append(QFileInfo(path).canonicalFilePath());
            else
                dropped.append(name);
        }
        // The file names are set only when the list changed, so a material already confined is
        // left untouched.
        if (kept.size() != fodder->PictureFiles.size() || kept != fodder->FileNames())
            fodder->SetFileNames(kept);
    }
    return dropped;
}
