/*
 * Checks that TAppSettings reads the settings file, clamps and derives values from it, and writes
 * it back. It also covers the per-card line codec CardLine and the folder code page handling. Most
 * tests call Read, inspect the fields, then call Write into an IniFile and compare the result with
 * reference bytes under SIGN_TEST_DATA_DIR, so the key order and formatting are checked too.
 * Folder is the program folder that every parse and format gets, and relative program files
 * resolve against it.
 */
#include "tests/signstudio/app/tst_suites.h"

#include "common/base/codepage.h"
#include "common/base/inifile.h"
#include "signstudio/settings/appsettings.h"
#include "signstudio/lang/langtext.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Returns an empty array when the file cannot be opened, so a missing reference file shows up as a
// mismatch or fails the isEmpty check rather than aborting.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parses bytes held in memory, with no file behind them, so the same object can be read, written
// and turned back into bytes by ToBytes.
IniFile iniFrom(const QByteArray &bytes)
{
    IniFile ini;
    ini.Parse(bytes);
    return ini;
}

// The trailing slash matters: expected paths are built by plain concatenation and by replacing "@"
// with Folder.
const QString Folder = QStringLiteral("/opt/signstudio/");

} // namespace

// An empty IniFile gives the defaults checked below. The second argument of Read becomes ServerIP
// because the file has none. Writing with no cards must match the reference file byte for byte,
// which pins down the section order.
void TestAppSettings::defaultsWrittenInOrder()
{
    SetLanguage(true, 2); // the labels are written in the current language
    IniFile ini;
    TAppSettings s;
    s.Read(ini, QStringLiteral("192.168.1.20"));
    QCOMPARE(s.LgType, 1);
    QCOMPARE(s.PollTime, 30);
    QCOMPARE(s.NetDelayTime, 100);
    QVERIFY(s.IsOpenSearch);
    QVERIFY(s.IsShowMulNetCard);
    QVERIFY(!s.IsSendAll);
    QVERIFY(!s.IsShowTips);
    QCOMPARE(s.ServerIP, QString("192.168.1.20"));
    QVERIFY(s.IsNetworkMode());
    QCOMPARE(s.WorkPortStart(), 8900);
    // The port passed to SetWorkPort is stored in CommParam02 only in network mode (see commMode),
    // so here it ends up in the written file.
    s.SetWorkPort(8900);
    s.Write(ini, {}, 2, Folder);
    QCOMPARE(ini.ToBytes(), readFile(QStringLiteral(SIGN_TEST_DATA_DIR "/setcfg_defaults/SetCfg.ini")));
}

void TestAppSettings::roundTripKeepsEverything()
{
    SetLanguage(true, 2); // the labels are written in the current language
    const QByteArray in = readFile(QStringLiteral(SIGN_TEST_DATA_DIR "/setcfg_roundtrip/in.ini"));
    QVERIFY(!in.isEmpty());
    IniFile ini = iniFrom(in);
    TAppSettings s;
    s.Read(ini, QStringLiteral("unused"));
    QCOMPARE(s.PollTime, 30);
    QCOMPARE(s.NetDelayTime, 250);
    QCOMPARE(s.GroupNames, (QStringList{"Hall", "Gate"}));
    QCOMPARE(s.RecentFiles, (QStringList{"/srv/shows/a.prg", "/srv/shows/b.prg"}));
    QCOMPARE(s.InnerCodes, (QStringList{"1_2_3_4_5_6_7_8", "0_0_0_0_0_0_0_1"}));
    QVERIFY(s.IsSendAll);
    QVERIFY(!s.IsOpenSearch);
    QVERIFY(!s.IsShowMulNetCard);
    QVERIFY(s.IsShowTips);
    QCOMPARE(s.ServerIP, QString("10.0.0.7"));

    // "COM1" with the mode "Network" is a serial port.
    QCOMPARE(s.CommMode, LinkSerial);
    QVERIFY(!s.IsNetworkMode());
    // In serial mode WorkPortStart still reports 8900, and SetWorkPort leaves CommParam02 alone
    // because there it holds the baud rate.
    QCOMPARE(s.WorkPortStart(), 8900);
    s.SetWorkPort(8900);
    QCOMPARE(s.CommParam02, QString("19200")); // the baud rate is not touched
    QCOMPARE(s.BaudRate(), 19200);

    // ReadCards is a separate static step that parses the cards section line by line with
    // CardLine::Parse. Only the cards it returns are written back by Write.
    const QList<StoredCard> cards = TAppSettings::ReadCards(ini, Folder);
    QCOMPARE(cards.size(), 2); // the short line is dropped
    s.Write(ini, cards, 2, Folder);
    QCOMPARE(QString::fromLatin1(ini.ToBytes()),
             QString::fromLatin1(readFile(QStringLiteral(SIGN_TEST_DATA_DIR "/setcfg_roundtrip/out.ini"))));
}

