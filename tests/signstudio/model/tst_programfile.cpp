/*
 * Tests for ProgramFile, which turns one card's pages, regions and materials into a sectioned,
 * comma-separated text file and reads such a file back. Fixtures are either model objects built by
 * hand with addPage, addRegion and addFodder, or literal byte strings. A test usually writes one
 * card and reads the bytes into another card of the same project, so both copies sit side by side
 * and are told apart by card name. The tests pin down field counts, escaping of names and
 * contents, clipping at the screen edges, rejection of bad geometry and oversized input, and that
 * a failed load leaves the card empty. CodePageGuard fixes the GBK code page for tests whose bytes
 * depend on it.
 */
#include "common/base/codepage.h"
#include "signstudio/model/programfile.h"
#include "signstudio/model/project.h"
#include "tests/common/base/tinytmpfs.h"
#include "tests/signstudio/model/tst_helpers.h"
#include "tests/signstudio/model/tst_suites.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Short helper so UTF-8 literals can be written as QString.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

QByteArray readData(const QString &name)
{
    // Reads a fixture from the test data folder; an unreadable file yields an empty array, which
    // callers check with isEmpty.
    QFile f(QStringLiteral(SIGN_TEST_DATA_DIR "/model/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    return f.readAll();
}

TProgram *addPage(TProject &p, const QString &card, const QString &name, const QString &uid)
{
    // The project takes ownership; the returned raw pointer stays valid while the project holds
    // the page.
    auto page = std::make_unique<TProgram>();
    page->CardName = card;
    page->PageName = name;
    page->PageUID = uid;
    // Default panel and weekday texts; tests override them where the written bytes matter.
    page->PanelName = QStringLiteral("pnProgram1");
    page->WeekDays = QStringLiteral("everyday");
    TProgram *raw = page.get();
    p.Pages.push_back(std::move(page));
    return raw;
}

TRegion *addRegion(TProject &p, TProgram *page, const QString &name, const QString &uid, int l, int t, int w, int h)
{
    auto r = std::make_unique<TRegion>();
    // Copying the card, page name and UID is what ties the region to its page in the project's
    // lookups.
    r->CardName = page->CardName;
    r->PageName = page->PageName;
    r->PageUID = page->PageUID;
    r->RegionName = name;
    r->RegionUID = uid;
    r->PanelName = QStringLiteral("pnRegion");
    r->Left = l;
    r->Top = t;
    r->Width = w;
    r->Height = h;
    TRegion *raw = r.get();
    p.Regions.push_back(std::move(r));
    return raw;
}

TFodder *addFodder(TProject &p, TRegion *region, int kind, const QString &name, const QString &uid)
{
    // NewOfKind fills in the kind's defaults; the content is then cleared so that each test sets
    // exactly the text it wants.
    auto f = std::make_unique<TFodder>(TFodder::NewOfKind(kind, QDateTime()));
    f->Content.clear();
    f->CardName = region->CardName;
    f->PageName = region->PageName;
    f->RegionName = region->RegionName;
    f->RegionUID = region->RegionUID;
    f->FodderName = name;
    f->FodderUID = uid;
    f->PanelName = QStringLiteral("pnFodder");
    TFodder *raw = f.get();
    p.Fodders.push_back(std::move(f));
    return raw;
}

// Every stored field of two materials, panel names aside.
void compareFodders(const TFodder *a, const TFodder *b)
{
    // The card name is left out because the two materials belong to different cards.
    QCOMPARE(b->PageName, a->PageName);
    QCOMPARE(b->RegionName, a->RegionName);
    QCOMPARE(b->RegionUID, a->RegionUID);
    QCOMPARE(b->FodderName, a->FodderName);
    QCOMPARE(b->FodderUID, a->FodderUID);
    QCOMPARE(b->Kind, a->Kind);
    QCOMPARE(b->PlayTimes, a->PlayTimes);
    QCOMPARE(b->DisplayMode, a->DisplayMode);
    QCOMPARE(b->DisplaySpeed, a->DisplaySpeed);
    QCOMPARE(b->StayTime, a->StayTime);
    QCOMPARE(b->TypeCode, a->TypeCode);
    QCOMPARE(b->ExtraByte1, a->ExtraByte1);
    QCOMPARE(b->ExtraByte2, a->ExtraByte2);
    QCOMPARE(b->PictureFiles, a->PictureFiles);
    QCOMPARE(b->DigitColor, a->DigitColor);
    QCOMPARE(b->CharColor, a->CharColor);
    QCOMPARE(b->FontCode, a->FontCode);
    QCOMPARE(b->FontSizeCode, a->FontSizeCode);
    QCOMPARE(b->FormatCode, a->FormatCode);
    QCOMPARE(b->FormatCode2, a->FormatCode2);
    QCOMPARE(b->OptionCode, a->OptionCode);
    QCOMPARE(b->Number1, a->Number1);
    QCOMPARE(b->Number2, a->Number2);
    QCOMPARE(b->RowSpan, a->RowSpan);
    QCOMPARE(b->VerAlign, a->VerAlign);
    QCOMPARE(b->LineColor, a->LineColor);
    QCOMPARE(b->LineWidth, a->LineWidth);
    QCOMPARE(b->YAxisPos, a->YAxisPos);
    QCOMPARE(b->Content, a->Content);
    // Whatever FixedText held before, the read-back copy is expected to hold "10".
    QCOMPARE(b->FixedText, QStringLiteral("10"));
}

// One page and one region on a 128 x 64 card "C", ready for material lines.
QByteArray withFodderLine(const QByteArray &line)
{
    // The page line has all 8 fields, and the region 0,0,64,32 fits a 128 x 64 screen, so only the
    // appended material line decides what loads.
    return "[ProgramList]\r\nP,100000001,pn,00:00,24:00,everyday,,-1\r\n[RegionList]\r\n"
           "P,100000001,R,100000002,pn,0,0,64,32\r\n[FodderList]\r\n"
        + line + "\r\n";
}

// RAII guard: it sets the GBK override and clears it in the destructor, so a QCOMPARE that returns
// early still restores the default code page.
struct CodePageGuard
{
    CodePageGuard() { CodePage::SetOverride("GBK"); }
    ~CodePageGuard() { CodePage::SetOverride(QByteArray()); }
};

} // namespace

void TestProgramFile::writesHandWrittenLayout()
{
    CodePageGuard gbk;
    TProject p;
    setupProject(p);
    p.SetProgramFolder(QStringLiteral("/opt/sign"));
    addCard(p, u("卡1"), 128, 64);
    // A second card whose page and region must not appear in the first card's file.
    addCard(p, QStringLiteral("Other"), 128, 64);
    TProgram *page = addPage(p, u("卡1"), u("节目1"), QStringLiteral("111111111"));
    page->PanelName = QStringLiteral("pnProgram1");
    page->StartTime = QStringLiteral("08:00");
    page->EndTime = QStringLiteral("18:00");
    page->WeekDays = u("每天");
    page->PlayDate = QStringLiteral("2026-05-01 08:30:00");
    page->DateMode = 1;
    TProgram *remote = addPage(p, u("卡1"), QStringLiteral("remote"), QStringLiteral("999999999"));
    // A remote page; the fixture shows how it is written.
    remote->RemotePage = 1;
    TProgram *other = addPage(p, QStringLiteral("Other"), QStringLiteral("OtherPage"), QStringLiteral("888888888"));
    // r1 reaches 100 + 40 = 140, past the 128-wide screen, and r2 starts at 130, beyond it, so
    // both are clipped in the written file.
    TRegion *r1 = addRegion(p, page, u("区域 1"), QStringLiteral("222222221"), 100, 0, 40, 32);
    r1->PanelName = QStringLiteral("pnRegion2");
    TRegion *r2 = addRegion(p, page, u("区域2"), QStringLiteral("222222222"), 130, 10, 16, 60);
    r2->PanelName = QStringLiteral("pnRegion3");
    addRegion(p, other, QStringLiteral("OtherRegion"), QStringLiteral("888888889"), 0, 0, 8, 8);
    TFodder *f1 = addFodder(p, r1, fkSingleText, u("单行文本1"), QStringLiteral("333333331"));
    f1->PanelName = QStringLiteral("pnSglTxt4");
    f1->Content = u("第一行\r\n第二行 ");
    TFodder *f2 = addFodder(p, r2, fkTable, u("表格1"), QStringLiteral("333333332"));
    f2->PanelName = QStringLiteral("pnTbl5");
    f2->PlayTimes = 2;
    f2->DisplayMode = 3;
    f2->DisplaySpeed = 4;
    f2->StayTime = 5;
    f2->ExtraByte1 = 49;
    f2->ExtraByte2 = 50;
    f2->SetFileNames({u("/opt/sign/tblFiles/表1__1.bmp")});
    f2->DigitColor = 2;
    f2->CharColor = 3;
    f2->FontCode = 4;
    f2->FontSizeCode = 5;
    f2->FormatCode = 6;
    f2->FormatCode2 = 7;
    f2->OptionCode = 8;
    f2->Number1 = 9;
    f2->Number2 = 10;
    f2->RowSpan = 11;
    f2->VerAlign = 12;
    f2->LineColor = 13;
    f2->LineWidth = 14;
    f2->YAxisPos = 15;
    // A low type code: like type code 9 in smallTypeCodeNotWritten, this material and its content
    // are expected to stay out of the file.
    TFodder *small = addFodder(p, r2, fkSingleText, QStringLiteral("small"), QStringLiteral("333333333"));
    small->TypeCode = 5;
    small->Content = QStringLiteral("never written");

    const QByteArray expected = readData(QStringLiteral("written.prg"));
    QVERIFY(!expected.isEmpty());
    // The written bytes must match the fixture byte for byte, GBK encoding included.
    QCOMPARE(ProgramFile::Write(p, u("卡1")), expected);
    // clipping is only in the file
    QCOMPARE(r1->Width, 40);
    QCOMPARE(r2->Left, 130);
    QCOMPARE(r2->Height, 60);
}

void TestProgramFile::readsHandWrittenChineseFile()
{
    CodePageGuard gbk;
    TProject p;
    setupProject(p);
    TFIXModem *card = addCard(p, u("卡"), 128, 64);
    card->Modified = true;
    const QString path = QStringLiteral(SIGN_TEST_DATA_DIR "/model/chinese.prg");
    const ProgramFile::TLoadResult r = ProgramFile::LoadFile(p, u("卡"), path);
    QCOMPARE(r.status, ProgramFile::TLoadResult::Loaded);
    // A successful load records the path on the card and clears its modified flag.
    QCOMPARE(card->ProgramFile, path);
    QVERIFY(!card->Modified);
    // Pictures that are not on disk are reported by name, and their materials still load.
    QCOMPARE(r.missingFiles, (QStringList{"missing_a.bmp", "missing b.bmp"}));

    const QList<TProgram *> pages = p.PagesOfCard(u("卡"));
    QCOMPARE(pages.size(), 2);
    QCOMPARE(pages[0]->PageName, u("节目1"));
    QCOMPARE(pages[0]->PageUID, QStringLiteral("101010101"));
    QCOMPARE(pages[0]->StartTime, QStringLiteral("08:00"));
    QCOMPARE(pages[0]->EndTime, QStringLiteral("18:00"));
    // The weekday list is kept exactly as the file writes it.
    QCOMPARE(pages[0]->WeekDays, QStringLiteral("1;2;3;4;5"));
    QCOMPARE(pages[0]->PlayDate, QString());
    QCOMPARE(pages[0]->DateMode, 2);
    QVERIFY(pages[0]->PanelName.startsWith(QStringLiteral("pnProgram")));
    QVERIFY(pages[0]->PanelName != QStringLiteral("pnProgram1")); // regenerated
    QCOMPARE(pages[1]->PageName, u("第二页"));
    QCOMPARE(pages[1]->WeekDays, u("每天"));
    QCOMPARE(pages[1]->PlayDate, QStringLiteral("2026-05-01 08:30:00"));
    QCOMPARE(pages[1]->DateMode, 0);

    const QList<TRegion *> regions = p.RegionsOfPage(pages[0]);
    QCOMPARE(regions.size(), 2);
    QCOMPARE(regions[1]->RegionName, u("区域2"));
    QCOMPARE(regions[1]->Left, 64);
    QCOMPARE(regions[1]->Width, 64);
    QCOMPARE(regions[1]->Height, 32);
    QCOMPARE(regions[1]->RegionUID, QStringLiteral("202020202"));
    const QList<TRegion *> second = p.RegionsOfPage(pages[1]);
    QCOMPARE(second.size(), 1);
    QCOMPARE(second[0]->RegionName, u("左 区"));

    // the queue plays first in its region
    const QList<TFodder *> first = p.FoddersOfRegion(regions[0]);
    QCOMPARE(first.size(), 2);
    QCOMPARE(first[0]->FodderName, u("排队1"));
    QCOMPARE(first[0]->Kind, int(fkQueue));
    QCOMPARE(first[0]->DisplaySpeed, 8);
    QCOMPARE(first[0]->CharColor, 3);
    QCOMPARE(first[0]->FormatCode2, 2);
    QCOMPARE(first[1]->FodderName, u("单行文本1"));
    QCOMPARE(first[1]->Content, u("欢迎光临 本店\r\n第二行\t制表=等号"));
    QCOMPARE(first[1]->FixedText, QStringLiteral("10"));

    const TFodder *time = p.FoddersOfRegion(regions[1]).value(0);
    QVERIFY(time);
    const QList<int> got = {time->PlayTimes, time->DisplayMode, time->DisplaySpeed, time->StayTime, time->TypeCode,
                            time->ExtraByte1, time->ExtraByte2, time->DigitColor, time->CharColor, time->FontCode,
                            time->FontSizeCode, time->FormatCode, time->FormatCode2, time->OptionCode,
                            time->Number1, time->Number2, time->RowSpan, time->VerAlign, time->LineColor,
                            time->LineWidth, time->YAxisPos};
    QCOMPARE(got, (QList<int>{2, 3, 4, 5, 49, 50, 51, 2, 3, 3, 2, 4, 5, 1, 8, 30, 1, 1, 2, 3, 4}));
    QVERIFY(time->Content.isEmpty());

    const TFodder *picture = p.FoddersOfRegion(second[0]).value(0);
    QVERIFY(picture);
    QCOMPARE(picture->RegionName, u("左 区"));
    // Missing pictures are dropped from the material's file list.
    QVERIFY(picture->PictureFiles.isEmpty());

    // KindCounters count the loaded materials per kind; the table count stays 0 because the file
    // holds none.
    QCOMPARE(p.KindCounters[fkSingleText], 1);
    QCOMPARE(p.KindCounters[fkQueue], 1);
    QCOMPARE(p.KindCounters[fkTime], 1);
    QCOMPARE(p.KindCounters[fkPictureGroup], 1);
    QCOMPARE(p.KindCounters[fkTable], 0);
}

void TestProgramFile::roundTripEveryKindAndField()
{
    CodePageGuard gbk;
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Writes a one-byte file so each picture exists and missingFiles stays empty; it returns an
    // empty path if the file cannot be created.
    auto makeFile = [&](const QString &name) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QString();
        f.write("x");
        return f.fileName();
    };
    // Names with a blank, non-ASCII characters and a tab exercise the escaping of the file list.
    const QString pic1 = makeFile(QStringLiteral("a b.bmp"));
    const QString pic2 = makeFile(u("图 2.bmp"));
    const QString tab = makeFile(QStringLiteral("tab\there.bmp"));
    QVERIFY(!pic1.isEmpty() && !pic2.isEmpty() && !tab.isEmpty());

    TProject p;
    setupProject(p);
    p.SetProgramFolder(dir.path());
    addCard(p, QStringLiteral("A"), 256, 128);
    addCard(p, QStringLiteral("B"), 256, 128);
    TProgram *page = addPage(p, QStringLiteral("A"), u("我的 页"), QStringLiteral("100000001"));
    page->StartTime = QStringLiteral("07:15");
    page->EndTime = QStringLiteral("22:45");
    page->WeekDays = QStringLiteral("0;3;6");
    page->DateMode = 2;
    TProgram *page2 = addPage(p, QStringLiteral("A"), QStringLiteral("Second"), QStringLiteral("100000002"));
    // A play date written without zero padding must also come back unchanged.
    page2->PlayDate = QStringLiteral("2026/1/5 7:08:09");
    page2->DateMode = 0;
    TRegion *region = addRegion(p, page, QStringLiteral("R 1"), QStringLiteral("100000003"), 8, 4, 128, 64);
    TRegion *region2 = addRegion(p, page2, QStringLiteral("R 1"), QStringLiteral("100000004"), 0, 0, 256, 128);
    // Each kind is added once; odd kinds go to the second page's region and even kinds to the
    // first page's region.
    for (int kind = 0; kind < kFodderKindCount; ++kind) {
        TFodder *f = addFodder(p, kind % 2 ? region2 : region, kind, QStringLiteral("m %1").arg(kind),
                               QStringLiteral("2000000%1").arg(kind, 2, 10, QLatin1Char('0')));
        // Each field gets a distinct value: for kind 3 they run 301 to 320 in the listed order, so
        // a swapped column shows up as a mismatch.
        int v = 100 * kind;
        for (int *field : {&f->PlayTimes, &f->DisplayMode, &f->DisplaySpeed, &f->StayTime, &f->ExtraByte1,
                           &f->ExtraByte2, &f->DigitColor, &f->CharColor, &f->FontCode, &f->FontSizeCode,
                           &f->FormatCode, &f->FormatCode2, &f->OptionCode, &f->Number1, &f->Number2,
                           &f->RowSpan, &f->VerAlign, &f->LineColor, &f->LineWidth, &f->YAxisPos})
            *field = ++v;
        f->Number2 = -7; // a lag can be negative
        // Only these three kinds carry file lists.
        if (kind == fkPictureGroup || kind == fkTable || kind == fkRemoteText)
            f->SetFileNames({pic1, pic2, tab});
        if (kind != fkPictureGroup)
            f->Content = QStringLiteral("content of %1 = \"x\", y\r\nnext\tline").arg(kind);
    }
    // a queue placed first in its region keeps its place
    std::rotate(p.Fodders.begin(), p.Fodders.begin() + fkQueue, p.Fodders.begin() + fkQueue + 1);

    const QByteArray bytes = ProgramFile::Write(p, QStringLiteral("A"));
    // Reading into B appends B's copies next to A's in the same project, so both sets can be
    // compared.
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("B"), bytes);
    QCOMPARE(r.status, ProgramFile::TLoadResult::Loaded);
    QVERIFY(r.missingFiles.isEmpty());

    const QList<TProgram *> a = p.PagesOfCard(QStringLiteral("A"));
    const QList<TProgram *> b = p.PagesOfCard(QStringLiteral("B"));
    QCOMPARE(b.size(), a.size());
    for (int i = 0; i < a.size(); ++i) {
        QCOMPARE(b[i]->PageName, a[i]->PageName);
        QCOMPARE(b[i]->PageUID, a[i]->PageUID);
        QCOMPARE(b[i]->StartTime, a[i]->StartTime);
        QCOMPARE(b[i]->EndTime, a[i]->EndTime);
        QCOMPARE(b[i]->WeekDays, a[i]->WeekDays);
        QCOMPARE(b[i]->PlayDate, a[i]->PlayDate);
        QCOMPARE(b[i]->DateMode, a[i]->DateMode);
        const QList<TRegion *> ra = p.RegionsOfPage(a[i]);
        const QList<TRegion *> rb = p.RegionsOfPage(b[i]);
        QCOMPARE(rb.size(), ra.size());
        for (int j = 0; j < ra.size(); ++j) {
            QCOMPARE(rb[j]->RegionName, ra[j]->RegionName);
            QCOMPARE(rb[j]->RegionUID, ra[j]->RegionUID);
            QCOMPARE(QRect(rb[j]->Left, rb[j]->Top, rb[j]->Width, rb[j]->Height),
                     QRect(ra[j]->Left, ra[j]->Top, ra[j]->Width, ra[j]->Height));
            const QList<TFodder *> fa = p.FoddersOfRegion(ra[j]);
            const QList<TFodder *> fb = p.FoddersOfRegion(rb[j]);
            QCOMPARE(fb.size(), fa.size());
            for (int k = 0; k < fa.size(); ++k) {
                compareFodders(fa[k], fb[k]);
                // A QCOMPARE inside compareFodders only leaves that helper, so the loop checks the
                // failure flag and stops at the first mismatch.
                if (QTest::currentTestFailed())
                    return;
            }
        }
    }
    // what the second card writes reads back into the same file again,
    // panel names aside
    auto withoutPanels = [](QByteArray file) {
        QList<QByteArray> lines = file.split('\n');
        for (QByteArray &line : lines) {
            QList<QByteArray> f = line.split(',');
            for (QByteArray &field : f)
                if (field.startsWith("pn"))
                    field = "pn";
            line = f.join(',');
        }
        return lines.join('\n');
    };
    addCard(p, QStringLiteral("C"), 256, 128);
    const QByteArray fromB = ProgramFile::Write(p, QStringLiteral("B"));
    // A second write and read must reproduce the same file: B's written form is a fixed point.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), fromB).status, ProgramFile::TLoadResult::Loaded);
    QCOMPARE(withoutPanels(ProgramFile::Write(p, QStringLiteral("C"))), withoutPanels(fromB));
    // The same line count as the first write shows that no line was dropped or split along the
    // way.
    QCOMPARE(fromB.count('\n'), bytes.count('\n'));
}

