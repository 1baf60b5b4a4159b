/*
 * Exercises the program-text decoder: DecodeSchedule turns one 11-byte schedule field into a
 * PageSchedule, Parse splits a whole text into pages and their material entries, and PlaysAt
 * checks a decoded schedule against a moment. Data-driven cases pair each input with the fields it
 * must yield, and the malformed inputs must be rejected with a message. One case runs text through
 * SubstituteSchedules first, so the parser is checked against the bytes the sender actually emits.
 */
#include "tests/virtualcard/tst_suites.h"

#include "virtualcard/programtext.h"

#include "signstudio/comm/codec/substituteschedules.h"

#include <QTest>

// Plain hour rows expect DateMode -1 and a null PlayDate. The weekday rows expect mode 2. The two
// dated rows expect mode 1 (after) and 0 (before), with the moment they carry.
void TestProgramText::schedule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("dateMode");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QList<int>>("weekDays");
    QTest::addColumn<QDateTime>("playDate");

    QTest::newRow("every day") << QByteArray("08:00-18:00") << -1 << "08:00" << "18:00" << QList<int>{}
                               << QDateTime();
    QTest::newRow("whole day") << QByteArray("00:00-24:00") << -1 << "00:00" << "24:00" << QList<int>{}
                               << QDateTime();
    QTest::newRow("Sunday and Saturday")
        << QByteArray("08\x44" "00-18\x41" "00") << 2 << "08:00" << "18:00" << QList<int>{0, 6} << QDateTime();
    QTest::newRow("Monday to Friday")
        << QByteArray("07\x43" "30-19\x4E" "45") << 2 << "07:30" << "19:45" << QList<int>{1, 2, 3, 4, 5}
        << QDateTime();
    // 2026-12-11 10:20:30 after-date, 08:00-18:00; bits worked out by hand:
    // 011010 1100 01011 01010 010100 011110.
    QTest::newRow("after a date")
        << QByteArray::fromHex("B0A8CCA0E02DD198C4B0E0") << 1 << "08:00" << "18:00" << QList<int>{}
        << QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30));
    // Same with the before-date mark (1000 instead of 1100 in the colons).
    QTest::newRow("before a date")
        << QByteArray::fromHex("B0A88CA0E02DD19884B0E0") << 0 << "08:00" << "18:00" << QList<int>{}
        << QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30));
}

void TestProgramText::schedule()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, dateMode);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QList<int>, weekDays);
    QFETCH(QDateTime, playDate);
    const PageSchedule s = ProgramText::DecodeSchedule(bytes);
    // Validity is checked first, with the decoder's Error as the failure message, so a rejection
    // reports its reason rather than a field mismatch.
    QVERIFY2(s.Valid, qPrintable(s.Error));
    QCOMPARE(s.DateMode, dateMode);
    QCOMPARE(s.StartTime, start);
    QCOMPARE(s.EndTime, end);
    QCOMPARE(s.WeekDays, weekDays);
    QCOMPARE(s.PlayDate, playDate);
}

void TestProgramText::badSchedule_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("short") << QByteArray("08:00-18:0");
    QTest::newRow("no dash") << QByteArray("08:00+18:00");
    QTest::newRow("letters") << QByteArray("0a:00-18:00");
    QTest::newRow("odd separator") << QByteArray("08;00-18;00");
    // Takes the first date mark from the after-date row and the second from the before-date row;
    // the two marks must agree.
    QTest::newRow("mixed date marks") << QByteArray::fromHex("B0A8CCA0E02DD19884B0E0");
    QTest::newRow("month 0") << QByteArray::fromHex("B0A0C0A0E02DD198C4B0E0");
}

void TestProgramText::badSchedule()
{
    QFETCH(QByteArray, bytes);
    const PageSchedule s = ProgramText::DecodeSchedule(bytes);
    // A rejected schedule must both clear Valid and explain itself; an empty Error would fail the
    // second check.
    QVERIFY(!s.Valid);
    QVERIFY(!s.Error.isEmpty());
}

