/*
 * Checks, without any window, how TPropertyRows turns a card, page, region or material into grid
 * rows of key, value, pick list and ellipsis flag, and how its Edit and setter calls write typed
 * text back into the model. Each test builds a TPropertyRows over the shared TProject, calls one
 * Show method to fill the rows, then edits by row index and inspects both the returned
 * TEditOutcome and the model fields. The data-driven slots feed their cases through QTest columns.
 * init and cleanup give every case a fresh project holding one card, one page and one region.
 */
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/model/project.h"
#include "signstudio/ui/propertyrows.h"

#include <QTest>

// The grid rows of cards, pages, regions and materials and the edit rules
// that write typed values into the model, without any window.
class TestPropertyRows : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before all cases, so the language chosen there shapes every shown text the cases
    // compare.
    void initTestCase();
    // Runs before each test case and each data row, so no case sees another's edits.
    void init();
    void cleanup();
    void cardRows_data();
    void cardRows();
    void pageTimes_data();
    void pageTimes();
    void regionRows_data();
    void regionRows();
    void fodderEdit_data();
    void fodderEdit();
    void rowShape_data();
    void rowShape();
    void pickListsFollowCard();
    void dataKindChangesKindsNumbers();
    void shownValues();
    void playDateAndWeekDaysExclude();
    void renameKeepsUniqueNames();
    void wrongRowCountChangesNothing();

private:
    // Adds a material of the given kind to the shared region and clears the card's modified flag,
    // so a later check of that flag only reflects the edit under test.
    TFodder *addFodder(int kind);

    // Owns the whole model. The three raw pointers below point into it and are only valid between
    // init and cleanup.
    std::unique_ptr<TProject> m_project;
    // The card named "C1" that init creates. Tests read its Modified flag to see whether an edit
    // reached the model.
    TFIXModem *m_card = nullptr;
    TProgram *m_page = nullptr;
    TRegion *m_region = nullptr;
};

void TestPropertyRows::initTestCase()
{
    // Fixed once for the run, because the expected row values below are literal texts looked up
    // through LangText.
    SetLanguage(true, 2);
}

void TestPropertyRows::init()
{
    m_project = std::make_unique<TProject>();
    // Rows get their shown texts through this source, and rowShape compares the type row against
    // the same LangText lookup.
    m_project->SetTextSource([](const QString &key) { return LangText(TextKind::Messages, key); });
    // The width 320, height 64, name, code, address and program path given here reappear verbatim
    // as the expected card rows in cardRows_data.
    m_card = m_project->Cards.Append(TFIXModem::Create(LinkNetwork, QStringLiteral("C1"),
                                                       QStringLiteral("pnCard1"), QStringLiteral("127.0.0.9"),
                                                       QStringLiteral("1_2_3_4_5_6_7_8"), QString(),
                                                       QStringLiteral("/tmp/a b.prg"), 1, 320, 64,
                                                       57, 60, 5, 8));
    // The page is added under a card selection by name. cardRows later checks that its CardName
    // follows a rename of that card.
    m_page = m_project->AddPage(TSelection::ForCard(QStringLiteral("C1"))).page;
    QVERIFY(m_page);
    m_region = m_project->AddRegion(TSelection::ForPage(m_page)).region;
    QVERIFY(m_region);
    // Adding the page and region may mark the card modified. Clearing it here lets pageTimes and
    // regionRows prove that their edit alone set it.
    m_card->Modified = false;
}

void TestPropertyRows::cleanup()
{
    // Destroying the project invalidates m_card, m_page and m_region. init reassigns them before
    // the next case.
    m_project.reset();
}

TFodder *TestPropertyRows::addFodder(int kind)
{
    // TAddResult may carry a null fodder. Callers check the returned pointer with QVERIFY before
    // using it.
    const TAddResult r = m_project->AddFodder(TSelection::ForRegion(m_region), kind);
    // Same reason as in init: the add itself must not count as the edit being tested.
    m_card->Modified = false;
    return r.fodder;
}

