/*
 * Checks the rules behind the parameter window without any card or link: ParamBlock's encoding of
 * each setting into fixed byte positions and Decode back, ParamCfgRules' parsing and clamping of
 * typed text, and InnerCodeList's validation, editing and INI section storage. The encoded block
 * keeps the scan code in byte 0, the baud and conversion codes in bytes 12 and 14, and the
 * empty-display flag with the row order in byte 16. Most cases are table-driven through _data
 * slots.
 */
#include "common/base/inifile.h"
#include "common/udp/paramblock.h"
#include "signstudio/comm/innercodelist.h"
#include "signstudio/comm/paramcfgrules.h"

#include <QTest>

// The parameter window's rules: the codes a parameter write carries, the
// read-back positions, field limits, allowed hosts, and the inner-code list.
class TestParamCfg : public QObject
{
    Q_OBJECT
private slots:
    void scanModeCodes_data();
    void scanModeCodes();
    void rowOrderCodes_data();
    void rowOrderCodes();
    void wholeBlockBytes();
    void baudAndConversionCodes_data();
    void baudAndConversionCodes();
    void baudTextPosition_data();
    void baudTextPosition();
    void allowedHosts_data();
    void allowedHosts();
    void serverPorts_data();
    void serverPorts();
    void cardIpField_data();
    void cardIpField();
    void delayField_data();
    void delayField();
    void octetDefaults();
    void colourCodes();
    void listTexts();
    void innerCodeFields_data();
    void innerCodeFields();
    void innerCodeEdits();
    void innerCodeSectionRewritten();
};

// Scan positions do not map one to one to codes: 0 gives 1 but 1 gives 16, 2 and 11 keep their
// value, and the three static entries 12..14 become 20..22. The code lands in byte 0, and Decode
// maps it back to the same position.
void TestParamCfg::scanModeCodes_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("code");
    QTest::newRow("1/16 (a)") << 0 << 1;
    QTest::newRow("1/16 (b)") << 1 << 16;
    QTest::newRow("1/8 (a)") << 2 << 2;
    QTest::newRow("1/4 (h)") << 11 << 11;
    QTest::newRow("static a") << 12 << 20;
    QTest::newRow("static b") << 13 << 21;
    QTest::newRow("static c") << 14 << 22;
}

void TestParamCfg::scanModeCodes()
{
    QFETCH(int, position);
    QFETCH(int, code);
    ParamBlock p;
    p.ScanMode = position;
    const QByteArray bytes = p.Encode();
    QCOMPARE(int(quint8(bytes[0])), code);
    const CodecResult<ParamBlock> back = ParamBlock::Decode(bytes);
    QVERIFY(back);
    QCOMPARE(back.Value.ScanMode, position);
}

// Row order sits in the low nibble of byte 16 and EmptyDisplay = 1 puts 1 in the high nibble, so
// position 2 encodes as 0x10 | 15 = 0x1F; the last two positions count down from 15.
void TestParamCfg::rowOrderCodes_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("nibble");
    QTest::newRow("Row Normal") << 0 << 0;
    QTest::newRow("Row + 1") << 1 << 1;
    QTest::newRow("Row Reverse") << 2 << 15;
    QTest::newRow("No 138 decoding") << 3 << 14;
}

void TestParamCfg::rowOrderCodes()
{
    QFETCH(int, position);
    QFETCH(int, nibble);
    ParamBlock p;
    p.RowOrder = position;
    p.EmptyDisplay = 1;
    const QByteArray bytes = p.Encode();
    QCOMPARE(int(quint8(bytes[16])), 0x10 | nibble);
    // Decode accepts a 17-byte buffer and reads the row order from the low nibble of byte 16, here
    // with the high nibble clear.
    QByteArray received(17, '\0');
    received[16] = char(nibble);
    const CodecResult<ParamBlock> back = ParamBlock::Decode(received);
    QVERIFY(back);
    QCOMPARE(back.Value.RowOrder, position);
}

