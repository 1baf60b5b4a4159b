/*
 * Reads and writes the program's ini settings: communication mode and parameters, recent files,
 * server address, timings, groups, inner codes, registration and the stored cards, each card a
 * comma-separated line. CardLine::Parse and Format convert one card line both ways, stripping and
 * re-adding the program folder on the program file. ApplyFolderCodePage may reload the ini under
 * the stored code page, so values read before it came through the old one. CommParam02 holds the
 * port in network mode and the baud rate otherwise, and WorkPortStart, SetWorkPort, BaudRate and
 * ServerPort all read or write it.
 */
#include "signstudio/settings/appsettings.h"

#include "signstudio/lang/langtext.h"

#include "common/base/commatext.h"
#include "common/base/codepage.h"
#include "common/base/inifile.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Blanks become this mark before splitting, and the file field is turned back after it.
const QString BlankMark = QStringLiteral("?*");

int numberOr(const QString &text, int def)
{
    // Trims, then falls back to def for anything that is not a whole number, including empty text.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

} // namespace

bool CardLine::Parse(const QString &value, const QString &programFolder, CardLine *out)
{
    QString text = value.trimmed();
    text.replace(QLatin1Char(' '), BlankMark);
    const QStringList f = SplitCommaText(text);
    // Fewer than seven fields rejects the line; fields past the seventh are ignored.
    if (f.size() <= 6)
        return false;
    CardLine line;
    // Unreadable sizes default to 256 x 128.
    line.Width = numberOr(f.at(0), 256);
    line.Height = numberOr(f.at(1), 128);
    QString file = f.at(2);
    file.replace(BlankMark, QStringLiteral(" "));
    // A name that does not exist is tried with '/' separators, then, when relative, under
    // programFolder, which is prepended as is with no separator added.
    if (!file.isEmpty() && !QFileInfo::exists(file)) {
        // Files written on Windows name the folders with backslashes.
        QString native = file;
        native.replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (QFileInfo::exists(native))
            file = native;
        else if (QDir::isRelativePath(native))
            file = programFolder + native;
        // An absolute path stays as it is: putting the folder in front of it
        // would only make a second, wrong name.
    }
    line.ProgramFile = file;
    line.InnerCode = f.at(3);
    line.IpAddress = f.at(4);
    line.MacAddress = f.at(5);
    // An empty version is kept as "-1".
    line.Version = f.at(6).isEmpty() ? QStringLiteral("-1") : f.at(6);
    *out = line;
    return true;
}

QString CardLine::Format(const QString &programFolder) const
{
    QString file = ProgramFile;
    // Removing the program folder stores a relative name that Parse puts back under the folder.
    if (!programFolder.isEmpty() && file.startsWith(programFolder))
        file = file.mid(programFolder.size());
    // A comma or a quote in the name would split the line differently when
    // read back: such a name alone is written in quotes.
    if (file.contains(QLatin1Char(',')) || file.startsWith(QLatin1Char('"')))
        file = QLatin1Char('"') + QString(file).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
    // Fields go out in the order Parse reads them; only the file name is ever quoted.
    return QString::number(Width) + QLatin1Char(',') + QString::number(Height) + QLatin1Char(',') + file
           + QLatin1Char(',') + InnerCode + QLatin1Char(',') + IpAddress + QLatin1Char(',') + MacAddress
           + QLatin1Char(',') + Version;
}

QByteArray TAppSettings::ApplyFolderCodePage(IniFile &ini)
{
    const QByteArray stored = ini.ReadString(QStringLiteral("CodePage"), QStringLiteral("CodePage")).toLatin1();
    // Only GBK and Big5 count as a stored choice; any other value is treated like none.
    if (stored != "GBK" && stored != "Big5")
        return CodePage::SystemName(); // first start: the locale's, stored at exit
    // The ini is reloaded so its text is decoded again with the stored code page; an ini without a
    // file name cannot be reloaded.
    if (stored != CodePage::SystemName()) {
        CodePage::SetOverride(stored);
        if (!ini.FileName().isEmpty())
            ini.Load(ini.FileName());
    }
    return stored;
}

