// The remote text program below the window: styled runs, the card text,
// the item split, the .tprg file, the program list and the item checks.
// Expected strings and bytes are written out by hand.

#include "common/base/codepage.h"
#include "signstudio/model/project.h"
#include "signstudio/model/remoteitemrules.h"
#include "signstudio/model/remoteprogramfile.h"
#include "signstudio/model/remoteprogramplan.h"
#include "signstudio/model/remotetext.h"

#include <QTest>

namespace {

// Builds a RemoteRun with its fields in the order colour, font, size, text. The defaults of size
// 12 and 宋体 let most rows name only a colour and a text.
RemoteRun R(const char *colour, const QString &text, int size = 12, const QString &font = QStringLiteral("宋体"))
{
    return RemoteRun{QLatin1String(colour), font, size, text};
}

const QString Prefix = QStringLiteral("Red^宋体^12^"); // 12 bytes in GBK

} // namespace

// QTest columns and QFETCH need QList<RemoteRun> registered as a metatype. Without this line the
// list columns below would not compile.
Q_DECLARE_METATYPE(QList<RemoteRun>)

class TestRemoteText : public QObject
{
    Q_OBJECT
private slots:
    // The byte counts in the split and RS-485 rows and the expected file bytes in writeFile assume
    // GBK, where a Chinese character takes two bytes. The override is set here, before any row
    // runs.
    void initTestCase() { CodePage::SetOverride("GBK"); }
    void encodeRuns_data();
    void encodeRuns();
    void decodeRuns_data();
    void decodeRuns();
    void formatForCard_data();
    void formatForCard();
    void sizeList_data();
    void sizeList();
    void splitLongItem_data();
    void splitLongItem();
    void readFile();
    void badNumberRefusesFile_data();
    void badNumberRefusesFile();
    void writeFile();
    void extension_data();
    void extension();
    void programList();
    void pageWithoutItemsSendsNothing();
    void deletingPageTakesItsItems();
    void pageChecks_data();
    void pageChecks();
    void itemChecks_data();
    void itemChecks();
    void itemTakesTheFields_data();
    void itemTakesTheFields();
};

// The rows pin how EncodeRuns cleans text. ',' becomes '.', '>' becomes ')', and '^' becomes a
// blank, so the text cannot clash with the '>' between runs or the '^' between fields.
void TestRemoteText::encodeRuns_data()
{
    QTest::addColumn<QList<RemoteRun>>("styled");
    QTest::addColumn<QString>("expected");
    QTest::newRow("comma, greater-than, caret") << QList<RemoteRun>{R("Red", QStringLiteral("a,b>c^d"))}
                                                << QStringLiteral("Red^宋体^12^a.b)c d");
    // Each of tab, CR and LF becomes one blank on its own, so "\r\n" between y and z gives two
    // blanks, not one.
    QTest::newRow("tabs and line breaks") << QList<RemoteRun>{R("Red", QStringLiteral("x\ty\r\nz"))}
                                          << QStringLiteral("Red^宋体^12^x y  z");
    QTest::newRow("two lines become one") << QList<RemoteRun>{R("Green", QStringLiteral("one\ntwo"), 18)}
                                          << QStringLiteral("Green^宋体^18^one two");
    QTest::newRow("blanks at the ends trimmed") << QList<RemoteRun>{R("Red", QStringLiteral("\t abc \n"))}
                                                << QStringLiteral("Red^宋体^12^abc");
    // The blank that remains shows the caret is replaced after the ends are trimmed; otherwise the
    // trim would have removed it.
    QTest::newRow("caret at the end kept as blank") << QList<RemoteRun>{R("Red", QStringLiteral("abc^"))}
                                                    << QStringLiteral("Red^宋体^12^abc ");
    // Neighbouring runs with the same colour, font and size join into one run with one prefix.
    QTest::newRow("one style is one run")
        << QList<RemoteRun>{R("Red", QStringLiteral("ab")), R("Red", QStringLiteral("cd"))}
        << QStringLiteral("Red^宋体^12^abcd");
    // Only neighbours join: the two Red runs stay apart because the Green run lies between them.
    QTest::newRow("one character recoloured gives three runs")
        << QList<RemoteRun>{R("Red", QStringLiteral("ab")), R("Green", QStringLiteral("c")), R("Red", QStringLiteral("de"))}
        << QStringLiteral("Red^宋体^12^ab>Green^宋体^12^c>Red^宋体^12^de");
    QTest::newRow("size and font split runs")
        << QList<RemoteRun>{R("Red", QStringLiteral("a"), 12), R("Red", QStringLiteral("b"), 60),
                            R("Red", QStringLiteral("c"), 60, QStringLiteral("黑体"))}
        << QStringLiteral("Red^宋体^12^a>Red^宋体^60^b>Red^黑体^60^c");
    // The run of blanks is dropped together with its Green style, so the output starts at the Red
    // run.
    QTest::newRow("leading run of blanks vanishes")
        << QList<RemoteRun>{R("Green", QStringLiteral("  ")), R("Red", QStringLiteral("x"))}
        << QStringLiteral("Red^宋体^12^x");
    // Text made only of blanks gives an empty string, not a bare style prefix.
    QTest::newRow("only blanks") << QList<RemoteRun>{R("Red", QStringLiteral(" \n\t "))} << QString();
}

