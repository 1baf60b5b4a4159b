#pragma once

#include "cardsetup/core/settingsform.h"

#include <QList>
#include <QString>
#include <QStringList>

// The settings of a card as key=value pairs, for the command line: what
// --show prints and --set takes.
class CardKeys
{
public:
    // "key=value" lines of every setting shown in the form.
    static QStringList Show(const SettingsForm &form, bool dhcpFeature);
    // Applies one "key=value"; returns an error text, empty on success.
    static QString Apply(SettingsForm &form, const QString &assignment, bool dhcpFeature, int cardColor);
    // One line per key with the values it takes, for --help.
    static QStringList Help();
};
