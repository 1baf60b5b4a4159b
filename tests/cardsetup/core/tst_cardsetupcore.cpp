/*
 * Unit tests for the card setup core, run without a GUI. Hex helpers build the framed items the
 * card uses (A1, tag, length, data, FF), along with information replies and search replies.
 * SettingsForm tests decode replies into fields and check config write packets byte by byte.
 * DeviceList, SetupEngine, EnableRules, CardKeys and SetupSettings are then checked in turn.
 * SetupEngine runs over FakeEndpoint, and its timers are never left to fire: tests check isActive
 * and call the tick and timeout handlers themselves, so every step happens in a fixed order.
 */
#include "fakeendpoint.h"

#include "cardsetup/core/cardkeys.h"
#include "cardsetup/core/devicelist.h"
#include "cardsetup/core/enablerules.h"
#include "cardsetup/core/searchcountdown.h"
#include "cardsetup/core/settingsform.h"
#include "cardsetup/core/setupengine.h"
#include "cardsetup/core/setupsettings.h"

#include "common/base/inifile.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Bytes written by hand: blanks are ignored.
QByteArray H(const char *hex)
{
    // For example, "C0 A8 01 14" becomes the four bytes of 192.168.1.20.
    return QByteArray::fromHex(QByteArray(hex).replace(' ', QByteArray()));
}

QByteArray Item(const char *tag, const char *data)
{
    const QByteArray d = H(data);
    // The length is one byte taken from the data size. Item("18", "22 C4") gives A1 18 02 22 C4
    // FF, the port item that writeEncodesFields finds at offset 53.
    return H("A1") + H(tag) + QByteArray(1, char(d.size())) + d + H("FF");
}

// The 17-byte parameter block carried by item 21 of an information reply. paramBlockDecoding
// changes single bytes of it to check each decoded setting.
const char *const DefaultBlock = "01 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 00";

// An information reply of a card at 192.168.1.20 with the given parameter block.
QByteArray InfoReply(const char *block = DefaultBlock, const char *ip = "C0 A8 01 14", QByteArray extra = {})
{
    // Items 04 (MAC) and 05 (IP) come first, so the MAC data sits at offsets 3..8, the bytes that
    // replyOfAnotherCardIgnored overwrites. The extra items land before the trailing item 7E.
    return Item("04", "00 1A 2B 3C 4D 5E") + Item("05", ip) + Item("06", "FF FF FF 00")
         + Item("07", "C0 A8 01 01") + Item("17", "C0 A8 01 64") + Item("18", "22 C4") + Item("20", "37")
         + Item("21", block) + Item("22", "01 02 03 04 05 06 07 0A") + extra
         + Item("7E", QByteArray(2 * 96, '0').constData()); // 96 zero bytes: above 170 in all
}

// A search reply: IP at 8, MAC at 16, server IP at 26, version at 34.
QByteArray SearchReply(const char *ip, const char *mac, int version, int size = 36)
{
    // The buffer is zero-filled, so any byte not set below stays 0.
    QByteArray r(size, '\0');
    r[0] = char(0xA1);
    r[1] = 0x01;
    r.replace(8, 4, H(ip));
    r.replace(16, 6, H(mac));
    // A size of 34 or less stops short of the server IP and the version, which is how
    // shortSearchReply and the short row of selectAddressing end up with version 0.
    if (size > 34) {
        r.replace(26, 4, H("C0 A8 01 64"));
        r[34] = char(version);
    }
    return r;
}

// A form that passes every check: what a card at 192.168.1.20 shows.
SettingsForm FilledForm()
{
    SettingsForm f;
    // false means the reply is read without the DHCP feature, so items 16, 19 and 1A are skipped.
    f.ApplyInfoReply(InfoReply(), false);
    return f;
}

// Searches, finds one card of firmware 60 at 192.168.1.20 and reads it.
void ReadOneCard(FakeEndpoint &udp, SetupEngine &engine)
{
    // Firmware 60 makes later requests and writes go by MAC to the broadcast address (see
    // selectAddressing and writeNotTaken).
    engine.StartSearch();
    udp.Inject(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60));
    engine.FinishSearch();
    engine.SelectRow(0);
    udp.Inject(InfoReply());
}

MacAddress Mac()
{
    // This is the same MAC as item 04 of InfoReply and the one used in ReadOneCard, so
    // MAC-addressed packets can be compared with fixed bytes.
    return MacAddress::FromHexText(QStringLiteral("00:1A:2B:3C:4D:5E")).Value;
}

} // namespace

class TestCardSetupCore : public QObject
{
    Q_OBJECT
private slots:
    void paramBlockDecoding_data();
    void paramBlockDecoding();
    void replyFillsFields();
    void matchFlag();
    void dhcpModeEndsMatched();
    void dhcpItemsDecoded();
    void writeLayout_data();
    void writeLayout();
    void writeEncodesFields();
    void configModeByte_data();
    void configModeByte();
    void domainLength();
    void refusals_data();
    void refusals();
    void searchRows();
    void shortSearchReply();
    void searchSendsTenBroadcasts();
    void searchSendFailure();
    void searchRepliesOnlyWhileOpen();
    void selectAddressing_data();
    void selectAddressing();
    void writeRestartVerify();
    void writeNotTaken();
    void writeSendFailure();
    void nothingWithoutSelection();
    void replyOfAnotherCardIgnored();
    void countdown();
    void enableRules();
    void cfgRule();
    void keysRoundTrip();
    void keyErrors_data();
    void keyErrors();
    void settingsFile();
};