// Below the range falls back to 30, above it is cut to 999, and 999 itself is kept. Text that is
// not a number and a missing key also give 30.
void TestAppSettings::pollTimeClamped_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("used");
    QTest::newRow("too small") << QByteArray("5") << 30;
    QTest::newRow("too large") << QByteArray("5000") << 999;
    QTest::newRow("in range") << QByteArray("45") << 45;
    QTest::newRow("upper edge") << QByteArray("999") << 999;
    QTest::newRow("not a number") << QByteArray("abc") << 30;
    QTest::newRow("missing") << QByteArray() << 30;
}

void TestAppSettings::pollTimeClamped()
{
    QFETCH(QByteArray, stored);
    QFETCH(int, used);
    // The "missing" row passes a null array, which yields a file with no PollTime section at all
    // rather than an empty value.
    IniFile ini = iniFrom(stored.isNull() ? QByteArray() : "[PollTime]\r\nPollTime=" + stored + "\r\n");
    TAppSettings s;
    s.Read(ini, QString());
    QCOMPARE(s.PollTime, used);
    // Write stores the clamped value, so a bad value on disk is replaced at the next save.
    s.Write(ini, {}, 2, Folder);
    QCOMPARE(ini.ReadString("PollTime", "PollTime"), QString::number(used));
}

// Fields are width, height, program file, inner code, IP, MAC and version. Backslashes become
// slashes, a relative file gets Folder in front, and an empty version reads as "-1". Width and
// height that are not numbers read as 256 and 128. Fewer than seven fields fail, and fields after
// the seventh are ignored.
void TestAppSettings::cardLine_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QString>("programFile"); // "@" stands for the program folder
    QTest::addColumn<QString>("innerCode");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("version");

    QTest::newRow("trailing comma")
        << "256,128,prgFiles\\A.prg,1_2_3_4_5_6_7_8,,," << true << 256 << 128
        << "@prgFiles/A.prg" << "1_2_3_4_5_6_7_8" << "" << "" << "-1";
    QTest::newRow("blank in relative file")
        << "64,32,my show.prg,1_1_1_1_1_1_1_1,192.168.1.9,00:11:22:33:44:55,56" << true << 64 << 32
        << "@my show.prg" << "1_1_1_1_1_1_1_1" << "192.168.1.9" << "00:11:22:33:44:55" << "56";
    QTest::newRow("outside the folder")
        << "96,16,/srv/shows/gate.prg,9_9_9_9_9_9_9_9,,,54" << true << 96 << 16
        << "/srv/shows/gate.prg" << "9_9_9_9_9_9_9_9" << "" << "" << "54";
    QTest::newRow("numbers missing")
        << "x,,a.prg,1,2,3,4" << true << 256 << 128 << "@a.prg" << "1" << "2" << "3" << "4";
    QTest::newRow("six fields") << "256,128,a.prg,1,2,3" << false << 0 << 0 << "" << "" << "" << "" << "";
    QTest::newRow("empty") << "" << false << 0 << 0 << "" << "" << "" << "" << "";
    QTest::newRow("extra fields ignored")
        << "10,20,a.prg,1,2,3,4,5,6" << true << 10 << 20 << "@a.prg" << "1" << "2" << "3" << "4";
}