void TestRemoteText::encodeRuns()
{
    QFETCH(QList<RemoteRun>, styled);
    QFETCH(QString, expected);
    QCOMPARE(EncodeRuns(styled), expected);
}

void TestRemoteText::decodeRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<RemoteRun>>("runs");
    QTest::addColumn<bool>("ok");
    // Decoding does not trim, so the blanks around " c " and inside "a b" survive.
    QTest::newRow("two runs, blanks kept") << QStringLiteral("Red^宋体^12^a b>Green^黑体^18^ c ")
                                           << QList<RemoteRun>{R("Red", QStringLiteral("a b")),
                                                               R("Green", QStringLiteral(" c "), 18, QStringLiteral("黑体"))}
                                           << true;
    // A run with fewer than four '^' fields ends decoding without an error. The runs before it are
    // kept, and the well-formed run after it is lost.
    QTest::newRow("short run ends decoding") << QStringLiteral("Red^宋体^12^a>Blue^x^9>Red^宋体^12^z")
                                             << QList<RemoteRun>{R("Red", QStringLiteral("a"))} << true;
    // A size that is not a number also keeps the runs before it, but ok() turns false. The ok
    // column tells this case apart from the short-run case above.
    QTest::newRow("size not a number") << QStringLiteral("Red^宋体^12^a>Red^宋体^big^b")
                                       << QList<RemoteRun>{R("Red", QStringLiteral("a"))} << false;
    // Empty text gives no runs and still counts as ok.
    QTest::newRow("empty") << QString() << QList<RemoteRun>{} << true;
}

void TestRemoteText::decodeRuns()
{
    QFETCH(QString, text);
    QFETCH(QList<RemoteRun>, runs);
    QFETCH(bool, ok);
    const DecodedRuns d = DecodeRuns(text);
    QCOMPARE(d.Runs, runs);
    QCOMPARE(d.ok(), ok);
}

void TestRemoteText::formatForCard_data()
{
    QTest::addColumn<QString>("attribute");
    QTest::addColumn<QString>("runs");
    QTest::addColumn<QString>("card");
    // The attribute comes first in each run's card text, then "#^"-led codes for the run's style,
    // then "#~" and the text. Runs are joined with ';'.
    QTest::newRow("red and green runs")
        << "6" << QStringLiteral("Red^宋体^12^abc>Green^黑体^18^de") << QStringLiteral("#^6#^1#^1#^1#~abc;#^6#^2#^3#^2#~de");
    QTest::newRow("yellow 楷体 60") << "1" << QStringLiteral("Yellow^楷体_GB2312^60^x")
                                    << QStringLiteral("#^1#^3#^2#^6#~x");
    // Blue has no colour code, so its card run carries one code field fewer than the Red, Green
    // and Yellow rows.
    QTest::newRow("blue has no colour code") << "2" << QStringLiteral("Blue^隶书^9^b") << QStringLiteral("#^2#^4#^0#~b");
    QTest::newRow("purple") << "3" << QStringLiteral("Purple^华文行楷^72^p") << QStringLiteral("#^3#^5#^7#~p");
    QTest::newRow("aqua, 行书 and size 10") << "4" << QStringLiteral("Aqua^行书^10^q") << QStringLiteral("#^4#^1#^1#~q");
    QTest::newRow("white, English font") << "5" << QStringLiteral("White^SimSun^36^w") << QStringLiteral("#^5#^1#^4#~w");
    // Unlike DecodeRuns, a short run here empties the whole result, and the good first run is not
    // kept.
    QTest::newRow("short run gives nothing") << "6" << QStringLiteral("Red^宋体^12^a>Red^宋体") << QString();
}