void TestProgramFile::roundTripContent_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("readBack");
    QTest::newRow("plain") << "Hello" << "Hello";
    QTest::newRow("equals signs") << "a=b==c" << "a=b==c";
    QTest::newRow("line breaks") << "one\r\ntwo\r\n\r\nthree" << "one\r\ntwo\r\n\r\nthree";
    // A bare line feed comes back as CR LF.
    QTest::newRow("bare line feed") << "one\ntwo" << "one\r\ntwo";
    QTest::newRow("tabs and blanks inside") << "a\tb  c" << "a\tb  c";
    QTest::newRow("leading blanks") << "   lead" << "   lead";
    // Unlike the hand-written line in markersInContentAndFiles, written content keeps its trailing
    // blanks and tabs.
    QTest::newRow("trailing blanks kept") << "trail   " << "trail   ";
    QTest::newRow("trailing tab kept") << "trail\t" << "trail\t";
    QTest::newRow("only a blank") << " " << " ";
    QTest::newRow("trailing line break") << "end\r\n" << "end\r\n";
    QTest::newRow("chinese") << QString::fromUtf8("中文 内容，标点") << QString::fromUtf8("中文 内容，标点");
    // Content that looks like a section header or a comment must not be taken for one.
    QTest::newRow("header text") << "[FodderList]" << "[FodderList]";
    QTest::newRow("comment marks") << "//not a comment" << "//not a comment";
    QTest::newRow("quotes and commas") << "\"a\",b,,c" << "\"a\",b,,c";
    // A face list with carets, blanks and line breaks survives as a whole.
    QTest::newRow("face with blanks")
        << "clRed^AR PL UMing CN^12^0^0^0^0^0^1^a b\r\n>clGreen^DejaVu Sans^9^0^0^0^0^0^2^c"
        << "clRed^AR PL UMing CN^12^0^0^0^0^0^1^a b\r\n>clGreen^DejaVu Sans^9^0^0^0^0^0^2^c";
}