void TestPropertyRows::cardRows_data()
{
    QTest::addColumn<bool>("rs232");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("values");
    // In network mode the port row reads "8900", the comm info's param02. The program path's
    // ordinary blank is shown as a full-width U+3000 space.
    QTest::newRow("network") << false
        << QStringList{"Type", "Name", "Width", "Height", "Screen_Color", "Comm_Mode", "Server_Port",
                       "Card_Internal_Code", "Card_IP", "Card_Version", "Program_File"}
        << QStringList{"card", "C1", "320", "64", "dual-color", "Network", "8900",
                       "1_2_3_4_5_6_7_8", "127.0.0.9", "60", QStringLiteral("/tmp/a\u3000b.prg")};
    // In serial mode the same param02 appears as Baud_Rate and param01 as Serial. The Card_IP row
    // is dropped, so the count stays at 11.
    QTest::newRow("rs232") << true
        << QStringList{"Type", "Name", "Width", "Height", "Screen_Color", "Comm_Mode", "Serial",
                       "Baud_Rate", "Card_Internal_Code", "Card_Version", "Program_File"}
        << QStringList{"card", "C1", "320", "64", "dual-color", "Serial Port", "/dev/ttyS0", "8900",
                       "1_2_3_4_5_6_7_8", "60", QStringLiteral("/tmp/a\u3000b.prg")};
}

void TestPropertyRows::cardRows()
{
    QFETCH(bool, rs232);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, values);
    TPropertyRows rows(*m_project);
    // The communication settings come from this callback rather than the card, so the test can
    // switch between serial and network without touching the model.
    rows.CommInfo = [rs232] {
        TCommInfo c;
        c.rs232 = rs232;
        c.commMode = rs232 ? QStringLiteral("Serial Port") : QStringLiteral("Network");
        c.param01 = QStringLiteral("/dev/ttyS0");
        c.param02 = QStringLiteral("8900");
        return c;
    };
    rows.ShowCard(QStringLiteral("C1"));
    QCOMPARE(rows.Rows().size(), 11);
    for (int i = 0; i < 11; ++i) {
        QCOMPARE(rows.Rows().at(i).key, keys.at(i));
        QCOMPARE(rows.Rows().at(i).value, values.at(i));
        // No card row offers a pick list or an ellipsis button, in either mode.
        QVERIFY(!rows.Rows().at(i).hasPickList);
        QVERIFY(!rows.Rows().at(i).ellipsis);
    }
    // Only the name is edited on a card.
    QVERIFY(!rows.Edit(2, QStringLiteral("999")).applied);
    // Row 2 is Width. Its edit is refused, and this proves the model value stayed at the 320 from
    // init.
    QCOMPARE(m_card->ScreenWidth, 320);
    // The surrounding blanks are trimmed before the name is stored, giving "Lobby".
    const TEditOutcome out = rows.Edit(1, QStringLiteral("  Lobby  "));
    QVERIFY(out.renamed);
    QCOMPARE(out.newName, QStringLiteral("Lobby"));
    QCOMPARE(m_card->Name, QStringLiteral("Lobby"));
    // A card rename also rewrites the CardName of pages that pointed at the old name.
    QCOMPARE(m_page->CardName, QStringLiteral("Lobby"));
}

void TestPropertyRows::pageTimes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // A one-digit minute is padded on the right, so "7:3" becomes 07:30, not 07:03.
    QTest::newRow("start 7:3") << 2 << "7:3" << "07:30";
    // Text that is not a time stores 00:00 for the start row.
    QTest::newRow("start bad") << 2 << "later" << "00:00";
    QTest::newRow("end 8:5") << 3 << "8:5" << "08:50";
    // An out-of-range hour and plain non-time text both fall back to 24:00 for the end row, unlike
    // the start row's 00:00.
    QTest::newRow("end bad") << 3 << "25:00" << "24:00";
    QTest::newRow("end not a time") << 3 << "abc" << "24:00";
}

void TestPropertyRows::pageTimes()
{
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TPropertyRows rows(*m_project);
    rows.ShowPage(m_page);
    // A page shows six rows. Row 2 is the start time, row 3 the end time, and rows 4 and 5 are the
    // date rows used in playDateAndWeekDaysExclude.
    QCOMPARE(rows.Rows().size(), 6);
    const TEditOutcome out = rows.Edit(row, typed);
    QVERIFY(out.applied);
    // rewritten lists the row indices whose text the edit replaced. Here that is the edited row
    // itself, since the stored text differs from what was typed.
    QVERIFY(out.rewritten.contains(row));
    QCOMPARE(rows.Rows().at(row).value, stored);
    QCOMPARE(row == 2 ? m_page->StartTime : m_page->EndTime, stored);
    // The page edit marks its owning card modified, not only the page.
    QVERIFY(m_card->Modified);
}

