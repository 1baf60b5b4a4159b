/*
 * Builds the ServeSettings that `signctl serve` runs with. Parse reads the file named by
 * --settings first, then walks the command line on top of it. Both routes pass each key and value
 * through ApplyOption, which checks the value and either stores it or returns false with a
 * message. Links and cards are checked together, and a card always belongs to the link given just
 * before it. After parsing, Parse needs at least one link unless help was asked for, needs a token
 * file for a non-loopback address, and makes the spool folder absolute.
 */
#include "signctl/serve/servesettings.h"

#include "signstudio/comm/codec/innercode.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <unistd.h>

#include <algorithm>

namespace {

// Sets one setting from its key (the option name without "--") and its text value. On a bad value
// it writes *error and returns false; settings stored before that stay in *s.
bool ApplyOption(const QString &key, const QString &value, ServeSettings *s, QString *error)
{
    bool ok = true;
    if (key == QLatin1String("http")) {
        const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
        const QString host = colon < 0 ? QString() : value.left(colon);
        const int port = value.mid(colon + 1).toInt(&ok);
        if (!ok || port <= 0 || port > 65535 || (!host.isEmpty() && QHostAddress(host).isNull())) {
            *error = QStringLiteral("--http takes ADDR:PORT or PORT, got \"%1\"").arg(value);
            return false;
        }
        s->HttpPort = quint16(port);
        // With only a port given, the listen address stays as it was, loopback by default.
        if (!host.isEmpty())
            s->HttpAddress = QHostAddress(host);
    } else if (key == QLatin1String("link")) {
        LinkTarget link;
        if (!LinkTarget::Parse(value, &link, error))
            return false;
        // Checks the new link against every earlier one. A second tcp link is refused whatever its
        // port, and a device may appear once across serial and rs485 links together.
        for (const LinkTarget &known : std::as_const(s->Links)) {
            if (link.Kind == LinkNetwork && known.Kind == LinkNetwork) {
                *error = QStringLiteral("one tcp link only: the service holds one card server");
                return false;
            }
            if (link.Kind != LinkNetwork && known.Kind != LinkNetwork && link.Device == known.Device) {
                *error = QStringLiteral("%1 is given twice").arg(link.Device);
                return false;
            }
        }
        s->Links.append(link);
    } else if (key == QLatin1String("card")) {
        // A card of the serial line or bus given last.
        qsizetype line = s->Links.size() - 1;
        // line is the index of the last link. It is -1 when no link has been given yet, so a card
        // before any link is refused, as is a card right after a tcp link.
        if (line < 0 || s->Links.at(line).Kind == LinkNetwork) {
            *error = QStringLiteral("card %1: give it after the serial or rs485 link it is on").arg(value);
            return false;
        }
        // Only the form of the code is checked; the card is stored by its text as given.
        if (!InnerCode::FromText(value)) {
            *error = QStringLiteral("card \"%1\" is not an inner code (eight numbers joined by '_')").arg(value);
            return false;
        }
        // Codes are compared as text across all links, not only the current one, so one code
        // cannot sit on two buses.
        for (const auto &known : std::as_const(s->LineCards)) {
            if (known.second == value) {
                *error = QStringLiteral("card %1 is given twice").arg(value);
                return false;
            }
        }
        // A serial link takes at most one card, so a second --card after the same serial link
        // fails; an rs485 link takes any number.
        if (s->Links.at(line).Kind == LinkSerial
            && std::any_of(s->LineCards.cbegin(), s->LineCards.cend(), [line](const auto &c) { return c.first == line; })) {
            *error = QStringLiteral("a serial line carries one card; several cards share an rs485 bus");
            return false;
        }
        // Stored as (index of the link in Links, code text), which is why a card must follow its
        // link.
        s->LineCards.append({int(line), value});
    } else if (key == QLatin1String("program-dir")) {
        s->ProgramDir = value;
    } else if (key == QLatin1String("token-file")) {
        s->TokenFile = value;
    } else if (key == QLatin1String("spool")) {
        s->SpoolDir = value;
    } else if (key == QLatin1String("net-delay")) {
        // The value is stored before its range is checked. A failure still ends the parse, and
        // Parse writes *out only on success.
        s->NetDelayMs = value.toInt(&ok);
        if (!ok || s->NetDelayMs < 0 || s->NetDelayMs > 10000) {
            *error = QStringLiteral("--net-delay takes 0..10000 ms, got \"%1\"").arg(value);
            return false;
        }
    } else if (key == QLatin1String("max-body-mb")) {
        const int mb = value.toInt(&ok);
        if (!ok || mb < 1 || mb > 1024) {
            *error = QStringLiteral("--max-body-mb takes 1..1024, got \"%1\"").arg(value);
            return false;
        }
        // Megabytes become bytes in 64-bit arithmetic: 1024 gives 1073741824.
        s->MaxBodyBytes = qint64(mb) * 1024 * 1024;
    } else if (key == QLatin1String("body-seconds")) {
        s->BodySeconds = value.toInt(&ok);
        if (!ok || s->BodySeconds < 1 || s->BodySeconds > 3600) {
            *error = QStringLiteral("--body-seconds takes 1..3600, got \"%1\"").arg(value);
            return false;
        }
    } else if (key == QLatin1String("max-queue")) {
        s->MaxQueue = value.toInt(&ok);
        if (!ok || s->MaxQueue < 1 || s->MaxQueue > 10000) {
            *error = QStringLiteral("--max-queue takes 1..10000, got \"%1\"").arg(value);
            return false;
        }
    } else {
        *error = QStringLiteral("unknown setting \"%1\"").arg(key);
        return false;
    }
    return true;
}

bool ReadSettingsFile(const QString &path, ServeSettings *s, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the settings file %1: %2").arg(path, f.errorString());
        return false;
    }
    // Every physical line is counted, skipped ones included, so the number in a message matches
    // the line in the file.
    int number = 0;
    while (!f.atEnd()) {
        ++number;
        // Each read takes at most 64 KiB, decoded as UTF-8 and trimmed, so indented lines and CRLF
        // endings are accepted.
        const QString line = QString::fromUtf8(f.readLine(64 * 1024)).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            *error = QStringLiteral("%1:%2: expected \"key = value\"").arg(path).arg(number);
            return false;
        }
        QString lineError;
        if (!ApplyOption(line.left(eq).trimmed(), line.mid(eq + 1).trimmed(), s, &lineError)) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(lineError);
            return false;
        }
    }
    return true;
}

} // namespace