void TestCardSetupCore::paramBlockDecoding_data()
{
    QTest::addColumn<QByteArray>("block");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("position");
    // Each row changes one byte of the default block and reads back the resulting combo index.
    // These combos are the ones whose byte does not equal the index.
    const int scan = SettingsForm::cmdScan, row = SettingsForm::cmdRowOrder, addr = SettingsForm::cmd485Addr;
    const int comm = SettingsForm::cmdComm;
    // The scan byte does not map linearly: 0x14 gives 12, 0x10 gives 1 and 0x01 gives 0.
    // writeEncodesFields checks the reverse direction.
    QTest::newRow("scan 0x14 -> 12") << H("14 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 00") << scan << 12;
    QTest::newRow("scan 0x10 -> 1") << H("10 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 00") << scan << 1;
    QTest::newRow("scan 0x01 -> 0") << H("01 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 00") << scan << 0;
    QTest::newRow("scan 0x05 -> 5") << H("05 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 00") << scan << 5;
    // Byte 16 holds the row order. The value 0x1E in that byte also reads as empty welcome 1
    // further down.
    QTest::newRow("row 0x0E -> no 138") << H("01 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 0E") << row << 3;
    QTest::newRow("row 0x0F -> reverse") << H("01 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 0F") << row << 2;
    QTest::newRow("row 0x11 -> +1") << H("01 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 11") << row << 1;
    // Byte 10 is the 485 address, and the position is the address minus 1: 99 gives 98, while 0
    // and 100 both land on position 0.
    QTest::newRow("485 address 0") << H("01 01 00 40 00 20 02 00 00 00 00 00 00 00 00 00 00") << addr << 0;
    QTest::newRow("485 address 100") << H("01 01 00 40 00 20 02 00 00 00 64 00 00 00 00 00 00") << addr << 0;
    QTest::newRow("485 address 99") << H("01 01 00 40 00 20 02 00 00 00 63 00 00 00 00 00 00") << addr << 98;
    // Byte 11 picks the interface. An unknown code such as 0x77 (see replyFillsFields) changes
    // nothing.
    QTest::newRow("interface 33 server") << H("01 01 00 40 00 20 02 00 00 00 01 33 00 00 00 00 00") << comm << 1;
    QTest::newRow("interface 22 serial") << H("01 01 00 40 00 20 02 00 00 00 01 22 00 00 00 00 00") << comm << 2;
    QTest::newRow("baud 0x44") << H("01 01 00 40 00 20 02 00 00 00 01 22 44 00 00 00 00") << int(SettingsForm::cmdBaud) << 4;
    QTest::newRow("clock 8M") << H("01 01 00 40 00 20 02 00 00 00 01 22 44 00 00 11 00") << int(SettingsForm::cmdCF) << 1;
    QTest::newRow("empty welcome") << H("01 01 00 40 00 20 02 00 00 00 01 22 44 00 00 11 1E") << int(SettingsForm::cmdEmptyDisplay) << 1;
    QTest::newRow("polarity 0x21 -> 1") << H("01 01 00 40 00 20 02 00 00 21 01 00 00 00 00 00 00") << int(SettingsForm::cmdDataBit) << 1;
    QTest::newRow("polarity 0x02 -> 0") << H("01 01 00 40 00 20 02 00 00 02 01 00 00 00 00 00 00") << int(SettingsForm::cmdDataBit) << 0;
}

void TestCardSetupCore::paramBlockDecoding()
{
    QFETCH(QByteArray, block);
    QFETCH(int, combo);
    QFETCH(int, position);
    SettingsForm f;
    // toHex(' ') turns the block back into spaced hex text, the form InfoReply expects.
    f.ApplyInfoReply(InfoReply(block.toHex(' ').constData()), false);
    QCOMPARE(f[SettingsForm::Combo(combo)], position);
}

