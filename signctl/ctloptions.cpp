/*
 * Turns signctl's argument list into a CtlOptions in one pass. Each argument is either a
 * "--name[=value]" option, whose value is checked as soon as it is read, or a bare operand. After
 * the pass, the first operand picks the command, and the remaining checks depend on which command
 * it is. Numbers go through ReadNumber and text colours through ColourIndexOf; each writes a
 * one-line message into *error on failure. *out is written only when Parse returns true, so on any
 * error the caller's CtlOptions is left untouched.
 */
#include "signctl/ctloptions.h"

#include <QHash>

namespace {

// Order matters: a name's position plus one is its colour index, so "red" is 1 and "white" is 7.
const char *const ColourNames[] = {"red", "green", "yellow", "blue", "purple", "aqua", "white"};

// Accepts only text that converts to an int within min..max inclusive. On failure *out keeps its
// value, and the message names the option and quotes the text, e.g. --wait takes a number from 1
// to 86400, got "0".
bool ReadNumber(const QString &name, const QString &text, int min, int max, int *out, QString *error)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    if (!ok || value < min || value > max) {
        *error = QStringLiteral("--%1 takes a number from %2 to %3, got \"%4\"").arg(name).arg(min).arg(max).arg(text);
        return false;
    }
    *out = value;
    return true;
}

} // namespace

int CtlOptions::ColourIndexOf(const QString &text)
{
    // Case and surrounding spaces are ignored, so " Blue " gives 4.
    const QString t = text.trimmed().toLower();
    for (int i = 0; i < 7; ++i)
        if (t == QLatin1String(ColourNames[i]))
            return i + 1;
    // "cyan" is another name for aqua, index 6.
    if (t == QLatin1String("cyan"))
        return 6;
    bool ok = false;
    const int n = t.toInt(&ok);
    // Digits work too: "3" gives 3. "0", "8" or any other text gives 0, which callers treat as
    // unknown.
    return ok && n >= 1 && n <= 7 ? n : 0;
}