void TestProgramFile::roundTripContent()
{
    QFETCH(QString, content);
    QFETCH(QString, readBack);
    CodePageGuard gbk;
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("A"));
    addCard(p, QStringLiteral("B"));
    TProgram *page = addPage(p, QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("100000001"));
    TRegion *region = addRegion(p, page, QStringLiteral("R"), QStringLiteral("100000002"), 0, 0, 16, 16);
    addFodder(p, region, fkMultiText, QStringLiteral("M"), QStringLiteral("100000003"))->Content = content;
    QBuffer buffer;
    buffer.setData(ProgramFile::Write(p, QStringLiteral("A")));
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    // This uses the QIODevice overload of Read, fed from the written bytes.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("B"), buffer).status, ProgramFile::TLoadResult::Loaded);
    // The lookup by card and UID finds B's copy rather than A's.
    const TFodder *f = p.FindFodderByUID(QStringLiteral("B"), QStringLiteral("100000003"));
    QVERIFY(f);
    QCOMPARE(f->Content, readBack);
}

void TestProgramFile::markersInContentAndFiles()
{
    CodePageGuard gbk;
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    // content that itself holds the markers reads back with what they stand for
    const QByteArray file = withFodderLine(
        "P,R,100000002,M,100000003,pn,1,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0")
        + "[TxtContentList]\r\n100000003=a*?b$&c" + CodePage::Encode(QString::fromUtf8("※")) + "d   \r\n";
    // The expected text below shows how the markers read: *? becomes CR LF, $& a tab, and the
    // encoded mark a blank.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), file).status, ProgramFile::TLoadResult::Loaded);
    const TFodder *f = p.FindFodderByUID(QStringLiteral("C"), QStringLiteral("100000003"));
    QVERIFY(f);
    // blanks at the end of a hand-written line are trimmed away
    QCOMPARE(f->Content, QStringLiteral("a\r\nb\tc d"));
    // a content line without text, and one for no material, change nothing
    const QByteArray more = withFodderLine(
        "P,R,100000002,M,100000003,pn,1,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0")
        + "[TxtContentList]\r\n100000003=\r\n100000003\r\n555=x\r\n";
    // Reading again replaces C's contents: an empty text gives empty content, while a line without
    // = and a line for the unknown UID 555 are passed over.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), more).status, ProgramFile::TLoadResult::Loaded);
    QVERIFY(p.FindFodderByUID(QStringLiteral("C"), QStringLiteral("100000003"))->Content.isEmpty());
}

