#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class TProject;

// The service's spool folder: every upload gets a folder of its own below
// it, and nothing of an upload is ever written elsewhere. Archive and
// multipart names are checked before anything is written: relative, no
// "..", no links, no devices.
class UploadSpool
{
public:
    static constexpr int MaxEntries = 2000;
    static constexpr qint64 MaxUnpackedBytes = 256LL * 1024 * 1024;

    struct File
    {
        QString Name;      // relative name as uploaded
        QByteArray Data;
    };
    struct Result
    {
        bool Ok = false;
        QString Error;        // why the upload is refused
        QString ProgramFile;  // absolute path of the program file
    };

    explicit UploadSpool(const QString &root) : m_root(root) {}
    QString Root() const { return m_root; }
    // Creates the spool folder (owner only); false with *error.
    bool Prepare(QString *error) const;

    // Unpacks a tar (plain or compressed) or zip archive into a new folder
    // for the job. program: the program file's name in the archive; empty:
    // the archive's only *.prg file.
    Result Unpack(const QString &jobId, const QByteArray &archive, const QString &program) const;
    // Writes uploaded files into a new folder for the job; program names
    // the program file among them.
    Result Store(const QString &jobId, const QList<File> &files, const QString &program) const;
    // Removes a job's folder (only ever below the spool folder).
    void Remove(const QString &folder) const;

    // The entry name as a safe relative path ("a/b.png"); empty with
    // *error when it is absolute, climbs with "..", or is empty.
    static QString CheckedName(const QString &name, QString *error);
    // Keeps the pictures of the card's materials to files inside folder
    // (relative names taken from base, all made absolute); names that lead
    // elsewhere are dropped and returned.
    static QStringList ConfinePictures(TProject &project, const QString &cardName, const QString &base,
                                       const QString &folder);

private:
    QString NewFolder(const QString &jobId, QString *error) const;

    QString m_root;
};