bool CtlOptions::Parse(const QStringList &arguments, CtlOptions *out, QString *error)
{
    static const QHash<QString, Command> commands = {
        {QStringLiteral("send"), Command::Send},     {QStringLiteral("play"), Command::Play},
        {QStringLiteral("stop"), Command::Stop},     {QStringLiteral("clock"), Command::Clock},
        {QStringLiteral("params"), Command::Params}, {QStringLiteral("cards"), Command::Cards},
        {QStringLiteral("help"), Command::Help},
    };
    // Options that take a value.
    static const QStringList valued = {
        QStringLiteral("card"),  QStringLiteral("link"),       QStringLiteral("wait"),
        QStringLiteral("program-dir"), QStringLiteral("text"), QStringLiteral("width"),
        QStringLiteral("height"), QStringLiteral("colour"),    QStringLiteral("color"),
        QStringLiteral("text-colour"), QStringLiteral("text-color"), QStringLiteral("text-size"),
        QStringLiteral("effect"), QStringLiteral("stay"),      QStringLiteral("net-delay"),
    };
    // Values go into a local copy first, which is copied to *out only on success.
    CtlOptions o;
    QStringList operands;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString arg = arguments.at(i);
        // Help anywhere in the list wins at once, so options not yet read are never checked.
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            o.What = Command::Help;
            *out = o;
            return true;
        }
        // Anything not starting with "--", including a bare "--", is an operand. A single-dash
        // word such as "-x" is therefore an operand and fails later as an unknown command or an
        // unexpected argument.
        if (!arg.startsWith(QLatin1String("--")) || arg == QLatin1String("--")) {
            operands.append(arg);
            continue;
        }
        QString name = arg.mid(2);
        QString value;
        bool hasValue = false;
        // "--wait=30" splits at the first '=' into the name "wait" and the value "30". An empty
        // value after '=' still counts as given.
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // --json is the only flag that takes no value.
        if (name == QLatin1String("json")) {
            if (hasValue) {
                *error = QStringLiteral("--json takes no value");
                return false;
            }
            o.Json = true;
            continue;
        }
        if (!valued.contains(name)) {
            *error = QStringLiteral("unknown option --%1 (see signctl --help)").arg(name);
            return false;
        }
        // Without '=' the next argument is the value, even if it starts with "--": "--text --json"
        // shows the text "--json" and does not set Json.
        if (!hasValue) {
            if (i + 1 >= arguments.size()) {
                *error = QStringLiteral("--%1 needs a value").arg(name);
                return false;
            }
            value = arguments.at(++i);
        }
        if (name == QLatin1String("card")) {
            o.Card = value.trimmed();
            if (o.Card.isEmpty()) {
                *error = QStringLiteral("--card needs an inner code or a card name");
                return false;
            }
        } else if (name == QLatin1String("link")) {
            // LinkTarget::Parse writes its own message into *error.
            if (!LinkTarget::Parse(value, &o.Link, error))
                return false;
            o.HasLink = true;
        } else if (name == QLatin1String("wait")) {
            if (!ReadNumber(name, value, 1, 86400, &o.WaitSeconds, error))
                return false;
        } else if (name == QLatin1String("program-dir")) {
            o.ProgramDir = value;
        } else if (name == QLatin1String("text")) {
            o.Text = value;
            o.HasText = true;
        } else if (name == QLatin1String("width")) {
            if (!ReadNumber(name, value, 8, 8192, &o.Width, error))
                return false;
        } else if (name == QLatin1String("height")) {
            if (!ReadNumber(name, value, 1, 8192, &o.Height, error))
                return false;
        } else if (name == QLatin1String("colour") || name == QLatin1String("color")) {
            // Both spellings report errors as --colour.
            if (!ReadNumber(QStringLiteral("colour"), value, 1, 3, &o.ColourPlanes, error))
                return false;
        } else if (name == QLatin1String("text-colour") || name == QLatin1String("text-color")) {
            // ColourIndexOf returns 0 for anything it does not know, which is the failure signal
            // here.
            o.TextColour = ColourIndexOf(value);
            if (o.TextColour == 0) {
                *error = QStringLiteral("--text-colour takes red, green, yellow, blue, purple, aqua, white or 1..7, got \"%1\"")
                             .arg(value);
                return false;
            }
        } else if (name == QLatin1String("text-size")) {
            if (!ReadNumber(name, value, 4, 512, &o.TextSize, error))
                return false;
        } else if (name == QLatin1String("effect")) {
            if (!ReadNumber(name, value, 0, 16, &o.Effect, error))
                return false;
        } else if (name == QLatin1String("stay")) {
            if (!ReadNumber(name, value, 0, 255, &o.Stay, error))
                return false;
        } else if (name == QLatin1String("net-delay")) {
            if (!ReadNumber(name, value, 0, 10000, &o.NetDelayMs, error))
                return false;
        }
    }
    // Options alone give no command.
    if (operands.isEmpty()) {
        *error = QStringLiteral("no command given: send, play, stop, clock, params or cards (see signctl --help)");
        return false;
    }
    // The first operand is the command; any others are its arguments.
    const QString command = operands.takeFirst();
    if (!commands.contains(command)) {
        *error = QStringLiteral("unknown command \"%1\": send, play, stop, clock, params or cards").arg(command);
        return false;
    }
    o.What = commands.value(command);
    // Help ignores any further operands and needs neither --link nor --card.
    if (o.What == Command::Help) {
        *out = o;
        return true;
    }
    // Only send takes an operand: the program file. A second operand, or any operand for another
    // command, is refused just below.
    if (o.What == Command::Send && !operands.isEmpty())
        o.ProgramFile = operands.takeFirst();
    if (!operands.isEmpty()) {
        *error = QStringLiteral("unexpected argument \"%1\"").arg(operands.first());
        return false;
    }
    // Every command except help needs --link.
    if (!o.HasLink) {
        *error = QStringLiteral("--link is needed: tcp:[ADDR:]PORT, serial:DEVICE[:BAUD] or rs485:DEVICE[:BAUD]");
        return false;
    }
    // cards lists what a link reaches, so it needs no --card and skips the send checks below.
    if (o.What == Command::Cards) {
        if (o.Link.Kind == LinkRs485) {
            *error = QStringLiteral("cards lists the cards of a tcp link or a serial line; an RS-485 bus needs --card");
            return false;
        }
        *out = o;
        return true;
    }
    if (o.Card.isEmpty()) {
        *error = QStringLiteral("--card is needed: the card's inner code (1_2_3_4_5_6_7_8) or its name");
        return false;
    }
    // A program file and --text exclude each other. With neither, --program-dir must be given;
    // --program-dir may also go with either one.
    if (o.What == Command::Send) {
        if (o.HasText && !o.ProgramFile.isEmpty()) {
            *error = QStringLiteral("give either a program file or --text, not both");
            return false;
        }
        if (!o.HasText && o.ProgramFile.isEmpty() && o.ProgramDir.isEmpty()) {
            *error = QStringLiteral("send needs a program file, --text or --program-dir");
            return false;
        }
        // Text made only of spaces is refused.
        if (o.HasText && o.Text.trimmed().isEmpty()) {
            *error = QStringLiteral("--text is empty: nothing to show");
            return false;
        }
    }
    // Width has a minimum of 8 and height a minimum of 1, so each is above zero only when given.
    // For example, --width 64 without --height fails here.
    if ((o.Width > 0) != (o.Height > 0)) {
        *error = QStringLiteral("--width and --height go together");
        return false;
    }
    *out = o;
    return true;
}