// Fixes the whole 17-byte encoding for one set of values: width 320 and height 96 go big-endian as
// 01 40 and 00 60 in bytes 2..5, scan position 13 gives 0x15 in byte 0, and RowOrder 3 with
// EmptyDisplay 1 gives 0x1E at the end.
void TestParamCfg::wholeBlockBytes()
{
    ParamBlock p;
    p.ScanMode = 13;
    p.OeSignal = 1;
    p.Width = 320;
    p.Height = 96;
    p.Colour = 2;
    p.DayBrightness = 0;
    p.NightBrightness = 7;
    p.DataPolarity = 1;
    p.Rs485Address = 4;
    p.Interface = 0x22;
    p.BaudRate = 2;
    p.NetSpeed = 1;
    p.Conversion = 2;
    p.ClockFrequency = 1;
    p.DisplayContent = 1;
    p.EmptyDisplay = 1;
    p.RowOrder = 3;
    const QByteArray expected = QByteArray::fromHex("15 02 0140 0060 03 00 07 01 05 22 22 22 33 11 1e");
    // Comparing the spaced hex texts shows a byte-by-byte difference on failure; fromHex skips the
    // spaces in the expected literal.
    QCOMPARE(p.Encode().toHex(' '), expected.toHex(' '));
}

// The baud code repeats the position in both nibbles (3 gives 0x33), while the conversion code is
// 0x00 for none and otherwise one step higher (1 gives 0x22, 2 gives 0x33).
void TestParamCfg::baudAndConversionCodes_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("baudCode");
    QTest::addColumn<int>("conversion");
    QTest::addColumn<int>("conversionCode");
    QTest::newRow("9600, none") << 0 << 0x00 << 0 << 0x00;
    QTest::newRow("19200, merge") << 1 << 0x11 << 1 << 0x22;
    QTest::newRow("38400, force") << 2 << 0x22 << 2 << 0x33;
    QTest::newRow("57600") << 3 << 0x33 << 0 << 0x00;
    QTest::newRow("115200") << 4 << 0x44 << 0 << 0x00;
}

void TestParamCfg::baudAndConversionCodes()
{
    QFETCH(int, baud);
    QFETCH(int, baudCode);
    QFETCH(int, conversion);
    QFETCH(int, conversionCode);
    ParamBlock p;
    p.BaudRate = baud;
    p.Conversion = conversion;
    const QByteArray bytes = p.Encode();
    QCOMPARE(int(quint8(bytes[12])), baudCode);
    QCOMPARE(int(quint8(bytes[14])), conversionCode);
    const CodecResult<ParamBlock> back = ParamBlock::Decode(bytes);
    QVERIFY(back);
    QCOMPARE(back.Value.BaudRate, baud);
    QCOMPARE(back.Value.Conversion, conversion);
}

// BaudPosition trims the text and falls back to position 0 for an unlisted rate such as 4800 and
// for empty text.
void TestParamCfg::baudTextPosition_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");
    QTest::newRow("9600") << "9600" << 0;
    QTest::newRow("19200") << "19200" << 1;
    QTest::newRow("38400") << "38400" << 2;
    QTest::newRow("57600") << "57600" << 3;
    QTest::newRow("115200 with blanks") << " 115200 " << 4;
    QTest::newRow("4800 unknown") << "4800" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestParamCfg::baudTextPosition()
{
    QFETCH(QString, text);
    QFETCH(int, position);
    QCOMPARE(ParamCfgRules::BaudPosition(text), position);
}

// mask is the last octet of the subnet mask and host the typed last octet. With mask 0, in the
// rows named /24, 2, 99, 101 and a blank-padded 254 pass, while 1, 255, the server's own 100 and
// non-numbers fail. With mask 192 the server 100 lies in 64..127, whose ends 64 and 127 fail while
// 65 and 126 pass, and 130 in another segment fails.
void TestParamCfg::allowedHosts_data()
{
    QTest::addColumn<int>("server");
    QTest::addColumn<int>("mask");
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("/24: 2") << 100 << 0 << "2" << true;
    QTest::newRow("/24: 99") << 100 << 0 << "99" << true;
    QTest::newRow("/24: 101") << 100 << 0 << "101" << true;
    QTest::newRow("/24: 254") << 100 << 0 << " 254 " << true;
    QTest::newRow("/24: 1") << 100 << 0 << "1" << false;
    QTest::newRow("/24: 100 is the server") << 100 << 0 << "100" << false;
    QTest::newRow("/24: 255") << 100 << 0 << "255" << false;
    QTest::newRow("/24: not a number") << 100 << 0 << "x" << false;
    QTest::newRow("/26: 65 first") << 100 << 192 << "65" << true;
    QTest::newRow("/26: 126 last") << 100 << 192 << "126" << true;
    QTest::newRow("/26: 64 network") << 100 << 192 << "64" << false;
    QTest::newRow("/26: 127 broadcast") << 100 << 192 << "127" << false;
    QTest::newRow("/26: 130 other segment") << 100 << 192 << "130" << false;
}