void TestCardSetupCore::replyFillsFields()
{
    SettingsForm f;
    // The combo is preset so the test can show that the unknown interface byte 0x77 below does not
    // move it.
    f[SettingsForm::cmdComm] = 2;
    // Width and height come from bytes 2-3 and 4-5 as big-endian numbers: 01 40 is 320 and 00 30
    // is 48.
    f.ApplyInfoReply(InfoReply("01 01 01 40 00 30 02 03 05 00 01 77 00 00 00 00 00"), false);
    QCOMPARE(f[SettingsForm::edtPLen], QStringLiteral("320"));
    QCOMPARE(f[SettingsForm::edtPHeight], QStringLiteral("48"));
    QCOMPARE(f[SettingsForm::cmdPClor], 1);
    QCOMPARE(f[SettingsForm::cmdDLamp], 3);
    QCOMPARE(f[SettingsForm::cmdNLamp], 5);
    QCOMPARE(f[SettingsForm::cmdComm], 2); // unknown interface code leaves the list alone
    QCOMPARE(f.AddressText(SettingsForm::edtIP1), QStringLiteral("192.168.1.20"));
    QCOMPARE(f.AddressText(SettingsForm::edtC1), QStringLiteral("255.255.255.0"));
    QCOMPARE(f.AddressText(SettingsForm::edtGate1), QStringLiteral("192.168.1.1"));
    QCOMPARE(f.AddressText(SettingsForm::edtDIP1), QStringLiteral("192.168.1.100"));
    QCOMPARE(f[SettingsForm::edtDPort], QStringLiteral("8900"));
    // Item 20 holds 0x37, which is shown in decimal as 55.
    QCOMPARE(f.Labels[SettingsForm::lbVersion], QStringLiteral("55"));
    QCOMPARE(f.Labels[SettingsForm::lbMACAddr], QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(f.Labels[SettingsForm::lbInnCode], QStringLiteral("01_02_03_04_05_06_07_0A"));

    // An item cut off by the end of the datagram is not read.
    SettingsForm g;
    // The appended item declares four bytes but carries only two. Had it been read, it would have
    // overwritten the IP, so the unchanged address shows it was skipped.
    QByteArray cut = InfoReply() + H("A1 05 04 0A 00");
    g.ApplyInfoReply(cut, false);
    QCOMPARE(g.AddressText(SettingsForm::edtIP1), QStringLiteral("192.168.1.20"));
}

void TestCardSetupCore::matchFlag()
{
    SettingsForm f;
    // The return value says whether every compared field already held the reply's value. A fresh
    // form has nothing to match.
    QVERIFY(!f.ApplyInfoReply(InfoReply(), false));   // fields were empty
    QVERIFY(f.ApplyInfoReply(InfoReply(), false));    // the same values again
    QVERIFY(!f.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 15"), false));
    // The screen block is not part of the comparison.
    QVERIFY(f.ApplyInfoReply(InfoReply("14 01 00 40 00 20 02 00 00 00 01 00 00 00 00 00 00", "C0 A8 01 15"), false));
    // A field edited by hand now differs from what the card reports, so the next reply no longer
    // matches.
    f[SettingsForm::edtDPort] = QStringLiteral("8901");
    QVERIFY(!f.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 15"), false));
}

void TestCardSetupCore::dhcpModeEndsMatched()
{
    SettingsForm f;
    // DHCP chosen by the card: every later position sets match again.
    QVERIFY(f.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 14", Item("19", "03")), true));
    QCOMPARE(f.rGCfg, int(SettingsForm::CfgDhcp));
    // Manual configuration: a difference stays a difference.
    SettingsForm g;
    QVERIFY(!g.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 14", Item("19", "00")), true));
    QCOMPARE(g.rGCfg, int(SettingsForm::CfgManual));
}

void TestCardSetupCore::dhcpItemsDecoded()
{
    // 15 ASCII characters padded with zero bytes to the 64-byte domain item.
    QByteArray domain = QByteArray("led.example.com").toHex() + QByteArray(2 * (64 - 15), '0');
    // Item 19 with 0x3C reads as server by domain, automatic DNS and manual configuration. The
    // first four bytes of item 1A fill edtDNS1.
    const QByteArray extra = Item("19", "3C") + Item("1A", "08 08 04 04 00 00 00 00") + Item("16", domain.constData());
    SettingsForm f;
    f.rGCfg = SettingsForm::CfgDhcp;
    f.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 14", extra), true);
    QVERIFY(f.rBtnServerDomain);
    QVERIFY(!f.rBtnServerIP);
    QVERIFY(!f.cbDNSAddr);     // 11 in bits 3-2: automatic
    QCOMPARE(f.rGCfg, int(SettingsForm::CfgManual));
    QCOMPARE(f.AddressText(SettingsForm::edtDNS1), QStringLiteral("8.8.4.4"));
    // The trailing zero padding is dropped from the text.
    QCOMPARE(f[SettingsForm::edtDomain], QStringLiteral("led.example.com"));

    // Without the feature the items are not read and the choices stay.
    SettingsForm g;
    g.rGCfg = SettingsForm::CfgDhcp;
    g.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 14", extra), false);
    QCOMPARE(g.rGCfg, int(SettingsForm::CfgDhcp));
    QVERIFY(g[SettingsForm::edtDomain].isEmpty());
    // A configuration-mode item of length 2 is ignored.
    SettingsForm h;
    h.ApplyInfoReply(InfoReply(DefaultBlock, "C0 A8 01 14", Item("19", "03 03")), true);
    QCOMPARE(h.rGCfg, int(SettingsForm::CfgManual));
}

void TestCardSetupCore::writeLayout_data()
{
    QTest::addColumn<bool>("byMac");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<bool>("domain");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("head");
    // Plain layout: the block item (3 + 17 + 1 bytes), the IP item at 21, three more four-byte
    // items, the port item at 53 and the MAC item at 59, 69 bytes in all. DHCP adds 17 bytes (the
    // config-byte item and an 8-byte DNS item), and the domain adds 68 (3 header bytes, 64 data
    // bytes, FF).
    QTest::newRow("ip") << false << false << false << 69 << H("A1 21 11 01 01 00 40");
    QTest::newRow("ip dhcp") << false << true << false << 86 << H("A1 21 11");
    QTest::newRow("ip dhcp domain") << false << true << true << 154 << H("A1 21 11");
    // Addressing by MAC puts a 10-byte MAC item in front and raises the plain tags by 0x30, so 21
    // becomes 51 and 02 becomes 32.
    QTest::newRow("mac") << true << false << false << 79 << H("A1 30 06 00 1A 2B 3C 4D 5E FF A1 51 11");
    QTest::newRow("mac dhcp") << true << true << false << 96 << H("A1 30 06 00 1A 2B 3C 4D 5E FF A1 51 11");
    QTest::newRow("mac dhcp domain") << true << true << true << 164 << H("A1 30 06");
}

void TestCardSetupCore::writeLayout()
{
    QFETCH(bool, byMac);
    QFETCH(bool, dhcp);
    QFETCH(bool, domain);
    QFETCH(int, size);
    QFETCH(QByteArray, head);
    SettingsForm f = FilledForm();
    // 0 is manual configuration, the case that writes config byte 0x00 in configModeByte.
    f.rGCfg = 0;
    f.rBtnServerDomain = domain;
    f.rBtnServerIP = !domain;
    f[SettingsForm::edtDomain] = QStringLiteral("a.example");
    // The arguments are the target MAC, addressing by MAC, the DHCP feature, and 2, the value
    // under which a third colour (position 2) is refused in refusals.
    const SettingsForm::WriteResult r = f.BuildConfigWrite(Mac(), byMac, dhcp, 2);
    QVERIFY2(r.Ok(), qPrintable(r.ErrorKey));
    QCOMPARE(r.Packet.size(), size);
    QVERIFY(r.Packet.startsWith(head));
    const int base = byMac ? 10 : 0;
    // The MAC item closes the plain items: tag 02 (+30 by MAC).
    QCOMPARE(r.Packet.mid(base + 59, 10), H(byMac ? "A1 32 06 00 1A 2B 3C 4D 5E FF" : "A1 02 06 00 1A 2B 3C 4D 5E FF"));
    if (dhcp)
        QCOMPARE(r.Packet.mid(base + 69, 3), H("A1 49 01"));
}

void TestCardSetupCore::writeEncodesFields()
{
    SettingsForm f = FilledForm();
    f[SettingsForm::edtPLen] = QStringLiteral("320");
    f[SettingsForm::edtPHeight] = QStringLiteral("48");
    f[SettingsForm::edtDPort] = QStringLiteral("8900");
    f[SettingsForm::cmdScan] = 13;
    f[SettingsForm::cmdCF] = 1;
    f[SettingsForm::cmdSContent] = 1;
    f[SettingsForm::cmdEmptyDisplay] = 1;
    f[SettingsForm::cmdRowOrder] = 3;
    f[SettingsForm::cmdComm] = 1;
    f[SettingsForm::cmd485Addr] = 98;
    f.SetAddress(SettingsForm::edtIP1, QStringLiteral("10.0.0.7"));
    const QByteArray p = f.BuildConfigWrite(Mac(), false, false, 2).Packet;
    QCOMPARE(p.size(), 69);
    // Block bytes as written: cmdScan 13 becomes 0x15, width 320 becomes 01 40, 485 position 98
    // becomes 0x63 and the server interface becomes 0x33. Row order 3 with empty display 1 gives
    // 0x1E in byte 16.
    QCOMPARE(p.mid(3, 17), H("15 01 01 40 00 30 02 00 00 00 63 33 00 00 00 11 1E"));
    QCOMPARE(p.mid(21, 8), H("A1 05 04 0A 00 00 07 FF"));
    QCOMPARE(p.mid(53, 6), H("A1 18 02 22 C4 FF"));

    f[SettingsForm::cmdScan] = 1;
    // Single positions round-trip with paramBlockDecoding: scan 1 writes 0x10, scan 0 writes 0x01,
    // and row order 2 with empty display still set writes 0x1F.
    QCOMPARE(quint8(f.BuildConfigWrite(Mac(), false, false, 2).Packet.at(3)), quint8(0x10));
    f[SettingsForm::cmdScan] = 0;
    QCOMPARE(quint8(f.BuildConfigWrite(Mac(), false, false, 2).Packet.at(3)), quint8(0x01));
    f[SettingsForm::cmdRowOrder] = 2;
    QCOMPARE(quint8(f.BuildConfigWrite(Mac(), false, false, 2).Packet.at(19)), quint8(0x1F));
}

void TestCardSetupCore::configModeByte_data()
{
    QTest::addColumn<int>("cfg");
    QTest::addColumn<bool>("manualDns");
    QTest::addColumn<bool>("domain");
    QTest::addColumn<int>("byte");
    QTest::addColumn<QByteArray>("dns");
    // The byte depends on the configuration, the DNS choice and the server choice. With automatic
    // DNS the eight DNS bytes are sent as zeros, even though edtDNS1 holds 8.8.8.8.
    QTest::newRow("manual, DNS by hand") << 0 << true << false << 0x00 << H("08 08 08 08 00 00 00 00");
    QTest::newRow("DHCP, DNS by hand") << 1 << true << false << 0x03 << H("08 08 08 08 00 00 00 00");
    QTest::newRow("DHCP, DNS automatic") << 1 << false << false << 0x0F << H("00 00 00 00 00 00 00 00");
    QTest::newRow("software, domain") << 2 << true << true << 0x31 << H("08 08 08 08 00 00 00 00");
}

void TestCardSetupCore::configModeByte()
{
    QFETCH(int, cfg);
    QFETCH(bool, manualDns);
    QFETCH(bool, domain);
    QFETCH(int, byte);
    QFETCH(QByteArray, dns);
    SettingsForm f = FilledForm();
    f.rGCfg = cfg;
    f.cbDNSAddr = manualDns;
    f.rBtnServerDomain = domain;
    f.rBtnServerIP = !domain;
    f.SetAddress(SettingsForm::edtDNS1, QStringLiteral("8.8.8.8"));
    // With the DHCP feature the config byte sits at 72, inside the item A1 49 01 that starts at
    // 69. The DNS data starts at 77, after FF and the next item's three header bytes.
    const QByteArray p = f.BuildConfigWrite(Mac(), false, true, 2).Packet;
    QCOMPARE(quint8(p.at(72)), quint8(byte));
    QCOMPARE(p.mid(77, 8), dns);
}

void TestCardSetupCore::domainLength()
{
    SettingsForm f = FilledForm();
    f.rGCfg = 0;
    f.rBtnServerDomain = true;
    // Two leading blanks and one trailing blank are trimmed, which leaves 63 characters.
    f[SettingsForm::edtDomain] = QStringLiteral("  ") + QString(63, QLatin1Char('d')) + QStringLiteral(" ");
    SettingsForm::WriteResult r = f.BuildConfigWrite(Mac(), false, true, 2);
    QVERIFY(r.Ok());
    // The domain item always carries 64 data bytes (0x40), so 63 characters leave one zero byte of
    // padding.
    QCOMPARE(r.Packet.mid(86, 3), H("A1 46 40"));
    QCOMPARE(r.Packet.mid(89, 64), QByteArray(63, 'd') + QByteArray(1, '\0'));
    // 64 characters leave no spare byte in the 64, so the write is refused and the packet is
    // empty.
    f[SettingsForm::edtDomain] = QString(64, QLatin1Char('d'));
    r = f.BuildConfigWrite(Mac(), false, true, 2);
    QCOMPARE(r.ErrorKey, QStringLiteral("item_domain_too_long"));
    QVERIFY(r.Packet.isEmpty());
    f[SettingsForm::edtDomain] = QStringLiteral("bücher.example");
    QCOMPARE(f.BuildConfigWrite(Mac(), false, true, 2).ErrorKey, QStringLiteral("item_domain_not_ascii"));
    // Without the DHCP feature the domain is neither checked nor sent.
    f[SettingsForm::edtDomain] = QString(80, QLatin1Char('d'));
    // 69 bytes is the plain IP layout with no DHCP or domain items.
    QCOMPARE(f.BuildConfigWrite(Mac(), false, false, 2).Packet.size(), 69);
}

void TestCardSetupCore::refusals_data()
{
    QTest::addColumn<int>("edit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("combo");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("max");
    const QString empty = QStringLiteral("item_information_empty");
    const QString range = QStringLiteral("item_value_out_of_range");
    // Each row breaks one field of an otherwise valid form. Max carries the upper bound for range
    // errors and 0 for missing information.
    QTest::newRow("empty width") << int(SettingsForm::edtPLen) << "" << -1 << 0 << empty << 0;
    // Blanks alone count as empty.
    QTest::newRow("blank gateway") << int(SettingsForm::edtGate3) << "  " << -1 << 0 << empty << 0;
    QTest::newRow("no scan mode") << -1 << "" << int(SettingsForm::cmdScan) << -1 << empty << 0;
    QTest::newRow("third colour without CardColor 3") << -1 << "" << int(SettingsForm::cmdPClor) << 2 << empty << 0;
    QTest::newRow("octet 256") << int(SettingsForm::edtIP4) << "256" << -1 << 0 << range << 255;
    QTest::newRow("mask octet 999") << int(SettingsForm::edtC1) << "999" << -1 << 0 << range << 255;
    QTest::newRow("width 65536") << int(SettingsForm::edtPLen) << "65536" << -1 << 0 << range << 65535;
    QTest::newRow("port 70000") << int(SettingsForm::edtDPort) << "70000" << -1 << 0 << range << 65535;
    // Twenty digits overflow any integer but are still reported as out of range with 65535.
    QTest::newRow("huge height") << int(SettingsForm::edtPHeight) << "99999999999999999999" << -1 << 0 << range << 65535;
    // Non-digits are reported as out of range, not as empty.
    QTest::newRow("letters in octet") << int(SettingsForm::edtDIP2) << "1a" << -1 << 0 << range << 255;
}

void TestCardSetupCore::refusals()
{
    QFETCH(int, edit);
    QFETCH(QString, text);
    QFETCH(int, combo);
    QFETCH(int, position);
    QFETCH(QString, key);
    QFETCH(int, max);
    SettingsForm f = FilledForm();
    if (edit >= 0)
        f[SettingsForm::Edit(edit)] = text;
    if (combo >= 0)
        f[SettingsForm::Combo(combo)] = position;
    // The write goes by MAC without the DHCP feature. A refusal leaves Packet empty.
    const SettingsForm::WriteResult r = f.BuildConfigWrite(Mac(), true, false, 2);
    QCOMPARE(r.ErrorKey, key);
    QCOMPARE(r.Max, max);
    QVERIFY(r.Packet.isEmpty());
}

void TestCardSetupCore::searchRows()
{
    DeviceList list;
    // AddSearchReply returns true only when a row is added.
    QVERIFY(list.AddSearchReply(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60), QString()));
    // The same IP and MAC again is a duplicate. The next reply, with the same MAC but another IP,
    // makes a new row.
    QVERIFY(!list.AddSearchReply(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60), QString()));
    QVERIFY(list.AddSearchReply(SearchReply("C0 A8 01 15", "00 1A 2B 3C 4D 5E", 60), QStringLiteral("LED-A")));
    // A second byte of 02 instead of 01 is not a search reply.
    QVERIFY(!list.AddSearchReply(QByteArray(H("A1 02") + QByteArray(34, 0)), QString()));
    // A 171-byte datagram is not taken as a search reply.
    QVERIFY(!list.AddSearchReply(QByteArray(171, '\0'), QString()));
    QCOMPARE(list.Rows().size(), 2);
    QCOMPARE(list.Rows().at(0).Number, 1);
    // A reply with an empty name gets a default row name.
    QCOMPARE(list.Rows().at(0).Name, QStringLiteral("TARVO"));
    QCOMPARE(list.Rows().at(0).MacText, QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(list.Rows().at(0).IpText, QStringLiteral("192.168.1.20"));
    QCOMPARE(list.Rows().at(1).Number, 2);
    QCOMPARE(list.Rows().at(1).Name, QStringLiteral("LED-A"));
    // Records keep the server IP from offset 26 and the version from offset 34. The rows do not
    // show these values.
    QCOMPARE(list.Records().at(1).ServerIpText, QStringLiteral("192.168.1.100"));
    QCOMPARE(list.Records().at(1).Version, 60);
}

void TestCardSetupCore::shortSearchReply()
{
    DeviceList list;
    // 34 bytes are still accepted; only the parts from offset 34 on are missing.
    QVERIFY(list.AddSearchReply(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60, 34), QString()));
    QCOMPARE(list.Records().at(0).Version, 0);
    QVERIFY(list.Records().at(0).ServerIpText.isEmpty());
}

void TestCardSetupCore::searchSendsTenBroadcasts()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    // Intervals are in milliseconds: one search broadcast a second, an 8-second wait after a
    // write, and 300 ms for the check that follows the wait.
    QCOMPARE(engine.SendSpanTimer().interval(), 1000);
    QCOMPARE(engine.DelayTimer().interval(), 8000);
    QCOMPARE(engine.ModyTimer().interval(), 300);
    engine.Form()[SettingsForm::edtPLen] = QStringLiteral("64");
    engine.StartSearch();
    QVERIFY(engine.SendSpanTimer().isActive());
    // StartSearch clears the form, so values from the previous card do not remain.
    QVERIFY(engine.Form()[SettingsForm::edtPLen].isEmpty());
    for (int i = 0; i < 10; ++i) {
        QVERIFY(engine.SendSpanTimer().isActive());
        // The handler is called by hand in place of the timer. Each call sends one broadcast, and
        // the tenth call stops the timer.
        engine.OnSendSpanTick();
    }
    QVERIFY(!engine.SendSpanTimer().isActive());
    QCOMPARE(udp.Log.size(), 10);
    for (const FakeEndpoint::Sent &s : udp.Log) {
        // Every broadcast carries the same search request and goes to port 8800.
        QCOMPARE(s.Datagram, H("A1 15 02 00 00 FF"));
        QCOMPARE(s.To, QHostAddress(QStringLiteral("255.255.255.255")));
        QCOMPARE(s.Port, quint16(8800));
    }
}

void TestCardSetupCore::searchSendFailure()
{
    FakeEndpoint udp;
    udp.Fail = true;
    SetupEngine engine(&udp);
    QSignalSpy failed(&engine, &SetupEngine::SendFailed);
    engine.StartSearch();
    // The first failed send emits SendFailed once and stops the timer, so no further ticks follow.
    engine.OnSendSpanTick();
    QCOMPARE(failed.size(), 1);
    QVERIFY(!engine.SendSpanTimer().isActive());
}

void TestCardSetupCore::searchRepliesOnlyWhileOpen()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    engine.SetDeviceType(QStringLiteral("P10"));
    // Search replies that arrive before StartSearch are dropped.
    udp.Inject(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60));
    QVERIFY(engine.SearchList().Rows().isEmpty());
    engine.StartSearch();
    QSignalSpy added(&engine, &SetupEngine::SearchRowAdded);
    // The repeated reply adds no row, so SearchRowAdded fires twice for three replies.
    udp.Inject(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60));
    udp.Inject(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 60));
    udp.Inject(SearchReply("C0 A8 01 15", "00 1A 2B 3C 4D 5F", 53));
    QCOMPARE(added.size(), 2);
    // Found cards go to SearchList first; Devices is filled only by FinishSearch.
    QVERIFY(engine.Devices().Rows().isEmpty());
    engine.FinishSearch();
    QVERIFY(!engine.SendSpanTimer().isActive());
    QCOMPARE(engine.Devices().Rows().size(), 2);
    // The row with no name takes the device type set above.
    QCOMPARE(engine.Devices().Rows().at(1).Name, QStringLiteral("P10"));
    // After FinishSearch, new search replies are no longer taken.
    udp.Inject(SearchReply("C0 A8 01 16", "00 1A 2B 3C 4D 60", 60));
    QCOMPARE(engine.Devices().Rows().size(), 2);
    engine.ClearDevices();
    QVERIFY(engine.Devices().Rows().isEmpty());
}