void TestAppSettings::cardLine()
{
    QFETCH(QString, value);
    QFETCH(bool, valid);
    CardLine line;
    QCOMPARE(CardLine::Parse(value, Folder, &line), valid);
    if (!valid)
        return;
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QString, programFile);
    QFETCH(QString, innerCode);
    QFETCH(QString, ip);
    QFETCH(QString, mac);
    QFETCH(QString, version);
    // The folder is put in at run time so that the table holds only the relative part.
    programFile.replace(QLatin1Char('@'), Folder);
    QCOMPARE(line.Width, width);
    QCOMPARE(line.Height, height);
    QCOMPARE(line.ProgramFile, programFile);
    QCOMPARE(line.InnerCode, innerCode);
    QCOMPARE(line.IpAddress, ip);
    QCOMPARE(line.MacAddress, mac);
    QCOMPARE(line.Version, version);
}

// Parse runs first, then the old current folder is restored before ok is checked. Otherwise a
// failing check would leave later tests inside dir, which is removed at scope end.
void TestAppSettings::cardLineKeepsExistingRelativeFile()
{
    // A relative name that exists from the current folder is used as it is.
    QTemporaryDir dir;
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QFile f(QStringLiteral("a b.prg"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    CardLine line;
    const bool ok = CardLine::Parse(QStringLiteral("1,2,a b.prg,c,d,e,f"), Folder, &line);
    QDir::setCurrent(old);
    QVERIFY(ok);
    QCOMPARE(line.ProgramFile, QString("a b.prg"));
}

// Inside Folder the file is written relative, outside it stays absolute, and version comes out as
// -1. A comma in the name, or a quote at its start after the folder is taken off, quotes the field
// and doubles inner quotes. A quote elsewhere is written unquoted.
void TestAppSettings::cardLineWrittenRelative_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("written");
    QTest::newRow("inside") << Folder + "prgFiles/my show.prg" << "1,2,prgFiles/my show.prg,c,d,e,-1";
    QTest::newRow("outside") << "/srv/x.prg" << "1,2,/srv/x.prg,c,d,e,-1";
    QTest::newRow("none") << "" << "1,2,,c,d,e,-1";
    QTest::newRow("comma in the name") << Folder + "prgFiles/a,b c.prg" << "1,2,\"prgFiles/a,b c.prg\",c,d,e,-1";
    QTest::newRow("leading quote") << "/srv/\"x\".prg" << "1,2,/srv/\"x\".prg,c,d,e,-1";
    QTest::newRow("quote first") << Folder + "\"q.prg" << "1,2,\"\"\"q.prg\",c,d,e,-1";
}

void TestAppSettings::cardLineWrittenRelative()
{
    QFETCH(QString, file);
    QFETCH(QString, written);
    CardLine line;
    line.Width = 1;
    line.Height = 2;
    line.ProgramFile = file;
    line.InnerCode = "c";
    line.IpAddress = "d";
    line.MacAddress = "e";
    QCOMPARE(line.Format(Folder), written);
    // and it reads back into the same file
    CardLine back;
    QVERIFY(CardLine::Parse(written, Folder, &back));
    if (!file.isEmpty())
        QCOMPARE(back.ProgramFile, file);
}

// The kind depends on both the mode text and CommParam01: a mode of "Network" with "COM1" is
// serial, and "485" without a port falls back to network. Labels in either language are
// recognised. WorkPortStart reads CommParam02 only in network mode, with 8900 for an empty or
// non-numeric value.
void TestAppSettings::commMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("param01");
    QTest::addColumn<QString>("param02");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("workPortStart");
    QTest::newRow("empty") << "" << "" << "" << int(LinkNetwork) << "Network" << 8900;
    QTest::newRow("server side label") << "network<server-side>" << "" << "9000" << int(LinkNetwork) << "Network"
                                       << 9000;
    QTest::newRow("COM1 with Network") << "Network" << "COM1" << "9600" << int(LinkSerial) << "Serial Port" << 8900;
    QTest::newRow("485 kept") << "485" << "/dev/ttyUSB0" << "9600" << int(LinkRs485) << "485" << 8900;
    QTest::newRow("485 without port") << "485" << "" << "8901" << int(LinkNetwork) << "Network" << 8901;
    QTest::newRow("port not a number") << "Network" << "" << "abc" << int(LinkNetwork) << "Network" << 8900;
    QTest::newRow("Chinese label") << QString::fromUtf8("网络") << "" << "" << int(LinkNetwork) << "Network" << 8900;
    QTest::newRow("Chinese serial label") << QString::fromUtf8("串口") << "/dev/ttyS0" << "" << int(LinkSerial)
                                          << "Serial Port" << 8900;
}