void TestParamCfg::allowedHosts()
{
    QFETCH(int, server);
    QFETCH(int, mask);
    QFETCH(QString, host);
    QFETCH(bool, allowed);
    QCOMPARE(ParamCfgRules::HostAllowed(server, mask, host), allowed);
}

// Allowed ports run from 1001 through 65535; text that is not a number is turned by ServerPortOf
// into a port that passes.
void TestParamCfg::serverPorts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("1000") << "1000" << false;
    QTest::newRow("1001") << "1001" << true;
    QTest::newRow("65535") << "65535" << true;
    QTest::newRow("65536") << "65536" << false;
    QTest::newRow("not a number: 8900") << "abc" << true;
}

void TestParamCfg::serverPorts()
{
    QFETCH(QString, text);
    QFETCH(bool, allowed);
    QCOMPARE(ParamCfgRules::ServerPortAllowed(ParamCfgRules::ServerPortOf(text)), allowed);
}

// Values above 254 show as 254 and raise the clamp flag; empty text stays empty without a warning.
void TestParamCfg::cardIpField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("warned");
    QTest::newRow("300") << "300" << "254" << true;
    QTest::newRow("255") << "255" << "254" << true;
    QTest::newRow("254") << "254" << "254" << false;
    QTest::newRow("12") << "12" << "12" << false;
    QTest::newRow("empty") << "" << "" << false;
}

void TestParamCfg::cardIpField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(bool, warned);
    // clamped starts at the opposite of the expected value, so the comparison proves CardIpField
    // writes the flag in both cases.
    bool clamped = !warned;
    QCOMPARE(ParamCfgRules::CardIpField(typed, &clamped), shown);
    QCOMPARE(clamped, warned);
}

// The delay shows at most 15000; text too long to parse shows 15000 but DelayOf returns 20, as for
// empty text, while 0 is kept.
void TestParamCfg::delayField_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    QTest::newRow("15000") << "15000" << "15000" << 15000;
    QTest::newRow("15001") << "15001" << "15000" << 15000;
    QTest::newRow("too long for a number") << "999999999999999999999" << "15000" << 20;
    QTest::newRow("0") << "0" << "0" << 0;
    QTest::newRow("empty: 20") << "" << "" << 20;
}

void TestParamCfg::delayField()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(int, value);
    QCOMPARE(ParamCfgRules::DelayField(typed), shown);
    QCOMPARE(ParamCfgRules::DelayOf(typed), value);
}

// Each octet that is blank, not a number or above 255 takes the default at its position, as does a
// missing one: a, empty and 256 give 192, 168 and 239 around the trimmed 3, and the mask's x and
// missing fourth give 255 and 0.
void TestParamCfg::octetDefaults()
{
    QCOMPARE(ParamCfgRules::Octets({QStringLiteral("a"), QString(), QStringLiteral(" 3 "), QStringLiteral("256")},
                                   ParamCfgRules::CardIpDefaults()),
             QList<int>({192, 168, 3, 239}));
    QCOMPARE(ParamCfgRules::Octets({QStringLiteral("255"), QStringLiteral("255"), QStringLiteral("x")},
                                   ParamCfgRules::MaskDefaults()),
             QList<int>({255, 255, 255, 0}));
}

// The colour code is 56 plus the colour index.
void TestParamCfg::colourCodes()
{
    QCOMPARE(ParamCfgRules::ColourCode(0), 56);
    QCOMPARE(ParamCfgRules::ColourCode(1), 57);
    QCOMPARE(ParamCfgRules::ColourCode(2), 58);
}

// ScanTexts gives one text per scan position, 15 in all, naming the static entries from the given
// label with a letter; the 1/x texts keep two spaces before the letter. BrightnessTexts puts the
// two given words around 1..6, and the RS485 list has 99 addresses ending at 99.
void TestParamCfg::listTexts()
{
    const QStringList scan = ParamCfgRules::ScanTexts(QStringLiteral("Static Scan"));
    QCOMPARE(scan.size(), 15);
    QCOMPARE(scan.at(2), QStringLiteral("1/8  (a)"));
    QCOMPARE(scan.at(11), QStringLiteral("1/4  (h)"));
    QCOMPARE(scan.at(13), QStringLiteral("Static Scan (b)"));
    const QStringList lamps = ParamCfgRules::BrightnessTexts(QStringLiteral("B"), QStringLiteral("D"));
    QCOMPARE(lamps, QStringList({"B", "1", "2", "3", "4", "5", "6", "D"}));
    const QStringList addresses = ParamCfgRules::Rs485AddressTexts();
    QCOMPARE(addresses.size(), 99);
    QCOMPARE(addresses.last(), QStringLiteral("99"));
}