void TestCardSetupCore::selectAddressing_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("to");
    // Version 54 is asked by MAC at the broadcast address, and version 53 by IP. The short reply
    // gives version 0, so it also goes by IP.
    QTest::newRow("version 54 by MAC") << 54 << 36 << H("A1 44 06 00 1A 2B 3C 4D 5E FF") << "255.255.255.255";
    QTest::newRow("version 53 by IP") << 53 << 36 << H("A1 14 02 00 00 FF") << "192.168.1.20";
    QTest::newRow("short reply by IP") << 60 << 34 << H("A1 14 02 00 00 FF") << "192.168.1.20";
}

void TestCardSetupCore::selectAddressing()
{
    QFETCH(int, version);
    QFETCH(int, size);
    QFETCH(QByteArray, request);
    QFETCH(QString, to);
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    engine.StartSearch();
    udp.Inject(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", version, size));
    engine.FinishSearch();
    // The field is set so the test can show that SelectRow clears the form.
    engine.Form()[SettingsForm::edtIP1] = QStringLiteral("1");
    QVERIFY(engine.SelectRow(0));
    QVERIFY(engine.Form()[SettingsForm::edtIP1].isEmpty());
    QCOMPARE(engine.SelectedIp(), QStringLiteral("192.168.1.20"));
    QCOMPARE(udp.Log.last().Datagram, request);
    QCOMPARE(udp.Log.last().To, QHostAddress(to));
    QCOMPARE(udp.Log.last().Port, quint16(8800));
    udp.Log.clear();
    // Refresh repeats the same information request for the selected card.
    QVERIFY(engine.Refresh());
    QCOMPARE(udp.Log.last().Datagram, request);
}

void TestCardSetupCore::writeRestartVerify()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    engine.StartSearch();
    // There are two cards, so the test can check that only the selected row's address changes
    // after the write.
    udp.Inject(SearchReply("C0 A8 01 09", "00 1A 2B 3C 4D 60", 40));
    udp.Inject(SearchReply("C0 A8 01 14", "00 1A 2B 3C 4D 5E", 53));
    engine.FinishSearch();
    // Row 1 has firmware 53, so the write goes by IP to the card's current address.
    engine.SelectRow(1);
    udp.Inject(InfoReply());
    engine.Form().SetAddress(SettingsForm::edtIP1, QStringLiteral("192.168.1.30"));
    engine.Form()[SettingsForm::edtPLen] = QStringLiteral("320");
    QSignalSpy busy(&engine, &SetupEngine::BusyChanged);
    udp.Log.clear();
    // Submit sends one 69-byte write to the old address, then the engine waits on DelayTimer and
    // reports busy once.
    QVERIFY(engine.Submit());
    QCOMPARE(udp.Log.size(), 1);
    QCOMPARE(udp.Log.at(0).Datagram.size(), 69);
    QCOMPARE(udp.Log.at(0).To, QHostAddress(QStringLiteral("192.168.1.20")));
    QVERIFY(engine.DelayTimer().isActive());
    QVERIFY(engine.Busy());
    QCOMPARE(busy.size(), 1);

    // When the restart wait ends, the row and the selection take the new IP, and an information
    // request goes to that IP while ModyTimer runs.
    engine.OnDelayTimeout();
    QVERIFY(!engine.Busy());
    QVERIFY(!engine.DelayTimer().isActive());
    QVERIFY(engine.ModyTimer().isActive());
    QCOMPARE(engine.Devices().Rows().at(1).IpText, QStringLiteral("192.168.1.30"));
    QCOMPARE(engine.Devices().Rows().at(0).IpText, QStringLiteral("192.168.1.9"));
    QCOMPARE(engine.SelectedIp(), QStringLiteral("192.168.1.30"));
    QCOMPARE(udp.Log.last().Datagram, H("A1 14 02 00 00 FF"));
    QCOMPARE(udp.Log.last().To, QHostAddress(QStringLiteral("192.168.1.30")));

    udp.Inject(InfoReply(DefaultBlock, "C0 A8 01 1E"));
    QSignalSpy verified(&engine, &SetupEngine::Verified);
    // The result is given when ModyTimer times out, based on the reply that arrived while it ran.
    engine.OnModyTimeout();
    QVERIFY(!engine.ModyTimer().isActive());
    QCOMPARE(verified.size(), 1);
    QCOMPARE(verified.at(0).at(0).toBool(), true);
}

