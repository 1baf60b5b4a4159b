/*
 * Exercises the TProject model through its public calls. It covers adding pages, regions and
 * materials at each selection level, naming and numbering them, and ordering materials in the flat
 * Fodders list. It also covers deleting and renaming with their cascades, taking objects out and
 * putting them back, and building a card's playbill. Each test builds a fresh project with
 * setupProject and addCard, usually a page with one region through pageWithRegion, then checks the
 * shared Pages, Regions and Fodders lists, the card's Modified flag and any observer notices.
 * Data-driven tests pair a _data method that fills QTest columns with a body that fetches one row
 * per run.
 */
#include "signstudio/model/programfile.h"
#include "signstudio/model/project.h"
#include "tests/signstudio/model/tst_helpers.h"
#include "tests/signstudio/model/tst_suites.h"

#include <QTest>

#include <algorithm>

namespace {

// Pair of pointers returned by pageWithRegion; both point at objects held in the project's own
// lists, so they are only meaningful while the project still holds those objects.
struct Built
{
    TProgram *page = nullptr;
    TRegion *region = nullptr;
};

// Adds a page under the named card, then a region under that new page, taking the region's
// selection from the page just made; the card must already have been added, and neither add result
// is checked here, so callers that depend on it verify the pointers themselves.
Built pageWithRegion(TProject &p, const QString &card)
{
    Built b;
    b.page = p.AddPage(TSelection::ForCard(card)).page;
    b.region = p.AddRegion(TSelection::ForPage(b.page)).region;
    return b;
}

// Collects material names in the order given, so a region's materials can be compared as a plain
// string list.
QStringList names(const QList<TFodder *> &fodders)
{
    QStringList n;
    for (const TFodder *f : fodders)
        n << f->FodderName;
    return n;
}

// Reads names straight from the project's flat Fodders list, which mixes every region and card, so
// tests can see where an insert landed relative to other regions' materials.
QStringList listOrder(const TProject &p)
{
    QStringList n;
    for (const auto &f : p.Fodders)
        n << f->FodderName;
    return n;
}

} // namespace

// Each row gives the selection level, the card's firmware version (-1 for none), the expected
// error key and whether a page is added. Only card and page selections add; region and material
// selections report warn_card_select, and an empty selection fails with no error key. Versions 51
// and 52 bracket the accepted firmware range: 51 is refused with its own key, while 52 and a
// missing version are accepted.
void TestProjectModel::addPageLevels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("added");
    QTest::newRow("nothing selected") << int(TSelection::None) << 60 << "" << false;
    QTest::newRow("card") << int(TSelection::Card) << 60 << "" << true;
    QTest::newRow("page") << int(TSelection::Page) << 60 << "" << true;
    QTest::newRow("region") << int(TSelection::Region) << 60 << "warn_card_select" << false;
    QTest::newRow("material") << int(TSelection::Material) << 60 << "warn_card_select" << false;
    QTest::newRow("version 51") << int(TSelection::Card) << 51 << "warn_card_version_low_add" << false;
    QTest::newRow("version 52") << int(TSelection::Card) << 52 << "" << true;
    QTest::newRow("no version") << int(TSelection::Card) << -1 << "" << true;
}

void TestProjectModel::addPageLevels()
{
    QFETCH(int, level);
    QFETCH(int, version);
    QFETCH(QString, error);
    QFETCH(bool, added);
    TProject p;
    setupProject(p);
    // The card is created with version 60 so the setup page, region and material below can be
    // made; the row's version is applied only afterwards.
    TFIXModem *card = addCard(p, QStringLiteral("C"), 128, 64, 60);
    Built b = pageWithRegion(p, QStringLiteral("C"));
    TFodder *f = p.AddFodder(TSelection::ForRegion(b.region), fkSingleText).fodder;
    QVERIFY(f);
    // Modified is cleared after setup so the later check sees only what AddPage itself did.
    card->FirmwareVersion = version;
    card->Modified = false;
    // A default TSelection stays in place for the nothing-selected row, which falls through to the
    // default branch.
    TSelection sel;
    switch (level) {
    case TSelection::Card: sel = TSelection::ForCard(QStringLiteral("C")); break;
    case TSelection::Page: sel = TSelection::ForPage(b.page); break;
    case TSelection::Region: sel = TSelection::ForRegion(b.region); break;
    case TSelection::Material: sel = TSelection::ForFodder(f); break;
    default: break;
    }
    const TAddResult r = p.AddPage(sel);
    QCOMPARE(r.error, error);
    QCOMPARE(r.ok(), added);
    // One page exists from setup, so a successful add makes two and a refused one leaves one.
    QCOMPARE(int(p.Pages.size()), added ? 2 : 1);
    QCOMPARE(card->Modified, added);
    if (added) {
        // The new page is the second of card C, hence show_page2, with whole-day, every-day
        // defaults, no play date and a nine-character identifier that differs from the first
        // page's.
        QCOMPARE(r.page->PageName, QStringLiteral("show_page2"));
        QCOMPARE(r.page->CardName, QStringLiteral("C"));
        QCOMPARE(r.page->StartTime, QStringLiteral("00:00"));
        QCOMPARE(r.page->EndTime, QStringLiteral("24:00"));
        QCOMPARE(r.page->WeekDays, QStringLiteral("everyday"));
        QCOMPARE(r.page->DateMode, -1);
        QVERIFY(r.page->PlayDate.isEmpty());
        QCOMPARE(r.page->PageUID.size(), 9);
        QVERIFY(r.page->PageUID != b.page->PageUID);
        QVERIFY(r.page->PanelName.startsWith(QStringLiteral("pnProgram")));
        // PagesOfCard lists the new page last, so a page added from either a card or a page
        // selection is appended after the card's existing pages.
        QCOMPARE(p.PagesOfCard(QStringLiteral("C")).last(), r.page);
    }
}