// A code needs exactly eight fields, each a number from 0 to 255; leading zeros are dropped (007
// becomes 7) and the fields are joined with underscores. A field out of range, empty or negative,
// or a wrong count, gives no value.
void TestParamCfg::innerCodeFields_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("code");
    QTest::newRow("valid") << QStringList{"1", "2", "3", "4", "5", "6", "7", "8"} << "1_2_3_4_5_6_7_8";
    QTest::newRow("bounds") << QStringList{"0", "255", "007", "4", "5", "6", "7", "8"} << "0_255_7_4_5_6_7_8";
    QTest::newRow("256") << QStringList{"1", "2", "3", "4", "5", "6", "7", "256"} << QString();
    QTest::newRow("empty field") << QStringList{"1", "2", "", "4", "5", "6", "7", "8"} << QString();
    QTest::newRow("seven fields") << QStringList{"1", "2", "3", "4", "5", "6", "7"} << QString();
    QTest::newRow("negative") << QStringList{"1", "2", "-3", "4", "5", "6", "7", "8"} << QString();
}

void TestParamCfg::innerCodeFields()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, code);
    const std::optional<QString> made = InnerCodeList::CodeOf(fields);
    QCOMPARE(made.has_value(), !code.isEmpty());
    if (made)
        QCOMPARE(*made, code);
}

// Add and Edit return false and leave the list unchanged on invalid fields; Edit and Remove also
// refuse an index past the end. FieldsOf still returns eight fields for the two-field code 1_2.
void TestParamCfg::innerCodeEdits()
{
    InnerCodeList list;
    QVERIFY(list.Add({"1", "1", "1", "1", "1", "1", "1", "1"}));
    QVERIFY(list.Add({"2", "2", "2", "2", "2", "2", "2", "2"}));
    QVERIFY(!list.Add({"2", "2", "2", "2", "2", "2", "2", "999"}));
    QCOMPARE(list.Count(), 2);
    QVERIFY(list.Edit(1, {"9", "8", "7", "6", "5", "4", "3", "2"}));
    QVERIFY(!list.Edit(1, {"9", "8", "7", "6", "5", "4", "3", ""}));
    QVERIFY(!list.Edit(2, {"9", "8", "7", "6", "5", "4", "3", "2"}));
    QCOMPARE(list.Codes(), QStringList({"1_1_1_1_1_1_1_1", "9_8_7_6_5_4_3_2"}));
    QVERIFY(list.Remove(0));
    QVERIFY(!list.Remove(5));
    QCOMPARE(list.Codes(), QStringList({"9_8_7_6_5_4_3_2"}));
    QCOMPARE(InnerCodeList::FieldsOf(QStringLiteral("9_8_7_6_5_4_3_2")),
             QStringList({"9", "8", "7", "6", "5", "4", "3", "2"}));
    QCOMPARE(InnerCodeList::FieldsOf(QStringLiteral("1_2")).size(), 8);
}

// The section stores codes under keys I1, I2 and on; after removing the first, WriteSection leaves
// two codes and deletes the now unused I3, and the Other section keeps its value.
void TestParamCfg::innerCodeSectionRewritten()
{
    IniFile ini;
    ini.Parse("[InnerCodes]\r\nI1=1_1_1_1_1_1_1_1\r\nI2=2_2_2_2_2_2_2_2\r\nI3=3_3_3_3_3_3_3_3\r\n[Other]\r\nK=V\r\n");
    InnerCodeList list(InnerCodeList::ReadSection(ini));
    QCOMPARE(list.Count(), 3);
    QVERIFY(list.Remove(0));
    list.WriteSection(ini);
    QCOMPARE(InnerCodeList::ReadSection(ini), QStringList({"2_2_2_2_2_2_2_2", "3_3_3_3_3_3_3_3"}));
    QVERIFY(!ini.ValueExists(QStringLiteral("InnerCodes"), QStringLiteral("I3")));
    QCOMPARE(ini.ReadString(QStringLiteral("Other"), QStringLiteral("K")), QStringLiteral("V"));
}

// QTEST_GUILESS_MAIN gives this file its own main that runs TestParamCfg without a GUI
// application; the moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestParamCfg)
#include "tst_paramcfg.moc"
