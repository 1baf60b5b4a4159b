/*
 * Tests IniFile both in memory (Parse, the Read and Write calls, ToBytes) and against files (the
 * path constructor, Load, Save). Most slots build a fresh IniFile, feed it bytes or values, then
 * compare the serialized bytes or what a second IniFile parses back. Slots that set a GBK override
 * on CodePage clear it again with an empty QByteArray at their end, so later slots run with the
 * default code page. File tests use a QTemporaryDir, a FIFO, /dev/zero or a 16 kilobyte TinyTmpfs,
 * and check both the returned error text and that the file on disk is unchanged.
 */
#include "common/base/codepage.h"
#include "common/base/inifile.h"
#include "tests/common/base/tinytmpfs.h"
#include "tests/common/base/tst_suites.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// Lookups ignore case but keep the parsed spelling and order of sections and keys.
void TestIniFile::orderAndCaseKept()
{
    IniFile ini;
    // Lines end in CR LF here, the form ToBytes writes.
    ini.Parse("[CardsInfo]\r\nZeta=1\r\nalpha=2\r\nMid=3\r\n[Other]\r\nk=v\r\n");
    QCOMPARE(ini.SectionKeys("cardsinfo"), (QStringList{"Zeta", "alpha", "Mid"}));
    QCOMPARE(ini.SectionValues("CardsInfo"), (QStringList{"Zeta=1", "alpha=2", "Mid=3"}));
    QCOMPARE(ini.ReadString("CARDSINFO", "ALPHA"), QStringLiteral("2"));
    // The key is matched as "Mid" and its value is replaced in place, so it keeps its spelling and
    // its third position.
    ini.WriteString("cardsinfo", "MID", "9");
    QCOMPARE(ini.SectionValues("CardsInfo"), (QStringList{"Zeta=1", "alpha=2", "Mid=9"}));
    QCOMPARE(ini.Sections(), (QStringList{"CardsInfo", "Other"}));
}

void TestIniFile::defaultsAndNumbers()
{
    IniFile ini;
    ini.Parse("[PollTime]\nPollTime=abc\n[N]\nN= 42 \n[B]\nOn=2\nOff=0\nBad=x\n");
    // "abc" is not a number, so the default 30 comes back; at 69 the spaces around 42 are
    // accepted.
    QCOMPARE(ini.ReadInteger("PollTime", "PollTime", 30), 30);
    QCOMPARE(ini.ReadInteger("N", "N", 0), 42);
    QCOMPARE(ini.ReadInteger("Missing", "N", 7), 7);
    QCOMPARE(ini.ReadString("Missing", "N", "def"), QStringLiteral("def"));
    QVERIFY(ini.ReadBool("B", "On", false));
    QVERIFY(!ini.ReadBool("B", "Off", true));
    // An unparsable "x" gives back whichever default is passed, as 74 and 75 show with true and
    // false.
    QVERIFY(ini.ReadBool("B", "Bad", true));
    QVERIFY(!ini.ReadBool("B", "Bad", false));
    ini.WriteBool("B", "W", true);
    ini.WriteInteger("N", "M", -5);
    // WriteBool stores true as the text "1", and WriteInteger stores the decimal text, sign
    // included.
    QCOMPARE(ini.ReadString("B", "W"), QStringLiteral("1"));
    QCOMPARE(ini.ReadString("N", "M"), QStringLiteral("-5"));
}

void TestIniFile::eraseSectionAndEmptyValues()
{
    IniFile ini;
    // Keys may be paths with slashes, and an empty value is serialized as "key=" with nothing
    // after it.
    ini.WriteString("PrgFilePathList", "/home/op/prgFiles/a.prg", QString());
    ini.WriteString("PrgFilePathList", "/home/op/prgFiles/b.prg", QString());
    ini.WriteString("LgType", "LgType", "1");
    QVERIFY(ini.ValueExists("PrgFilePathList", "/home/op/prgFiles/a.prg"));
    // Sections are written in the order they were created, each line ended by CR LF.
    QCOMPARE(ini.ToBytes(), QByteArray("[PrgFilePathList]\r\n/home/op/prgFiles/a.prg=\r\n"
                                       "/home/op/prgFiles/b.prg=\r\n[LgType]\r\nLgType=1\r\n"));
    // EraseSection matches the section name without regard to case.
    ini.EraseSection("prgfilepathlist");
    QVERIFY(!ini.SectionExists("PrgFilePathList"));
    // An erased section written again goes to the end, like the Windows profile API.
    ini.WriteString("PrgFilePathList", "c.prg", QString());
    QCOMPARE(ini.Sections(), (QStringList{"LgType", "PrgFilePathList"}));
    // DeleteKey matches the key without regard to case as well.
    ini.DeleteKey("LgType", "lgtype");
    QVERIFY(!ini.ValueExists("LgType", "LgType"));
}