void TestProgramFile::awkwardNamesReadBack_data()
{
    QTest::addColumn<QString>("name");
    // Names with blanks, commas, quotes, comment marks and header text; each row uses the one name
    // for page, region and material at once.
    QTest::newRow("blank inside") << "my page";
    QTest::newRow("leading blank") << " lead";
    QTest::newRow("trailing blank") << "trail ";
    QTest::newRow("comma") << "a,b";
    QTest::newRow("leading quote") << "\"quoted\"";
    QTest::newRow("quote inside") << "say \"hi\"";
    QTest::newRow("comment marks") << "//page";
    QTest::newRow("chinese with blank") << QString::fromUtf8("区域 A");
    QTest::newRow("header text") << "[RegionList]";
    QTest::newRow("semicolon") << "a;b";
}

void TestProgramFile::awkwardNamesReadBack()
{
    QFETCH(QString, name);
    CodePageGuard gbk;
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("A"));
    addCard(p, QStringLiteral("B"));
    TProgram *page = addPage(p, QStringLiteral("A"), name, QStringLiteral("100000001"));
    TRegion *region = addRegion(p, page, name, QStringLiteral("100000002"), 0, 0, 16, 16);
    addFodder(p, region, fkSingleText, name, QStringLiteral("100000003"))->Content = QStringLiteral("x");
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("B"), ProgramFile::Write(p, QStringLiteral("A"))).status,
             ProgramFile::TLoadResult::Loaded);
    // Finding the material by page, region and material name in B proves that all three names
    // survived intact.
    const TFodder *f = p.FindFodder(QStringLiteral("B"), name, name, name);
    QVERIFY(f);
    QCOMPARE(f->Content, QStringLiteral("x"));
}