void TestRemoteText::formatForCard()
{
    QFETCH(QString, attribute);
    QFETCH(QString, runs);
    QFETCH(QString, card);
    QCOMPARE(FormatForCard(attribute, runs), card);
}

void TestRemoteText::sizeList_data()
{
    QTest::addColumn<int>("points");
    QTest::addColumn<QString>("item");
    QTest::newRow("9") << 9 << QStringLiteral("12×12");
    QTest::newRow("12") << 12 << QStringLiteral("16×16");
    // 10 is not one of the listed sizes, so it falls to the same entry as 12.
    QTest::newRow("10 (any other)") << 10 << QStringLiteral("16×16");
    QTest::newRow("60") << 60 << QStringLiteral("80×80");
    QTest::newRow("72") << 72 << QStringLiteral("96×96");
}

void TestRemoteText::sizeList()
{
    QFETCH(int, points);
    QFETCH(QString, item);
    // QList::value returns an empty string for a position out of range. A bad position therefore
    // fails the comparison instead of crashing.
    QCOMPARE(RemoteSizeItems().value(RemoteSizePosition(points)), item);
}

void TestRemoteText::splitLongItem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("remainder");
    // With the 12-byte prefix, 3488 'a' make exactly 3500 bytes. The 3501st byte goes to the
    // remainder, which starts again with the run's own prefix.
    const QString a3488(3488, u'a');
    QTest::newRow("3501 bytes, one run") << Prefix + a3488 + QStringLiteral("a") << Prefix + a3488
                                         << Prefix + QStringLiteral("a");
    // 12 + 3487 = 3499 bytes; the two-byte 中 would reach 3501, so the whole character moves to the
    // remainder and is not split.
    const QString a3487(3487, u'a');
    QTest::newRow("byte 3500 starts a Chinese character") << Prefix + a3487 + QStringLiteral("中b") << Prefix + a3487
                                                           << Prefix + QStringLiteral("中b");
    // run1 is 12 + 2000 = 2012 bytes, and run2 is 14 + 1000 = 1014. With the '>' between them that
    // is 3027. Adding '>' and run3 (1012) would pass 3500, so run3 goes to the remainder without
    // its leading '>'.
    const QString run1 = Prefix + QString(2000, u'a');
    const QString run2 = QStringLiteral("Green^宋体^12^") + QString(1000, u'b');
    const QString run3 = Prefix + QString(1000, u'c');
    QTest::newRow("whole runs while they fit") << run1 + u'>' + run2 + u'>' + run3 << run1 + u'>' + run2 << run3;
    // A single run over the limit is cut at 3500 bytes. The other 3600 − 3488 = 112 'a' go to the
    // remainder under a repeated prefix, ahead of the untouched Green run.
    QTest::newRow("first run alone too long is cut")
        << Prefix + QString(3600, u'a') + QStringLiteral(">Green^宋体^12^b") << Prefix + a3488
        << Prefix + QString(112, u'a') + QStringLiteral(">Green^宋体^12^b");
}

void TestRemoteText::splitLongItem()
{
    QFETCH(QString, text);
    QFETCH(QString, content);
    QFETCH(QString, remainder);
    const SplitItem s = SplitLongItem(text);
    QCOMPARE(s.Content, content);
    QCOMPARE(s.Remainder, remainder);
    // Checked on every row, whatever the split: the content never passes the 3500-byte limit.
    QVERIFY(CodePage::ByteLength(s.Content) <= 3500);
}