void TestPropertyRows::regionRows_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QRect>("expected");
    // By these cases Left snaps to a multiple of 8 with halves rounding down: 13 goes to 16, 12
    // goes to 8, and 20 (2.5 eighths) goes to 16.
    QTest::newRow("left 13") << QRect(0, 0, 64, 32) << 2 << "13" << QRect(16, 0, 64, 32);
    QTest::newRow("left 12") << QRect(0, 0, 64, 32) << 2 << "12" << QRect(8, 0, 64, 32);
    QTest::newRow("left 20") << QRect(0, 0, 64, 32) << 2 << "20" << QRect(16, 0, 64, 32);
    // A width of 5 is stored as 12, so a too-small width is raised rather than rejected.
    QTest::newRow("width 5") << QRect(0, 0, 64, 32) << 4 << "5" << QRect(0, 0, 12, 32);
    // A 64-wide region cannot start at 300 on the 320-wide card, so Left is moved back to 256,
    // giving 256 + 64 = 320.
    QTest::newRow("width 64 at 300") << QRect(300, 0, 16, 32) << 4 << "64" << QRect(256, 0, 64, 32);
    // A height of 80 exceeds the card's 64, so the height is cut to 64 and Top moves from 10 to 0
    // to keep the region inside.
    QTest::newRow("height beyond") << QRect(0, 10, 64, 32) << 5 << "80" << QRect(0, 0, 64, 64);
}

void TestPropertyRows::regionRows()
{
    QFETCH(QRect, start);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QRect, expected);
    // The region is placed directly in the model before the rows are built, so the rows start from
    // these bounds.
    m_region->Left = start.left();
    m_region->Top = start.top();
    m_region->Width = start.width();
    m_region->Height = start.height();
    TPropertyRows rows(*m_project);
    rows.ShowRegion(m_region);
    // Rows 2 to 5 are Left, Top, Width and Height in that order, as the checks below read them.
    const TEditOutcome out = rows.Edit(row, typed);
    QVERIFY(out.applied);
    // boundsChanged tells the caller the region's rectangle moved. Every row is then refreshed
    // with the adjusted numbers, not the typed text.
    QVERIFY(out.boundsChanged);
    QCOMPARE(QRect(m_region->Left, m_region->Top, m_region->Width, m_region->Height), expected);
    QCOMPARE(rows.Rows().at(2).value, QString::number(expected.left()));
    QCOMPARE(rows.Rows().at(3).value, QString::number(expected.top()));
    QCOMPARE(rows.Rows().at(4).value, QString::number(expected.width()));
    QCOMPARE(rows.Rows().at(5).value, QString::number(expected.height()));
    QVERIFY(m_card->Modified);
}

namespace {
// Maps a field name from the test data to the material's current value as text, so one data column
// can name any field.
QString fieldOf(const TFodder *f, const QString &field)
{
    if (field == "FodderUID") return f->FodderUID;
    if (field == "Content") return f->Content;
    // The hash is rebuilt from the material on every call, so it always reflects the values after
    // the edit.
    const QHash<QString, int> ints = {
        {"PlayTimes", f->PlayTimes},     {"DisplayMode", f->DisplayMode},
        {"DisplaySpeed", f->DisplaySpeed}, {"StayTime", f->StayTime},
        {"DigitColor", f->DigitColor},   {"CharColor", f->CharColor},
        {"FontCode", f->FontCode},       {"FontSizeCode", f->FontSizeCode},
        {"FormatCode", f->FormatCode},   {"FormatCode2", f->FormatCode2},
        {"OptionCode", f->OptionCode},   {"Number1", f->Number1},
        {"Number2", f->Number2},         {"VerAlign", f->VerAlign}};
    // An unknown field name yields -9999. A misspelled name in the data therefore fails the
    // comparison instead of matching by chance.
    return QString::number(ints.value(field, -9999));
}
} // namespace