// Page numbers fill gaps per card: after the second page is renamed to show_page3, number 2 is
// free, so the next add for C gives show_page2 and the one after skips the taken 3 and gives
// show_page4, while the two pages added to card D in between take nothing from C's numbering.
void TestProjectModel::addPageFillsNamingGap()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    TProgram *a = p.AddPage(TSelection::ForCard(QStringLiteral("C"))).page;
    TProgram *b = p.AddPage(TSelection::ForCard(QStringLiteral("C"))).page;
    // RenamePage returns the name actually applied; here the requested name is free, so it comes
    // back unchanged.
    QCOMPARE(p.RenamePage(b, QStringLiteral("show_page3")), QStringLiteral("show_page3"));
    QCOMPARE(a->PageName, QStringLiteral("show_page1"));
    // pages of another card do not count
    addCard(p, QStringLiteral("D"));
    p.AddPage(TSelection::ForCard(QStringLiteral("D")));
    p.AddPage(TSelection::ForCard(QStringLiteral("D")));
    QCOMPARE(p.AddPage(TSelection::ForCard(QStringLiteral("C"))).page->PageName, QStringLiteral("show_page2"));
    QCOMPARE(p.AddPage(TSelection::ForCard(QStringLiteral("C"))).page->PageName, QStringLiteral("show_page4"));
}

// A new region is half the screen width, rounded down (97 gives 48), and half the height, except
// that a height of 32 or less is kept whole: 64 gives 32, 33 gives 16, while 32 and 16 stay as
// they are.
void TestProjectModel::addRegionSize_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("rw");
    QTest::addColumn<int>("rh");
    QTest::newRow("128x64") << 128 << 64 << 64 << 32;
    QTest::newRow("64x33") << 64 << 33 << 32 << 16;
    QTest::newRow("64x32 keeps the height") << 64 << 32 << 32 << 32;
    QTest::newRow("odd width") << 97 << 16 << 48 << 16;
}

void TestProjectModel::addRegionSize()
{
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(int, rw);
    QFETCH(int, rh);
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"), w, h);
    Built b = pageWithRegion(p, QStringLiteral("C"));
    QVERIFY(b.region);
    // The first region sits at the origin, is named area1, and copies its page's identifier and
    // name so it can be found by either.
    QCOMPARE(b.region->Left, 0);
    QCOMPARE(b.region->Top, 0);
    QCOMPARE(b.region->Width, rw);
    QCOMPARE(b.region->Height, rh);
    QCOMPARE(b.region->RegionName, QStringLiteral("area1"));
    QCOMPARE(b.region->PageUID, b.page->PageUID);
    QCOMPARE(b.region->PageName, b.page->PageName);
    // a region selected adds to its page
    TRegion *second = p.AddRegion(TSelection::ForRegion(b.region)).region;
    QCOMPARE(second->RegionName, QStringLiteral("area2"));
    QCOMPARE(p.RegionsOfPage(b.page), (QList<TRegion *>{b.region, second}));
    QCOMPARE(p.AddRegion(TSelection::ForCard(QStringLiteral("C"))).error, QStringLiteral("warn_page_add"));
    QVERIFY(!p.AddRegion(TSelection()).ok());
}

// Kind codes run 0 to 11 in this order; each row gives the first name, the panel-name prefix, the
// type code and the display speed expected for that kind. All kinds share speed 1 except queue and
// animation.
void TestProjectModel::addFodderDefaults_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<int>("speed");
    QTest::newRow("single text") << 0 << "single-text1" << "pnSglTxt" << 56 << 1;
    QTest::newRow("multi text") << 1 << "multi_text1" << "pnMulTxt" << 56 << 1;
    QTest::newRow("picture group") << 2 << "image_group1" << "pnImg" << 56 << 1;
    QTest::newRow("table") << 3 << "table1" << "pnTbl" << 56 << 1;
    QTest::newRow("time") << 4 << "time1" << "pnDT" << 49 << 1;
    QTest::newRow("remote text") << 5 << "remote_text1" << "pnTxtSet" << 48 << 1;
    QTest::newRow("queue") << 6 << "window_no1" << "pnQu" << 53 << 8;
    QTest::newRow("count-up") << 7 << "is_time1" << "pnAT" << 52 << 1;
    QTest::newRow("count-down") << 8 << "count_down1" << "pnDelT" << 51 << 1;
    QTest::newRow("inner code") << 9 << "internal_code_word1" << "pnInner" << 55 << 1;
    QTest::newRow("real time") << 10 << "real_time_acquisition1" << "pnCData" << 54 << 1;
    QTest::newRow("animation") << 11 << "animation1" << "pnMovie" << 59 << 10;
}

void TestProjectModel::addFodderDefaults()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(int, typeCode);
    QFETCH(int, speed);
    TProject p;
    setupProject(p);
    // A fixed clock makes the content of count-up and count-down materials predictable; every
    // other kind is expected to leave Content empty.
    p.SetClock([] { return QDateTime(QDate(2026, 7, 8), QTime(9, 10, 11)); });
    TFIXModem *card = addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    // Modified is cleared after setup so the check at the end sees the material add alone.
    card->Modified = false;
    const TAddResult r = p.AddFodder(TSelection::ForRegion(b.region), kind);
    QVERIFY(r.ok());
    const TFodder *f = r.fodder;
    QCOMPARE(f->FodderName, name);
    QVERIFY(f->PanelName.startsWith(prefix));
    QCOMPARE(f->TypeCode, typeCode);
    QCOMPARE(f->DisplaySpeed, speed);
    QCOMPARE(f->Kind, kind);
    QCOMPARE(f->FixedText, QStringLiteral("10"));
    QCOMPARE(f->PlayTimes, 1);
    QCOMPARE(f->DisplayMode, 1);
    QCOMPARE(f->StayTime, 1);
    QCOMPARE(f->ExtraByte1, 49);
    QCOMPARE(f->ExtraByte2, 49);
    // Sums compare groups of defaults in one check: the first seven fields must total 0 and the
    // next seven must total 7, so a changed default in either group shows up as a wrong total.
    QCOMPARE(f->RowSpan + f->VerAlign + f->YAxisPos + f->LineColor + f->LineWidth + f->Number1 + f->Number2, 0);
    QCOMPARE(f->DigitColor + f->CharColor + f->FontCode + f->FontSizeCode + f->FormatCode + f->FormatCode2
                 + f->OptionCode,
             7);
    QVERIFY(f->PictureFiles.isEmpty());
    QCOMPARE(f->Content, kind == fkCountUp || kind == fkCountDown ? QStringLiteral("2026-07-08 09:10:11") : QString());
    QCOMPARE(f->RegionUID, b.region->RegionUID);
    QCOMPARE(f->RegionName, b.region->RegionName);
    QCOMPARE(f->PageName, b.page->PageName);
    QVERIFY(card->Modified);
    // KindCounters counts materials per kind across the project, so one add of this kind makes 1.
    QCOMPARE(p.KindCounters[size_t(kind)], 1);
    // Only a remote-text material clears the card's RemoteTextFree flag; every other kind leaves
    // it set.
    QCOMPARE(card->RemoteTextFree, kind != fkRemoteText);
}