void TestProgramFile::materialFieldCounts_data()
{
    QTest::addColumn<int>("fields");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QList<int>>("tail"); // RowSpan, VerAlign, LineColor, LineWidth, YAxisPos
    // At least 24 fields are needed; fields 23 and 24 are Number1 and Number2, 7 and 8 in the
    // list.
    QTest::newRow("23 fields") << 23 << false << QList<int>();
    QTest::newRow("24 fields") << 24 << true << QList<int>{0, 0, 0, 0, 0};
    QTest::newRow("25 fields") << 25 << true << QList<int>{0, 0, 0, 0, 0};
    // Optional fields come in steps: 26 fields add RowSpan and VerAlign, 28 add LineColor and
    // LineWidth, and 29 add YAxisPos. With 27, the single extra field 13 is not taken.
    QTest::newRow("26 fields") << 26 << true << QList<int>{11, 12, 0, 0, 0};
    QTest::newRow("27 fields") << 27 << true << QList<int>{11, 12, 0, 0, 0};
    QTest::newRow("28 fields") << 28 << true << QList<int>{11, 12, 13, 14, 0};
    QTest::newRow("29 fields") << 29 << true << QList<int>{11, 12, 13, 14, 15};
    // Fields beyond the 29th are ignored.
    QTest::newRow("31 fields") << 31 << true << QList<int>{11, 12, 13, 14, 15};
}

void TestProgramFile::materialFieldCounts()
{
    QFETCH(int, fields);
    QFETCH(bool, loaded);
    QFETCH(QList<int>, tail);
    QList<QByteArray> f = {"P", "R", "100000002", "M", "100000003", "pn", "0", "1", "1", "1", "1", "56",
                           "49", "49", "", "1", "1", "1", "1", "1", "1", "1", "7", "8", "11", "12", "13",
                           "14", "15", "16", "17"};
    // Each row keeps only the first fields entries of the full line.
    f = f.mid(0, fields);
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    // Even when the material line is dropped, the load as a whole reports Loaded.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), withFodderLine(f.join(','))).status,
             ProgramFile::TLoadResult::Loaded);
    const TFodder *m = p.FindFodderByUID(QStringLiteral("C"), QStringLiteral("100000003"));
    QCOMPARE(m != nullptr, loaded);
    if (!m)
        return;
    QCOMPARE(m->Number1, 7);
    QCOMPARE(m->Number2, 8);
    QCOMPARE((QList<int>{m->RowSpan, m->VerAlign, m->LineColor, m->LineWidth, m->YAxisPos}), tail);
}

void TestProgramFile::pageFieldCounts_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QString>("weekDays");
    QTest::addColumn<QString>("playDate");
    QTest::addColumn<int>("dateMode");
    // A page line needs at least 5 fields; with exactly 5, the weekdays default to everyday and
    // the date mode to -1.
    QTest::newRow("4 fields") << QByteArray("P,1,pn,08:00") << false << "" << "" << 0;
    QTest::newRow("5 fields") << QByteArray("P,1,pn,08:00,18:00") << true << "everyday" << "" << -1;
    QTest::newRow("6 fields") << QByteArray("P,1,pn,08:00,18:00,1;2") << true << "1;2" << "" << -1;
    // A play date without a mode field after it is dropped.
    QTest::newRow("7 fields") << QByteArray("P,1,pn,08:00,18:00,1;2,2026-01-02") << true << "1;2" << "" << -1;
    // ?* inside the play date reads back as a blank.
    QTest::newRow("8 fields") << QByteArray("P,1,pn,08:00,18:00,everyday,2026-01-02?*03:04:05,0") << true
                              << "everyday" << "2026-01-02 03:04:05" << 0;
    // A mode that is not a number keeps the date and reads as mode 1.
    QTest::newRow("mode not a number") << QByteArray("P,1,pn,08:00,18:00,everyday,2026-01-02,after") << true
                                       << "everyday" << "2026-01-02" << 1;
}

void TestProgramFile::pageFieldCounts()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, loaded);
    QFETCH(QString, weekDays);
    QFETCH(QString, playDate);
    QFETCH(int, dateMode);
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), "[ProgramList]\r\n" + line + "\r\n").status,
             ProgramFile::TLoadResult::Loaded);
    const QList<TProgram *> pages = p.PagesOfCard(QStringLiteral("C"));
    QCOMPARE(pages.size(), loaded ? 1 : 0);
    if (!loaded)
        return;
    QCOMPARE(pages[0]->StartTime, QStringLiteral("08:00"));
    QCOMPARE(pages[0]->EndTime, QStringLiteral("18:00"));
    QCOMPARE(pages[0]->WeekDays, weekDays);
    QCOMPARE(pages[0]->PlayDate, playDate);
    QCOMPARE(pages[0]->DateMode, dateMode);
}

void TestProgramFile::regionFit_data()
{
    QTest::addColumn<bool>("withPage");
    QTest::addColumn<QByteArray>("geometry");
    QTest::addColumn<bool>("loads");
    // The card is 128 x 64: left plus width may equal 128 and top plus height may equal 64, but
    // not one more.
    QTest::newRow("exactly at the right edge") << true << QByteArray("64,0,64,32") << true;
    QTest::newRow("one pixel wider") << true << QByteArray("64,0,65,32") << false;
    QTest::newRow("exactly at the bottom") << true << QByteArray("0,32,64,32") << true;
    QTest::newRow("one pixel lower") << true << QByteArray("0,33,64,32") << false;
    QTest::newRow("whole screen") << true << QByteArray("0,0,128,64") << true;
    // Without a page line the region is not checked against the screen.
    QTest::newRow("no page line: not checked") << false << QByteArray("200,0,64,32") << true;
    QTest::newRow("negative width") << true << QByteArray("0,0,-5,32") << false;
    QTest::newRow("negative left") << true << QByteArray("-8,0,16,16") << false;
    QTest::newRow("not a number") << true << QByteArray("0,0,abc,32") << false;
    QTest::newRow("number with letters") << true << QByteArray("0,0,12px,32") << false;
    // Values beyond int range are refused; 2000000000 + 2000000000 exceeds the int maximum, and
    // that row expects failure rather than a wrapped sum.
    QTest::newRow("beyond int range") << true << QByteArray("0,0,99999999999,1") << false;
    QTest::newRow("sum beyond int range") << true << QByteArray("2000000000,0,2000000000,1") << false;
}

void TestProgramFile::writerClipsAtTheEdge_data()
{
    QTest::addColumn<QList<int>>("region"); // left, top, width, height
    QTest::addColumn<QByteArray>("written");
    // A 128 x 64 screen.
    QTest::newRow("left at the right edge") << QList<int>{128, 0, 8, 8} << QByteArray("0,0,8,8");
    QTest::newRow("left one inside") << QList<int>{127, 0, 1, 8} << QByteArray("127,0,1,8");
    QTest::newRow("reaching the right edge") << QList<int>{120, 0, 8, 8} << QByteArray("120,0,8,8");
    // The width is cut to what remains on screen: 120 + 9 becomes 120 + 8.
    QTest::newRow("one past the right edge") << QList<int>{120, 0, 9, 8} << QByteArray("120,0,8,8");
    // A top at 64 lies wholly below the screen and falls back to 0, just as a left at 128 does in
    // the first row.
    QTest::newRow("top at the bottom edge") << QList<int>{0, 64, 8, 8} << QByteArray("0,0,8,8");
    // 60 + 5 runs past 64, so the height becomes 4.
    QTest::newRow("one past the bottom") << QList<int>{0, 60, 8, 5} << QByteArray("0,60,8,4");
    // Both starts are off screen and fall back to 0, and then the sizes are cut to the whole
    // screen, 128 x 64.
    QTest::newRow("far beyond") << QList<int>{200, 70, 300, 90} << QByteArray("0,0,128,64");
}