void TestProgramText::materialEntry()
{
    // Region x 16, y 0, 64 x 16, play count 1: "0020000080161000000000#01#10;".
    const QByteArray text = "123456789,08:00-18:00.9876543218" "0020000080161000000000#01#10;";
    const ProgramTextResult r = ProgramText::Parse(text);
    QVERIFY2(r.ok(), qPrintable(r.Error));
    QCOMPARE(r.Pages.size(), 1);
    QCOMPARE(r.Pages.first().PageUID, QStringLiteral("123456789"));
    QCOMPARE(r.Pages.first().Materials.size(), 1);
    const ProgramMaterial &m = r.Pages.first().Materials.first();
    QCOMPARE(m.FodderUID, QStringLiteral("987654321"));
    QCOMPARE(m.TypeCode, int('8'));
    QCOMPARE(m.RegionX, 16);
    QCOMPARE(m.RegionY, 0);
    QCOMPARE(m.RegionWidth, 64);
    QCOMPARE(m.RegionHeight, 16);
    QCOMPARE(m.PlayTimes, 1);
    QCOMPARE(m.FixedText, QStringLiteral("10"));
    // MaterialNo is not read from the entry; it is this entry's position, here the first.
    QCOMPARE(m.MaterialNo, 1);
}

// Every type character the sender writes, ';' (animation) and '<' '='
// among them, between two other entries.
void TestProgramText::everyTypeCharacter_data()
{
    QTest::addColumn<char>("type");
    // ';' ends an entry, so accepting it as a type character shows the type is read by position,
    // not found by scanning for the terminator.
    for (char c : {'0', '1', '3', '4', '5', '6', '7', '8', '9', ':', ';', '<', '='})
        QTest::addRow("type %c", c) << c;
}

void TestProgramText::everyTypeCharacter()
{
    QFETCH(char, type);
    QByteArray text = "123456789,08:00-18:00.";
    text += "1111111118" "0020000080161000000000#01#10;";
    // The middle entry carries "#03", so its PlayTimes must be 3, independent of its position.
    text += QByteArray("222222222") + type + "0000000040161000000000#03#10;";
    text += "3333333331" "0040000040161000000000#01#10;";
    const ProgramTextResult r = ProgramText::Parse(text);
    QVERIFY2(r.ok(), qPrintable(r.Error));
    const QList<ProgramMaterial> &ms = r.Pages.first().Materials;
    QCOMPARE(ms.size(), 3);
    QCOMPARE(ms.at(1).FodderUID, QStringLiteral("222222222"));
    // Comparing through quint8 keeps the check the same whether char is signed or not.
    QCOMPARE(ms.at(1).TypeCode, int(quint8(type)));
    QCOMPARE(ms.at(1).PlayTimes, 3);
    QCOMPARE(ms.at(2).FodderUID, QStringLiteral("333333333"));
    // The third entry is written with "#01", yet its MaterialNo is 3 because numbering follows
    // entry order.
    QCOMPARE(ms.at(2).MaterialNo, 3);
}

// The text as the sender builds it, with the schedule bytes put in by the
// shared substitution, decodes back to each page's times and days.
void TestProgramText::substitutedRoundTrip()
{
    const QByteArray text = "100000001,08:00-18:00."
                            "2000000018" "0000000080161000000000#01#10;"
                            "200000002:" "0080040040121000000000#012#10;"
                            ",00:00-24:00."
                            "2000000031" "0000000160321000000000#03#10;";
    // Both replacement schedules are 11 bytes, matching "08:00-18:00" and "00:00-24:00", and they
    // are taken in page order, which is why the payload length must equal the text length.
    const QByteArray schedules = QByteArray("08\x44" "00-18\x41" "00") + QByteArray::fromHex("B0A8CCA0E02DD198C4B0E0");
    const QByteArray payload = SubstituteSchedules(text, schedules);
    QCOMPARE(payload.size(), text.size());
    const ProgramTextResult r = ProgramText::Parse(payload);
    QVERIFY2(r.ok(), qPrintable(r.Error));
    QCOMPARE(r.Pages.size(), 2);
    // MaterialCount sums over pages: two entries on the first page plus one on the second give 3.
    QCOMPARE(r.MaterialCount(), 3);
    QCOMPARE(r.Pages.at(0).Schedule.DateMode, 2);
    QCOMPARE(r.Pages.at(0).Schedule.WeekDays, (QList<int>{0, 6}));
    QCOMPARE(r.Pages.at(0).Schedule.StartTime, QStringLiteral("08:00"));
    QCOMPARE(r.Pages.at(1).PageUID, QString());
    QCOMPARE(r.Pages.at(1).Schedule.DateMode, 1);
    QCOMPARE(r.Pages.at(1).Schedule.PlayDate, QDateTime(QDate(2026, 12, 11), QTime(10, 20, 30)));
    const ProgramMaterial &second = r.Pages.at(0).Materials.at(1);
    QCOMPARE(second.TypeCode, int(':'));
    QCOMPARE(second.RegionX, 64);
    QCOMPARE(second.RegionY, 4);
    QCOMPARE(second.RegionWidth, 32);
    QCOMPARE(second.RegionHeight, 12);
    // "#012" yields PlayTimes 12 while MaterialNo stays 2, the entry's position.
    QCOMPARE(second.PlayTimes, 12);
    QCOMPARE(second.MaterialNo, 2);
    // Numbering carries across pages, so the second page's only entry is number 3, not 1.
    QCOMPARE(r.Pages.at(1).Materials.first().MaterialNo, 3);
    QCOMPARE(r.Pages.at(1).Materials.first().RegionWidth, 128);
    // FindMaterial looks up by FodderUID over all pages; an unknown UID gives a false result.
    QVERIFY(r.FindMaterial(QStringLiteral("200000003")));
    QVERIFY(!r.FindMaterial(QStringLiteral("nope")));
}

