#include "cardsetup/core/setupcli.h"

#include "common/net/adapterinfo.h"

#include "cardsetup/core/cardkeys.h"
#include "cardsetup/core/searchcountdown.h"
#include "cardsetup/core/setupengine.h"
#include "cardsetup/core/setupsettings.h"
#include "cardsetup/core/udpsocketendpoint.h"

#include "common/base/inifile.h"
#include "common/udp/ipv4address.h"
#include "common/udp/macaddress.h"
#include "common/udp/udpitem.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include <functional>

namespace {

constexpr int LocateMs = 3500;  // search broadcasts while looking for one card
constexpr int ReadMs = 3000;    // answer to an information request
constexpr int VerifyMs = SetupEngine::DelayMs + SetupEngine::ModyMs + 4000;

// Runs the event loop until done() holds or ms have passed; true when done.
bool WaitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    QEventLoop loop;
    while (!done()) {
        const qint64 left = ms - t.elapsed();
        if (left <= 0)
            return false;
        QTimer::singleShot(int(qMin<qint64>(left, 50)), &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QString NormalMac(const QString &text)
{
    QString t = text.trimmed().toUpper();
    t.replace(QLatin1Char('-'), QLatin1Char(':'));
    return t;
}

const char *MessageOf(const QString &key)
{
    if (key == QLatin1String("item_information_empty"))
        return "a setting of the card is empty or not known; give it with --set";
    if (key == QLatin1String("item_domain_too_long"))
        return "the server domain may have at most 63 characters";
    if (key == QLatin1String("item_domain_not_ascii"))
        return "the server domain may hold only ASCII characters";
    return "a value does not fit its field";
}

} // namespace

SetupCli::SetupCli(QTextStream &out, QTextStream &err)
    : m_out(out)
    , m_err(err)
{
}

bool SetupCli::Wanted(const QStringList &arguments)
{
    static const QStringList options = {QStringLiteral("--search"), QStringLiteral("--show"), QStringLiteral("--set"),
                                        QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("--json"),
                                        QStringLiteral("--bind"), QStringLiteral("--dhcp")};
    for (const QString &a : arguments.mid(1))
        for (const QString &o : options)
            if (a == o || a.startsWith(o + QLatin1Char('=')))
                return true;
    return false;
}

QString SetupCli::HelpText()
{
    QStringList lines = {
        QStringLiteral("Usage: cardsetup [options]"),
        QStringLiteral("Finds LED control cards on the local network segment, shows and changes their settings."),
        QStringLiteral("Without options the configuration window opens."),
        QString(),
        QStringLiteral("Commands (no window is created):"),
        QStringLiteral("  --search              search for 11 seconds and list the cards: MAC, IP, version, server IP"),
        QStringLiteral("  --show MAC|IP         read one card and print every setting as key=value"),
        QStringLiteral("  --set MAC|IP key=value ...  write settings, wait for the card to restart (8 s),"),
        QStringLiteral("                        read it back and check that it took them"),
        QStringLiteral("Options:"),
        QStringLiteral("  --json                machine-readable output of --search and --show"),
        QStringLiteral("  --bind ADDR           local IPv4 address to send from (default: this PC's address)"),
        QStringLiteral("  --broadcast ADDR      address of broadcasts (default 255.255.255.255)"),
        QStringLiteral("  --dhcp                the cards are DHCP models (also DHCP=1 in SysCfg.ini)"),
        QStringLiteral("  -h, --help            this text"),
        QString(),
        QStringLiteral("Settings for --set (as printed by --show):"),
    };
    lines += CardKeys::Help();
    lines += {
        QString(),
        QStringLiteral("Exit codes:"),
        QStringLiteral("  0  done; with --set the card took the new settings"),
        QStringLiteral("  1  network error: the local address cannot be bound or a packet cannot be sent"),
        QStringLiteral("  2  wrong command line, unknown setting or a value that does not fit"),
        QStringLiteral("  3  the card did not answer (not found by the search, or no reply to the read)"),
        QStringLiteral("  4  the card did not take the new settings (no answer after the restart, or other values)"),
    };
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int SetupCli::Fail(int code, const QString &text)
{
    m_err << "cardsetup: " << text << Qt::endl;
    return code;
}

int SetupCli::Run(const QStringList &arguments)
{
    QCommandLineParser p;
    p.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    const QCommandLineOption search(QStringLiteral("search"), QString());
    const QCommandLineOption show(QStringLiteral("show"), QString(), QStringLiteral("target"));
    const QCommandLineOption set(QStringLiteral("set"), QString(), QStringLiteral("target"));
    const QCommandLineOption json(QStringLiteral("json"), QString());
    const QCommandLineOption bind(QStringLiteral("bind"), QString(), QStringLiteral("address"));
    const QCommandLineOption broadcast(QStringLiteral("broadcast"), QString(), QStringLiteral("address"));
    const QCommandLineOption dhcp(QStringLiteral("dhcp"), QString());
    p.addOptions({help, search, show, set, json, bind, broadcast, dhcp});
    p.addPositionalArgument(QStringLiteral("settings"), QString());
    if (!p.parse(arguments))
        return Fail(ExitUsage, p.errorText() + QStringLiteral(" (see --help)"));
    if (p.isSet(help)) {
        m_out << HelpText();
        m_out.flush();
        return ExitOk;
    }
    const int commands = int(p.isSet(search)) + int(p.isSet(show)) + int(p.isSet(set));
    if (commands != 1)
        return Fail(ExitUsage, QStringLiteral("give one of --search, --show or --set (see --help)"));
    if (!p.isSet(set) && !p.positionalArguments().isEmpty())
        return Fail(ExitUsage, QStringLiteral("unexpected argument \"%1\"").arg(p.positionalArguments().first()));
    if (p.isSet(set) && p.positionalArguments().isEmpty())
        return Fail(ExitUsage, QStringLiteral("--set needs at least one key=value"));

    IniFile ini;
    ini.Load(SetupSettings::FileName());
    SetupSettings settings;
    const QString host = HostAddress();
    settings.Read(ini, host);
    m_cardColor = settings.CardColor;

    const QString local = p.isSet(bind) ? p.value(bind) : host;
    UdpSocketEndpoint endpoint;
    const QString bindError = endpoint.Bind(local, UdpItem::CardSetupPort, true);
    if (!bindError.isEmpty())
        return Fail(ExitNetwork, bindError + QStringLiteral(" (is cardsetup running already?)"));
    SetupEngine engine(&endpoint);
    engine.SetDhcpFeature(settings.DHCP == 1 || p.isSet(dhcp));
    engine.SetDeviceType(settings.DeviceType);
    engine.SetCardColor(settings.CardColor);
    if (p.isSet(broadcast)) {
        const QHostAddress address(p.value(broadcast));
        if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
            return Fail(ExitUsage, QStringLiteral("--broadcast takes an IPv4 address"));
        engine.SetBroadcastAddress(address);
    }

    if (p.isSet(search))
        return Search(engine, p.isSet(json));
    if (p.isSet(show))
        return Show(engine, p.value(show), p.isSet(json));
    return Set(engine, p.value(set), p.positionalArguments());
}

int SetupCli::Search(SetupEngine &engine, bool json)
{
    // Ends this step's connections to the engine with the step: the engine
    // outlives it and may still signal (late copies of a reply).
    QObject scope;
    bool failed = false;
    QObject::connect(&engine, &SetupEngine::SendFailed, &scope, [&failed] { failed = true; });
    engine.StartSearch();
    SearchCountdown countdown;
    countdown.Reset();
    bool closed = false;
    QTimer tick;
    tick.setInterval(SearchCountdown::TickMs);
    QObject::connect(&tick, &QTimer::timeout, [&] { closed = countdown.Tick() || closed; });
    tick.start();
    WaitFor([&] { return closed || failed; }, (SearchCountdown::Start + 2) * SearchCountdown::TickMs);
    engine.FinishSearch();
    if (failed)
        return Fail(ExitNetwork, QStringLiteral("cannot send the search broadcast to %1").arg(engine.BroadcastAddress().toString()));

    const QList<DeviceRow> &rows = engine.SearchList().Rows();
    const QList<DiscoveryRecord> &records = engine.SearchList().Records();
    if (json) {
        QJsonArray cards;
        for (int i = 0; i < rows.size(); ++i) {
            QJsonObject o;
            o.insert(QStringLiteral("number"), rows.at(i).Number);
            o.insert(QStringLiteral("name"), rows.at(i).Name);
            o.insert(QStringLiteral("mac"), rows.at(i).MacText);
            o.insert(QStringLiteral("ip"), rows.at(i).IpText);
            o.insert(QStringLiteral("version"), records.at(i).Version);
            o.insert(QStringLiteral("serverIp"), records.at(i).ServerIpText);
            cards.append(o);
        }
        m_out << QJsonDocument(cards).toJson(QJsonDocument::Indented);
    } else {
        m_out << QStringLiteral("%1  %2  %3  %4").arg(QStringLiteral("MAC"), -17).arg(QStringLiteral("IP"), -15)
                     .arg(QStringLiteral("VERSION"), -7).arg(QStringLiteral("SERVER IP"))
              << '\n';
        for (int i = 0; i < rows.size(); ++i)
            m_out << QStringLiteral("%1  %2  %3  %4").arg(rows.at(i).MacText, -17).arg(rows.at(i).IpText, -15)
                         .arg(records.at(i).Version, -7).arg(records.at(i).ServerIpText)
                  << '\n';
        m_out << rows.size() << " card(s) found" << '\n';
    }
    m_out.flush();
    return ExitOk;
}

int SetupCli::Read(SetupEngine &engine, const QString &target)
{
    const bool byMac = MacAddress::FromHexText(NormalMac(target)).Ok() && target.trimmed().size() == 17;
    const bool byIp = Ipv4Address::FromText(target).Ok();
    if (!byMac && !byIp)
        return Fail(ExitUsage, QStringLiteral("\"%1\" is neither a MAC address (00:A0:C0:01:02:03) nor an IPv4 address").arg(target));
    const QString wanted = byMac ? NormalMac(target) : Ipv4Address::FromText(target).Value.Text();
    const auto rowOfTarget = [&]() -> int {
        const QList<DeviceRow> &rows = engine.SearchList().Rows();
        for (int i = 0; i < rows.size(); ++i)
            if ((byMac ? rows.at(i).MacText : rows.at(i).IpText) == wanted)
                return i;
        return -1;
    };

    QObject scope; // see Search
    bool failed = false;
    QObject::connect(&engine, &SetupEngine::SendFailed, &scope, [&failed] { failed = true; });
    engine.StartSearch();
    engine.OnSendSpanTick();
    WaitFor([&] { return failed || rowOfTarget() >= 0; }, LocateMs);
    engine.FinishSearch();
    if (failed)
        return Fail(ExitNetwork, QStringLiteral("cannot send to the card (broadcast %1)").arg(engine.BroadcastAddress().toString()));
    const int row = rowOfTarget();
    if (row < 0)
        return Fail(ExitNotFound, QStringLiteral("no card %1 answered the search").arg(wanted));

    bool answered = false;
    QObject::connect(&engine, &SetupEngine::InfoReplyHandled, &scope, [&answered] { answered = true; });
    if (!engine.SelectRow(row))
        return Fail(ExitNetwork, QStringLiteral("cannot send the information request to %1").arg(wanted));
    if (!WaitFor([&] { return answered; }, ReadMs))
        return Fail(ExitNotFound, QStringLiteral("card %1 did not answer the information request").arg(wanted));
    // Later copies of the reply (several answers) settle before the values are used.
    WaitFor([] { return false; }, 100);
    return ExitOk;
}

int SetupCli::Show(SetupEngine &engine, const QString &target, bool json)
{
    const int read = Read(engine, target);
    if (read != ExitOk)
        return read;
    const QStringList lines = CardKeys::Show(engine.Form(), engine.DhcpFeature());
    if (json) {
        QJsonObject o;
        for (const QString &line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            o.insert(line.left(eq), line.mid(eq + 1));
        }
        m_out << QJsonDocument(o).toJson(QJsonDocument::Indented);
    } else {
        for (const QString &line : lines)
            m_out << line << '\n';
    }
    m_out.flush();
    return ExitOk;
}

int SetupCli::Set(SetupEngine &engine, const QString &target, const QStringList &assignments)
{
    // Check every assignment on a blank form first: nothing goes out for a typo.
    SettingsForm probe;
    for (const QString &a : assignments) {
        const QString error = CardKeys::Apply(probe, a, engine.DhcpFeature(), m_cardColor);
        if (!error.isEmpty())
            return Fail(ExitUsage, error);
    }
    const int read = Read(engine, target);
    if (read != ExitOk)
        return read;
    for (const QString &a : assignments)
        CardKeys::Apply(engine.Form(), a, engine.DhcpFeature(), m_cardColor);
    const QStringList wanted = CardKeys::Show(engine.Form(), engine.DhcpFeature());

    QObject scope; // see Search
    QString refused;
    bool sendFailed = false;
    QObject::connect(&engine, &SetupEngine::WriteRefused, &scope, [&refused](const SettingsForm::WriteResult &r) {
        refused = QString::fromLatin1(MessageOf(r.ErrorKey));
        if (!r.Value.isEmpty())
            refused += QStringLiteral(": \"%1\" (0 to %2)").arg(r.Value).arg(r.Max);
    });
    QObject::connect(&engine, &SetupEngine::SendFailed, &scope, [&sendFailed] { sendFailed = true; });
    bool verified = false, success = false;
    QObject::connect(&engine, &SetupEngine::Verified, &scope, [&](bool ok) {
        verified = true;
        success = ok;
    });
    if (!engine.Submit()) {
        if (!refused.isEmpty())
            return Fail(ExitUsage, refused);
        return Fail(ExitNetwork, QStringLiteral("cannot send the settings to the card"));
    }
    m_out << "Settings sent; waiting " << SetupEngine::DelayMs / 1000 << " s for the card to restart ..." << Qt::endl;
    if (!WaitFor([&] { return verified; }, VerifyMs))
        return Fail(ExitNotTaken, QStringLiteral("no verdict within the wait"));

    // Beyond the addresses the window compares, every value sent must be back.
    const QStringList now = CardKeys::Show(engine.Form(), engine.DhcpFeature());
    QStringList differ;
    for (int i = 0; i < wanted.size() && i < now.size(); ++i)
        if (wanted.at(i) != now.at(i))
            differ << QStringLiteral("%1 (card says %2)").arg(wanted.at(i), now.at(i).section(QLatin1Char('='), 1));
    if (!success || !differ.isEmpty()) {
        m_err << "cardsetup: the card did not take the new settings";
        if (!differ.isEmpty())
            m_err << ": " << differ.join(QStringLiteral(", "));
        m_err << Qt::endl;
        return ExitNotTaken;
    }
    m_out << "The card took the new settings." << Qt::endl;
    return ExitOk;
}