// Uses $XDG_RUNTIME_DIR/signctl-serve when that variable names an existing folder. Otherwise it
// uses a folder in the temporary folder named with the user id, e.g. signctl-serve-1000 for uid
// 1000, so users of one machine get separate folders.
QString ServeSettings::DefaultSpoolDir()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists())
        return QDir(runtime).filePath(QStringLiteral("signctl-serve"));
    return QDir::temp().filePath(QStringLiteral("signctl-serve-%1").arg(getuid()));
}

// Everything is built in a local ServeSettings, and *out is assigned only after every check
// passes, so a failed parse leaves the caller's settings unchanged.
bool ServeSettings::Parse(const QStringList &arguments, ServeSettings *out, QString *error)
{
    ServeSettings s;
    // Only the first --settings is read, and it is read before any other argument, so command-line
    // values override the file wherever they appear.
    const qsizetype settingsAt = arguments.indexOf(QStringLiteral("--settings"));
    if (settingsAt >= 0) {
        if (settingsAt + 1 >= arguments.size()) {
            *error = QStringLiteral("--settings needs a file");
            return false;
        }
        if (!ReadSettingsFile(arguments.at(settingsAt + 1), &s, error))
            return false;
    }
    QList<LinkTarget> commandLineLinks;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString a = arguments.at(i);
        // Help does not stop parsing: later arguments are still checked, and a bad one still fails
        // the parse.
        if (a == QLatin1String("-h") || a == QLatin1String("--help")) {
            s.Help = true;
            continue;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            *error = QStringLiteral("unexpected argument \"%1\"").arg(a);
            return false;
        }
        // Every option except -h and --help takes exactly one value, the next argument.
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(a);
            return false;
        }
        const QString value = arguments.at(++i);
        // The file was already read above; here only its value is stepped over.
        if (a == QLatin1String("--settings"))
            continue;
        if (a == QLatin1String("--link")) {
            // Links on the command line replace those of the settings file,
            // with their cards.
            if (commandLineLinks.isEmpty()) {
                // Cards in the file refer to file links by index, so they are dropped with them.
                // Later --card options index into the new list.
                s.Links.clear();
                s.LineCards.clear();
            }
            if (!ApplyOption(QStringLiteral("link"), value, &s, error))
                return false;
            // commandLineLinks only records that a command-line link was seen, so the clearing
            // happens once, at the first --link.
            commandLineLinks.append(s.Links.last());
            continue;
        }
        if (!ApplyOption(a.mid(2), value, &s, error))
            return false;
    }
    // These checks are skipped for help, so --help works without any link.
    if (!s.Help) {
        if (s.Links.isEmpty()) {
            *error = QStringLiteral("--link is required: tcp:[ADDR:]PORT, serial:DEVICE[:BAUD] or rs485:DEVICE[:BAUD]");
            return false;
        }
        if (s.NeedsToken() && s.TokenFile.isEmpty()) {
            *error = QStringLiteral("--http %1 listens beyond this computer: give --token-file FILE")
                         .arg(s.HttpAddress.toString());
            return false;
        }
    }
    if (s.SpoolDir.isEmpty())
        s.SpoolDir = DefaultSpoolDir();
    // A relative spool path is resolved against the current working folder.
    s.SpoolDir = QFileInfo(s.SpoolDir).absoluteFilePath();
    *out = s;
    return true;
}