void TestPropertyRows::fodderEdit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown"); // row text afterwards
    // The UID is stored zero-padded to nine digits, while the row keeps the text as typed.
    QTest::newRow("uid padded") << 0 << 2 << "42" << "FodderUID" << "000000042" << "42";
    // Unparseable numbers store a per-field default: play times fall back to 1, stay time to 5 (or
    // 1 on kind 4), speed to 3 and hour or minute to 0.
    QTest::newRow("play times default") << 0 << 3 << "x" << "PlayTimes" << "1" << "x";
    QTest::newRow("display mode index") << 0 << 4 << "Move from left to right" << "DisplayMode" << "2"
                                        << "Move from left to right";
    // A display mode not in the list stores -1, but the row still shows the typed text.
    QTest::newRow("display mode unknown") << 1 << 4 << "Sideways" << "DisplayMode" << "-1" << "Sideways";
    QTest::newRow("speed default 3") << 2 << 5 << "" << "DisplaySpeed" << "3" << "";
    // Stay time is capped at 255, and the row text is rewritten to the capped value.
    QTest::newRow("stay 300 -> 255") << 0 << 6 << "300" << "StayTime" << "255" << "255";
    QTest::newRow("stay default 5") << 0 << 6 << "?" << "StayTime" << "5" << "?";
    QTest::newRow("table speed") << 3 << 4 << "6" << "DisplaySpeed" << "6" << "6";
    QTest::newRow("time digit colour") << 4 << 2 << "Blue" << "DigitColor" << "4" << "Blue";
    QTest::newRow("time char colour unknown") << 4 << 3 << "Pink" << "CharColor" << "0" << "Pink";
    QTest::newRow("time font SimHei") << 4 << 4 << "SimHei" << "FontCode" << "3" << "SimHei";
    QTest::newRow("time size 32") << 4 << 5 << "32*32" << "FontSizeCode" << "3" << "32*32";
    // A size not in the card's list keeps the stored code at 1, the value the material already
    // had.
    QTest::newRow("time size other kept") << 4 << 5 << "20*20" << "FontSizeCode" << "1" << "20*20";
    QTest::newRow("year digit") << 4 << 6 << "Two Digit" << "VerAlign" << "1" << "Two Digit";
    QTest::newRow("time format") << 4 << 7 << "hhmmss" << "FormatCode" << "3" << "hhmmss";
    QTest::newRow("display format") << 4 << 8 << "MM/DD/YYYY HH:MM:SS" << "FormatCode2" << "3"
                                    << "MM/DD/YYYY HH:MM:SS";
    QTest::newRow("time difference") << 4 << 9 << "Lead" << "OptionCode" << "1" << "Lead";
    QTest::newRow("hour") << 4 << 10 << "5" << "Number1" << "5" << "5";
    QTest::newRow("minute default") << 4 << 11 << "m" << "Number2" << "0" << "m";
    QTest::newRow("time stay default 1") << 4 << 12 << "" << "StayTime" << "1" << "";
    QTest::newRow("queue window address") << 6 << 2 << "x" << "FormatCode2" << "1" << "x";
    QTest::newRow("queue pairing") << 6 << 5 << "All red" << "CharColor" << "22" << "All red";
    QTest::newRow("queue flash default") << 6 << 6 << "" << "DisplaySpeed" << "8" << "";
    QTest::newRow("count format mmss") << 7 << 7 << "mmss" << "FormatCode" << "8" << "mmss";
    QTest::newRow("count format DD") << 8 << 7 << "DD" << "FormatCode" << "4" << "DD";
    QTest::newRow("accumulative") << 7 << 8 << "Yes" << "OptionCode" << "1" << "Yes";
    // Full-width blanks typed into the end time are stored as ordinary spaces, while the row keeps
    // showing them full-width.
    QTest::newRow("end time full-width") << 8 << 9 << QStringLiteral("2030-01-02\u300003:04:05")
                                         << "Content" << "2030-01-02 03:04:05"
                                         << QStringLiteral("2030-01-02\u300003:04:05");
    // The date-time dialog hands back ordinary blanks: the row shows them
    // full-width at once.
    QTest::newRow("end time from the dialog") << 8 << 9 << "2030-01-02 03:04:05" << "Content"
                                              << "2030-01-02 03:04:05"
                                              << QStringLiteral("2030-01-02\u300003:04:05");
    QTest::newRow("inner colour") << 9 << 3 << "Green" << "CharColor" << "2" << "Green";
    QTest::newRow("inner mode") << 9 << 7 << "Down blinds" << "DisplayMode" << "16" << "Down blinds";
    // The suffix is stored cut to its first eight characters, but the row keeps all nine typed
    // characters.
    QTest::newRow("suffix cut to 8") << 10 << 4 << "123456789" << "Content" << "12345678" << "123456789";
    QTest::newRow("refresh") << 10 << 5 << "30" << "OptionCode" << "30" << "30";
    QTest::newRow("data colour both") << 10 << 6 << "White" << "CharColor" << "7" << "White";
    // The 255 cap also applies to the right column's stay field, and the row shows the capped
    // number.
    QTest::newRow("right column stay") << 10 << 9 << "300" << "Number1" << "255" << "255";
    QTest::newRow("left column default") << 10 << 10 << "z" << "Number2" << "0" << "z";
    QTest::newRow("kinds number") << 10 << 3 << "x" << "FormatCode" << "1" << "x";
    // Frame speed is not capped: 300 is stored and shown as typed, unlike the 255 limit on stay
    // time.
    QTest::newRow("frame speed") << 11 << 2 << "300" << "DisplaySpeed" << "300" << "300";
    QTest::newRow("animation stay") << 11 << 3 << "300" << "StayTime" << "255" << "255";
    QTest::newRow("animation file") << 11 << 4 << "/tmp/x.gif" << "Content" << "/tmp/x.gif"
                                    << "/tmp/x.gif";
}