// The writer's clip at the screen edges; the region itself keeps its size.
void TestProgramFile::writerClipsAtTheEdge()
{
    QFETCH(QList<int>, region);
    QFETCH(QByteArray, written);
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    TProgram *page = addPage(p, QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("100000001"));
    TRegion *r = addRegion(p, page, QStringLiteral("R"), QStringLiteral("100000002"), region.at(0), region.at(1),
                           region.at(2), region.at(3));
    const QByteArray file = ProgramFile::Write(p, QStringLiteral("C"));
    // Finds the region section in the written bytes.
    const qsizetype at = file.indexOf("[RegionList]\r\n");
    QVERIFY(at >= 0);
    // 14 is the length of "[RegionList]\r\n", so start points at the first region line.
    const qsizetype start = at + 14;
    const QByteArray line = file.mid(start, file.indexOf("\r\n", start) - start);
    // The geometry is the last four fields of the line; the whole line is printed if the check
    // fails.
    QVERIFY2(line.endsWith(QByteArray("," + written)), line.constData());
    // The model keeps its unclipped values.
    QCOMPARE(QList<int>({r->Left, r->Top, r->Width, r->Height}), region);
}

void TestProgramFile::regionFit()
{
    QFETCH(bool, withPage);
    QFETCH(QByteArray, geometry);
    QFETCH(bool, loads);
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    QByteArray file;
    // The optional page line decides whether the geometry is checked at all.
    if (withPage)
        file += "[ProgramList]\r\nP,100000001,pn,00:00,24:00,everyday,,-1\r\n";
    file += "[RegionList]\r\nP,100000001,R,100000002,pn," + geometry + "\r\n"
            "[FodderList]\r\nP,R,100000002,M,100000003,pn,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n";
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("C"), file);
    QCOMPARE(r.status, loads ? ProgramFile::TLoadResult::Loaded : ProgramFile::TLoadResult::Failed);
    if (!loads) {
        // A failed load returns the message key, and every page, region and material of the card
        // is gone.
        QCOMPARE(r.error, QStringLiteral("warn_open_load_fail"));
        QVERIFY(p.Pages.empty() && p.Regions.empty() && p.Fodders.empty());
    } else {
        QCOMPARE(p.Regions.size(), size_t(1));
        // a region whose page is not there has no node, and so no materials
        QCOMPARE(p.Regions.front()->InTree, withPage);
        // The material only loads when its region has a page.
        QCOMPARE(p.Fodders.size(), size_t(withPage ? 1 : 0));
    }
}

void TestProgramFile::failureEmptiesCard()
{
    TProject p;
    setupProject(p);
    TFIXModem *c = addCard(p, QStringLiteral("C"), 128, 64);
    addCard(p, QStringLiteral("D"), 128, 64);
    for (const QString &card : {QStringLiteral("C"), QStringLiteral("D")}) {
        // Builds a page, a region and a remote-text material on both cards through the project's
        // own API.
        TProgram *page = p.AddPage(TSelection::ForCard(card)).page;
        TRegion *region = p.AddRegion(TSelection::ForPage(page)).region;
        p.AddFodder(TSelection::ForRegion(region), fkRemoteText);
    }
    c->ProgramFile = QStringLiteral("old.prg");
    // The second region reaches 100 + 64 = 164, past the 128-wide screen, which fails the whole
    // load.
    const QByteArray file = "[ProgramList]\r\nP,100000001,pn,00:00,24:00,everyday,,-1\r\n[RegionList]\r\n"
                            "P,100000001,R,100000002,pn,0,0,64,32\r\nP,100000001,S,100000004,pn,100,0,64,32\r\n";
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("C"), file);
    QCOMPARE(r.status, ProgramFile::TLoadResult::Failed);
    QVERIFY(p.PagesOfCard(QStringLiteral("C")).isEmpty());
    QVERIFY(p.FoddersOfCard(QStringLiteral("C")).isEmpty());
    // The failed load also clears C's program file name and sets its remote-text flag back to
    // free.
    QVERIFY(c->ProgramFile.isEmpty());
    QVERIFY(c->RemoteTextFree);
    // Card D is left untouched by C's failed load.
    QCOMPARE(p.PagesOfCard(QStringLiteral("D")).size(), 1);
    QCOMPARE(p.FoddersOfCard(QStringLiteral("D")).size(), 1);
    // Only D's region remains in the project.
    QCOMPARE(p.Regions.size(), size_t(1));
}

void TestProgramFile::nonNumericMaterialFields()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    const QByteArray lines =
        // a queue whose speed and type code are unreadable: the kind's values
        "P,R,100000002,Q,100000003,pn,6,1,1,fast,1,z,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
        // unreadable kind: passed over
        "P,R,100000002,X,100000004,pn,x,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
        // kind beyond the twelve: passed over
        "P,R,100000002,Y,100000005,pn,12,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
        "P,R,100000002,Z,100000006,pn,-1,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
        // optional fields unreadable: 0
        "P,R,100000002,T,100000007,pn,4,+3,1,1,1,49,49,49,,1,1,1,1,1,1,1,0,0,a,b,c,d,e";
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), withFodderLine(lines)).status, ProgramFile::TLoadResult::Loaded);
    // Only Q and T load; the three lines with an unreadable or out-of-range kind are skipped.
    QCOMPARE(p.Fodders.size(), size_t(2));
    const TFodder *q = p.FindFodderByUID(QStringLiteral("C"), QStringLiteral("100000003"));
    QVERIFY(q);
    QCOMPARE(q->DisplaySpeed, 8);
    QCOMPARE(q->TypeCode, int(tcQueue));
    const TFodder *t = p.FindFodderByUID(QStringLiteral("C"), QStringLiteral("100000007"));
    QVERIFY(t);
    // +3 is accepted as 3.
    QCOMPARE(t->PlayTimes, 3);
    QCOMPARE(t->RowSpan + t->VerAlign + t->LineColor + t->LineWidth + t->YAxisPos, 0);
    int counted = 0;
    for (int c : p.KindCounters)
        counted += c;
    // The counters count only the two materials that loaded.
    QCOMPARE(counted, 2);
}

void TestProgramFile::smallTypeCodeNotWritten()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    TProgram *page = addPage(p, QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("100000001"));
    TRegion *region = addRegion(p, page, QStringLiteral("R"), QStringLiteral("100000002"), 0, 0, 16, 16);
    TFodder *a = addFodder(p, region, fkSingleText, QStringLiteral("A"), QStringLiteral("100000003"));
    // Type code 9 keeps the material out of the file altogether, UID included; type code 10 is
    // written along with its content line.
    a->TypeCode = 9;
    a->Content = QStringLiteral("hidden");
    TFodder *b = addFodder(p, region, fkSingleText, QStringLiteral("B"), QStringLiteral("100000004"));
    b->TypeCode = 10;
    b->Content = QStringLiteral("shown");
    const QByteArray bytes = ProgramFile::Write(p, QStringLiteral("C"));
    QVERIFY(!bytes.contains("100000003"));
    QVERIFY(bytes.contains("100000004=shown\r\n"));
    // The file ends with a line end.
    QVERIFY(bytes.endsWith("\r\n"));
}

