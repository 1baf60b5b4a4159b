/*
 * Finds and starts outside programs: a paint program, a text editor and a viewer for the HTML
 * guide. Each lookup takes a non-empty environment variable first, and otherwise the first
 * candidate that QStandardPaths finds on the search path. All starting goes through the starter
 * function given to the constructor. The start methods return false when no program is found or
 * the starter reports failure.
 */
#include "signstudio/app/outsideprograms.h"

#include "common/base/programfolder.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

TOutsidePrograms::TOutsidePrograms(Starter starter)
    : m_start(std::move(starter))
{
    // An empty starter is replaced by one that starts the program detached. That default returns
    // false for an empty program name instead of trying to start it.
    if (!m_start) {
        m_start = [](const QString &program, const QStringList &arguments) {
            return !program.isEmpty() && QProcess::startDetached(program, arguments);
        };
    }
}

// The trimmed variable wins even if it names no existing program. Otherwise candidates are tried
// in list order. The result is empty when none of them is found.
QString TOutsidePrograms::configured(const char *variable, const QStringList &candidates)
{
    const QString chosen = qEnvironmentVariable(variable).trimmed();
    if (!chosen.isEmpty())
        return chosen;
    for (const QString &c : candidates) {
        const QString path = QStandardPaths::findExecutable(c);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

QString TOutsidePrograms::PaintProgram() const
{
    return configured("SIGN_PAINT_PROGRAM", {QStringLiteral("kolourpaint"), QStringLiteral("pinta"),
                                             QStringLiteral("mtpaint"), QStringLiteral("gimp")});
}

QString TOutsidePrograms::TextEditor() const
{
    return configured("SIGN_TEXT_EDITOR", {QStringLiteral("gnome-text-editor"), QStringLiteral("gedit"),
                                           QStringLiteral("mousepad"), QStringLiteral("pluma"),
                                           QStringLiteral("kate"), QStringLiteral("kwrite"),
                                           QStringLiteral("xed"), QStringLiteral("featherpad")});
}

QStringList TOutsidePrograms::HelpCommand(const QString &helpFile) const
{
    // The guide is HTML: the desktop's browser shows it.
    const QString viewer = configured("SIGN_HELP_VIEWER", {QStringLiteral("xdg-open")});
    if (viewer.isEmpty())
        return {};
    return {viewer, helpFile};
}

bool TOutsidePrograms::StartPaint() const
{
    const QString p = PaintProgram();
    return !p.isEmpty() && m_start(p, {});
}

bool TOutsidePrograms::StartTextEditor() const
{
    const QString p = TextEditor();
    return !p.isEmpty() && m_start(p, {});
}

bool TOutsidePrograms::OpenHelp(const QString &helpFile) const
{
    const QStringList cmd = HelpCommand(helpFile);
    // HelpCommand returns either nothing or exactly the viewer and the file, so the size check
    // turns away the case with no viewer.
    return cmd.size() == 2 && m_start(cmd.at(0), {cmd.at(1)});
}

QString TOutsidePrograms::GuideIndex()
{
    const QString share = InstalledShareFolder();
    // The guide in the installed share folder is tried before the build-tree path. An empty share
    // folder gives an empty candidate, which the loop skips.
    const QStringList candidates = {
        share.isEmpty() ? QString() : share + QStringLiteral("guide/index.html"),
        QStringLiteral(SIGN_BUILD_GUIDE_INDEX),
    };
    for (const QString &c : candidates)
        if (!c.isEmpty() && QFileInfo(c).isFile())
            return QFileInfo(c).absoluteFilePath();
    return QString();
}

bool TOutsidePrograms::OpenGuide() const
{
    const QString index = GuideIndex();
    return !index.isEmpty() && OpenHelp(index);
}
