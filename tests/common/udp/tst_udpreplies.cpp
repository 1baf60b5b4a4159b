/*
 * Tests the decoding of UDP replies: the search reply, the info reply and the ParamBlock inside
 * it. Golden datagrams come from hex files through LoadGoldenHex; other slots cut, pad, patch or
 * randomize them. Info reply items are found by scanning for a 0xA1 byte followed by a tag. Their
 * data starts three bytes after the 0xA1 and has a size fixed per tag by UdpInfoTag::DataSize, not
 * taken from the length byte. The truncation and random slots check that no item or field reaches
 * past the end of the datagram.
 */
#include "common/udp/paramblock.h"
#include "common/udp/udpinforeply.h"
#include "common/udp/udpsearchreply.h"
#include "tests/common/udp/goldenhex.h"
#include "tests/common/udp/tst_suites.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

QByteArray InfoReply()
{
    // The golden info reply is 171 bytes long, as infoReplyGolden checks.
    return LoadGoldenHex(QStringLiteral("udp/info_reply.hex"));
}

// A reply padded with zero bytes beyond 170, carrying the given items.
QByteArray Padded(const QByteArray &items)
{
    // qMax keeps the pad from going negative when items are already 171 bytes or more. A five-byte
    // item, for example, gets 166 zero bytes and makes 171.
    return items + QByteArray(qMax<qsizetype>(0, 171 - items.size()), '\0');
}

} // namespace

void TestUdpReplies::searchReply_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("extended");
    QTest::addColumn<int>("version");

    const QByteArray golden = LoadGoldenHex(QStringLiteral("udp/search_reply_35.hex"));
    // The golden search reply is 35 bytes long. Its version comes from byte 34, as randomDatagrams
    // checks.
    QTest::newRow("35 bytes with version") << golden << true << true << 54;
    QTest::newRow("34 bytes read as version 0") << golden.left(34) << true << false << 0;
    // 22 bytes is the shortest length accepted.
    QTest::newRow("22 bytes still carry the MAC") << golden.left(22) << true << false << 0;
    QTest::newRow("21 bytes too short") << golden.left(21) << false << false << 0;
    QTest::newRow("3 bytes") << golden.left(3) << false << false << 0;
    QTest::newRow("empty") << QByteArray() << false << false << 0;
    QTest::newRow("170 bytes") << golden + QByteArray(135, '\x01') << true << true << 54;
    // 35 + 135 = 170 is accepted, and 35 + 136 = 171 is not; 171 is the length of an info reply.
    QTest::newRow("171 bytes is not a search reply") << golden + QByteArray(136, '\x01') << false << false << 0;
    QByteArray wrongTag = golden;
    wrongTag[1] = 0x02;
    QTest::newRow("not A1 01") << wrongTag << false << false << 0;
}

void TestUdpReplies::searchReply()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, ok);
    QFETCH(bool, extended);
    QFETCH(int, version);
    const CodecResult<UdpSearchReply> r = ParseUdpSearchReply(datagram);
    QCOMPARE(r.Ok(), ok);
    if (!ok)
        return;
    // Every accepted row is a prefix of the golden reply, so all of them share its IP and MAC.
    QCOMPARE(r.Value.Ip.Text(), QStringLiteral("192.168.1.5"));
    QCOMPARE(r.Value.Mac.HexText(), QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(r.Value.HasExtension, extended);
    QCOMPARE(r.Value.Version, version);
    // Without the extension the server IP reads as 0.0.0.0.
    QCOMPARE(r.Value.ServerIp.Text(), extended ? QStringLiteral("192.168.1.100") : QStringLiteral("0.0.0.0"));
}