void TestCardSetupCore::writeNotTaken()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    // Firmware 60, so the write is a 79-byte MAC packet sent to the broadcast address.
    ReadOneCard(udp, engine);
    engine.Form().SetAddress(SettingsForm::edtIP1, QStringLiteral("192.168.1.30"));
    QVERIFY(engine.Submit());
    QCOMPARE(udp.Log.last().Datagram.size(), 79);
    QCOMPARE(udp.Log.last().To, QHostAddress(QStringLiteral("255.255.255.255")));
    engine.OnDelayTimeout();
    udp.Inject(InfoReply()); // the card still has its old address
    QSignalSpy verified(&engine, &SetupEngine::Verified);
    // Verified reports false because the last reply still shows the old IP.
    engine.OnModyTimeout();
    QCOMPARE(verified.at(0).at(0).toBool(), false);

    // No answer at all.
    QVERIFY(engine.Submit());
    engine.OnDelayTimeout();
    engine.OnModyTimeout();
    QCOMPARE(verified.size(), 2);
    QCOMPARE(verified.at(1).at(0).toBool(), false);
}

void TestCardSetupCore::writeSendFailure()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    ReadOneCard(udp, engine);
    QSignalSpy failed(&engine, &SetupEngine::SendFailed);
    QSignalSpy refused(&engine, &SetupEngine::WriteRefused);
    // An empty width makes the form refuse the write: WriteRefused fires and nothing is sent.
    engine.Form()[SettingsForm::edtPLen].clear();
    udp.Log.clear();
    QVERIFY(!engine.Submit());
    QCOMPARE(refused.size(), 1);
    QVERIFY(udp.Log.isEmpty());
    engine.Form()[SettingsForm::edtPLen] = QStringLiteral("64");
    udp.Fail = true;
    // A valid form whose send fails emits SendFailed and leaves the engine idle, with no restart
    // wait.
    QVERIFY(!engine.Submit());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!engine.Busy());
    QVERIFY(!engine.DelayTimer().isActive());
}