void TestRemoteText::readFile()
{
    // The rows test skipping. The junk line before the first header, the three-field page
    // "Short,1,2" and the item line "too,short,line" are ignored. The last line ends in a bare
    // "\n" and is still read.
    const QByteArray file = CodePage::Encode(QStringLiteral(
        "junk,before,the,first,header,line\r\n"
        "[ProgramList]\r\n"
        "早班,100000001,08:00,12:00\r\n"
        "Short,1,2\r\n"
        "Evening,100000002,12:00,18:00,1;2;3\r\n"
        "[FodderList]\r\n"
        "x,071210141512,100000001,200000001,-1,2,3,4,5,6,Red^宋体^12^hello world\r\n"
        "too,short,line\r\n"
        "y,071210141512,100000002,200000002,-1,1,1,1,0,1,Green^黑体^18^b\n"));
    // A fixed clock makes PlayDate predictable. The expected 2026-05-03 09:30:00 is seven days
    // before this moment.
    const QDateTime now(QDate(2026, 5, 10), QTime(9, 30));
    // The first page row has no fourth field, so it takes the weekday text passed here. The second
    // page keeps its own "1;2;3".
    const RemoteProgramFile::ReadResult r = RemoteProgramFile::Read(file, QStringLiteral("every day"), now);
    QVERIFY(r.ok());
    QCOMPARE(r.Pages.size(), size_t(2));
    QCOMPARE(r.Pages.at(0)->PageName, QStringLiteral("早班"));
    QCOMPARE(r.Pages.at(0)->PageUID, QStringLiteral("100000001"));
    QCOMPARE(r.Pages.at(0)->StartTime, QStringLiteral("08:00"));
    QCOMPARE(r.Pages.at(0)->EndTime, QStringLiteral("12:00"));
    QCOMPARE(r.Pages.at(0)->WeekDays, QStringLiteral("every day"));
    QCOMPARE(r.Pages.at(0)->RemotePage, 1);
    QCOMPARE(r.Pages.at(0)->DateMode, 1);
    QCOMPARE(r.Pages.at(0)->PlayDate, QStringLiteral("2026-05-03 09:30:00"));
    QCOMPARE(r.Pages.at(1)->WeekDays, QStringLiteral("1;2;3"));
    QCOMPARE(r.Items.size(), size_t(2));
    // Item fields follow the column order: name, fixed text, page UID, item UID, kind, play times,
    // mode, speed, stay, type code, content.
    const TFodder &x = *r.Items.at(0);
    QCOMPARE(x.FodderName, QStringLiteral("x"));
    QCOMPARE(x.FixedText, QStringLiteral("071210141512"));
    QCOMPARE(x.TextPageUID, QStringLiteral("100000001"));
    QCOMPARE(x.FodderUID, QStringLiteral("200000001"));
    QCOMPARE(x.Kind, -1);
    QCOMPARE(x.PlayTimes, 2);
    QCOMPARE(x.DisplayMode, 3);
    QCOMPARE(x.DisplaySpeed, 4);
    QCOMPARE(x.StayTime, 5);
    QCOMPARE(x.TypeCode, 6);
    QCOMPARE(x.Content, QStringLiteral("Red^宋体^12^hello world"));
    QCOMPARE(r.Items.at(1)->Content, QStringLiteral("Green^黑体^18^b"));

    // Opening replaces every remote page and item, and only those.
    TProject project;
    project.AddRemotePage(QStringLiteral("old"), QStringLiteral("00:00"), QStringLiteral("23:59"));
    // r is const, so its pages and items cannot be moved out. The file is read again to get a
    // result that can be handed to the project.
    RemoteProgramFile::ReadResult again = RemoteProgramFile::Read(file, QStringLiteral("every day"), now);
    project.ReplaceRemoteProgram(std::move(again.Pages), std::move(again.Items));
    // Two pages, the first of them 早班, show that the "old" page added before the replace is gone.
    QCOMPARE(project.RemotePages().size(), 2);
    QCOMPARE(project.RemotePages().first()->PageName, QStringLiteral("早班"));
    QCOMPARE(project.RemoteItemsOfPage(QStringLiteral("100000002")).size(), 1);
}