// Materials go only into a selected region: page, card and empty selections all give
// warn_area_add. Kinds 12 and -1 fall outside the twelve codes and are refused, and none of these
// attempts may leave a material behind.
void TestProjectModel::addFodderWrongLevel()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    QCOMPARE(p.AddFodder(TSelection::ForPage(b.page), fkSingleText).error, QStringLiteral("warn_area_add"));
    QCOMPARE(p.AddFodder(TSelection::ForCard(QStringLiteral("C")), fkSingleText).error, QStringLiteral("warn_area_add"));
    QCOMPARE(p.AddFodder(TSelection(), fkSingleText).error, QStringLiteral("warn_area_add"));
    QVERIFY(!p.AddFodder(TSelection::ForRegion(b.region), 12).ok());
    QVERIFY(!p.AddFodder(TSelection::ForRegion(b.region), -1).ok());
    QVERIFY(p.Fodders.empty());
}

void TestProjectModel::fodderNameSkipsTakenNumbers()
{
    // A file whose region holds single texts numbered 1 and 3: the next
    // single text in that region is number 4, not 3.
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    // One program file as ProgramFile reads it: section headers and comma-separated rows with CRLF
    // endings, holding page P, region R and two single texts in R named with numbers 1 and 3.
    const QByteArray file = "[ProgramList]\r\n"
                            "P,100000001,pn,00:00,24:00,everyday,,-1\r\n"
                            "[RegionList]\r\n"
                            "P,100000001,R,100000002,pn,0,0,64,32\r\n"
                            "[FodderList]\r\n"
                            "P,R,100000002,single-text1,100000003,pn,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n"
                            "P,R,100000002,single-text3,100000004,pn,0,1,1,1,1,56,49,49,,1,1,1,1,1,1,1,0,0,0,0,0,0,0\r\n";
    // The file is read as card C's, so the loaded objects belong to that card.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("C"), file).status, ProgramFile::TLoadResult::Loaded);
    TRegion *region = p.FindRegion(QStringLiteral("C"), QStringLiteral("P"), QStringLiteral("R"));
    QVERIFY(region);
    // Reading counts each loaded material, so the single-text counter is 2 even though the highest
    // number in use is 3.
    QCOMPARE(p.KindCounters[fkSingleText], 2);
    // The counter gives 3, which R already uses, so the number goes on to 4.
    QCOMPARE(p.AddFodder(TSelection::ForRegion(region), fkSingleText).fodder->FodderName,
             QStringLiteral("single-text4"));
    // another region starts from the counter, with no gap filling
    TRegion *other = p.AddRegion(TSelection::ForRegion(region)).region;
    // After the add above the counter has moved on, so the first single text of the new region is
    // also number 4; names may repeat across regions.
    QCOMPARE(p.AddFodder(TSelection::ForRegion(other), fkSingleText).fodder->FodderName,
             QStringLiteral("single-text4"));
}

// Materials sit in one flat list grouped by region in add order; a queue added to a region that
// already has materials is put ahead of that region's first material rather than at the end.
void TestProjectModel::queueComesFirst()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    TRegion *other = p.AddRegion(TSelection::ForPage(b.page)).region;
    p.AddFodder(TSelection::ForRegion(b.region), fkSingleText);
    p.AddFodder(TSelection::ForRegion(other), fkTime);
    p.AddFodder(TSelection::ForRegion(b.region), fkMultiText);
    // multi_text1 joins its region's group ahead of time1 from the other region, so adds keep each
    // region's materials together in the flat list.
    QCOMPARE(listOrder(p), (QStringList{"single-text1", "multi_text1", "time1"}));
    TFodder *queue = p.AddFodder(TSelection::ForRegion(b.region), fkQueue).fodder;
    QVERIFY(queue);
    QCOMPARE(p.FoddersOfRegion(b.region).first(), queue);
    // The queue's position also moves it ahead of every other material in the flat list here,
    // because its region's group comes first.
    QCOMPARE(listOrder(p), (QStringList{"window_no1", "single-text1", "multi_text1", "time1"}));
    // a queue into an empty region goes to the end of the list
    TRegion *empty = p.AddRegion(TSelection::ForPage(b.page)).region;
    p.AddFodder(TSelection::ForRegion(empty), fkQueue);
    QCOMPARE(listOrder(p).last(), QStringLiteral("window_no2"));
}