void TestProgramFile::tableFilesRelativeToProgramFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("tblFiles")));
    // The table file sits in the program folder's tblFiles subfolder.
    const QString table = dir.filePath(QStringLiteral("tblFiles/t__1.bmp"));
    QFile f(table);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    TProject p;
    setupProject(p);
    p.SetProgramFolder(dir.path());
    addCard(p, QStringLiteral("A"));
    addCard(p, QStringLiteral("B"));
    TProgram *page = addPage(p, QStringLiteral("A"), QStringLiteral("P"), QStringLiteral("100000001"));
    TRegion *region = addRegion(p, page, QStringLiteral("R"), QStringLiteral("100000002"), 0, 0, 16, 16);
    addFodder(p, region, fkTable, QStringLiteral("T"), QStringLiteral("100000003"))->SetFileNames({table});
    addFodder(p, region, fkPictureGroup, QStringLiteral("G"), QStringLiteral("100000004"))->SetFileNames({table});
    const QByteArray bytes = ProgramFile::Write(p, QStringLiteral("A"));
    // The table material writes its path relative to the program folder, while the picture group
    // writes the absolute path; on reading, both come back as the absolute path.
    QVERIFY(bytes.contains(",49,49,tblFiles/t__1.bmp,"));
    QVERIFY(bytes.contains(QByteArray(",49,49," + table.toUtf8() + ",")));
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("B"), bytes).status, ProgramFile::TLoadResult::Loaded);
    QCOMPARE(p.FindFodderByUID(QStringLiteral("B"), QStringLiteral("100000003"))->FileNames(), QStringList{table});
    QCOMPARE(p.FindFodderByUID(QStringLiteral("B"), QStringLiteral("100000004"))->FileNames(), QStringList{table});
}

void TestProgramFile::twoCardsShareOneFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("shared.prg"));
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("A"));
    addCard(p, QStringLiteral("B"));
    TProgram *page = p.AddPage(TSelection::ForCard(QStringLiteral("A"))).page;
    TRegion *region = p.AddRegion(TSelection::ForPage(page)).region;
    p.AddFodder(TSelection::ForRegion(region), fkSingleText);
    // WriteFile returns an error text, which is empty on success.
    QVERIFY(ProgramFile::WriteFile(p, QStringLiteral("A"), path).isEmpty());
    QCOMPARE(ProgramFile::LoadFile(p, QStringLiteral("A"), path).status, ProgramFile::TLoadResult::Loaded);
    QCOMPARE(ProgramFile::LoadFile(p, QStringLiteral("B"), path).status, ProgramFile::TLoadResult::Loaded);
    const QList<TProgram *> a = p.PagesOfCard(QStringLiteral("A"));
    const QList<TProgram *> b = p.PagesOfCard(QStringLiteral("B"));
    QCOMPARE(a.size(), 1);
    QCOMPARE(b.size(), 1);
    // Both cards load the same UIDs from the one file.
    QCOMPARE(a[0]->PageUID, b[0]->PageUID);
    QCOMPARE(p.FoddersOfRegion(p.RegionsOfPage(a[0]).value(0)).size(), 1);
    QCOMPARE(p.FoddersOfRegion(p.RegionsOfPage(b[0]).value(0)).size(), 1);
    // Removing B's page must leave A's objects alone, even though they carry the same UIDs.
    p.RemovePage(b[0]);
    QCOMPARE(p.FoddersOfCard(QStringLiteral("A")).size(), 1);
    QCOMPARE(p.RegionsOfPage(a[0]).size(), 1);
}

void TestProgramFile::garbageNeverCrashes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A fixed seed keeps the random rows the same on every run.
    QRandomGenerator random(20260311);
    for (int i = 0; i < 6; ++i) {
        // Six blobs, from 4 KiB up to 24 KiB.
        QByteArray noise(4096 * (i + 1), Qt::Uninitialized);
        for (char &c : noise)
            c = char(random.bounded(256));
        QTest::addRow("random %d", i) << noise;
    }
    const QByteArray good = withFodderLine(
        "P,R,100000002,M,100000003,pn,0,1,1,1,1,56,49,49,a.bmp;b.bmp,1,1,1,1,1,1,1,0,0,0,0,0,0,0")
        + "[TxtContentList]\r\n100000003=text\r\n";
    // Every seventh prefix of a valid file cuts lines, fields and the content section part-way
    // through.
    for (int cut = 1; cut < good.size(); cut += 7)
        QTest::addRow("cut at %d", cut) << good.left(cut);
    QTest::newRow("invalid code page bytes") << QByteArray("[ProgramList]\r\nP\x81,\xff\xfe,pn\x81\r\n,08:00,\x80\r\n");
    QTest::newRow("lead byte before line end") << QByteArray("[ProgramList]\r\nP\x81\r\n[RegionList]\x81\n");
    QTest::newRow("nul bytes") << QByteArray("[ProgramList]\r\nP") + QByteArray(1, '\0') + ",1,pn,0,0,0,0,0\r\n"
            + QByteArray(3, '\0');
    // A single 2 MiB line made only of commas.
    QTest::newRow("long line") << QByteArray("[FodderList]\r\n") + QByteArray(2 * 1024 * 1024, ',');
    QTest::newRow("open quotes") << QByteArray("[ProgramList]\r\n\"P,1,pn,08:00,18:00\r\n[RegionList]\r\n\"\"\"");
    // Sections repeated and in reverse order, with material fields that are too short or empty.
    QTest::newRow("sections twice and backwards")
        << QByteArray("[TxtContentList]\r\n1=x\r\n[FodderList]\r\n[RegionList]\r\n[ProgramList]\r\n[RegionList]\r\n"
                      "P,1,R,2,pn,0,0,1,1\r\n[ProgramList]\r\nP,1,pn,0,0\r\n[FodderList]\r\n"
                      "P,R,2,M,3,pn,6,1,1,1,1,1,1,1,;;;,1,1,1,1,1,1,1,1,1\r\n");
    QTest::newRow("only line ends") << QByteArray("\r\r\n\n\r\n\n\r");
    QTest::newRow("empty") << QByteArray();
}

void TestProgramFile::garbageNeverCrashes()
{
    QFETCH(QByteArray, bytes);
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("C"), bytes);
    // Reading bytes held in memory never reports NotFound.
    QVERIFY(r.status != ProgramFile::TLoadResult::NotFound);
    if (r.status == ProgramFile::TLoadResult::Failed)
        QVERIFY(p.Pages.empty() && p.Regions.empty() && p.Fodders.empty());
    // whatever was loaded can be written and read again
    const QByteArray again = ProgramFile::Write(p, QStringLiteral("C"));
    addCard(p, QStringLiteral("D"), 128, 64);
    // Whatever loaded must write and read back with the same number of materials.
    QVERIFY(ProgramFile::Read(p, QStringLiteral("D"), again).status != ProgramFile::TLoadResult::NotFound);
    QCOMPARE(p.FoddersOfCard(QStringLiteral("D")).size(), p.FoddersOfCard(QStringLiteral("C")).size());
}