void TestUdpReplies::infoReplyGolden()
{
    const QByteArray datagram = InfoReply();
    QCOMPARE(datagram.size(), 171);
    QVERIFY(IsUdpInfoReply(datagram));
    QVERIFY(!IsUdpInfoReply(datagram.left(170)));

    // The second argument turns on the DHCP tags: ConfigMode, Dns and Domain.
    // infoReplyWithoutDhcpTags shows the case where it is false.
    const UdpInfoReply r = DecodeUdpInfoReply(datagram, true);
    QVERIFY(r.Mac && r.Ip && r.Mask && r.Gateway && r.ServerIp && r.ServerPort && r.Version);
    QCOMPARE(r.Mac->HexText(), QStringLiteral("00:1A:2B:3C:4D:5E"));
    QCOMPARE(r.Ip->Text(), QStringLiteral("192.168.1.5"));
    QCOMPARE(r.Mask->Text(), QStringLiteral("255.255.255.0"));
    QCOMPARE(r.Gateway->Text(), QStringLiteral("192.168.1.1"));
    QCOMPARE(r.ServerIp->Text(), QStringLiteral("192.168.1.100"));
    QCOMPARE(*r.ServerPort, quint16(8900));
    QCOMPARE(*r.Version, 55);
    QVERIFY(r.Params);
    const ParamBlock p = ParamBlock::Decode(*r.Params).Value;
    QCOMPARE(p.Width, quint16(320));
    QCOMPARE(p.ScanMode, 13);
    QVERIFY(r.InnerCode);
    // Inner code bytes are written as two hex digits each, joined by underscores.
    QCOMPARE(UdpInfoReply::InnerCodeHexText(*r.InnerCode), QStringLiteral("01_02_03_04_05_06_07_08"));
    QVERIFY(r.ConfigMode && r.Dns && r.Domain);
    QCOMPARE(int(*r.ConfigMode), 0x0F);
    QCOMPARE(r.Dns->Text(), QStringLiteral("8.8.4.4"));
    QCOMPARE(*r.Domain, QStringLiteral("led.example.com"));

    const QList<UdpInfoItem> items = WalkUdpInfoReply(datagram, true);
    QList<int> tags;
    for (const UdpInfoItem &item : items)
        tags << item.Tag;
    // Items come out in the order of their positions in the datagram.
    QCOMPARE(tags, (QList<int>{0x04, 0x05, 0x06, 0x07, 0x17, 0x18, 0x20, 0x21, 0x22, 0x19, 0x1A, 0x16}));
    QCOMPARE(items.first().Position, 0);
    // The last item, tag 0x16, starts at 103, and its data starts 65 bytes before the end, at 106.
    QCOMPARE(items.last().Position, 171 - 68);
}

void TestUdpReplies::infoReplyWithoutDhcpTags()
{
    // The same bytes give no DHCP fields when the flag is false.
    const UdpInfoReply r = DecodeUdpInfoReply(InfoReply(), false);
    QVERIFY(r.Ip && r.Params && r.InnerCode);
    QVERIFY(!r.ConfigMode);
    QVERIFY(!r.Dns);
    QVERIFY(!r.Domain);
}

void TestUdpReplies::infoReplyWalksEveryPosition()
{
    // Items inside another item's data are met too, and a later one wins.
    QByteArray domain("A1 05 04 0A 00 00 01 FF");
    domain = QByteArray::fromHex(domain.replace(' ', ""));
    QByteArray datagram = InfoReply();
    // Offset 126 is 20 bytes into the domain item's data, which starts at 106. The length stays
    // 171 because replace swaps an equal number of bytes.
    datagram.replace(171 - 65 + 20, domain.size(), domain);
    QCOMPARE(datagram.size(), 171);

    const UdpInfoReply r = DecodeUdpInfoReply(datagram, true);
    // The walk also finds this IP item inside the domain data, and being later, it replaces the
    // golden IP.
    QCOMPARE(r.Ip->Text(), QStringLiteral("10.0.0.1"));
    const QList<UdpInfoItem> items = WalkUdpInfoReply(datagram, true);
    QCOMPARE(items.last().Tag, quint8(0x05));
    QCOMPARE(items.last().Position, 171 - 65 + 20);
}

void TestUdpReplies::infoReplyEdgeItems_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("dhcp");
    QTest::addColumn<QList<int>>("tags");

    const QByteArray mode = QByteArray::fromHex("A119010FFF");
    QTest::newRow("configuration mode") << Padded(mode) << true << QList<int>{0x19};
    // A 0x19 item whose length byte is 2 yields no item here, while the row at 683 shows a 0x05
    // item still found with length byte 0x40.
    QTest::newRow("configuration mode of length 2 ignored") << Padded(QByteArray::fromHex("A119020F00FF")) << true
                                                            << QList<int>{};
    QTest::newRow("DHCP tags ignored when off") << Padded(mode) << false << QList<int>{};
    QTest::newRow("unknown tag skipped") << Padded(QByteArray::fromHex("A1400401020304FF")) << true
                                         << QList<int>{};
    QByteArray tail(171, '\0');
    // The item starts at 166, so its data would start at 169 with only 2 bytes left; the IP item
    // is not reported.
    tail.replace(171 - 5, 5, QByteArray::fromHex("A105040102"));
    QTest::newRow("data past the end not decoded") << tail << true << QList<int>{};
    QByteArray atEnd(171, '\0');
    // Starting at 164, the four data bytes run from 167 to 170, the last byte.
    atEnd.replace(171 - 7, 7, QByteArray::fromHex("A10504C0A80107"));
    QTest::newRow("data ending at the last byte decoded") << atEnd << true << QList<int>{0x05};
    QByteArray lastA1(171, '\0');
    // A final 0xA1 has no tag byte after it.
    lastA1[170] = char(0xA1);
    QTest::newRow("A1 as the last byte") << lastA1 << true << QList<int>{};
    QTest::newRow("length byte not trusted") << Padded(QByteArray::fromHex("A10540C0A80107FF")) << true
                                             << QList<int>{0x05};
}