// With a material selected, the new one goes before it, unless the selected material is the last
// node of the whole tree, in which case it goes after.
void TestProjectModel::insertBeforeSelectedMaterial()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    TFodder *first = p.AddFodder(TSelection::ForRegion(b.region), fkSingleText).fodder;
    TFodder *second = p.AddFodder(TSelection::ForRegion(b.region), fkSingleText).fodder;
    QCOMPARE(names(p.FoddersOfRegion(b.region)), (QStringList{"single-text1", "single-text2"}));
    // the selected material is not the tree's last node: the new one goes before it
    p.AddFodder(TSelection::ForFodder(first), fkTime);
    QCOMPARE(names(p.FoddersOfRegion(b.region)), (QStringList{"time1", "single-text1", "single-text2"}));
    // the selected material is the last node of the whole tree: after it
    p.AddFodder(TSelection::ForFodder(second), fkMultiText);
    QCOMPARE(names(p.FoddersOfRegion(b.region)),
             (QStringList{"time1", "single-text1", "single-text2", "multi_text1"}));
    // with a later region the same material is no longer last: before it
    TRegion *later = p.AddRegion(TSelection::ForPage(b.page)).region;
    // Adding a later region leaves this region's materials unchanged but means multi_text1 is no
    // longer the tree's last node.
    QVERIFY(later);
    TFodder *last = p.FoddersOfRegion(b.region).last();
    p.AddFodder(TSelection::ForFodder(last), fkInnerCode);
    QCOMPARE(names(p.FoddersOfRegion(b.region)),
             (QStringList{"time1", "single-text1", "single-text2", "internal_code_word1", "multi_text1"}));
}

// AddableKinds returns one flag per kind for a region; in the first page's region of a card with
// default capabilities every flag starts true.
void TestProjectModel::addableKinds()
{
    TProject p;
    setupProject(p);
    TFIXModem *card = addCard(p, QStringLiteral("C"));
    Built first = pageWithRegion(p, QStringLiteral("C"));
    Built second = pageWithRegion(p, QStringLiteral("C"));
    auto can = p.AddableKinds(first.region);
    for (bool c : can)
        QVERIFY(c);
    // The second page's region may not take a queue, and AddFodder refuses it too, while a single
    // text stays allowed.
    QVERIFY(!p.AddableKinds(second.region)[fkQueue]);
    QVERIFY(p.AddableKinds(second.region)[fkSingleText]);
    QVERIFY(!p.AddFodder(TSelection::ForRegion(second.region), fkQueue).ok());

    card->SetCapabilityBytes(0x0E, 0x1F); // no queue, no pictures and texts
    // The flags are worked out from the card's capability bytes on each call, so a change to them
    // shows at the next AddableKinds.
    can = p.AddableKinds(first.region);
    QVERIFY(!can[fkQueue]);
    QVERIFY(!can[fkSingleText] && !can[fkMultiText] && !can[fkPictureGroup] && !can[fkTable]);
    QVERIFY(can[fkRealTime] && can[fkAnimation] && can[fkTime] && can[fkCountUp] && can[fkInnerCode]);
    QVERIFY(!p.AddFodder(TSelection::ForRegion(first.region), fkSingleText).ok());
    card->SetCapabilityBytes(0x1F, 0x0C); // no remote text, no count, inner code and time bits cleared
    can = p.AddableKinds(first.region);
    QVERIFY(!can[fkRemoteText] && !can[fkTime]);
    // Count-up and count-down stay allowed under these bytes while inner code does not.
    QVERIFY(can[fkCountUp] && can[fkCountDown] && can[fkInnerCode] == false);

    // a card node without a card object: no real-time data, queue or remote text
    TProgram *page = p.AddPage(TSelection::ForCard(QStringLiteral("NewCard"))).page;
    // An explicit size of 240 by 112 is halved in width just as a card's screen is, giving 120.
    TRegion *region = p.AddRegion(TSelection::ForPage(page), QSize(240, 112)).region;
    QCOMPARE(region->Width, 120);
    can = p.AddableKinds(region);
    QVERIFY(!can[fkRealTime] && !can[fkQueue] && !can[fkRemoteText]);
    QVERIFY(can[fkSingleText] && can[fkAnimation]);
}

// A card holds at most one remote-text material; RemoteTextFree tracks this and is set again when
// the material goes, whether through its page, the material itself or its region.
void TestProjectModel::remoteTextOncePerCard()
{
    TProject p;
    setupProject(p);
    TFIXModem *card = addCard(p, QStringLiteral("C"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    // FakeUi answers the delete confirmations; its default answer lets the deletes go ahead.
    FakeUi ui;
    QVERIFY(p.AddFodder(TSelection::ForRegion(a.region), fkRemoteText).ok());
    QVERIFY(!card->RemoteTextFree);
    QVERIFY(!p.AddableKinds(b.region)[fkRemoteText]);
    QVERIFY(!p.AddFodder(TSelection::ForRegion(b.region), fkRemoteText).ok());
    // deleting the page that holds it frees it
    QVERIFY(p.DeletePage(a.page, ui));
    QVERIFY(card->RemoteTextFree);
    QVERIFY(p.AddableKinds(b.region)[fkRemoteText]);
    TFodder *remote = p.AddFodder(TSelection::ForRegion(b.region), fkRemoteText).fodder;
    QVERIFY(remote);
    QVERIFY(p.DeleteFodder(remote, ui));
    QVERIFY(card->RemoteTextFree);
    QVERIFY(p.AddFodder(TSelection::ForRegion(b.region), fkRemoteText).ok());
    QVERIFY(p.DeleteRegion(b.region, ui));
    QVERIFY(card->RemoteTextFree);
    // Deleting the region also removed its remote text, leaving no materials at all.
    QVERIFY(p.Fodders.empty());
}

// Renaming a region rewrites RegionName in its materials, so the path lookup by card, page, region
// and material name still finds the material under the new region name.
void TestProjectModel::renameRegionThenDeleteMaterial()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    TFodder *f = p.AddFodder(TSelection::ForRegion(b.region), fkSingleText).fodder;
    QCOMPARE(p.RenameRegion(b.region, QStringLiteral("Left")), QStringLiteral("Left"));
    QCOMPARE(f->RegionName, QStringLiteral("Left"));
    // the tree finds the material by card, page, region and name
    TFodder *found = p.FindFodder(QStringLiteral("C"), b.page->PageName, QStringLiteral("Left"), f->FodderName);
    QCOMPARE(found, f);
    FakeUi ui;
    QVERIFY(p.DeleteFodder(found, ui));
    // Deleting a material asks one confirmation, keyed dlg_del_material, and leaves its region in
    // place.
    QCOMPARE(ui.asked, QStringList{"dlg_del_material"});
    QVERIFY(p.Fodders.empty());
    QCOMPARE(p.Regions.size(), size_t(1));
}

// Regions and materials on different pages may share names, so FindFodder needs the page name to
// tell them apart, and deleting the second page's material leaves the first one untouched.
void TestProjectModel::samNamesOnTwoPages()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built one = pageWithRegion(p, QStringLiteral("C"));
    Built two = pageWithRegion(p, QStringLiteral("C"));
    QCOMPARE(one.region->RegionName, two.region->RegionName);
    TFodder *f1 = p.AddFodder(TSelection::ForRegion(one.region), fkSingleText).fodder;
    TFodder *f2 = p.AddFodder(TSelection::ForRegion(two.region), fkSingleText).fodder;
    // Renaming to a name used in another region is accepted as is, so RenameFodder returns the
    // requested name.
    QVERIFY(p.RenameFodder(f2, f1->FodderName) == f1->FodderName); // allowed: other region
    TFodder *found = p.FindFodder(QStringLiteral("C"), two.page->PageName, two.region->RegionName, f1->FodderName);
    QCOMPARE(found, f2);
    FakeUi ui;
    QVERIFY(p.DeleteFodder(found, ui));
    QCOMPARE(p.Fodders.size(), size_t(1));
    QCOMPARE(p.Fodders.front().get(), f1);
    QCOMPARE(p.FoddersOfRegion(one.region), QList<TFodder *>{f1});
}

