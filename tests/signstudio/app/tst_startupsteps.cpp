/*
 * Checks the startup helpers: picking a free work port, reading the optional title file, making
 * the data folders, choosing the window icon, switching the debug log on and off, the
 * already-running message, and the first-start and saved window geometry. Each test works inside
 * its own QTemporaryDir, so the folder-based helpers read and write nothing outside it. Folders
 * are passed with a trailing slash, and the expected paths are that string with the file or folder
 * name appended.
 */
#include "tests/signstudio/app/tst_suites.h"

#include "signstudio/app/debuglog.h"
#include "signstudio/app/startupsteps.h"
#include "signstudio/app/windowplacement.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/comm/hostnet.h"

#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    // The file closes when f goes out of scope. A failed QVERIFY here returns only from this
    // helper, so the calling test records the failure and then carries on.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

void TestStartupSteps::workPortSkipsBusyPort()
{
    // 8900 taken on loopback moves the work port up.
    QTcpServer busy;
    // Holding both 8900 and 8901 shows that FindFreePort keeps stepping past every busy port
    // rather than trying just one more: 8900 busy, 8901 busy, so the result is 8902.
    QVERIFY2(busy.listen(QHostAddress(QStringLiteral("127.0.0.1")), 8900),
             "port 8900 is in use by something else: this test needs it free");
    QTcpServer busyToo;
    QVERIFY(busyToo.listen(QHostAddress(QStringLiteral("127.0.0.1")), 8901));
    QCOMPARE(FindFreePort(8900), quint16(8902));
}

void TestStartupSteps::workPortFreeStaysPut()
{
    QTcpServer s;
    // Port 0 makes the system pick a free port. Closing the listener leaves a port known to have
    // been free a moment ago, which FindFreePort must return unchanged.
    QVERIFY(s.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0));
    const int port = s.serverPort();
    s.close();
    QCOMPARE(FindFreePort(quint16(port)), quint16(port));
}

void TestStartupSteps::titleFile_data()
{
    QTest::addColumn<QByteArray>("content"); // null: no file
    QTest::addColumn<QString>("title");
    QTest::newRow("missing file") << QByteArray() << "";
    // Only the Title key inside the [Title] section counts. An empty value or the same key under
    // another section both give an empty title.
    QTest::newRow("set") << QByteArray("[Title]\r\nTitle=City Hall Screens\r\n") << "City Hall Screens";
    QTest::newRow("empty value") << QByteArray("[Title]\r\nTitle=\r\n") << "";
    QTest::newRow("other section") << QByteArray("[Caption]\r\nTitle=x\r\n") << "";
    // The raw value bytes are decoded as GBK, so the expected title is the same text held in UTF-8
    // in this source.
    QTest::newRow("GBK text") << QByteArray("[Title]\r\nTitle=\xcf\xd4\xca\xbe\xc6\xc1\r\n") << QString::fromUtf8("显示屏");
}

void TestStartupSteps::titleFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, title);
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // A null content means no file at all, which is different from an existing file with a blank
    // value.
    if (!content.isNull())
        writeFile(folder + "Title.ini", content);
    QCOMPARE(ReadTitleFile(folder), title);
}

void TestStartupSteps::dataFoldersCreated()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // The existing picFiles folder with a file in it shows that a folder already present is kept
    // as it is, not recreated or emptied.
    QVERIFY(QDir(folder).mkdir("picFiles"));
    writeFile(folder + "picFiles/keep.bmp", "x");
    const QStringList folders = CreateDataFolders(folder);
    // The four paths come back in this fixed order whether each folder was newly made or already
    // existed.
    QCOMPARE(folders, (QStringList{folder + "prgFiles", folder + "picFiles", folder + "txtFiles", folder + "tblFiles"}));
    for (const QString &f : folders)
        QVERIFY2(QFileInfo(f).isDir(), qPrintable(f));
    QVERIFY(QFile::exists(folder + "picFiles/keep.bmp"));
    // A folder that cannot be made is passed over without a complaint.
    QVERIFY(QFile::remove(folder + "picFiles/keep.bmp"));
    QVERIFY(QDir(folder).rmdir("tblFiles"));
    // A plain file named tblFiles blocks that folder, yet the list still holds four entries. The
    // result reports the paths it tried, not which ones succeeded.
    writeFile(folder + "tblFiles", "a file in the way");
    QCOMPARE(CreateDataFolders(folder).size(), 4);
}