void TestRemoteText::badNumberRefusesFile_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("field");
    QTest::newRow("play times") << "x,071210141512,1,2,-1,two,1,1,0,6,Red^宋体^12^a" << "two";
    QTest::newRow("kind") << "x,071210141512,1,2,k,1,1,1,0,6,Red^宋体^12^a" << "k";
    QTest::newRow("stay time empty") << "x,071210141512,1,2,-1,1,1,1,,6,Red^宋体^12^a" << "";
    QTest::newRow("type code outside 1..6") << "x,071210141512,1,2,-1,1,1,1,0,48,Red^宋体^12^a" << "48";
    QTest::newRow("run size") << "x,071210141512,1,2,-1,1,1,1,0,6,Red^宋体^12^a>Green^黑体^large^b" << "large";
}

void TestRemoteText::badNumberRefusesFile()
{
    QFETCH(QString, line);
    QFETCH(QString, field);
    const QByteArray file = CodePage::Encode(QStringLiteral("[ProgramList]\r\nP,1,08:00,09:00\r\n[FodderList]\r\n") + line);
    // The current time is good enough here, since no page date is compared.
    const RemoteProgramFile::ReadResult r = RemoteProgramFile::Read(file, QString(), QDateTime::currentDateTime());
    QVERIFY(!r.ok());
    QCOMPARE(r.ErrorLine, 4);
    // ErrorField holds the raw text of the offending field. That is why the empty stay time is
    // reported as "".
    QCOMPARE(r.ErrorField, field);
    // A single bad number refuses the whole file: no pages or items come back, not even the page
    // read before it.
    QVERIFY(r.Pages.empty());
    QVERIFY(r.Items.empty());
}