void TestCardSetupCore::nothingWithoutSelection()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    // A valid form is not enough: without a selected row, Submit and Refresh send nothing.
    engine.Form() = FilledForm();
    QVERIFY(!engine.HasSelection());
    QVERIFY(!engine.Submit());
    QVERIFY(!engine.Refresh());
    QVERIFY(udp.Log.isEmpty());
    QVERIFY(!engine.Busy());
}

void TestCardSetupCore::replyOfAnotherCardIgnored()
{
    FakeEndpoint udp;
    SetupEngine engine(&udp);
    ReadOneCard(udp, engine);
    QCOMPARE(engine.Form().AddressText(SettingsForm::edtIP1), QStringLiteral("192.168.1.20"));
    QSignalSpy handled(&engine, &SetupEngine::InfoReplyHandled);
    QByteArray other = InfoReply(DefaultBlock, "C0 A8 01 63");
    // Offsets 3..8 are the MAC data of item 04, so this reply comes from another card.
    other.replace(3, 6, H("00 1A 2B 3C 4D 99"));
    udp.Inject(other);
    QCOMPARE(handled.size(), 0);
    QCOMPARE(engine.Form().AddressText(SettingsForm::edtIP1), QStringLiteral("192.168.1.20"));
    // The same MAC with a new IP is still the selected card, so the reply is taken: cards are
    // matched by MAC, not by address.
    udp.Inject(InfoReply(DefaultBlock, "C0 A8 01 63"));
    QCOMPARE(handled.size(), 1);
    QCOMPARE(engine.Form().AddressText(SettingsForm::edtIP1), QStringLiteral("192.168.1.99"));
}