void TestStartupSteps::appIconLastIcoWins()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // An empty folder gives an empty string.
    QCOMPARE(FindAppIcon(folder), QString());
    writeFile(folder + "a.ico", "x");
    writeFile(folder + "b.ICO", "x");
    writeFile(folder + "c.png", "x");
    QVERIFY(QDir(folder).mkdir("z.ico")); // a folder, not an icon
    // Both a.ico and b.ICO match, so the extension test ignores case. c.png and the folder z.ico
    // are skipped, and the later of the two icons by name is returned.
    QCOMPARE(FindAppIcon(folder), folder + "b.ICO");
}

void TestStartupSteps::debugLogSwitch()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    TDebugLog log(folder);
    // The dated name is built as "DebugFile", then the date as yyyyMMdd, then ".Text", inside the
    // folder.
    QCOMPARE(log.FileName(QDate(2026, 3, 7)), folder + "DebugFile20260307.Text");
    // A new TDebugLog starts disabled, so creating the file and logging both do nothing until
    // SetEnabled(true).
    log.CreateFile();
    log.Log("123");
    QVERIFY(!QFile::exists(log.FileName())); // off: nothing written

    log.SetEnabled(true);
    log.CreateFile();
    QVERIFY(QFile::exists(log.FileName()));
    log.Log("123");
    log.Log(QString::fromUtf8("文本"));
    QFile f(log.FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Each Log call writes one line ending in CR LF. Splitting two lines on LF gives three parts,
    // the last of them empty.
    const QList<QByteArray> lines = f.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    // Every line starts with the time as hh:mm:ss.zzz and a space before the message text.
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d 123\r$").match(QString::fromLatin1(lines[0])).hasMatch());
    // Non-ASCII text is written in a multibyte local encoding, so the line is matched by its raw
    // bytes.
    QVERIFY(lines[1].endsWith("\xce\xc4\xb1\xbe\r"));

    // "1" switches the log on, while "0" or no variable leaves it off. The variable is removed at
    // the end so later tests see no override.
    qputenv("SIGN_DEBUG_LOG", "1");
    QVERIFY(TDebugLog::EnabledByEnvironment());
    qputenv("SIGN_DEBUG_LOG", "0");
    QVERIFY(!TDebugLog::EnabledByEnvironment());
    qunsetenv("SIGN_DEBUG_LOG");
    QVERIFY(!TDebugLog::EnabledByEnvironment());
}

void TestStartupSteps::alreadyRunningTextFromTheTables()
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // LgType=2 in SetCfg.ini selects the language that AlreadyRunningText uses, which gives the
    // English message here.
    writeFile(folder + "SetCfg.ini", "[LgType]\r\nLgType=2\r\n");
    QCOMPARE(AlreadyRunningText(folder), QString("LED display control software is already running."));
    // The table decides: after a switch to Simplified Chinese the same key
    // gives the Chinese text.
    SetLanguage(true, 0);
    QCOMPARE(LangText(TextKind::Messages, "tip_softwear_running"), QString::fromUtf8("LED显示屏控制软件已经运行。"));
    // This restores language 2, so tests that run later see the same table as before the switch.
    SetLanguage(true, 2);
}

void TestStartupSteps::firstStartGeometry_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("window");
    // The rows pin three cases. A large area gives a window smaller than the area, at its top-left
    // corner (1440 is three quarters of 1920). A mid-size area gives exactly the 1024 x 700
    // minimum. An area below that minimum gives the whole area.
    QTest::newRow("full HD") << QRect(0, 0, 1920, 1050) << QRect(0, 0, 1440, 892);
    QTest::newRow("small laptop: at least 1024 x 700") << QRect(0, 30, 1280, 770) << QRect(0, 30, 1024, 700);
    QTest::newRow("smaller than that: the screen") << QRect(0, 0, 800, 600) << QRect(0, 0, 800, 600);
}

void TestStartupSteps::firstStartGeometry()
{
    QFETCH(QRect, available);
    QFETCH(QRect, window);
    QCOMPARE(WindowPlacement::FirstStartGeometry(available), window);
}

void TestStartupSteps::windowGeometryKeptPerFolder()
{
    QTemporaryDir a;
    QTemporaryDir b;
    const QString folderA = a.path() + QLatin1Char('/');
    const QString folderB = b.path() + QLatin1Char('/');
    QWidget w;
    // Restore returns false while nothing has been saved for that folder. An empty result from
    // Save means no problem was reported.
    QVERIFY(!WindowPlacement::Restore(&w, folderA));
    w.setGeometry(40, 50, 700, 500);
    QVERIFY(WindowPlacement::Save(&w, 1.0, folderA).isEmpty());
    QWidget again;
    QVERIFY(WindowPlacement::Restore(&again, folderA));
    QCOMPARE(again.size(), QSize(700, 500));
    QWidget other;
    // Geometry is stored per folder, so a save under folderA restores nothing under folderB.
    QVERIFY(!WindowPlacement::Restore(&other, folderB));
}