void TestIniFile::roundTripThroughBuffer()
{
    IniFile a;
    a.WriteString("CommSet", "CommMode", "485");
    a.WriteString("CommSet", "CommParam01", "/dev/pts/3");
    a.WriteString("GroupName", "GroupName", "A,B-3,C1");
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QVERIFY(a.Write(buffer));
    // Closing and reopening the buffer read-only puts the read position back at 0, so Read sees
    // the whole text.
    buffer.close();
    buffer.open(QIODevice::ReadOnly);
    IniFile b;
    b.Read(buffer);
    // Equal bytes from both objects show that Read rebuilt the same sections, keys and order.
    QCOMPARE(b.ToBytes(), a.ToBytes());
    QCOMPARE(b.ReadString("GroupName", "GroupName"), QStringLiteral("A,B-3,C1"));
}

void TestIniFile::failedSaveKeepsOldFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("SetCfg.ini");
    // The file does not exist yet, and the first Save creates it; an empty string from Save means
    // success.
    IniFile ini(path);
    ini.WriteString("A", "k", "old");
    QVERIFY(ini.Save().isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // A folder cannot be replaced by a file: the save fails with a reason and
    // the target stays as it was.
    IniFile bad(dir.filePath("sub"));
    // The folder is made only after the IniFile is built, so its constructor, which reads the
    // path, finds nothing there.
    QVERIFY(QDir(dir.path()).mkdir("sub"));
    bad.WriteString("A", "k", "new");
    // A non-empty string from Save is the failure reason.
    QVERIFY(!bad.Save().isEmpty());

    // A fresh IniFile reads the file again from disk; "old" and the unchanged bytes show that the
    // failed save elsewhere did not touch it.
    IniFile again(path);
    QCOMPARE(again.ReadString("A", "k"), QStringLiteral("old"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestIniFile::chineseValuesInCodePage()
{
    // While the override is set, names are encoded in that code page by ToBytes and decoded the
    // same way by Parse.
    CodePage::SetOverride("GBK");
    IniFile ini;
    ini.WriteString("CardsInfo", QString::fromUtf8("一号屏"), "256,128");
    const QByteArray bytes = ini.ToBytes();
    // The encoded key must appear directly before "=256,128", as one line of the output.
    QVERIFY(bytes.contains(QByteArray("\xD2\xBB\xBA\xC5\xC6\xC1=256,128")));
    IniFile back;
    back.Parse(bytes);
    QCOMPARE(back.SectionKeys("CardsInfo"), QStringList{QString::fromUtf8("一号屏")});
    CodePage::SetOverride(QByteArray());
}

void TestIniFile::lineBreaksCannotInjectKeys_data()
{
    QTest::addColumn<QString>("value");
    // The rows cover a bare LF, a CR LF pair and a bare CR, each followed by text shaped like a
    // new section or key.
    QTest::newRow("LF and a section") << QStringLiteral("x\n[CardsInfo]\nCard=evil");
    QTest::newRow("CR LF and a key") << QStringLiteral("x\r\nLgType=9");
    QTest::newRow("CR alone") << QStringLiteral("x\rLgType=9");
}

void TestIniFile::lineBreaksCannotInjectKeys()
{
    QFETCH(QString, value);
    IniFile ini;
    ini.WriteString("CommSet", "CommParam01", value);
    // Section and key names are flattened as well as values.
    ini.WriteString("Lang\nType", "Lg\r\nType", "1");
    IniFile back;
    back.Parse(ini.ToBytes());
    // Each CR and each LF becomes one space: "Lang\nType" reads back as "Lang Type", and the CR LF
    // in "Lg\r\nType" gives two spaces. Only two sections come back, so "[CardsInfo]" in the value
    // never started a section.
    QCOMPARE(back.Sections(), (QStringList{"CommSet", "Lang Type"}));
    QCOMPARE(back.SectionKeys("CommSet"), QStringList{"CommParam01"});
    QCOMPARE(back.SectionKeys("Lang Type"), QStringList{"Lg  Type"});
    QString flat = value;
    // The expected value is built with the same rule, one space for each CR and each LF.
    flat.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QCOMPARE(back.ReadString("CommSet", "CommParam01"), flat);
}

void TestIniFile::loadReportsWhatItCannotRead()
{
    QTemporaryDir dir;
    IniFile missing;
    // A missing file is not an error: Load returns an empty string.
    QCOMPARE(missing.Load(dir.filePath("none.ini")), QString());

    // A folder, a FIFO and a device are not read (a FIFO would block the
    // start for ever, /dev/zero would never end).
    IniFile folder;
    QVERIFY(!folder.Load(dir.path()).isEmpty());
    const QString fifo = dir.filePath("fifo.ini");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    IniFile pipe;
    // The reason given for a FIFO mentions a regular file.
    QVERIFY(pipe.Load(fifo).contains("regular"));
    IniFile zero;
    QVERIFY(!zero.Load("/dev/zero").isEmpty());
    // Nothing is parsed from /dev/zero.
    QVERIFY(zero.Sections().isEmpty());

    // Larger than the limit: refused without reading.
    const QString big = dir.filePath("big.ini");
    QFile f(big);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // resize makes a file one byte over the limit without writing any data, and that is enough for
    // Load to refuse it.
    QVERIFY(f.resize(IniFile::MaxFileSize + 1));
    f.close();
    IniFile large;
    QVERIFY(!large.Load(big).isEmpty());

    // No permission to read (not as root, who may read anything).
    const QString locked = dir.filePath("locked.ini");
    QFile l(locked);
    QVERIFY(l.open(QIODevice::WriteOnly));
    l.write("[A]\r\nk=v\r\n");
    l.close();
    // Only the owner-write bit is left, so no read permission remains.
    QVERIFY(l.setPermissions(QFileDevice::WriteOwner));
    IniFile unreadable;
    const QString error = unreadable.Load(locked);
    // Root ignores permission bits, so the error is only required for other users. LoadError must
    // equal what Load returned in either case.
    if (::geteuid() != 0)
        QVERIFY(!error.isEmpty());
    QCOMPARE(unreadable.LoadError(), error);
}

namespace {

// Returns a marker text when the file cannot be opened, so a compare against the expected bytes
// fails with a visible value rather than an empty one.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Checks that the whole array was written, so each test can place an exact byte sequence on
    // disk.
    QCOMPARE(f.write(bytes), bytes.size());
}

} // namespace

// A settings file saved as UTF-8 by a Linux editor keeps its Chinese names
// and is written back in UTF-8, byte for byte; one in the code page stays so.
void TestIniFile::utf8FileWrittenBackAsUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    // "屏一" in UTF-8, with and without the mark, and in GBK.
    QTest::newRow("utf-8") << QByteArray("[CardsInfo]\r\n\xE5\xB1\x8F\xE4\xB8\x80=64,32\r\n")
                           << QStringLiteral("\u5C4F\u4E00");
    // The first three bytes are the UTF-8 byte order mark. Because the saved bytes must equal the
    // input, Save has to write the mark back too.
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF[CardsInfo]\r\n\xE5\xB1\x8F\xE4\xB8\x80=64,32\r\n")
                                     << QStringLiteral("\u5C4F\u4E00");
    QTest::newRow("gbk") << QByteArray("[CardsInfo]\r\n\xC6\xC1\xD2\xBB=64,32\r\n") << QStringLiteral("\u5C4F\u4E00");
}

// The override is GBK, yet a UTF-8 file must load with no Unreadable reason, and Save must write
// back exactly the bytes that were loaded. So the encoding found on load is reused on save.
void TestIniFile::utf8FileWrittenBackAsUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    CodePage::SetOverride("GBK");
    QTemporaryDir dir;
    const QString path = dir.filePath("SetCfg.ini");
    writeBytes(path, bytes);
    IniFile ini(path);
    QVERIFY(ini.Unreadable().isEmpty());
    QCOMPARE(ini.SectionKeys("CardsInfo"), QStringList{name});
    QVERIFY(ini.Save().isEmpty());
    QCOMPARE(fileBytes(path), bytes);
    CodePage::SetOverride(QByteArray());
}