void TestRemoteText::writeFile()
{
    TProject project;
    TProgram *page = project.AddRemotePage(QStringLiteral("早班"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    page->PageUID = QStringLiteral("100000001");
    TFodder item;
    item.FodderName = QStringLiteral("x");
    // The expected bytes show RemoteFixedText written as 071210141512.
    item.FixedText = RemoteFixedText;
    item.TextPageUID = page->PageUID;
    item.FodderUID = QStringLiteral("200000001");
    item.Kind = -1;
    item.PlayTimes = 2;
    item.DisplayMode = 3;
    item.DisplaySpeed = 4;
    item.StayTime = 5;
    item.TypeCode = 6;
    item.Content = QStringLiteral("Red^宋体^12^hi");
    project.AddRemoteItem(item);
    // Lines end in CRLF, and the page row is written with four fields and no weekday text. The
    // Chinese in both the name and the run's font is encoded with the same code page.
    const QByteArray expected = QByteArray("[ProgramList]\r\n")
                                + QByteArray("\xD4\xE7\xB0\xE0") // 早班 in GBK
                                + ",100000001,08:00,12:00\r\n[FodderList]\r\n"
                                  "x,071210141512,100000001,200000001,-1,2,3,4,5,6,Red^\xCB\xCE\xCC\xE5^12^hi\r\n";
    QCOMPARE(RemoteProgramFile::Write(project.RemotePages(), project.RemoteItems()), expected);
}

void TestRemoteText::extension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("written");
    // ".tprg" is added unless it appears somewhere in the name. The ".old" row keeps its name, and
    // ".txt" gets ".tprg" appended after it.
    QTest::newRow("appended") << "/tmp/show" << "/tmp/show.tprg";
    QTest::newRow("kept") << "/tmp/show.tprg" << "/tmp/show.tprg";
    QTest::newRow("anywhere in the name") << "/tmp/a.tprg.old" << "/tmp/a.tprg.old";
    QTest::newRow("other extension") << "/tmp/show.txt" << "/tmp/show.txt.tprg";
}

void TestRemoteText::extension()
{
    QFETCH(QString, name);
    QFETCH(QString, written);
    QCOMPARE(RemoteProgramFile::WithExtension(name), written);
}

namespace {

// The UID doubles as the name and as the end of the content, so the UID's digits show up in a
// written file. deletingPageTakesItsItems relies on this.
TFodder Item(const QString &page, const QString &uid, int playTimes = 1)
{
    TFodder f;
    f.TextPageUID = page;
    f.FodderUID = uid;
    f.FodderName = uid;
    f.Kind = -1;
    f.TypeCode = 6;
    f.PlayTimes = playTimes;
    f.FixedText = RemoteFixedText;
    f.Content = QStringLiteral("Red^宋体^12^") + uid;
    return f;
}

} // namespace

void TestRemoteText::programList()
{
    TProject project;
    TProgram *a = project.AddRemotePage(QStringLiteral("A"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    TProgram *b = project.AddRemotePage(QStringLiteral("B"), QStringLiteral("12:00"), QStringLiteral("18:00"));
    a->PageUID = QStringLiteral("111111111");
    b->PageUID = QStringLiteral("222222222");
    // The items are added out of page order, with B's 303 between A's two, to show that the plan
    // groups them by page.
    project.AddRemoteItem(Item(a->PageUID, QStringLiteral("301")));
    project.AddRemoteItem(Item(b->PageUID, QStringLiteral("303")));
    project.AddRemoteItem(Item(a->PageUID, QStringLiteral("302"), 2));
    const RemoteProgramPlan plan =
        PlanRemoteProgram(project, {a->PageUID, QStringLiteral("999999999"), b->PageUID});
    QVERIFY(plan.ok());
    // Only the first segment begins with a page UID before its comma. Each item is written as
    // uid#playtimes#fixed text followed by ';', in the order added within its page.
    QCOMPARE(plan.Text, QStringLiteral("111111111,08:00-12:00.301#1#071210141512;302#2#071210141512;"
                                       ",12:00-18:00.303#1#071210141512;"));
    QCOMPARE(plan.Items.size(), 3);
    QCOMPARE(plan.Items.at(0).FodderUID, QStringLiteral("301"));
    QCOMPARE(plan.Items.at(1).FodderUID, QStringLiteral("302"));
    QCOMPARE(plan.Items.at(2).FodderUID, QStringLiteral("303"));
    QCOMPARE(plan.Items.at(0).IsLastMaterial, false);
    // IsLastMaterial marks the final item of each page: 302 for A and 303 for B.
    QCOMPARE(plan.Items.at(1).IsLastMaterial, true);
    QCOMPARE(plan.Items.at(2).IsLastMaterial, true);
    // The third planned item carries MaterialNo 3.
    QCOMPARE(plan.Items.at(2).MaterialNo, 3);
    // The document's items are left as they were.
    QVERIFY(!project.FindRemoteItem(QStringLiteral("302"))->IsLastMaterial);
    // The row order decides, not the list order.
    QVERIFY(PlanRemoteProgram(project, {b->PageUID, a->PageUID}).Text.startsWith(QStringLiteral("222222222,12:00-18:00.303#")));
}

void TestRemoteText::pageWithoutItemsSendsNothing()
{
    TProject project;
    TProgram *a = project.AddRemotePage(QStringLiteral("A"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    TProgram *empty = project.AddRemotePage(QStringLiteral("E"), QStringLiteral("12:00"), QStringLiteral("13:00"));
    project.AddRemoteItem(Item(a->PageUID, QStringLiteral("301")));
    const RemoteProgramPlan plan = PlanRemoteProgram(project, {a->PageUID, empty->PageUID});
    // One selected page with no items fails the whole plan. EmptyPageUID names that page, and no
    // partial text or items are returned.
    QVERIFY(!plan.ok());
    QCOMPARE(plan.EmptyPageUID, empty->PageUID);
    QVERIFY(plan.Text.isEmpty());
    QVERIFY(plan.Items.isEmpty());
}

void TestRemoteText::deletingPageTakesItsItems()
{
    TProject project;
    TProgram *a = project.AddRemotePage(QStringLiteral("A"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    TProgram *b = project.AddRemotePage(QStringLiteral("B"), QStringLiteral("12:00"), QStringLiteral("18:00"));
    project.AddRemoteItem(Item(a->PageUID, QStringLiteral("301")));
    project.AddRemoteItem(Item(b->PageUID, QStringLiteral("302")));
    project.AddRemoteItem(Item(a->PageUID, QStringLiteral("303")));
    // Removing page A also removes 301 and 303, which point at A's UID, while B's 302 stays.
    project.RemoveRemotePage(a);
    QCOMPARE(project.RemotePages().size(), 1);
    QCOMPARE(project.RemoteItems().size(), 1);
    QCOMPARE(project.RemoteItems().first()->FodderUID, QStringLiteral("302"));
    const QByteArray saved = RemoteProgramFile::Write(project.RemotePages(), project.RemoteItems());
    // Since Item writes the UID into both name and content, "301" would appear in the saved bytes
    // if the item had been written.
    QVERIFY(!saved.contains("301"));
    QVERIFY(!saved.contains("303"));
    QVERIFY(saved.contains("302"));
}

void TestRemoteText::pageChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QString>("key");
    // A page whose start equals its end is accepted, and an empty key means no failure.
    QTest::newRow("equal times accepted") << "P" << 480 << 480 << QString();
    QTest::newRow("end before start") << "P" << 480 << 479 << "warn_start_time_exceed";
    // The blank name would fail too, but the times are checked first, so the time key wins.
    QTest::newRow("times checked before the name") << "  " << 600 << 500 << "warn_start_time_exceed";
    // A name made only of blanks counts as empty.
    QTest::newRow("empty name") << " " << 0 << 1439 << "warn_enter_page_name";
}

void TestRemoteText::pageChecks()
{
    QFETCH(QString, name);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QString, key);
    QCOMPARE(RemoteItemRules::PageFailure(name, start, end), key);
}

void TestRemoteText::itemChecks_data()
{
    QTest::addColumn<QString>("blank");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("rs485");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("box");
    // The blank column lists the fields left empty. The expected key is the first failure in a
    // fixed order: name, play times, mode, speed, stay time, editor text, attribute, colour, font,
    // size, then RS-485 length.
    QTest::newRow("all filled") << "" << "abc" << false << "" << false;
    QTest::newRow("name first") << "name,playtimes,text" << "" << false << "warn_material_enter_name" << false;
    QTest::newRow("play times") << "playtimes,mode" << "abc" << false << "warn_play_times_empty" << false;
    QTest::newRow("mode") << "mode,speed" << "abc" << false << "warn_select_mode" << false;
    QTest::newRow("speed") << "speed,stay" << "abc" << false << "warn_select_speed" << false;
    // The stay time is reported even though the editor text is empty as well, so stay comes before
    // the editor.
    QTest::newRow("stay time") << "stay" << "" << false << "warn_residence_time_empty" << false;
    QTest::newRow("editor") << "attr" << "" << false << "warn_material_empty" << false;
    QTest::newRow("attribute") << "attr,colour" << "abc" << false << "warn_select_content_Attr" << false;
    QTest::newRow("colour") << "colour,font" << "abc" << false << "warn_select_font_color" << false;
    QTest::newRow("font") << "font,size" << "abc" << false << "warn_select_font" << false;
    // 300 bytes on RS-485 would also break the length limit, but the missing size is reported
    // first.
    QTest::newRow("size") << "size" << QString(300, u'a') << true << "warn_select_font_size" << false;
    // On RS-485, text is measured in code-page bytes, with a limit of 256. 257 'a' fail, 129 中
    // make 258 bytes and fail, and 128 中 make 256 bytes and pass. Only this failure asks for a
    // message box.
    QTest::newRow("257 bytes on RS-485") << "" << QString(257, u'a') << true << "warn_material_485_maximum" << true;
    QTest::newRow("129 Chinese characters on RS-485") << "" << QString(129, u'中') << true
                                                      << "warn_material_485_maximum" << true;
    QTest::newRow("256 bytes on RS-485") << "" << QString(128, u'中') << true << "" << false;
    // Off RS-485 the same 257 bytes are accepted.
    QTest::newRow("257 bytes elsewhere") << "" << QString(257, u'a') << false << "" << false;
}

void TestRemoteText::itemChecks()
{
    QFETCH(QString, blank);
    QFETCH(QString, text);
    QFETCH(bool, rs485);
    QFETCH(QString, key);
    QFETCH(bool, box);
    // SkipEmptyParts makes an empty blank column blank nothing, instead of yielding one empty
    // entry.
    const QStringList off = blank.split(u',', Qt::SkipEmptyParts);
    RemoteItemFields f;
    // Two blanks stand for an empty name, testing that the name check trims. −1 marks an
    // unselected mode, speed or attribute.
    f.Name = off.contains(QStringLiteral("name")) ? QStringLiteral("  ") : QStringLiteral("n");
    f.PlayTimes = off.contains(QStringLiteral("playtimes")) ? QString() : QStringLiteral("1");
    f.ShowMode = off.contains(QStringLiteral("mode")) ? -1 : 1;
    f.Speed = off.contains(QStringLiteral("speed")) ? -1 : 1;
    f.StayTime = off.contains(QStringLiteral("stay")) ? QString() : QStringLiteral("0");
    f.EditorText = text;
    f.ContentAttr = off.contains(QStringLiteral("attr")) ? -1 : 5;
    f.ColourText = off.contains(QStringLiteral("colour")) ? QString() : QStringLiteral("Red");
    f.FontText = off.contains(QStringLiteral("font")) ? QString() : QStringLiteral("SimSun");
    f.SizeText = off.contains(QStringLiteral("size")) ? QString() : QStringLiteral("16×16");
    f.Rs485 = rs485;
    const RemoteItemRules::Failure failure = RemoteItemRules::FirstFailure(f);
    QCOMPARE(failure.Key, key);
    QCOMPARE(failure.MessageBox, box);
}

// The main defined here runs all the private slots, including the two defined below it, since
// QTest finds them through the moc data. GUILESS means a QCoreApplication is used, with no GUI.
QTEST_GUILESS_MAIN(TestRemoteText)
// The window's fields as an item takes them, for Add and for Edit alike.
void TestRemoteText::itemTakesTheFields_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("playTimes");
    QTest::addColumn<QString>("stay");
    QTest::addColumn<int>("attr");
    QTest::addColumn<QString>("wantName");
    QTest::addColumn<int>("wantPlay");
    QTest::addColumn<int>("wantStay");
    QTest::addColumn<int>("wantType");
    // The rows show what Apply makes of the fields. Play times and stay time are parsed as
    // numbers, and the type code follows the content kind: 2 gives 3, while 0 and −1 both give 1.
    QTest::newRow("numbers") << "Gate 4" << "3" << "12" << 2 << "Gate 4" << 3 << 12 << 3;
    // A comma in the name becomes '.', as in the run text. A play-times value that is not a number
    // becomes 1, and an empty stay time becomes 0.
    QTest::newRow("comma, no numbers") << "a,b" << "x" << "" << 0 << "a.b" << 1 << 0 << 1;
    QTest::newRow("no content kind") << "n" << "2" << "7" << -1 << "n" << 2 << 7 << 1;
}

void TestRemoteText::itemTakesTheFields()
{
    QFETCH(QString, name);
    QFETCH(QString, playTimes);
    QFETCH(QString, stay);
    QFETCH(int, attr);
    RemoteItemFields f;
    f.Name = name;
    f.PlayTimes = playTimes;
    f.StayTime = stay;
    f.ShowMode = 4;
    f.Speed = 2;
    f.ContentAttr = attr;
    TFodder item;
    item.Content = QStringLiteral("kept");
    // Apply copies mode and speed as they are and leaves Content alone. The "kept" text checks
    // that an edit does not wipe the item's runs.
    RemoteItemRules::Apply(f, item);
    QTEST(item.FodderName, "wantName");
    QTEST(item.PlayTimes, "wantPlay");
    QTEST(item.StayTime, "wantStay");
    QTEST(item.TypeCode, "wantType");
    QCOMPARE(item.DisplayMode, 4);
    QCOMPARE(item.DisplaySpeed, 2);
    QCOMPARE(item.Content, QStringLiteral("kept"));
}

#include "tst_remotetext.moc"