QString ServeSettings::HelpText()
{
    return QStringLiteral(
        "signctl serve - a local HTTP API that holds the card links\n"
        "\n"
        "Usage:\n"
        "  signctl serve --link LINK [--card CODE ...] [--link LINK ...] [options]\n"
        "  signctl serve --settings FILE [options]\n"
        "\n"
        "Links (--link, one or more):\n"
        "  tcp:[ADDR:]PORT         the card server the networked cards connect to (one)\n"
        "  serial:DEVICE[:BAUD]    one card on an RS-232 line\n"
        "  rs485:DEVICE[:BAUD]     cards on an RS-485 bus, addressed by their inner codes\n"
        "  --card CODE             a card on the serial line or bus given just before,\n"
        "                          by its inner code (e.g. 1_2_3_4_5_6_7_8); repeat it\n"
        "                          for every card of a bus. A line's card that is not\n"
        "                          given is found by asking the line.\n"
        "  BAUD is 9600 (default), 19200, 38400, 57600 or 115200.\n"
        "  On a line or a bus one conversation runs at a time: sends to its cards\n"
        "  wait for each other, and the cards are asked for their identity every\n"
        "  poll time while the line is free.\n"
        "\n"
        "Options:\n"
        "  --http [ADDR:]PORT      where the API listens (default 127.0.0.1:8950)\n"
        "  --token-file FILE       the bearer token; required for any address but loopback\n"
        "  --program-dir DIR       a signstudio program folder: its cards (listed offline\n"
        "                          until heard), NetDelayTime and PollTime\n"
        "  --net-delay MS          pause added after every item (default: NetDelayTime or 100)\n"
        "  --spool DIR             where uploads are kept while they are sent\n"
        "                          (default $XDG_RUNTIME_DIR/signctl-serve)\n"
        "  --max-body-mb N         largest request body (default 64)\n"
        "  --body-seconds N        time a client gets to send its request (default 60)\n"
        "  --max-queue N           sends that may wait for one card (default 100)\n"
        "  --settings FILE         read these settings from FILE (\"key = value\" lines,\n"
        "                          keys as the options without \"--\")\n"
        "\n"
        "The API is described at GET /v1/openapi.json.\n");
}