// Deleting a page, region or card removes the objects beneath it only for that card, even when
// another card holds copies with the same identifiers.
void TestProjectModel::deleteCascadesWithinCard()
{
    TProject p;
    setupProject(p);
    TFIXModem *c = addCard(p, QStringLiteral("C"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    p.AddFodder(TSelection::ForRegion(a.region), fkSingleText);
    p.AddFodder(TSelection::ForRegion(a.region), fkTime);
    TFodder *keep = p.AddFodder(TSelection::ForRegion(b.region), fkTime).fodder;
    // a second card with the same identifiers (one program file for both)
    addCard(p, QStringLiteral("D"));
    // Writing C's program file and reading it back as D's duplicates C's page, region and material
    // identifiers, giving six materials across the two cards.
    QCOMPARE(ProgramFile::Read(p, QStringLiteral("D"), ProgramFile::Write(p, QStringLiteral("C"))).status,
             ProgramFile::TLoadResult::Loaded);
    QCOMPARE(p.Fodders.size(), size_t(6));
    c->Modified = false;
    FakeUi ui;
    // Deleting page a removes its region and both its materials from C, asks dlg_del_page once and
    // marks C modified.
    QVERIFY(p.DeletePage(a.page, ui));
    QCOMPARE(ui.asked, QStringList{"dlg_del_page"});
    QVERIFY(c->Modified);
    QCOMPARE(p.PagesOfCard(QStringLiteral("C")), QList<TProgram *>{b.page});
    QCOMPARE(p.FoddersOfCard(QStringLiteral("C")), QList<TFodder *>{keep});
    // D's copies with the same identifiers survive: all three materials and both pages.
    QCOMPARE(p.FoddersOfCard(QStringLiteral("D")).size(), 3);
    QCOMPARE(p.PagesOfCard(QStringLiteral("D")).size(), 2);

    // Deleting region b takes keep with it, still leaving D's three materials.
    QVERIFY(p.DeleteRegion(b.region, ui));
    QVERIFY(p.FoddersOfCard(QStringLiteral("C")).isEmpty());
    QCOMPARE(p.FoddersOfCard(QStringLiteral("D")).size(), 3);

    // Deleting card D takes its pages, regions and materials; C's page b stays, now with no
    // materials.
    QVERIFY(p.DeleteCard(QStringLiteral("D"), ui));
    QCOMPARE(p.Cards.Count(), 1);
    QVERIFY(p.PagesOfCard(QStringLiteral("D")).isEmpty());
    QVERIFY(p.Fodders.empty());
    QCOMPARE(p.Pages.size(), size_t(1));
}

// Taking a page, region or material out hands over it and everything it
// holds, wherever they sit in the lists (here between another card's
// objects); putting them back gives the very lists of before.
void TestProjectModel::takeAndPutBackRestoreLists_data()
{
    // gone names every object expected to leave the lists with the taken one: a page takes its
    // regions and their materials, a region its materials, a material only itself.
    QTest::addColumn<QString>("taken");
    QTest::addColumn<QStringList>("gone");
    QTest::newRow("page") << "a" << QStringList{"a", "ra", "ra2", "f1", "f2", "f3", "g1", "g2"};
    QTest::newRow("first region") << "ra" << QStringList{"ra", "f1", "f2", "f3"};
    QTest::newRow("second region") << "ra2" << QStringList{"ra2", "g1", "g2"};
    QTest::newRow("material") << "f2" << QStringList{"f2"};
}

void TestProjectModel::takeAndPutBackRestoreLists()
{
    QFETCH(QString, taken);
    QFETCH(QStringList, gone);
    // Counts each removing notice and records, in call order, every object handed to
    // ObjectsRestored: pages first, then regions, then materials.
    struct Heard : TProjectObserver
    {
        int removing = 0;
        QList<void *> restored;
        void PageRemoving(TProgram *) override { ++removing; }
        void RegionRemoving(TRegion *) override { ++removing; }
        void FodderRemoving(TFodder *) override { ++removing; }
        void ObjectsRestored(const QList<TProgram *> &pages, const QList<TRegion *> &regions,
                             const QList<TFodder *> &fodders) override
        {
            restored.append(QList<void *>(pages.begin(), pages.end()));
            restored.append(QList<void *>(regions.begin(), regions.end()));
            restored.append(QList<void *>(fodders.begin(), fodders.end()));
        }
    } heard;
    TProject p;
    setupProject(p);
    TFIXModem *c = addCard(p, QStringLiteral("C"));
    addCard(p, QStringLiteral("D"));
    QHash<QString, void *> objects;
    const Built a = pageWithRegion(p, QStringLiteral("C"));
    const Built d = pageWithRegion(p, QStringLiteral("D"));
    TRegion *ra2 = p.AddRegion(TSelection::ForPage(a.page)).region;
    auto add = [&](TRegion *r) { return p.AddFodder(TSelection::ForRegion(r), fkSingleText).fodder; };
    // Braced initialisation evaluates left to right, so materials are added in the order f1, g1,
    // f2, d1, g2, f3 across ra, ra2 and D's region.
    objects = {{"a", a.page}, {"ra", a.region}, {"ra2", ra2}, {"f1", add(a.region)}, {"g1", add(ra2)},
               {"f2", add(a.region)}, {"d1", add(d.region)}, {"g2", add(ra2)}, {"f3", add(a.region)}};
    // Page b of C comes after D's page in Pages, so C's pages do not form one block.
    objects.insert("b", p.AddPage(TSelection::ForCard(QStringLiteral("C"))).page);
    // Regions a, d, a2; the materials mixed as a file may list them: both
    // lists mix what is taken with what stays.
    QCOMPARE(p.Regions[1].get(), d.region);
    const QList<void *> mixed{objects["f1"], objects["d1"], objects["g1"], objects["f2"], objects["g2"], objects["f3"]};
    // Re-sorts the flat list into the mixed order, interleaving the materials that will go with
    // D's material and those that stay; every material appears in mixed, so each index is found.
    std::stable_sort(p.Fodders.begin(), p.Fodders.end(), [&](const auto &x, const auto &y) {
        return mixed.indexOf(x.get()) < mixed.indexOf(y.get());
    });
    auto pointers = [](const auto &list) {
        QList<void *> out;
        for (const auto &o : list)
            out << o.get();
        return out;
    };
    // Snapshots of all three lists before anything is taken, used both to build the expected lists
    // and to check the restore.
    const QList<void *> pages = pointers(p.Pages), regions = pointers(p.Regions), fodders = pointers(p.Fodders);
    QCOMPARE(fodders, mixed);
    QSet<void *> goneObjects;
    for (const QString &name : gone)
        goneObjects.insert(objects.value(name));
    // Expected list after taking: the snapshot minus every gone object, with the rest in their old
    // order.
    auto without = [&](QList<void *> list) {
        list.removeIf([&](void *o) { return goneObjects.contains(o); });
        return list;
    };

    p.SetObserver(&heard);
    TTakenObjects held;
    // Row a takes the page, keys starting with r take a region, and the rest take a material.
    if (taken == "a")
        held = p.TakePage(a.page);
    else if (taken.startsWith('r'))
        held = p.TakeRegion(static_cast<TRegion *>(objects[taken]));
    else
        held = p.TakeFodder(static_cast<TFodder *>(objects[taken]));
    // One removing notice is expected per object that leaves.
    QCOMPARE(heard.removing, gone.size());
    QCOMPARE(pointers(p.Pages), without(pages));
    QCOMPARE(pointers(p.Regions), without(regions));
    QCOMPARE(pointers(p.Fodders), without(fodders));
    QVERIFY(c->Modified);

    c->Modified = false;
    // PutBack empties the holder and restores every list to its exact earlier order, so objects
    // return to their old positions rather than to the ends.
    p.PutBack(held);
    QVERIFY(held.IsEmpty());
    QCOMPARE(pointers(p.Pages), pages);
    QCOMPARE(pointers(p.Regions), regions);
    QCOMPARE(pointers(p.Fodders), fodders);
    QVERIFY(c->Modified);
    // Heard once, page first, each list in list order.
    QList<void *> expected;
    for (const char *name : {"a", "ra", "ra2"})
        if (gone.contains(QLatin1String(name)))
            expected << objects.value(QLatin1String(name));
    expected.append(mixed);
    expected.removeIf([&](void *o) { return !goneObjects.contains(o); });
    QCOMPARE(heard.restored, expected);
    p.SetObserver(nullptr);
}

// The one-pass playbill of a card is what the per-object lookups give,
// object for object, with another card's objects, a remote page and item,
// a region kept out of the tree and identifiers used twice in the lists.
void TestProjectModel::playbillOfCardAsTheListsGiveIt()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    addCard(p, QStringLiteral("D"));
    const Built a = pageWithRegion(p, QStringLiteral("C"));
    const Built d = pageWithRegion(p, QStringLiteral("D"));
    const Built b = pageWithRegion(p, QStringLiteral("C"));
    TRegion *a2 = p.AddRegion(TSelection::ForPage(a.page)).region;
    // Six single texts: two in page a's first region, one in D's, two in b's and one in a2.
    for (TRegion *r : {a.region, d.region, b.region, a2, a.region, b.region})
        p.AddFodder(TSelection::ForRegion(r), fkSingleText);
    // a2 stays in Regions but is kept out of the tree.
    a2->InTree = false;
    // D's page and region take C's identifiers (one program file for both).
    d.page->PageUID = a.page->PageUID;
    d.region->RegionUID = a.region->RegionUID;
    // A third page of C with the first page's identifier.
    TProgram *twin = p.AddPage(TSelection::ForCard(QStringLiteral("C"))).page;
    twin->PageUID = a.page->PageUID;
    // A remote page and a remote item join the lists with no card; the item carries the first
    // region's identifier, so the playbills must keep it out even though the identifier matches.
    p.AddRemotePage(QStringLiteral("remote"), QStringLiteral("00:00"), QStringLiteral("24:00"));
    TFodder item;
    item.TypeCode = 1;
    item.RegionUID = a.region->RegionUID;
    item.TextPageUID = QStringLiteral("x");
    p.AddRemoteItem(item);

    // For each card the playbill must match PagesOfCard, RegionsOfPage and FoddersOfRegion entry
    // for entry and in order.
    for (const QString &card : {QStringLiteral("C"), QStringLiteral("D")}) {
        const TCardPlaybill playbill = p.PlaybillOfCard(card);
        const QList<TProgram *> pages = p.PagesOfCard(card);
        QCOMPARE(playbill.pages.size(), pages.size());
        for (int i = 0; i < pages.size(); ++i) {
            QCOMPARE(playbill.pages.at(i).page, pages.at(i));
            const QList<TRegion *> regions = p.RegionsOfPage(pages.at(i));
            QCOMPARE(playbill.pages.at(i).regions.size(), regions.size());
            for (int j = 0; j < regions.size(); ++j) {
                QCOMPARE(playbill.pages.at(i).regions.at(j).region, regions.at(j));
                QCOMPARE(playbill.pages.at(i).regions.at(j).fodders, p.FoddersOfRegion(regions.at(j)));
            }
        }
    }
    QCOMPARE(p.PlaybillOfCard(QStringLiteral("C")).pages.size(), 3);
    // The twin, third in C's list, was added with no region of its own, so its one region can only
    // come through page a's shared identifier; a2 is left out because it is not in the tree.
    QCOMPARE(p.PlaybillOfCard(QStringLiteral("C")).pages.at(2).regions.size(), 1);
    QCOMPARE(p.PlaybillOfCard(QStringLiteral("C")).pages.at(0).regions.at(0).fodders.size(), 2);
}

// With FakeUi answering no, each delete asks its own question once, returns false and removes
// nothing; the keys asked come in call order.
void TestProjectModel::deleteAnsweredNo()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    TFodder *f = p.AddFodder(TSelection::ForRegion(b.region), fkSingleText).fodder;
    FakeUi ui;
    ui.defaultAnswer = false;
    QVERIFY(!p.DeleteFodder(f, ui));
    QVERIFY(!p.DeleteRegion(b.region, ui));
    QVERIFY(!p.DeletePage(b.page, ui));
    QVERIFY(!p.DeleteCard(QStringLiteral("C"), ui));
    QCOMPARE(ui.asked, (QStringList{"dlg_del_material", "dlg_del_area", "dlg_del_page", "dlg_del_card"}));
    QCOMPARE(p.Fodders.size(), size_t(1));
    QCOMPARE(p.Regions.size(), size_t(1));
    QCOMPARE(p.Pages.size(), size_t(1));
    QCOMPARE(p.Cards.Count(), 1);
}

