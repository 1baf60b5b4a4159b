#pragma once

#include <QStringList>
#include <QTextStream>

class SetupEngine;
class UdpSocketEndpoint;

// cardsetup without a window: --search, --show, --set on the same engine as
// the main window. Exit codes are those of Exit.
class SetupCli
{
public:
    enum Exit { ExitOk = 0, ExitNetwork = 1, ExitUsage = 2, ExitNotFound = 3, ExitNotTaken = 4 };

    SetupCli(QTextStream &out, QTextStream &err);

    // True when the arguments ask for the command line instead of the window.
    static bool Wanted(const QStringList &arguments);

    // Runs one command; blocks in local event loops, every wait bounded.
    int Run(const QStringList &arguments);

    static QString HelpText();

private:
    int Search(SetupEngine &engine, bool json);
    int Show(SetupEngine &engine, const QString &target, bool json);
    int Set(SetupEngine &engine, const QString &target, const QStringList &assignments);
    // Finds the card by MAC or IP with search broadcasts and reads it.
    int Read(SetupEngine &engine, const QString &target);
    int Fail(int code, const QString &text);

    QTextStream &m_out;
    QTextStream &m_err;
    int m_cardColor = 2;
};
