#pragma once

#include <QString>
#include <QTemporaryDir>

#include <sched.h>
#include <sys/mount.h>

// A full disk for one test: a tmpfs of a few kilobytes mounted in a mount
// namespace of this test process alone (the machine's mounts are untouched).
// Ok() is false where the process may not make a mount namespace.
class TinyTmpfs
{
public:
    explicit TinyTmpfs(int kilobytes)
    {
        if (!m_dir.isValid() || ::unshare(CLONE_NEWNS) != 0)
            return;
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k";
        m_ok = ::mount("tmpfs", m_dir.path().toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~TinyTmpfs()
    {
        if (m_ok)
            ::umount2(m_dir.path().toLocal8Bit().constData(), MNT_DETACH);
    }
    bool Ok() const { return m_ok; }
    QString FilePath(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};