void TestCardSetupCore::countdown()
{
    SearchCountdown c;
    // Tick returns true when the countdown closes. The loop stops at 20 ticks in case it never
    // closes.
    c.Reset();
    int ticks = 0;
    bool closed = false;
    while (!closed && ticks < 20) {
        closed = c.Tick();
        ++ticks;
        if (ticks == 1) {
            // After the first tick, 10 steps remain and progress is 1.
            QCOMPARE(c.Remaining(), 10);
            QCOMPARE(c.Progress(), 1);
        }
    }
    // The countdown closes on the eleventh tick.
    QCOMPARE(ticks, 11);
}

void TestCardSetupCore::enableRules()
{
    SettingsForm f;
    f.rBtnServerIP = true;
    // true turns on the DHCP feature.
    EnableRules rules(true);
    // Serial disables the network fields and also unchecks both server choices in the form.
    f[SettingsForm::cmdComm] = SettingsForm::InterfaceSerial;
    rules.CommChanged(f);
    QVERIFY(rules.Enabled().cmdBaud);
    QVERIFY(!rules.Enabled().cmdRate);
    QVERIFY(!rules.Enabled().edtDPort);
    QVERIFY(!rules.Enabled().rBtnServerIP && !rules.Enabled().rBtnServerDomain);
    QVERIFY(!f.rBtnServerIP && !f.rBtnServerDomain);
    QVERIFY(!rules.Enabled().edtDIP && !rules.Enabled().edtDomain);

    // Client enables the server choices but checks neither, so no server field is enabled yet.
    f[SettingsForm::cmdComm] = SettingsForm::InterfaceClient;
    rules.CommChanged(f);
    QVERIFY(!rules.Enabled().cmdBaud);
    QVERIFY(rules.Enabled().cmdRate && rules.Enabled().edtDPort);
    QVERIFY(rules.Enabled().rBtnServerIP && rules.Enabled().rBtnServerDomain);
    QVERIFY(!f.rBtnServerIP);                  // still unchecked
    QVERIFY(!rules.Enabled().edtDIP);          // until one is checked
    f.rBtnServerIP = true;
    rules.ServerIpChanged(f);
    rules.ServerDomainChanged(f);
    QVERIFY(rules.Enabled().edtDIP && !rules.Enabled().edtDomain);
    f.rBtnServerIP = false;
    f.rBtnServerDomain = true;
    rules.ServerIpChanged(f);
    rules.ServerDomainChanged(f);
    QVERIFY(!rules.Enabled().edtDIP && rules.Enabled().edtDomain);

    // Server unchecks and disables the domain choice.
    f[SettingsForm::cmdComm] = SettingsForm::InterfaceServer;
    rules.CommChanged(f);
    QVERIFY(!f.rBtnServerDomain && !rules.Enabled().rBtnServerDomain);

    // Without the DHCP feature the domain choice never comes back.
    EnableRules plain(false);
    f[SettingsForm::cmdComm] = SettingsForm::InterfaceClient;
    plain.CommChanged(f);
    QVERIFY(plain.Enabled().rBtnServerIP);
    QVERIFY(!plain.Enabled().rBtnServerDomain);
    QVERIFY(!plain.Enabled().rGCfg);
}

void TestCardSetupCore::cfgRule()
{
    SettingsForm f;
    EnableRules rules(true);
    // DHCP enables the DNS checkbox, and the DNS edit follows the checkbox's state. The caption
    // key switches between automatic and hand-set DNS.
    f.rGCfg = SettingsForm::CfgDhcp;
    rules.CfgChanged(f);
    QVERIFY(rules.Enabled().cbDNSAddr);
    QVERIFY(!f.cbDNSAddr);
    QVERIFY(!rules.Enabled().edtDNS);
    QCOMPARE(QString::fromLatin1(EnableRules::DnsCaptionKey(f)), QStringLiteral("item_auto_get"));
    f.cbDNSAddr = true;
    rules.DnsChanged(f);
    QVERIFY(rules.Enabled().edtDNS);
    QCOMPARE(QString::fromLatin1(EnableRules::DnsCaptionKey(f)), QStringLiteral("item_dns_set"));
    // Manual configuration disables the checkbox but leaves it checked, so the DNS edit stays
    // enabled.
    f.rGCfg = SettingsForm::CfgManual;
    rules.CfgChanged(f);
    QVERIFY(!rules.Enabled().cbDNSAddr);
    QVERIFY(f.cbDNSAddr);
    QVERIFY(rules.Enabled().edtDNS);
}