void TestProjectModel::renameCollisions()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    addCard(p, QStringLiteral("D"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    TRegion *r2 = p.AddRegion(TSelection::ForPage(a.page)).region;
    TFodder *f1 = p.AddFodder(TSelection::ForRegion(a.region), fkSingleText).fodder;
    TFodder *f2 = p.AddFodder(TSelection::ForRegion(a.region), fkSingleText).fodder;

    // ignored: empty and unchanged
    QCOMPARE(p.RenamePage(b.page, QString()), b.page->PageName);
    QCOMPARE(p.RenamePage(b.page, b.page->PageName), b.page->PageName);
    // page: pages in the list + 1 = 3
    QCOMPARE(p.RenamePage(b.page, a.page->PageName), QStringLiteral("show_page3"));
    // region: regions in the list + 1 = 4
    QCOMPARE(p.RenameRegion(r2, a.region->RegionName), QStringLiteral("area4"));
    // a region of another page may have the name
    QCOMPARE(p.RenameRegion(b.region, a.region->RegionName), a.region->RegionName);
    // material: materials in the list + 1 = 3
    QCOMPARE(p.RenameFodder(f2, f1->FodderName), QStringLiteral("file3"));
    // card: cards + 1 = 3
    QCOMPARE(p.RenameCard(QStringLiteral("D"), QStringLiteral("C")), QStringLiteral("card3"));
    // The fallback name is applied to the card, so it can be found under card3.
    QVERIFY(p.FindCard(QStringLiteral("card3")));
    // counting goes on while the candidate is taken
    QCOMPARE(p.RenameCard(QStringLiteral("C"), QStringLiteral("card3")), QStringLiteral("card4"));
}

// Renaming a card or a page rewrites the stored card or page name in every object beneath it, so
// the name-based lookup keeps working, and the card is marked modified.
void TestProjectModel::renameCardFollows()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    TFodder *f = p.AddFodder(TSelection::ForRegion(a.region), fkSingleText).fodder;
    QCOMPARE(p.RenameCard(QStringLiteral("C"), QStringLiteral("Lobby")), QStringLiteral("Lobby"));
    QCOMPARE(a.page->CardName, QStringLiteral("Lobby"));
    QCOMPARE(a.region->CardName, QStringLiteral("Lobby"));
    QCOMPARE(f->CardName, QStringLiteral("Lobby"));
    QCOMPARE(p.RenamePage(a.page, QStringLiteral("Morning")), QStringLiteral("Morning"));
    QCOMPARE(a.region->PageName, QStringLiteral("Morning"));
    QCOMPARE(f->PageName, QStringLiteral("Morning"));
    QCOMPARE(p.FindFodder(QStringLiteral("Lobby"), QStringLiteral("Morning"), a.region->RegionName, f->FodderName), f);
    QVERIFY(p.FindCard(QStringLiteral("Lobby"))->Modified);
}