void TestUdpReplies::infoReplyEdgeItems()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, dhcp);
    QFETCH(QList<int>, tags);
    QList<int> got;
    for (const UdpInfoItem &item : WalkUdpInfoReply(datagram, dhcp)) {
        got << item.Tag;
        // Each item's data is exactly its tag's fixed size.
        QCOMPARE(item.Data.size(), UdpInfoTag::DataSize(item.Tag));
    }
    QCOMPARE(got, tags);
}

void TestUdpReplies::infoReplyTruncations_data()
{
    QTest::addColumn<int>("length");
    // One row for each length from 0 to the full 171.
    for (int n = 0; n <= 171; ++n)
        QTest::addRow("%d bytes", n) << n;
}

void TestUdpReplies::infoReplyTruncations()
{
    QFETCH(int, length);
    // A copy of exactly that length, so the sanitizer sees any read past it.
    const QByteArray cut = InfoReply().left(length);
    const QList<UdpInfoItem> items = WalkUdpInfoReply(cut, true);
    for (const UdpInfoItem &item : items) {
        // Every item lies wholly inside the cut datagram.
        QVERIFY(item.Position + 3 + item.Data.size() <= cut.size());
        QCOMPARE(item.Data, cut.mid(item.Position + 3, UdpInfoTag::DataSize(item.Tag)));
    }
    const UdpInfoReply r = DecodeUdpInfoReply(cut, true);
    // The MAC item (first 10 bytes) is complete from 9 bytes on; the domain
    // item needs the whole datagram.
    QCOMPARE(bool(r.Mac), length >= 9);
    QCOMPARE(bool(r.Domain), length >= 170);
    const CodecResult<UdpSearchReply> search = ParseUdpSearchReply(cut);
    // A parse either succeeds or carries an error text; it never fails silently.
    QVERIFY(search.Ok() || !search.Error.isEmpty());
}

void TestUdpReplies::searchReplyTruncations()
{
    const QByteArray golden = LoadGoldenHex(QStringLiteral("udp/search_reply_35.hex"));
    // Every prefix from empty to the full 35 bytes.
    for (int n = 0; n <= golden.size(); ++n) {
        const QByteArray cut = golden.left(n);
        const CodecResult<UdpSearchReply> r = ParseUdpSearchReply(cut);
        QCOMPARE(r.Ok(), n >= 22);
        if (r.Ok())
            QCOMPARE(r.Value.Version, n >= 35 ? 54 : 0);
        // A search reply prefix yields at most one info item.
        QVERIFY(WalkUdpInfoReply(cut, true).size() <= 1);
    }
}

void TestUdpReplies::randomDatagrams()
{
    // The fixed seed makes every run see the same 2000 datagrams.
    QRandomGenerator rng(8800);
    for (int round = 0; round < 2000; ++round) {
        QByteArray d(rng.bounded(400), '\0');
        for (char &c : d)
            c = char(rng.bounded(8) == 0 ? 0xA1 : rng.bounded(256));
        // round % 2 switches the DHCP tags on and off in turn.
        for (const UdpInfoItem &item : WalkUdpInfoReply(d, round % 2)) {
            QCOMPARE(quint8(d[item.Position]), quint8(0xA1));
            QCOMPARE(quint8(d[item.Position + 1]), item.Tag);
            QCOMPARE(item.Data, d.mid(item.Position + 3, UdpInfoTag::DataSize(item.Tag)));
        }
        const UdpInfoReply info = DecodeUdpInfoReply(d, true);
        if (info.Mac)
            QVERIFY(d.contains(char(0xA1)));
        // A search reply is accepted exactly when it starts A1 01 and holds
        // 22 to 170 bytes; its version is a byte of the datagram or 0.
        const CodecResult<UdpSearchReply> search = ParseUdpSearchReply(d);
        // Both bounds and the first two bytes decide acceptance, with no other check.
        const bool shaped = d.size() >= 22 && d.size() <= 170 && quint8(d[0]) == 0xA1 && quint8(d[1]) == 0x01;
        QCOMPARE(search.Ok(), shaped);
        if (search.Ok())
            QCOMPARE(search.Value.Version, d.size() >= 35 ? int(quint8(d[34])) : 0);
        const int at = rng.bounded(20);
        const CodecResult<ParamBlock> block = ParamBlock::Decode(d, at);
        // at goes up to 19 and may pass the end of a short datagram. Then d.size() - at is
        // negative and the block must fail.
        QCOMPARE(block.Ok(), d.size() - at >= 17);
    }
}
