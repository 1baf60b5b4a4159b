#pragma once

#include "signctl/linktarget.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// What `signctl serve` runs with: from its settings file, then the command
// line on top.
struct ServeSettings
{
    static constexpr quint16 DefaultHttpPort = 8950;
    static constexpr qint64 DefaultMaxBodyBytes = 64LL * 1024 * 1024;
    static constexpr int DefaultBodySeconds = 60;
    static constexpr int DefaultMaxQueue = 100;

    QHostAddress HttpAddress = QHostAddress(QHostAddress::LocalHost);
    quint16 HttpPort = DefaultHttpPort;
    // At most one TCP card server, and any number of serial lines and
    // RS-485 buses.
    QList<LinkTarget> Links;
    // Cards named on the command line for the serial links: (index in
    // Links, inner code).
    QList<QPair<int, QString>> LineCards;
    QString ProgramDir;
    QString TokenFile;
    QString SpoolDir;
    int NetDelayMs = -1;  // -1: NetDelayTime of the program folder, else 100
    qint64 MaxBodyBytes = DefaultMaxBodyBytes;
    int BodySeconds = DefaultBodySeconds;
    // Sends waiting for one card at the most.
    int MaxQueue = DefaultMaxQueue;
    bool Help = false;

    // Parses the arguments after "serve"; a --settings FILE is read first
    // (lines "key = value" with the option names, '#' comments).
    static bool Parse(const QStringList &arguments, ServeSettings *out, QString *error);
    // Every address other than loopback needs a token.
    bool NeedsToken() const { return !HttpAddress.isLoopback(); }
    // The default spool folder: $XDG_RUNTIME_DIR/signctl-serve, else a
    // folder in the temporary folder.
    static QString DefaultSpoolDir();
    static QString HelpText();
};