// Resizing a card's screen sets the new size and empties that card's pages, regions and materials,
// freeing its remote-text slot, while card D's objects stay.
void TestProjectModel::resizeEmptiesPlaybill()
{
    TProject p;
    setupProject(p);
    TFIXModem *c = addCard(p, QStringLiteral("C"));
    addCard(p, QStringLiteral("D"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    p.AddFodder(TSelection::ForRegion(a.region), fkRemoteText);
    Built d = pageWithRegion(p, QStringLiteral("D"));
    p.AddFodder(TSelection::ForRegion(d.region), fkSingleText);
    c->ProgramFile = QStringLiteral("/tmp/x.prg");
    p.ResizeCardScreen(QStringLiteral("C"), 320, 160);
    QCOMPARE(c->ScreenWidth, 320);
    QCOMPARE(c->ScreenHeight, 160);
    QVERIFY(p.PagesOfCard(QStringLiteral("C")).isEmpty());
    QVERIFY(p.FoddersOfCard(QStringLiteral("C")).isEmpty());
    // The program file stays named: it is the operator's work on disk.
    QCOMPARE(c->ProgramFile, QStringLiteral("/tmp/x.prg"));
    QVERIFY(c->RemoteTextFree);
    QCOMPARE(p.FoddersOfCard(QStringLiteral("D")).size(), 1);
    // Only D's region is left in Regions.
    QCOMPARE(p.Regions.size(), size_t(1));
}

// ClearAll empties cards and all three lists, including a remote page that has no card, and resets
// the kind counters, but leaves PanelCounter where it was.
void TestProjectModel::clearAllResetsCounters()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    p.AddFodder(TSelection::ForRegion(a.region), fkTime);
    auto remotePage = std::make_unique<TProgram>();
    remotePage->RemotePage = 1;
    p.Pages.push_back(std::move(remotePage));
    const int panels = p.PanelCounter;
    p.ClearAll();
    QVERIFY(p.Cards.IsEmpty() && p.Pages.empty() && p.Regions.empty() && p.Fodders.empty());
    QCOMPARE(p.KindCounters[fkTime], 0);
    QCOMPARE(p.PanelCounter, panels);
}

// MoveFodder moves a material one place among its own region's materials and returns false at
// either end; the other region's time1 keeps its place at the end of the flat list.
void TestProjectModel::moveMaterial()
{
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built a = pageWithRegion(p, QStringLiteral("C"));
    TRegion *other = p.AddRegion(TSelection::ForPage(a.page)).region;
    TFodder *f1 = p.AddFodder(TSelection::ForRegion(a.region), fkSingleText).fodder;
    p.AddFodder(TSelection::ForRegion(other), fkTime);
    TFodder *f2 = p.AddFodder(TSelection::ForRegion(a.region), fkMultiText).fodder;
    QCOMPARE(listOrder(p), (QStringList{"single-text1", "multi_text1", "time1"}));
    QVERIFY(p.MoveFodder(f2, -1));
    QCOMPARE(p.FoddersOfRegion(a.region), (QList<TFodder *>{f2, f1}));
    QVERIFY(!p.MoveFodder(f2, -1));
    QVERIFY(!p.MoveFodder(f1, 1));
    QCOMPARE(listOrder(p).last(), QStringLiteral("time1"));
}

void TestProjectModel::remoteTextItemsBelongToNoCard()
{
    // The remote text window keeps its pages and items in the same lists,
    // without a card name; no card operation touches them.
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    Built b = pageWithRegion(p, QStringLiteral("C"));
    p.AddFodder(TSelection::ForRegion(b.region), fkSingleText);
    auto page = std::make_unique<TProgram>();
    page->RemotePage = 1;
    page->PageUID = QStringLiteral("123456789");
    p.Pages.push_back(std::move(page));
    // NewOfKind takes a kind and a time; a null QDateTime is enough for a single text, whose
    // Content the time does not fill.
    auto item = std::make_unique<TFodder>(TFodder::NewOfKind(fkSingleText, QDateTime()));
    item->TextPageUID = QStringLiteral("123456789");
    item->FodderUID = QStringLiteral("123456790");
    p.Fodders.push_back(std::move(item));

    // The remote page and item have no card name, yet an empty card name matches nothing, so both
    // lookups return empty lists.
    QVERIFY(p.PagesOfCard(QString()).isEmpty());
    QVERIFY(p.FoddersOfCard(QString()).isEmpty());
    const QByteArray nobody = ProgramFile::Write(p, QString());
    // Writing for no card gives only the four section headers, so no remote object leaks into a
    // program file.
    QCOMPARE(nobody, QByteArray("[ProgramList]\r\n[RegionList]\r\n[FodderList]\r\n[TxtContentList]\r\n"));
    // Clearing or removing the empty-named card and clearing C leave the remote page and item;
    // only C's page and material go.
    p.ClearCard(QString());
    p.RemoveCard(QString());
    p.ClearCard(QStringLiteral("C"));
    QCOMPARE(p.Pages.size(), size_t(1));
    QCOMPARE(p.Fodders.size(), size_t(1));
    QCOMPARE(p.Fodders.front()->FodderUID, QStringLiteral("123456790"));
}

// Field edits go through the project: the object takes the values but keeps
// its name, the card is marked, the observer hears of it; an object that is
// not in the project is left alone.
void TestProjectModel::fieldEditsGoThroughTheProject()
{
    struct Heard : TProjectObserver
    {
        QList<void *> changed;
        void PageChanged(TProgram *p) override { changed << p; }
        void RegionChanged(TRegion *r) override { changed << r; }
        void FodderChanged(TFodder *f) override { changed << f; }
    } heard;
    TProject p;
    setupProject(p);
    addCard(p, QStringLiteral("C"));
    const Built b = pageWithRegion(p, QStringLiteral("C"));
    TFodder *f = p.AddFodder(TSelection::ForRegion(b.region), fkSingleText).fodder;
    p.SetObserver(&heard);
    p.Cards.At(0)->Modified = false;

    // values is a full copy of the material, so UpdateFodder receives every field, yet the name is
    // held back and only changes through a rename.
    TFodder values = *f;
    values.Content = QStringLiteral("new");
    values.FodderName = QStringLiteral("not through a rename");
    p.UpdateFodder(f, values);
    QCOMPARE(f->Content, QStringLiteral("new"));
    QVERIFY(f->FodderName != QStringLiteral("not through a rename"));
    QVERIFY(p.Cards.At(0)->Modified);

    // The region and page updates follow the same path, each sending one change notice after the
    // material's.
    TRegion r = *b.region;
    r.Width = 40;
    p.UpdateRegion(b.region, r);
    QCOMPARE(b.region->Width, 40);
    TProgram pg = *b.page;
    pg.StartTime = QStringLiteral("09:00");
    p.UpdatePage(b.page, pg);
    QCOMPARE(b.page->StartTime, QStringLiteral("09:00"));
    QCOMPARE(heard.changed, (QList<void *>{f, b.region, b.page}));

    // stranger is not in the project's lists, so the update leaves it unchanged and sends no
    // notice.
    TFodder stranger;
    p.UpdateFodder(&stranger, values);
    QVERIFY(stranger.Content.isEmpty());
    QCOMPARE(heard.changed.size(), 3);
    p.SetObserver(nullptr);
}

