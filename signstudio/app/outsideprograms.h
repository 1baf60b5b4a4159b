#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// The programs the main window starts beside itself: a paint program, a
// text editor and the user guide in the desktop's browser. Each is
// configurable through the environment (SIGN_PAINT_PROGRAM, SIGN_TEXT_EDITOR,
// SIGN_HELP_VIEWER); otherwise the first installed one of a list of common
// programs is used (xdg-open for the guide).
class TOutsidePrograms
{
public:
    // Starts program with arguments, detached; true when it started.
    using Starter = std::function<bool(const QString &program, const QStringList &arguments)>;

    explicit TOutsidePrograms(Starter starter = {});

    QString PaintProgram() const;
    QString TextEditor() const;
    // Program and arguments that open the help file.
    QStringList HelpCommand(const QString &helpFile) const;
    // index.html of the installed guide, else of the guide built beside
    // this program; empty when there is none.
    static QString GuideIndex();

    // Each is false when no program was found or it did not start.
    bool StartPaint() const;
    bool StartTextEditor() const;
    bool OpenHelp(const QString &helpFile) const;
    // Opens GuideIndex(); false when there is no guide or no opener.
    bool OpenGuide() const;

private:
    static QString configured(const char *variable, const QStringList &candidates);
    Starter m_start;
};