void TestPropertyRows::fodderEdit()
{
    QFETCH(int, kind);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    // A fresh material per data row, so defaults seen by the fallback cases are those set by
    // AddFodder.
    TFodder *f = addFodder(kind);
    QVERIFY(f);
    TPropertyRows rows(*m_project);
    rows.ShowFodder(f);
    const TEditOutcome out = rows.Edit(row, typed);
    QVERIFY(out.applied);
    // Every material edit sets previewChanged, so the caller knows to redraw the preview.
    QVERIFY(out.previewChanged);
    QCOMPARE(fieldOf(f, field), stored);
    // shown differs from stored where the row keeps the typed text but the model gets a converted
    // code.
    QCOMPARE(rows.Rows().at(row).value, shown);
    QVERIFY(m_card->Modified);
}

void TestPropertyRows::rowShape_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("keys");
    // Indices of rows expected to carry an ellipsis button. Every other row must not have one.
    QTest::addColumn<QList<int>>("ellipsisRows");
    QTest::newRow("single text") << 0
        << QStringList{"Type", "Name", "Material_UID", "Play_Times", "Display_Mode",
                       "Display_Speed(0-Fastest)", "Remain_Time(*5s)"} << QList<int>{};
    QTest::newRow("table") << 3
        << QStringList{"Type", "Name", "Material_UID", "Play_Times", "Display_Speed(0-Fastest)"}
        << QList<int>{};
    // This kind shows only the type and name rows.
    QTest::newRow("remote text") << 5 << QStringList{"Type", "Name"} << QList<int>{};
    QTest::newRow("count-up") << 7
        << QStringList{"Type", "Name", "Material_UID", "Digital_Color", "Charactor_Color", "Font_Name",
                       "Font_Size", "Time_Format", "Time_Is_Accumulative", "Begin_Time",
                       "Remain_Time(*5s)"} << QList<int>{9};
    QTest::newRow("count-down") << 8
        << QStringList{"Type", "Name", "Material_UID", "Digital_Color", "Charactor_Color", "Font_Name",
                       "Font_Size", "Time_Format", "Time_Is_Accumulative", "End_Time",
                       "Remain_Time(*5s)"} << QList<int>{9};
    QTest::newRow("queue") << 6
        << QStringList{"Type", "Name", "Window_Address", "Font_Name", "Font_Size", "Double-color_Match",
                       "Flash_Times", "Remain_Time(*5s)"} << QList<int>{};
    QTest::newRow("animation") << 11
        << QStringList{"Type", "Name", "Frame_Speed", "Remain_Time(*5s)", "Animation_File"}
        << QList<int>{4};
}

void TestPropertyRows::rowShape()
{
    QFETCH(int, kind);
    QFETCH(QStringList, keys);
    QFETCH(QList<int>, ellipsisRows);
    TFodder *f = addFodder(kind);
    QVERIFY(f);
    TPropertyRows rows(*m_project);
    rows.ShowFodder(f);
    QCOMPARE(rows.Rows().size(), keys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(rows.Rows().at(i).key, keys.at(i));
        // Checked for every row, so an ellipsis on an unexpected row fails as well as a missing
        // one.
        QCOMPARE(rows.Rows().at(i).ellipsis, ellipsisRows.contains(i));
    }
    // The type row shows the translated name looked up from the kind's type-name key.
    QCOMPARE(rows.Rows().at(0).value, LangText(TextKind::Messages, QLatin1String(FodderKindInfo(kind).TypeNameKey)));
}

