/*
 * Maps each command-line setting name to a SettingsForm field through one static table that gives
 * the field, how its value is stored, the words a list takes and a help text. Show walks the table
 * to print key=value lines from the form. Apply finds one key by name, then parses and writes its
 * value. For list settings the form holds a position, which the table turns into a word and back.
 * Keys that DhcpOnly marks are left out of Show and refused by Apply unless the DHCP feature is
 * on.
 */
#include "cardsetup/core/cardkeys.h"

#include "common/udp/ipv4address.h"

namespace {

// Decides how a value is read and written: edit text, dotted address, combo position, or one of
// three radio or checkbox choices.
enum class Kind { Number, Address, List, Text, CfgMode, DnsMode, ServerBy };

struct Key
{
    const char *Name;
    Kind Type;
    int Field;             // edit (first edit of an address) or combo
    QStringList Values;    // list entries by position
    const char *Help;
};

// Inclusive number words: Range(1, 3) gives "1", "2", "3", so list position 0 holds "1".
QStringList Range(int from, int to)
{
    QStringList v;
    for (int i = from; i <= to; ++i)
        v << QString::number(i);
    return v;
}

const QList<Key> &Keys()
{
    using F = SettingsForm;
    // Built once on first call; this order is the order of Show and Help, and Apply uses the first
    // entry with a matching name.
    static const QList<Key> keys = {
        {"width", Kind::Number, F::edtPLen, {}, "pixels, 0-65535"},
        {"height", Kind::Number, F::edtPHeight, {}, "pixels, 0-65535"},
        {"colour", Kind::List, F::cmdPClor, Range(1, 3), "1 single, 2 dual, 3 three colours (with CardColor=3)"},
        {"scan", Kind::List, F::cmdScan, Range(0, 14), "scan mode, list position 0-14 (12-14 static scan)"},
        {"day-brightness", Kind::List, F::cmdDLamp, Range(0, 7), "0 brightest - 7 darkest"},
        {"night-brightness", Kind::List, F::cmdNLamp, Range(0, 7), "0 brightest - 7 darkest"},
        {"oe", Kind::List, F::cmdOE, Range(1, 2), "OE signal: 1 not inverted, 2 inverted"},
        {"data-polarity", Kind::List, F::cmdDataBit, Range(1, 2), "1 not inverted, 2 inverted"},
        {"display-content", Kind::List, F::cmdSContent, Range(1, 2), "1 not inverted, 2 inverted"},
        {"clock", Kind::List, F::cmdCF, {QStringLiteral("12M"), QStringLiteral("8M"), QStringLiteral("6M")}, "clock frequency: 12M, 8M, 6M"},
        {"row-order", Kind::List, F::cmdRowOrder, {QStringLiteral("normal"), QStringLiteral("plus1"), QStringLiteral("reverse"), QStringLiteral("no138")}, "normal, plus1, reverse, no138"},
        {"empty-display", Kind::List, F::cmdEmptyDisplay, {QStringLiteral("black"), QStringLiteral("welcome")}, "black, welcome"},
        {"interface", Kind::List, F::cmdComm, {QStringLiteral("client"), QStringLiteral("server"), QStringLiteral("serial")}, "client, server, serial"},
        {"baud", Kind::List, F::cmdBaud, {QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400"), QStringLiteral("57600"), QStringLiteral("115200")}, "9600, 19200, 38400, 57600, 115200"},
        {"net-speed", Kind::List, F::cmdRate, {QStringLiteral("10M"), QStringLiteral("100M")}, "10M (forced), 100M"},
        {"conversion", Kind::List, F::cmdTrans, Range(0, 3), "display conversion 0-3 (0 none)"},
        {"rs485-address", Kind::List, F::cmd485Addr, Range(1, 99), "1-99"},
        {"ip", Kind::Address, F::edtIP1, {}, "card IP address"},
        {"mask", Kind::Address, F::edtC1, {}, "subnet mask"},
        {"gateway", Kind::Address, F::edtGate1, {}, "default gateway"},
        {"server-ip", Kind::Address, F::edtDIP1, {}, "server IP address"},
        {"server-port", Kind::Number, F::edtDPort, {}, "0-65535"},
        {"config", Kind::CfgMode, 0, {QStringLiteral("manual"), QStringLiteral("dhcp")}, "manual, dhcp (DHCP models)"},
        {"dns-mode", Kind::DnsMode, 0, {QStringLiteral("auto"), QStringLiteral("manual")}, "auto, manual (DHCP models)"},
        {"dns", Kind::Address, F::edtDNS1, {}, "DNS server (DHCP models, with dns-mode=manual)"},
        {"server-by", Kind::ServerBy, 0, {QStringLiteral("ip"), QStringLiteral("domain")}, "ip, domain (DHCP models)"},
        {"domain", Kind::Text, F::edtDomain, {}, "server domain, ASCII, at most 63 characters (DHCP models)"},
    };
    return keys;
}

// Case-insensitive, so "Welcome" finds position 1 of black, welcome; -1 when absent.
int Position(const QStringList &values, const QString &value)
{
    for (int i = 0; i < values.size(); ++i)
        if (values.at(i).compare(value, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Settings that are shown and accepted only with the DHCP feature: the three mode choices, the
// domain edit and the DNS address.
bool DhcpOnly(const Key &k)
{
    return k.Type == Kind::CfgMode || k.Type == Kind::DnsMode || k.Type == Kind::ServerBy
        || k.Field == SettingsForm::edtDomain || (k.Type == Kind::Address && k.Field == SettingsForm::edtDNS1);
}

QString ValueOf(const Key &k, const SettingsForm &f)
{
    switch (k.Type) {
    case Kind::Number:
    case Kind::Text:
        return f[SettingsForm::Edit(k.Field)];
    case Kind::Address:
        return f.AddressText(SettingsForm::Edit(k.Field));
    case Kind::List: {
        // An out-of-range combo position such as -1 shows as an empty value instead of indexing
        // past the list.
        const int pos = f[SettingsForm::Combo(k.Field)];
        return pos >= 0 && pos < k.Values.size() ? k.Values.at(pos) : QString();
    }
    case Kind::CfgMode:
        // A configuration that is neither the DHCP value nor the manual value shows as "software".
        return f.rGCfg == SettingsForm::CfgDhcp ? k.Values.at(1) : f.rGCfg == SettingsForm::CfgManual ? k.Values.at(0) : QStringLiteral("software");
    case Kind::DnsMode:
        return k.Values.at(f.cbDNSAddr ? 1 : 0);
    case Kind::ServerBy:
        return k.Values.at(f.rBtnServerDomain ? 1 : 0);
    }
    return QString();
}

} // namespace

QStringList CardKeys::Show(const SettingsForm &form, bool dhcpFeature)
{
    QStringList lines;
    // MAC, version and inner code come from read-only labels and are always listed first; they
    // have no table entry, so Apply rejects them as unknown.
    lines << QStringLiteral("mac=") + form.Labels[SettingsForm::lbMACAddr]
          << QStringLiteral("version=") + form.Labels[SettingsForm::lbVersion]
          << QStringLiteral("inner-code=") + form.Labels[SettingsForm::lbInnCode];
    for (const Key &k : Keys())
        if (dhcpFeature || !DhcpOnly(k))
            lines << QString::fromLatin1(k.Name) + QLatin1Char('=') + ValueOf(k, form);
    return lines;
}

QString CardKeys::Apply(SettingsForm &form, const QString &assignment, bool dhcpFeature, int cardColor)
{
    const qsizetype eq = assignment.indexOf(QLatin1Char('='));
    // -1 means there is no '=' and 0 means an empty key name; both are rejected before lookup.
    if (eq <= 0)
        return QStringLiteral("\"%1\" is not key=value").arg(assignment);
    // Both sides are trimmed, so " width = 64 " sets width to 64; key names must match case
    // exactly, while list words need not.
    const QString name = assignment.left(eq).trimmed();
    const QString value = assignment.mid(eq + 1).trimmed();
    for (const Key &k : Keys()) {
        if (name != QLatin1String(k.Name))
            continue;
        if (DhcpOnly(k) && !dhcpFeature)
            return QStringLiteral("%1 is a setting of DHCP models; switch the DHCP feature on (--dhcp)").arg(name);
        const QString bad = QStringLiteral("%1 takes %2, not \"%3\"").arg(name, QString::fromLatin1(k.Help), value);
        switch (k.Type) {
        case Kind::Number: {
            bool ok = false;
            // toUInt fails on signs and non-digits, and values above 65535 are refused; the number
            // is stored normalized, so "007" becomes "7".
            const uint v = value.toUInt(&ok);
            if (!ok || v > 0xFFFF)
                return bad;
            form[SettingsForm::Edit(k.Field)] = QString::number(v);
            return QString();
        }
        case Kind::Text:
            form[SettingsForm::Edit(k.Field)] = value;
            return QString();
        case Kind::Address: {
            const CodecResult<Ipv4Address> a = Ipv4Address::FromText(value);
            if (!a.Ok())
                return bad;
            // Stores the parsed address's own text, not the input as typed.
            form.SetAddress(SettingsForm::Edit(k.Field), a.Value.Text());
            return QString();
        }
        case Kind::List: {
            const int pos = Position(k.Values, value);
            // The upper bound comes from the form's item count for this combo and card colour, not
            // from the table, so a word in the list can still be refused.
            if (pos < 0 || pos >= SettingsForm::ItemCount(SettingsForm::Combo(k.Field), cardColor))
                return bad;
            form[SettingsForm::Combo(k.Field)] = pos;
            return QString();
        }
        case Kind::CfgMode:
        case Kind::DnsMode:
        case Kind::ServerBy: {
            const int pos = Position(k.Values, value);
            if (pos < 0)
                return bad;
            // The word's position is stored directly as the configuration value.
            if (k.Type == Kind::CfgMode)
                form.rGCfg = pos;
            else if (k.Type == Kind::DnsMode)
                form.cbDNSAddr = pos == 1;
            else {
                // Both radio flags are set so that exactly one of them is on.
                form.rBtnServerDomain = pos == 1;
                form.rBtnServerIP = pos == 0;
            }
            return QString();
        }
        }
    }
    // Reached only when no table entry has that name.
    return QStringLiteral("unknown setting \"%1\" (see --help)").arg(name);
}

QStringList CardKeys::Help()
{
    QStringList lines;
    for (const Key &k : Keys())
        lines << QStringLiteral("  %1  %2").arg(QString::fromLatin1(k.Name), -18).arg(QString::fromLatin1(k.Help));
    return lines;
}