int TAppSettings::ClampPollTime(int seconds)
{
    // 5 becomes 30 and 1500 becomes 999; applied on both Read and Write.
    return qBound(30, seconds, 999);
}

void TAppSettings::Read(const IniFile &ini, const QString &hostAddress)
{
    const QString storedMode = ini.ReadString(QStringLiteral("CommSet"), QStringLiteral("CommMode"));
    CommParam01 = ini.ReadString(QStringLiteral("CommSet"), QStringLiteral("CommParam01"));
    // CommParam01 must be read first: when it is empty the mode is network whatever the stored
    // text says.
    CommMode = CommModeOf(CommParam01, storedMode);
    CommParam02 = ini.ReadString(QStringLiteral("CommSet"), QStringLiteral("CommParam02"));
    LgType = ini.ReadInteger(QStringLiteral("LgType"), QStringLiteral("LgType"), 1);
    RecentFiles = ini.SectionKeys(QStringLiteral("PrgFilePathList"));
    ServerIP = ini.ReadString(QStringLiteral("ServerIP"), QStringLiteral("ServerIP"), hostAddress);
    // The subnet mask is fixed, not read from the ini.
    SubnetMask = QStringLiteral("255.255.255.0");
    NetDelayTime = ini.ReadInteger(QStringLiteral("NetDelayTime"), QStringLiteral("NetDelayTime"), 100);
    PollTime = ClampPollTime(ini.ReadInteger(QStringLiteral("PollTime"), QStringLiteral("PollTime"), 30));
    GroupNames = SplitCommaText(ini.ReadString(QStringLiteral("GroupName"), QStringLiteral("GroupName")));
    IsSendAll = ini.ReadBool(QStringLiteral("IsSendAll"), QStringLiteral("IsSendAll"), false);
    // The key is spelled "IsOPenSearch" in both Read and Write; the two must stay matched.
    IsOpenSearch = ini.ReadBool(QStringLiteral("IsOPenSearch"), QStringLiteral("IsOPenSearch"), true);
    IsShowMulNetCard = ini.ReadBool(QStringLiteral("IsShowMulNetCard"), QStringLiteral("IsShowMulNetCard"), true);
    IsShowTips = ini.ReadBool(QStringLiteral("IsShowTips"), QStringLiteral("IsShowTips"), false);
    InnerCodes = ReadInnerCodes(ini);
    // -1 when the ini holds no card limit.
    RegistrationMaxCards = ini.ReadInteger(QStringLiteral("Registration"), QStringLiteral("MaxCards"), -1);
    RegistrationAddresses = ini.ReadString(QStringLiteral("Registration"), QStringLiteral("Addresses"));
}

QStringList TAppSettings::ReadInnerCodes(const IniFile &ini)
{
    QStringList codes;
    // Keys I1, I2, ... are read until the first missing one, so codes after a gap are not read.
    for (int i = 1;; ++i) {
        const QString key = QStringLiteral("I%1").arg(i);
        if (!ini.ValueExists(QStringLiteral("InnerCodes"), key))
            break;
        codes.append(ini.ReadString(QStringLiteral("InnerCodes"), key));
    }
    return codes;
}

LinkKind TAppSettings::CommModeOf(const QString &commParam01, const QString &storedText)
{
    if (commParam01.isEmpty())
        return LinkNetwork;
    // Stored "485" gives RS-485; any other text gives serial.
    return storedText == QLatin1String("485") ? LinkRs485 : LinkSerial;
}

QString TAppSettings::CommModeLabel(LinkKind mode)
{
    switch (mode) {
    case LinkRs485: return QStringLiteral("485");
    case LinkSerial: return LangText(TextKind::Messages, QStringLiteral("comm_param_serial_port"));
    case LinkNetwork: break;
    }
    // Network, and any value outside the switch, ends here.
    return LangText(TextKind::Messages, QStringLiteral("comm_param_network"));
}

int TAppSettings::WorkPortStart() const
{
    if (!IsNetworkMode())
        return DefaultServerPort;
    // An empty parameter reads as 8900; a value outside 1..65535 falls back to DefaultServerPort.
    const int port = numberOr(CommParam02.isEmpty() ? QStringLiteral("8900") : CommParam02, DefaultServerPort);
    return port >= 1 && port <= 65535 ? port : DefaultServerPort;
}