void TestPropertyRows::pickListsFollowCard()
{
    // With three fonts shown and a font count of 4, the rows expect a three-name font list and a
    // four-entry size list.
    m_card->FontCountShown = 3;
    m_card->FontCount = 4;
    TFodder *f = addFodder(fkTime);
    TPropertyRows rows(*m_project);
    rows.ShowFodder(f);
    QCOMPARE(rows.Rows().at(4).pickList, QStringList({"SimSun", "SimHei", "Regular Script_GB2312"}));
    QCOMPARE(rows.Rows().at(5).pickList, QStringList({"12*12", "16*16", "24*24", "32*32"}));
    // Row 2 of this kind offers 7 entries and row 7 offers 11. Row 10, the hour, has no pick list
    // at all.
    QCOMPARE(rows.Rows().at(2).pickList.size(), 7);
    QCOMPARE(rows.Rows().at(7).pickList.size(), 11);
    QVERIFY(!rows.Rows().at(10).hasPickList);
    // A font beyond the card's list is not in it.
    QVERIFY(rows.Edit(4, QStringLiteral("Running Script")).applied);
    QCOMPARE(f->FontCode, 0);
}

void TestPropertyRows::dataKindChangesKindsNumbers()
{
    TFodder *f = addFodder(fkRealTime);
    TPropertyRows rows(*m_project);
    rows.ShowFodder(f);
    // Before the data kind changes, the kinds-number row offers only "1".
    QCOMPARE(rows.Rows().at(3).pickList, QStringList({"1"}));
    // Changing the data kind rewrites row 3: it sets FormatCode2, replaces the kinds-number pick
    // list and moves FormatCode to that list's first number.
    const TEditOutcome out = rows.Edit(2, QStringLiteral("Photoelectric Counter"));
    QVERIFY(out.rewritten.contains(3));
    QCOMPARE(f->FormatCode2, 5);
    // With this data kind the list has 20 numbers starting at 21, and FormatCode follows the shown
    // value.
    QCOMPARE(rows.Rows().at(3).pickList.size(), 20);
    QCOMPARE(rows.Rows().at(3).value, QStringLiteral("21"));
    QCOMPARE(f->FormatCode, 21);
    rows.Edit(2, QStringLiteral("External Data"));
    QCOMPARE(rows.Rows().at(3).pickList.size(), 30);
    QCOMPARE(f->FormatCode, 41);
    // The rows shown again keep the data kind's numbers.
    rows.ShowFodder(f);
    QCOMPARE(rows.Rows().at(3).pickList.first(), QStringLiteral("41"));
    QCOMPARE(rows.Rows().at(2).value, QStringLiteral("External Data"));
}

void TestPropertyRows::shownValues()
{
    // Codes are set straight on the material, so the rows must translate them to texts without any
    // Edit.
    TFodder *f = addFodder(fkCountUp);
    f->FontCode = 3;
    f->FontSizeCode = 2;
    f->FormatCode = 8;
    f->DigitColor = 2;
    f->Content = QStringLiteral("2024-01-15 09:30:00");
    TPropertyRows rows(*m_project);
    rows.ShowFodder(f);
    QCOMPARE(rows.Rows().at(3).value, QStringLiteral("Green"));
    QCOMPARE(rows.Rows().at(5).value, QStringLiteral("SimHei"));
    QCOMPARE(rows.Rows().at(6).value, QStringLiteral("24*24"));
    QCOMPARE(rows.Rows().at(7).value, QStringLiteral("mmss"));
    // The blank in the stored content is shown as a full-width U+3000 space.
    QCOMPARE(rows.Rows().at(9).value, QStringLiteral("2024-01-15\u300009:30:00"));
}