void TestAppSettings::commMode()
{
    SetLanguage(true, 2); // the labels are written in the current language
    QFETCH(QString, mode);
    QFETCH(QString, param01);
    QFETCH(QString, param02);
    QFETCH(int, kind);
    QFETCH(QString, label);
    QFETCH(int, workPortStart);
    TAppSettings s;
    s.CommParam01 = param01;
    s.CommParam02 = param02;
    s.CommMode = TAppSettings::CommModeOf(param01, mode);
    QCOMPARE(int(s.CommMode), kind);
    QCOMPARE(TAppSettings::CommModeLabel(s.CommMode), label);
    QCOMPARE(s.WorkPortStart(), workPortStart);
    // Moving the port by one shows whether SetWorkPort wrote CommParam02. In the serial and 485
    // rows that field holds a baud rate such as "9600" and must stay as it is.
    s.SetWorkPort(workPortStart + 1);
    if (s.IsNetworkMode())
        QCOMPARE(s.CommParam02, QString::number(workPortStart + 1));
    else
        QCOMPARE(s.CommParam02, param02);
}

// A folder keeps the code page of its first start: a Big5 folder is read in
// Big5 whatever the session's locale picks, and says so when written back.
void TestAppSettings::folderKeepsItsCodePage()
{
    const QString name = QString::fromUtf8("大門");
    // The card name is stored as Big5 bytes, so only a Big5 reading gives back name as the section
    // key.
    QByteArray bytes = "[CardsInfo]\r\n" + CodePage::EncodeAs("Big5", name)
                       + "=64,32,,1_2_3_4_5_6_7_8,,,-1\r\n[CodePage]\r\nCodePage=Big5\r\n";
    QTemporaryDir dir;
    QFile f(dir.filePath("SetCfg.ini"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    CodePage::SetOverride("GBK"); // the session's locale says GBK
    IniFile ini(dir.filePath("SetCfg.ini"));
    // ApplyFolderCodePage takes the folder's CodePage key over the override, makes it the system
    // code page and returns its name.
    QCOMPARE(TAppSettings::ApplyFolderCodePage(ini), QByteArray("Big5"));
    QCOMPARE(CodePage::SystemName(), QByteArray("Big5"));
    QCOMPARE(ini.SectionKeys("CardsInfo"), QStringList{name});
    TAppSettings s;
    s.CodePageName = "Big5";
    IniFile out;
    // The written file carries CodePageName, so the next start finds the same code page.
    s.Write(out, {}, 2, dir.path() + "/");
    QCOMPARE(out.ReadString("CodePage", "CodePage"), QString("Big5"));

    // A folder without the key takes the session's code page and keeps it.
    CodePage::SetOverride("GBK");
    IniFile fresh;
    // With no key the override is the answer, and it is what a later Write would store.
    QCOMPARE(TAppSettings::ApplyFolderCodePage(fresh), QByteArray("GBK"));
    // The null array clears the override so later tests see the session's own code page.
    CodePage::SetOverride(QByteArray());
}