// A file that is no settings file is read as empty and kept beside the new
// one before the first save, never overwritten by defaults.
void TestIniFile::unreadableFileKeptBeforeSaving_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    // Both literals contain NUL bytes, so their lengths are given explicitly. Without the length
    // the QByteArray would stop at the first NUL.
    QTest::newRow("utf-16") << QByteArray("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0v\0\r\0\n\0", 22) << QStringLiteral("UTF-16");
    QTest::newRow("binary") << QByteArray("\x7F" "ELF\x02\x01\x01\0\0\0[A]\r\nk=v\r\n", 21) << QStringLiteral("binary");
    // Key lines with no section header at all.
    QTest::newRow("no sections") << QByteArray("CommMode=Network\r\nServerIP=1.2.3.4\r\n") << QStringLiteral("sections");
}

void TestIniFile::unreadableFileKeptBeforeSaving()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    const QString path = dir.filePath("SetCfg.ini");
    writeBytes(path, bytes);
    IniFile ini(path);
    // QVERIFY2 prints the reason that was actually given if it lacks the expected word.
    QVERIFY2(ini.Unreadable().contains(reason), qPrintable(ini.Unreadable()));
    QVERIFY(ini.Sections().isEmpty());
    QCOMPARE(ini.KeptAsidePath(), path + ".unreadable");
    ini.WriteString("LgType", "LgType", "2");
    QVERIFY(ini.Save().isEmpty());
    // The first Save copies the original bytes to the kept-aside path before it writes the new
    // content.
    QCOMPARE(fileBytes(path + ".unreadable"), bytes);
    QCOMPARE(fileBytes(path), QByteArray("[LgType]\r\nLgType=2\r\n"));
    // Saving again keeps the first copy as it was.
    ini.WriteString("LgType", "LgType", "3");
    QVERIFY(ini.Save().isEmpty());
    QCOMPARE(fileBytes(path + ".unreadable"), bytes);
    // A good file is never set aside.
    IniFile good(path);
    QVERIFY(good.Unreadable().isEmpty());
}