void TestPropertyRows::playDateAndWeekDaysExclude()
{
    TPropertyRows rows(*m_project);
    rows.ShowPage(m_page);
    // Both date rows open dialogs. Row 4 holds the week days and row 5 the play date, which shows
    // "everyday" when unset.
    QVERIFY(rows.Rows().at(4).ellipsis);
    QVERIFY(rows.Rows().at(5).ellipsis);
    QCOMPARE(rows.Rows().at(5).value, QStringLiteral("everyday"));

    // The boolean marks the days as a real choice, which switches the mode to dmWeekDays. Passing
    // false later only resets the mode.
    rows.SetPageWeekDays(QStringLiteral("1;2;3"), true);
    QCOMPARE(m_page->DateMode, int(dmWeekDays));
    QCOMPARE(m_page->WeekDays, QStringLiteral("1;2;3"));

    // A play date resets the week days to every day.
    rows.SetPagePlayDate(1, QStringLiteral("2030-05-06 07:08:09"));
    QCOMPARE(m_page->DateMode, int(dmBeforeDate));
    QCOMPARE(m_page->PlayDate, QStringLiteral("2030-05-06 07:08:09"));
    QCOMPARE(m_page->WeekDays, QStringLiteral("everyday"));
    QCOMPARE(rows.Rows().at(4).value, QStringLiteral("everyday"));
    QCOMPARE(rows.Rows().at(5).value, QStringLiteral("2030-05-06 07:08:09 Before"));

    // Week days clear the play date.
    rows.SetPageWeekDays(QStringLiteral("0;6"), true);
    QCOMPARE(m_page->DateMode, int(dmWeekDays));
    QVERIFY(m_page->PlayDate.isEmpty());
    QCOMPARE(rows.Rows().at(5).value, QStringLiteral("everyday"));

    // Argument 2 selects dmAfterDate and 1 selects dmBeforeDate. The row appends "After" or
    // "Before" to the date.
    rows.SetPagePlayDate(2, QStringLiteral("2031-01-01 00:00:00"));
    QCOMPARE(m_page->DateMode, int(dmAfterDate));
    QCOMPARE(rows.Rows().at(5).value, QStringLiteral("2031-01-01 00:00:00 After"));

    // Every day from the play-day dialog only resets the mode.
    rows.SetPageWeekDays(QStringLiteral("everyday"), false);
    QCOMPARE(m_page->DateMode, int(dmEveryDay));
    QCOMPARE(m_page->WeekDays, QStringLiteral("everyday"));

    // Argument 0 with an empty date leaves the mode at dmEveryDay with no play date.
    rows.SetPagePlayDate(0, QString());
    QCOMPARE(m_page->DateMode, int(dmEveryDay));
    QVERIFY(m_page->PlayDate.isEmpty());
}

void TestPropertyRows::renameKeepsUniqueNames()
{
    TRegion *second = m_project->AddRegion(TSelection::ForPage(m_page)).region;
    QVERIFY(second);
    TPropertyRows rows(*m_project);
    rows.ShowRegion(second);
    // Taking the first region's name makes a duplicate. The rename still happens but stores a
    // different name, which the row then shows.
    const TEditOutcome out = rows.Edit(1, m_region->RegionName);
    QVERIFY(out.renamed);
    QVERIFY(second->RegionName != m_region->RegionName);
    QCOMPARE(rows.Rows().at(1).value, second->RegionName);
    // Empty or unchanged names do nothing.
    const QString before = second->RegionName;
    // Whitespace-only input trims to empty and is refused, leaving the earlier name untouched.
    QVERIFY(!rows.Edit(1, QStringLiteral("   ")).renamed);
    QCOMPARE(second->RegionName, before);
}

void TestPropertyRows::wrongRowCountChangesNothing()
{
    TPropertyRows rows(*m_project);
    rows.ShowRegion(m_region);
    const QRect before(m_region->Left, m_region->Top, m_region->Width, m_region->Height);
    // Row 0 is the type row, which is never editable. Row 9 is beyond the rows shown for a region.
    // Neither call may change the bounds.
    QVERIFY(!rows.Edit(0, QStringLiteral("x")).applied);
    QVERIFY(!rows.Edit(9, QStringLiteral("8")).applied);
    QCOMPARE(QRect(m_region->Left, m_region->Top, m_region->Width, m_region->Height), before);
}

// Runs every slot of this class, each data row once with init and cleanup around it.
int RunPropertyRowsTests(int argc, char *argv[])
{
    TestPropertyRows t;
    // Returns the result of QTest::qExec, which is zero only when every case passes.
    return QTest::qExec(&t, argc, argv);
}

#include "tst_propertyrows.moc"