void TestProgramFile::hugeFileRefused()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    p.AddPage(TSelection::ForCard(QStringLiteral("C")));
    QByteArray huge = "[ProgramList]\r\n";
    // kMaxFileSize bytes on top of the header push the input past the size limit.
    huge.append(QByteArray(ProgramFile::kMaxFileSize, 'x'));
    QBuffer buffer(&huge);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("C"), buffer);
    QCOMPARE(r.status, ProgramFile::TLoadResult::Failed);
    QCOMPARE(r.error, QStringLiteral("warn_open_load_fail"));
    // The refused load also drops the page that was added before it.
    QVERIFY(p.Pages.empty());

    // within the size, but more objects than allowed (a small limit here)
    QByteArray many = "[ProgramList]\r\n";
    for (int i = 0; i < 60; ++i)
        many += "P,1,p,0,0\n";
    // The last argument sets the object limit, and 60 pages fit it exactly.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), many, 60).status, ProgramFile::TLoadResult::Loaded);
    QCOMPARE(p.Pages.size(), size_t(60));
    // One more region makes 61 objects, which fails the load and clears the pages again.
    many += "[RegionList]\r\nP,1,R,2,pn,0,0,8,8\r\n";
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), many, 60).status, ProgramFile::TLoadResult::Failed);
    QVERIFY(p.Pages.empty());

    // line ends and commas only: nothing to load, nothing kept
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), QByteArray(2 * 1024 * 1024, '\n')).status,
             ProgramFile::TLoadResult::Loaded);
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), "[FodderList]\r\n" + QByteArray(2 * 1024 * 1024, ',')).status,
             ProgramFile::TLoadResult::Loaded);
    QVERIFY(p.Pages.empty() && p.Fodders.empty());
}

void TestProgramFile::largePlaybillLoads()
{
    // 50 regions of 100 materials each, every region's queue last in the file
    QByteArray file = "[ProgramList]\r\nP,100000001,pn,00:00,24:00,everyday,,-1\r\n[RegionList]\r\n";
    // Region r is named R<r>, and its UID is 3 followed by r padded to eight digits.
    for (int r = 0; r < 50; ++r)
        file += "P,100000001,R" + QByteArray::number(r) + ",3" + QByteArray::number(r).rightJustified(8, '0')
            + ",pn,0,0,8,8\r\n";
    file += "[FodderList]\r\n";
    for (int m = 0; m < 100; ++m)
        for (int r = 0; r < 50; ++r) {
            // Material 99 of each region has kind 6, the queue; the lines run material by material
            // across all regions, so each region's lines are interleaved with the other regions'
            // lines.
            const QByteArray kind = m == 99 ? "6" : "0";
            // The region UID field holds x; the check at index 4900 shows that the material takes
            // its UID from the region found by name.
            file += "P,R" + QByteArray::number(r) + ",x,M" + QByteArray::number(m) + ",4"
                + QByteArray::number(r * 100 + m).rightJustified(8, '0') + ",pn," + kind
                + ",1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n";
        }
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    // How fast is bench_canvas_load's business; here only what is loaded.
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("C"), file);
    QCOMPARE(r.status, ProgramFile::TLoadResult::Loaded);
    QCOMPARE(r.fodders, 5000);
    const TRegion *last = p.FindRegion(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("R49"));
    QVERIFY(last);
    // Materials come out grouped by region in region order: 49 regions of 100 come before R49, so
    // its queue sits at 4900 with M0 right after it.
    QCOMPARE(p.Fodders[4900]->FodderName, QStringLiteral("M99")); // the queue first in region R49
    QCOMPARE(p.Fodders[4901]->FodderName, QStringLiteral("M0"));
    QCOMPARE(p.Fodders[4900]->RegionUID, last->RegionUID);
}

// A FIFO or a device named as program file fails at once instead of
// blocking the start or reading for ever; the card keeps its name for it.
void TestProgramFile::specialFilesRefused()
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("x.prg"));
    // mkfifo creates a named pipe, a file that would block on open or read.
    QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // Each path gets a fresh project and card.
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        TProject p;
        setupProject(p);
        addCard(p, QStringLiteral("A"));
        QCOMPARE(ProgramFile::LoadFile(p, QStringLiteral("A"), path).status, ProgramFile::TLoadResult::Failed);
        QVERIFY(p.PagesOfCard(QStringLiteral("A")).isEmpty());
    }
}

// A disk that fills up while a playbill is saved: the error is returned and
// the old file stays whole.
void TestProgramFile::fullDiskKeepsOldFile()
{
    // A tiny mounted filesystem from the test helpers, so the larger save runs out of space.
    TinyTmpfs disk(16);
    if (!disk.Ok())
        QSKIP("no mount namespace for this process");
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    const QByteArray small = "[ProgramList]\r\nP,100000001,pn,00:00,24:00,everyday,,-1\r\n[RegionList]\r\n"
                             "P,100000001,R,300000001,pn,0,0,8,8\r\n[FodderList]\r\n";
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), small).status, ProgramFile::TLoadResult::Loaded);
    const QString path = disk.FilePath("C.prg");
    // The first, small save fits, and its bytes are kept for comparison.
    QVERIFY(ProgramFile::WriteFile(p, QStringLiteral("C"), path).isEmpty());
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    QByteArray big = small;
    // A thousand materials make the second save too big for the disk.
    for (int i = 0; i < 1000; ++i)
        big += "P,R,300000001,M" + QByteArray::number(i) + "," + QByteArray::number(400000000 + i)
               + ",pn,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n";
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), big).status, ProgramFile::TLoadResult::Loaded);
    // A non-empty error text reports the failed save.
    QVERIFY(!ProgramFile::WriteFile(p, QStringLiteral("C"), path).isEmpty());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The old file is still whole, byte for byte.
    QCOMPARE(f.readAll(), before);
}

// Bytes that are no text in the folder's code page are reported with their
// first line; a clean Chinese file reports nothing.
void TestProgramFile::undecodableLineReported_data()
{
    QTest::addColumn<QByteArray>("pageLine");
    QTest::addColumn<int>("line");
    QTest::newRow("clean gbk") << QByteArray("\xD2\xB3\xC3\xE6,100000001,pn,00:00,24:00,everyday,,-1") << 0;
    QTest::newRow("lone lead byte") << QByteArray("P\x81,100000001,pn,00:00,24:00,everyday,,-1") << 2;
    QTest::newRow("bad trail byte") << QByteArray("P\x81\x7F,100000001,pn,00:00,24:00,everyday,,-1") << 2;
}

void TestProgramFile::undecodableLineReported()
{
    QFETCH(QByteArray, pageLine);
    QFETCH(int, line);
    // The override is set and reset by hand around Read, so it is cleared before any QCOMPARE can
    // return early.
    CodePage::SetOverride("GBK");
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), 128, 64);
    const QByteArray file = "[ProgramList]\r\n" + pageLine + "\r\n[RegionList]\r\n";
    const ProgramFile::TLoadResult r = ProgramFile::Read(p, QStringLiteral("C"), file);
    CodePage::SetOverride(QByteArray());
    QCOMPARE(r.status, ProgramFile::TLoadResult::Loaded);
    QCOMPARE(r.undecodableLine, line);
}