void TestCardSetupCore::keysRoundTrip()
{
    SettingsForm f = FilledForm();
    // false means no DHCP feature, so no domain key is listed.
    const QStringList shown = CardKeys::Show(f, false);
    QVERIFY(shown.contains(QStringLiteral("width=64")));
    QVERIFY(shown.contains(QStringLiteral("ip=192.168.1.20")));
    QVERIFY(shown.contains(QStringLiteral("server-port=8900")));
    QVERIFY(shown.contains(QStringLiteral("colour=2")));
    QVERIFY(shown.contains(QStringLiteral("interface=client")));
    QVERIFY(shown.contains(QStringLiteral("rs485-address=1")));
    QVERIFY(shown.contains(QStringLiteral("mac=00:1A:2B:3C:4D:5E")));
    QVERIFY(!shown.join(QLatin1Char(' ')).contains(QStringLiteral("domain=")));
    // Apply returns an empty string on success. Each value maps to a list position: serial to 2,
    // 115200 baud to 4, no138 to 3, colour 1 to position 0 and address 99 to position 98.
    for (const QString &a : {QStringLiteral("width=320"), QStringLiteral("ip=10.1.2.3"), QStringLiteral("interface=serial"),
                             QStringLiteral("baud=115200"), QStringLiteral("row-order=no138"), QStringLiteral("colour=1"),
                             QStringLiteral("rs485-address=99")})
        QCOMPARE(CardKeys::Apply(f, a, false, 2), QString());
    QCOMPARE(f[SettingsForm::edtPLen], QStringLiteral("320"));
    QCOMPARE(f.AddressText(SettingsForm::edtIP1), QStringLiteral("10.1.2.3"));
    QCOMPARE(f[SettingsForm::cmdComm], 2);
    QCOMPARE(f[SettingsForm::cmdBaud], 4);
    QCOMPARE(f[SettingsForm::cmdRowOrder], 3);
    QCOMPARE(f[SettingsForm::cmdPClor], 0);
    QCOMPARE(f[SettingsForm::cmd485Addr], 98);
    const QByteArray p = f.BuildConfigWrite(Mac(), false, false, 2).Packet;
    // The keys reach the packet: width 01 40, colour 01, address 0x63, serial 0x22, baud 0x44 and
    // row order 0x0E.
    QCOMPARE(p.mid(3, 17), H("01 01 01 40 00 20 01 00 00 00 63 22 44 00 00 00 0E"));
    // true turns on the DHCP feature, which lets the server be chosen by domain.
    QCOMPARE(CardKeys::Apply(f, QStringLiteral("server-by=domain"), true, 2), QString());
    QVERIFY(f.rBtnServerDomain && !f.rBtnServerIP);
}

void TestCardSetupCore::keyErrors_data()
{
    QTest::addColumn<QString>("assignment");
    QTest::addColumn<bool>("dhcp");
    QTest::newRow("no equals") << "width" << false;
    QTest::newRow("unknown key") << "size=3" << false;
    QTest::newRow("width too big") << "width=65536" << false;
    QTest::newRow("width not a number") << "width=abc" << false;
    QTest::newRow("bad address") << "ip=10.0.0.256" << false;
    QTest::newRow("three colours need CardColor 3") << "colour=3" << false;
    QTest::newRow("unknown interface") << "interface=usb" << false;
    QTest::newRow("domain without DHCP") << "domain=a.b" << false;
    // Even with the DHCP feature, software is not an accepted config value.
    QTest::newRow("bad config") << "config=software" << true;
}

void TestCardSetupCore::keyErrors()
{
    QFETCH(QString, assignment);
    QFETCH(bool, dhcp);
    SettingsForm f = FilledForm();
    const SettingsForm before = f;
    // A refused assignment returns a non-empty message and changes neither the edits nor the
    // combos.
    QVERIFY(!CardKeys::Apply(f, assignment, dhcp, 2).isEmpty());
    QCOMPARE(f.Edits, before.Edits);
    QCOMPARE(f.Combos, before.Combos);
}

void TestCardSetupCore::settingsFile()
{
    IniFile ini;
    // Only DHCP and DeviceType are given; every other setting is read as a default.
    ini.Parse("[Params]\nDHCP=1\nDeviceType=P10\n");
    SetupSettings s;
    // With no ServerIP in the file, the second argument becomes ServerIP.
    s.Read(ini, QStringLiteral("10.0.0.5"));
    QCOMPARE(s.LgType, 0);
    QCOMPARE(s.DeviceType, QStringLiteral("P10"));
    QCOMPARE(s.CardColor, 2);
    QCOMPARE(s.DHCP, 1);
    QCOMPARE(s.ServerIP, QStringLiteral("10.0.0.5"));
    QVERIFY(s.IsShowMulNetCard);
    s.LgType = 2;
    s.IsShowMulNetCard = false;
    IniFile out;
    // Write puts the settings in a fixed section order and also writes the defaults.
    s.Write(out);
    // Carriage returns are removed, so the check does not depend on line endings.
    QCOMPARE(QString::fromUtf8(out.ToBytes()).remove(QLatin1Char('\r')),
             QStringLiteral("[LgType]\nLgType=2\n[Params]\nDeviceType=P10\nCardColor=2\nDHCP=1\n"
                            "[IsShowMulNetCard]\nIsShowMulNetCard=0\n[ServerIP]\nServerIP=10.0.0.5\n"));
}

// Gives the tests a QCoreApplication main. The tests call the engine's handlers directly instead
// of waiting on its timers.
QTEST_GUILESS_MAIN(TestCardSetupCore)
#include "tst_cardsetupcore.moc"
