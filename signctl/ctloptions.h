#pragma once

#include "signctl/linktarget.h"

#include <QString>
#include <QStringList>

// The command line of signctl, parsed: the command, its operands and options.
struct CtlOptions
{
    enum class Command { None, Help, Send, Play, Stop, Clock, Params, Cards };

    static constexpr int DefaultWaitSeconds = 60;

    Command What = Command::None;
    QString ProgramFile;
    QString ProgramDir;
    QString Text;
    bool HasText = false;
    QString Card;
    LinkTarget Link;
    bool HasLink = false;
    int WaitSeconds = DefaultWaitSeconds;
    // Screen of a serial or bus card that does not answer its identify frame.
    int Width = 0;
    int Height = 0;
    int ColourPlanes = 0;   // 1 single, 2 double, 3 full colour; 0 not given
    // The text of --text.
    int TextColour = 1;     // colour index 1..7
    int TextSize = 12;      // points
    int Effect = 1;         // display effect 0..16
    int Stay = 1;           // stay time in units of 5 s, 0..255
    int NetDelayMs = -1;    // -1: from the program folder, else 100
    bool Json = false;

    // Parses the arguments after the program name. On failure returns
    // false and sets *error to a one-line explanation.
    static bool Parse(const QStringList &arguments, CtlOptions *out, QString *error);
    // The colour index of a name ("red" .. "white") or a number 1..7; 0 when unknown.
    static int ColourIndexOf(const QString &text);
};