void TestProgramText::badText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no page") << QByteArray("123;");
    QTest::newRow("schedule cut") << QByteArray("1,08:00-18");
    QTest::newRow("no full stop") << QByteArray("1,08:00-18:00;");
    QTest::newRow("entry without ';'") << QByteArray("1,08:00-18:00.2000000018" "0000000080161000000000#01#10");
    QTest::newRow("short entry") << QByteArray("1,08:00-18:00.28001#01#10;");
    QTest::newRow("letters in geometry") << QByteArray("1,08:00-18:00.2000000018" "00000x000801610000000#01#10;");
    QTest::newRow("play count missing") << QByteArray("1,08:00-18:00.2000000018" "0000000080161000000000#10;");
}

void TestProgramText::badText()
{
    QFETCH(QByteArray, text);
    const ProgramTextResult r = ProgramText::Parse(text);
    // Only failure is required here; each row breaks one structural rule named in its label.
    QVERIFY(!r.ok());
}

void TestProgramText::playsAt_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<bool>("plays");
    // 2026-12-11 is a Friday, and the dated schedules above use the same day at 10:20:30, so noon
    // falls after that moment.
    const QDateTime fridayNoon(QDate(2026, 12, 11), QTime(12, 0));
    QTest::newRow("inside hours") << QByteArray("08:00-18:00") << fridayNoon << true;
    // Noon plus 7 hours is 19:00, outside 08:00-18:00.
    QTest::newRow("after hours") << QByteArray("08:00-18:00") << fridayNoon.addSecs(7 * 3600) << false;
    // Noon plus 11.5 hours is 23:30, which a 24:00 end must still include.
    QTest::newRow("until midnight") << QByteArray("00:00-24:00") << fridayNoon.addSecs(11 * 3600 + 1800) << true;
    // Noon plus 14 hours is Saturday 02:00; a start later than the end means the window wraps past
    // midnight.
    QTest::newRow("over midnight") << QByteArray("22:00-06:00") << fridayNoon.addSecs(14 * 3600) << true;
    QTest::newRow("weekend only, Friday") << QByteArray("08\x44" "00-18\x41" "00") << fridayNoon << false;
    QTest::newRow("weekend only, Saturday") << QByteArray("08\x44" "00-18\x41" "00") << fridayNoon.addDays(1) << true;
    // One day earlier is Thursday noon, before the after-date moment, so the page does not play
    // yet.
    QTest::newRow("after date, before it") << QByteArray::fromHex("B0A8CCA0E02DD198C4B0E0") << fridayNoon.addDays(-1) << false;
    QTest::newRow("after date, after it") << QByteArray::fromHex("B0A8CCA0E02DD198C4B0E0") << fridayNoon << true;
    // Friday noon is past the before-date moment, so the page has stopped playing.
    QTest::newRow("before date, after it") << QByteArray::fromHex("B0A88CA0E02DD19884B0E0") << fridayNoon << false;
}

void TestProgramText::playsAt()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QDateTime, moment);
    QFETCH(bool, plays);
    QCOMPARE(ProgramText::DecodeSchedule(bytes).PlaysAt(moment), plays);
}