// A FIFO or device in place of the settings is not replaced by a save.
void TestIniFile::nonRegularFileNotReplaced()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("SetCfg.ini");
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Loading a FIFO does not block, as loadReportsWhatItCannotRead shows.
    IniFile ini(fifo);
    ini.WriteString("A", "k", "v");
    QVERIFY(!ini.Save().isEmpty());
    // The path is still not a regular file, so the save did not put a new file in place of the
    // FIFO.
    QVERIFY(!QFileInfo(fifo).isFile());
}

// A disk that fills up during a save: the save says so and the old file
// stays whole.
void TestIniFile::fullDiskKeepsOldFile()
{
    TinyTmpfs disk(16);
    // Mount namespaces may be denied, for example in an unprivileged container.
    if (!disk.Ok())
        QSKIP("no mount namespace for this process");
    const QString path = disk.FilePath("SetCfg.ini");
    IniFile ini(path);
    ini.WriteString("CardsInfo", "Hall", "256,128,prgFiles/Hall.prg,1_2_3_4_5_6_7_8,,,");
    QVERIFY(ini.Save().isEmpty());
    const QByteArray before = fileBytes(path);
    // 2000 values of 40 characters come to 80,000 bytes before counting keys, far beyond the 16
    // kilobytes of the disk.
    for (int i = 0; i < 2000; ++i)
        ini.WriteString("CardsInfo", QStringLiteral("Card%1").arg(i), QString(40, QLatin1Char('x')));
    QVERIFY(!ini.Save().isEmpty());
    QCOMPARE(fileBytes(path), before);
    // The failed save leaves no other file in the directory, only the old one.
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files), QStringList{"SetCfg.ini"});
}