void TAppSettings::SetWorkPort(int port)
{
    WorkPort = port;
    // In network mode the port also goes into CommParam02 so Write stores it; other modes keep
    // their baud rate there.
    if (IsNetworkMode())
        CommParam02 = QString::number(port);
}

int TAppSettings::BaudRate() const
{
    // The same parameter as ServerPort; which one applies is the caller's choice by mode.
    return CommParam02.isEmpty() ? DefaultBaudRate : numberOr(CommParam02, DefaultBaudRate);
}

int TAppSettings::ServerPort() const
{
    return CommParam02.isEmpty() ? DefaultServerPort : numberOr(CommParam02, DefaultServerPort);
}

QList<StoredCard> TAppSettings::ReadCards(const IniFile &ini, const QString &programFolder)
{
    QList<StoredCard> cards;
    const QStringList lines = ini.SectionValues(QStringLiteral("CardsInfo"));
    for (const QString &line : lines) {
        // Lines are name=value split at the first '='; lines without one, or whose value Parse
        // rejects, are dropped.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        StoredCard card;
        card.Name = line.left(eq);
        if (CardLine::Parse(line.mid(eq + 1), programFolder, &card.Line))
            cards.append(card);
    }
    return cards;
}

void TAppSettings::Write(IniFile &ini, const QList<StoredCard> &cards, int lgType,
                         const QString &programFolder) const
{
    // Erasing first keeps removed files and cards from lingering; recent files are stored as keys
    // with empty values, which Read collects with SectionKeys.
    ini.EraseSection(QStringLiteral("PrgFilePathList"));
    for (const QString &path : RecentFiles)
        ini.WriteString(QStringLiteral("PrgFilePathList"), path, QString());
    ini.EraseSection(QStringLiteral("CardsInfo"));
    for (const StoredCard &card : cards)
        ini.WriteString(QStringLiteral("CardsInfo"), card.Name, card.Line.Format(programFolder));
    ini.WriteString(QStringLiteral("CommSet"), QStringLiteral("CommMode"), CommModeLabel(CommMode));
    ini.WriteString(QStringLiteral("CommSet"), QStringLiteral("CommParam01"), CommParam01);
    ini.WriteString(QStringLiteral("CommSet"), QStringLiteral("CommParam02"), CommParam02);
    ini.WriteString(QStringLiteral("GroupName"), QStringLiteral("GroupName"), JoinCommaText(GroupNames));
    ini.WriteInteger(QStringLiteral("NetDelayTime"), QStringLiteral("NetDelayTime"), NetDelayTime);
    ini.WriteInteger(QStringLiteral("PollTime"), QStringLiteral("PollTime"), ClampPollTime(PollTime));
    ini.WriteBool(QStringLiteral("IsSendAll"), QStringLiteral("IsSendAll"), IsSendAll);
    ini.WriteBool(QStringLiteral("IsOPenSearch"), QStringLiteral("IsOPenSearch"), IsOpenSearch);
    // The language is written from the lgType argument, not from the LgType field.
    ini.WriteInteger(QStringLiteral("LgType"), QStringLiteral("LgType"), lgType);
    ini.WriteBool(QStringLiteral("IsShowMulNetCard"), QStringLiteral("IsShowMulNetCard"), IsShowMulNetCard);
    ini.WriteString(QStringLiteral("ServerIP"), QStringLiteral("ServerIP"), ServerIP);
    // An empty CodePageName writes the system name, so the next ApplyFolderCodePage finds it
    // stored.
    ini.WriteString(QStringLiteral("CodePage"), QStringLiteral("CodePage"),
                    QString::fromLatin1(CodePageName.isEmpty() ? CodePage::SystemName() : CodePageName));
}

void TAppSettings::WriteShowTips(IniFile &ini, bool value)
{
    // Written alone here, since Write leaves IsShowTips out.
    ini.WriteBool(QStringLiteral("IsShowTips"), QStringLiteral("IsShowTips"), value);
}
