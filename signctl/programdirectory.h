#pragma once

#include "signstudio/settings/appsettings.h"

#include <QList>
#include <QString>

// A signstudio program folder read for the command line: its stored cards
// (name, screen, program file, inner code, version) and the send settings
// of SetCfg.ini.
class ProgramDirectory
{
public:
    // Reads DIR/SetCfg.ini; false with *error when the folder or the file
    // is missing or unreadable.
    bool Load(const QString &dir, QString *error);

    QString Folder() const { return m_folder; }
    const QList<StoredCard> &Cards() const { return m_cards; }
    const TAppSettings &Settings() const { return m_settings; }
    // The card named so, else the card with that inner code; nullptr when none.
    const StoredCard *Find(const QString &nameOrCode) const;

private:
    QString m_folder;
    QList<StoredCard> m_cards;
    TAppSettings m_settings;
};
