// Uploads of the HTTP service: multipart bodies, tar and zip archives
// unpacked into the spool folder, and entry names. The first byte picks
// the parser. Whatever comes in, nothing may be written beside the spool
// folder and no link may appear in it.
#include "fuzz/fuzzinput.h"
#include "signctl/serve/multipartform.h"
#include "signctl/serve/uploadspool.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

void checkConfined(const QString &sandbox, const QString &root)
{
    const QStringList beside = QDir(sandbox).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    if (beside != QStringList{QStringLiteral("spool")})
        std::abort();
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        if (QFileInfo(it.next()).isSymLink())
            std::abort();
    }
    for (const QFileInfo &job : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
        QDir(job.absoluteFilePath()).removeRecursively();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir sandbox;
    static const QString root = sandbox.filePath(QStringLiteral("spool"));
    static const UploadSpool spool(root);
    static const bool prepared = [] {
        QString error;
        return spool.Prepare(&error);
    }();
    if (!prepared || size == 0)
        return 0;
    const QByteArray bytes = FuzzBytes(data + 1, size - 1);
    QString error;
    switch (data[0] % 3) {
    case 0: {
        // A Content-Type line, then the body.
        const qsizetype end = bytes.indexOf('\n');
        const QByteArray boundary = MultipartForm::Boundary(end < 0 ? bytes : bytes.left(end));
        QList<MultipartForm::Part> parts;
        if (MultipartForm::Parse(end < 0 ? QByteArray() : bytes.mid(end + 1), boundary, &parts, &error)) {
            QList<UploadSpool::File> files;
            for (const MultipartForm::Part &p : parts)
                if (!p.FileName.isEmpty())
                    files.append({p.FileName, p.Data});
            if (!files.isEmpty())
                (void)spool.Store(QStringLiteral("job"), files, files.first().Name);
        }
        break;
    }
    case 1:
        (void)spool.Unpack(QStringLiteral("job"), bytes, QString());
        break;
    default:
        (void)UploadSpool::CheckedName(QString::fromUtf8(bytes), &error);
        break;
    }
    checkConfined(sandbox.path(), root);
    return 0;
}
