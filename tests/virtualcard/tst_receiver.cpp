/*
 * Tests the receiving side of the virtual card. They cover identity replies read back by the
 * shared codec, clock text, hand-built content frames, and whole transfers in which
 * ProgramReceiver takes program text and then content frames. They also cover resend requests,
 * refusals, garbage input, and the StreamAssembler that splits a byte stream into frames. The
 * helpers build program entries, seeded random pictures and renderer-made content frames. Each
 * transfer test therefore follows the same order: OnProgramData first, then OnContentFrame once
 * per frame, then checks on Playbill() or RemoteProgram().
 */
#include "tests/virtualcard/tst_suites.h"

#include "virtualcard/cardreplies.h"
#include "virtualcard/contentframe.h"
#include "virtualcard/materialparams.h"
#include "virtualcard/programreceiver.h"
#include "virtualcard/streamassembler.h"

#include "signstudio/comm/codec/cardframe.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/crc16modbus.h"
#include "signstudio/model/fodder.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/render/contentframes.h"
#include "signstudio/render/packpixels.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Entry of one material in the program text, as the sender writes it.
QByteArray Entry(const TFodder &m, int x, int y, int w, int h)
{
    // Every number is zero-padded to at least three digits. Values above 999 are not cut, so the
    // field simply grows longer.
    const auto n3 = [](int v) { return QByteArray::number(v).rightJustified(3, '0'); };
    // x and width are written in units of 8 pixels with integer division, so x 16 becomes "002"
    // and width 64 becomes "008", while y 8 and height 16 stay in pixels as "008" and "016". A
    // remainder below 8 is lost.
    return m.FodderUID.toLatin1() + char(m.TypeCode) + n3(x / 8) + n3(y) + n3(w / 8) + n3(h) + "1" + "0000"
         + "00000" + "#0" + QByteArray::number(m.PlayTimes) + "#" + m.FixedText.toLatin1() + ";";
}

QList<QImage> RandomPages(int count, int w, int h, quint32 seed)
{
    QList<QImage> pages;
    // The generator is seeded, so the same count, size and seed always give the same pages, and a
    // failing row can be replayed.
    QRandomGenerator rng(seed);
    for (int i = 0; i < count; ++i) {
        // Each channel is drawn separately as 0 or 255. Every pixel is therefore one of eight pure
        // colours, which survive packing into one, two or three planes.
        QImage page(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                page.setPixel(x, y, qRgb(rng.bounded(2) * 255, rng.bounded(2) * 255, rng.bounded(2) * 255));
        pages.append(page);
    }
    return pages;
}

// Pages are packed one after another into CardData. The packet count is then derived from the
// packed length, just as the sender derives it.
TFodder PictureMaterial(const QString &uid, const QList<QImage> &pages, int planes, int materialNo, bool last)
{
    TFodder m = TFodder::NewOfKind(fkPictureGroup, QDateTime::currentDateTime());
    m.FodderUID = uid;
    m.TypeCode = tcPicture;
    for (const QImage &page : pages)
        m.CardData += PackPixels(page, planes);
    m.CardDataLen = int(m.CardData.size());
    m.PageCount = int(pages.size());
    // The receiving tests compare the number of built frames against this value.
    m.DataPacketCount = PicturePacketCount(m.CardDataLen);
    m.MaterialNo = materialNo;
    m.IsLastMaterial = last;
    return m;
}

// The height is passed before the width, as BuildContentFrames takes them.
QList<QByteArray> Frames(const TFodder &m, int colourCode, int w, int h)
{
    QList<rSendFdrContent> queue;
    const BuildResult built = BuildContentFrames(m, false, colourCode, h, w, queue);
    // A build failure only logs a warning and returns an empty list. The caller's frame-count
    // comparison is what then fails.
    if (!built.Ok)
        qWarning("content frames not built: %s", qPrintable(built.Error));
    QList<QByteArray> frames;
    for (const rSendFdrContent &item : queue)
        frames.append(item.Data);
    return frames;
}

// Only the channels that the given number of planes can carry are compared. With one plane, green
// and blue may differ and the pages still match.
bool SameVisible(const QImage &a, const QImage &b, int planes)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (qRed(p) != qRed(q) || (planes >= 2 && qGreen(p) != qGreen(q)) || (planes >= 3 && qBlue(p) != qBlue(q)))
                return false;
        }
    return true;
}

} // namespace

void TestReceiver::identityRoundTrip_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("planes");
    QTest::addColumn<int>("colourCode");
    // The colour code is 55 plus the number of planes: 56, 57 or 58. The same mapping appears in
    // pictureMaterialRoundTrip.
    QTest::newRow("61 single") << 0x61 << 1 << 56;
    QTest::newRow("72 dual") << 0x72 << 2 << 57;
    QTest::newRow("91 full") << 0x91 << 3 << 58;
    QTest::newRow("71 dual") << 0x71 << 2 << 57;
}

// The card's identity reads back through the shared parser field by field.
void TestReceiver::identityRoundTrip()
{
    QFETCH(int, code);
    QFETCH(int, planes);
    QFETCH(int, colourCode);
    CardProfile p;
    p.InnerCode = QByteArray::fromHex("FF00107F80090A0B");
    p.Width = 320;
    p.Height = 1024;
    p.ColourPlanes = planes;
    p.FirmwareVersion = 57;
    p.FontFigure1 = 3;
    p.FontFigure2 = 9;
    // The parsed Capabilities array has ten flags. Bits of A map to flags 0 to 4, and bit n of B
    // maps to flag n + 5, so 0x0A (bits 1 and 3) gives flags 6 and 8.
    p.CapabilitiesA = 0x15; // flags 0, 2, 4
    p.CapabilitiesB = 0x0A; // flags 6, 8
    p.PaceDigit = 4;
    const QByteArray frame = CardReplies::Identity(quint8(code), p);
    // An identity reply is a fixed 59 bytes whatever the profile holds.
    QCOMPARE(frame.size(), 59);
    QCOMPARE(CardFrameCommand(frame), code);
    const CodecResult<CardIdentity> id = ParseCardIdentity(frame);
    QVERIFY2(id.Ok(), qPrintable(id.Error));
    QCOMPARE(id.Value.Command, code);
    // The eight inner-code bytes come back as decimal numbers joined by underscores.
    QCOMPARE(id.Value.Code.Text(), QStringLiteral("255_0_16_127_128_9_10_11"));
    QCOMPARE(id.Value.Width, 320);
    QCOMPARE(id.Value.Height, 1024);
    QCOMPARE(id.Value.ColourCode, colourCode);
    QVERIFY(id.Value.VersionValid);
    QCOMPARE(id.Value.Version, 57);
    QCOMPARE(id.Value.FontFigure1, 3);
    QCOMPARE(id.Value.FontFigure2, 9);
    // The expected flags: A contributes flags 0, 2 and 4, and B contributes flags 6 and 8.
    const std::array<bool, 10> caps{true, false, true, false, true, false, true, false, true, false};
    QCOMPARE(id.Value.Capabilities, caps);
    QCOMPARE(id.Value.PaceDigit, 4);
    QVERIFY(id.Value.TrailerOk);
}

void TestReceiver::malformedIdentity()
{
    // The third argument asks for a damaged reply. The checks below show that its last two bytes
    // are zero.
    const QByteArray frame = CardReplies::Identity(0x61, CardProfile(), true);
    QVERIFY(frame.endsWith(QByteArrayLiteral("\x00\x00")));
    const CodecResult<CardIdentity> id = ParseCardIdentity(frame);
    // The damaged trailer is reported through TrailerOk; the parse result itself is not checked
    // here.
    QVERIFY(!id.Value.TrailerOk);
}

void TestReceiver::clockText()
{
    const QDateTime when(QDate(2026, 12, 11), QTime(9, 8, 7));
    // The serial clock payload carries no poll time, so PollTime reads -1. The network payload
    // carries 45.
    const CardReplies::ClockText serial = CardReplies::ParseClock(SerialClockPayload(when));
    QVERIFY(serial.Valid);
    QCOMPARE(serial.Moment, when);
    QCOMPARE(serial.PollTime, -1);
    const CardReplies::ClockText net = CardReplies::ParseClock(NetworkClockPayload(when, 45));
    QVERIFY(net.Valid);
    QCOMPARE(net.Moment, when);
    QCOMPARE(net.PollTime, 45);
    // A letter inside the digits, and a payload holding only its leading field, must both be
    // refused.
    QVERIFY(!CardReplies::ParseClock("1#2026x211050907080#").Valid);
    QVERIFY(!CardReplies::ParseClock("1#").Valid);
}

// A parameter frame written by hand from the byte tables.
void TestReceiver::contentFrameFields()
{
    // The payload starts with the 9-character UID and a comma, 10 bytes in all. Display mode,
    // speed and stay time follow as 2, 3 and 5.
    QByteArray payload = "123456789,";
    // The 55 AA mark sits at payload offset 29. The refusal rows change a renderer-built frame at
    // that offset to remove the mark.
    payload += QByteArray::fromHex("020305") + "010101991231" + QByteArray::fromHex("0E000000 55AA 0000");
    // Of the digits "121", the middle one, at payload offset 37, is read as ColourPlanes. The
    // payload is 43 bytes after this line.
    payload += QByteArray("1") + char(0x31) + char(0x32) + "1" "2" "1" + QByteArray::fromHex("0100 0000");
    // These 7 bytes are the parameter body. They come back unchanged as c.Body.
    QByteArray params = QByteArray::fromHex("01020304112100");
    // The tail's 16-bit little-endian fields 0300, 0100 and 0100 read back as MaterialNo 3,
    // DataPacketCount 1 and PacketNo 1.
    QByteArray tail = QByteArray::fromHex("FF00 0300 0100 0100");
    // The CRC covers the parameter body and the tail, not the 4-byte length in front of them.
    const quint16 crc = Crc16ModbusValue(QByteArray(params + tail));
    // The block length is 4 bytes little-endian: 0x11 = 17 = 7 body bytes + 8 tail bytes + 2 CRC
    // bytes.
    QByteArray block = QByteArray::fromHex("11000000") + params + tail;
    // The CRC is stored high byte first, unlike the little-endian fields around it.
    block.append(char(crc >> 8));
    block.append(char(crc & 0xFF));
    const QByteArray frame = BuildContentItemFrame(PacketId::FromNumber(7), QByteArray(payload + block + "-1,"));
    // 9 + 51 = 60 is a 17-byte frame header plus the 43-byte payload. Then come the 21-byte block,
    // the 3-byte "-1," end mark and 2 closing bytes.
    QCOMPARE(frame.size(), 9 + 51 + 21 + 3 + 2);
    const ContentFrame c = ContentFrame::Parse(frame);
    QVERIFY2(c.ok(), qPrintable(c.Error));
    QCOMPARE(c.FodderUID, QStringLiteral("123456789"));
    QCOMPARE(c.DisplayMode, 2);
    QCOMPARE(c.DisplaySpeed, 3);
    QCOMPARE(c.StayTime, 5);
    QCOMPARE(c.TypeCode, int('1'));
    QCOMPARE(c.ExtraByte1, 0x31);
    QCOMPARE(c.ExtraByte2, 0x32);
    QVERIFY(c.FirstPacket);
    QCOMPARE(c.ColourPlanes, 2);
    QCOMPARE(c.PageCount, 1);
    QCOMPARE(c.Body, params);
    QCOMPARE(c.MaterialNo, 3);
    QCOMPARE(c.DataPacketCount, 1);
    QCOMPARE(c.PacketNo, 1);
    QVERIFY(c.CrcOk);
    QVERIFY(c.EndMark);

    // Any parameter byte changed breaks the CRC; the frame still reads.
    QByteArray bad = frame;
    // 17 header bytes + 43 payload bytes + 4 length bytes reach the first parameter byte. Flipping
    // one bit there leaves the layout intact but breaks the CRC.
    bad[17 + 43 + 4] ^= 0x01; // first parameter byte
    const ContentFrame b = ContentFrame::Parse(bad);
    QVERIFY(b.ok());
    QVERIFY(!b.CrcOk);
}

void TestReceiver::pictureMaterialRoundTrip_data()
{
    QTest::addColumn<int>("planes");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("pages");
    QTest::newRow("single colour, one small page") << 1 << 64 << 16 << 1;
    QTest::newRow("dual colour, 3 pages over 2 packets") << 2 << 96 << 32 << 3;
    QTest::newRow("full colour, 2 pages over 3 packets") << 3 << 128 << 64 << 2;
    // The row name states the exact packed size of two full-colour 128x16 pages.
    QTest::newRow("full colour, exactly 2048 bytes") << 3 << 128 << 16 << 2;
}

// Frames built by the renderer come back as the same pictures.
void TestReceiver::pictureMaterialRoundTrip()
{
    QFETCH(int, planes);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, pages);
    // This uses the same planes-to-colour-code mapping as identityRoundTrip_data.
    const int colourCode = 55 + planes;
    // The seed mixes planes and width so that each row gets different pictures.
    const QList<QImage> images = RandomPages(pages, width, height, quint32(planes * 1000 + width));
    const TFodder m = PictureMaterial(QStringLiteral("111111111"), images, planes, 1, true);
    // The program text is a header up to the dot, then one entry per material. The picture is
    // placed at x 16, y 8.
    const QByteArray text = "900000001,08:00-18:00." + Entry(m, 16, 8, width, height);

    ProgramReceiver receiver;
    // The program text must be confirmed before any content frame is taken.
    QCOMPARE(receiver.OnProgramData(text).Reply, ReceiverReply::Confirm);
    // The frame count must equal the material's DataPacketCount, so the row names' claims about
    // packet counts are checked here.
    const QList<QByteArray> frames = Frames(m, colourCode, width, height);
    QCOMPARE(frames.size(), m.DataPacketCount);
    for (int i = 0; i < frames.size(); ++i) {
        const ReceiverReply r = receiver.OnContentFrame(frames.at(i));
        // Frames before the last get no reply. Only the frame that completes the material is
        // confirmed.
        if (i + 1 < frames.size())
            QCOMPARE(r.Reply, ReceiverReply::None);
        else {
            QCOMPARE(r.Reply, ReceiverReply::Confirm);
            QVERIFY(r.Finished);
            QVERIFY(r.NewlyFinished);
        }
    }
    const ReceivedPlaybill &p = receiver.Playbill();
    QVERIFY(p.IsComplete());
    QCOMPARE(p.Materials.size(), 1);
    const ReceivedMaterial &got = p.Materials.first();
    QCOMPARE(got.CardData, m.CardData);
    QCOMPARE(got.PageCount, pages);
    QCOMPARE(got.ColourPlanes, planes);
    QCOMPARE(got.Pages.size(), pages);
    for (int i = 0; i < pages; ++i)
        QVERIFY2(SameVisible(got.Pages.at(i), images.at(i), planes), qPrintable(QStringLiteral("page %1").arg(i)));

    // The sender repeats the last frame until it hears the confirmation.
    const ReceiverReply again = receiver.OnContentFrame(frames.last());
    // A repeated completing frame is confirmed again but is not reported as newly finished, so the
    // sender can stop without the card finishing twice.
    QCOMPARE(again.Reply, ReceiverReply::Confirm);
    QVERIFY(!again.NewlyFinished);
}

void TestReceiver::parameterAndTextMaterials()
{
    TFodder time = TFodder::NewOfKind(fkTime, QDateTime::currentDateTime());
    time.FodderUID = QStringLiteral("300000001");
    time.FormatCode = 3;
    time.DigitColor = 2;
    time.CharColor = 1;
    time.MaterialNo = 1;
    TFodder inner = TFodder::NewOfKind(fkInnerCode, QDateTime::currentDateTime());
    inner.FodderUID = QStringLiteral("300000002");
    // 1500 ASCII bytes plus two non-Latin characters force the text into a second packet. This
    // checks that text split across packets joins back exactly.
    inner.Content = QString(1500, QLatin1Char('x')) + QStringLiteral("末尾");
    inner.MaterialNo = 2;
    inner.IsLastMaterial = true;
    const QByteArray text = "900000001,00:00-24:00." + Entry(time, 0, 0, 64, 16) + Entry(inner, 0, 16, 64, 16);

    ProgramReceiver receiver;
    QCOMPARE(receiver.OnProgramData(text).Reply, ReceiverReply::Confirm);
    // The time material needs one frame and the inner-code text needs two, so there are 3 in all.
    QList<QByteArray> frames = Frames(time, 57, 64, 16) + Frames(inner, 57, 64, 16);
    QCOMPARE(frames.size(), 3);
    ReceiverReply last;
    for (const QByteArray &f : frames)
        last = receiver.OnContentFrame(f);
    QCOMPARE(last.Reply, ReceiverReply::Confirm);
    QVERIFY(last.Finished);
    const ReceivedPlaybill &p = receiver.Playbill();
    QCOMPARE(p.Materials.at(0).TypeCode, int('1'));
    QCOMPARE(p.Materials.at(0).Parameters, ParameterBytes(time));
    QCOMPARE(p.Materials.at(1).TypeCode, int('7'));
    // The text material's packet count from the sender is kept as sent.
    QCOMPARE(p.Materials.at(1).DataPacketCount, 2);
    QCOMPARE(p.Materials.at(1).Text, inner.Content);
}

void TestReceiver::missingPacketIsAskedFor()
{
    const QList<QImage> images = RandomPages(3, 128, 64, 5);
    const TFodder m = PictureMaterial(QStringLiteral("400000001"), images, 3, 1, true);
    const QByteArray text = "900000001,08:00-18:00." + Entry(m, 0, 0, 128, 64);
    const QList<QByteArray> frames = Frames(m, 58, 128, 64);
    // Three full-colour 128x64 pages need five packets.
    QCOMPARE(frames.size(), 5);

    CardFaults faults;
    // The fault drops material 1, packet 2, which is the frame at index 1.
    faults.DropMaterialNo = 1;
    faults.DropPacketNo = 2;
    ProgramReceiver receiver;
    receiver.SetFaults(&faults);
    receiver.OnProgramData(text);
    QCOMPARE(receiver.OnContentFrame(frames.at(0)).Reply, ReceiverReply::None);
    QCOMPARE(receiver.OnContentFrame(frames.at(1)).Reply, ReceiverReply::None); // dropped
    ReceiverReply r = receiver.OnContentFrame(frames.at(2));
    // The gap is seen only when packet 3 arrives. The request names the first missing packet.
    QCOMPARE(r.Reply, ReceiverReply::Resend);
    QCOMPARE(r.MaterialNo, 1);
    QCOMPARE(r.PacketNo, 2);
    // Frames already on the way do not repeat the request.
    QCOMPARE(receiver.OnContentFrame(frames.at(3)).Reply, ReceiverReply::None);
    // The sender starts again at the asked packet: the second copy is kept.
    for (int i = 1; i < frames.size(); ++i)
        r = receiver.OnContentFrame(frames.at(i));
    // Resending from packet 2 delivers packets 2 to 5. The copies of packets 3 and 4 that already
    // arrived count as duplicates, hence at least 2.
    QCOMPARE(r.Reply, ReceiverReply::Confirm);
    QVERIFY(r.Finished);
    QCOMPARE(receiver.Playbill().Materials.first().CardData, m.CardData);
    QVERIFY(receiver.Playbill().DuplicatePackets >= 2);
    // Only one resend was asked for, even though frame 3 arrived while the request was
    // outstanding.
    QCOMPARE(receiver.Playbill().ResendRequests, 1);

    // The reply frame carries "3", material and packet, 16-bit little-endian.
    const QByteArray resend = CardReplies::ResendRequest(1, 2);
    QCOMPARE(CardFrameCommand(resend), 0x81);
    // The payload starts after the 17-byte header: '3', then material 1 and packet 2 as
    // little-endian 16-bit values.
    QCOMPARE(resend.mid(17, 5), QByteArray::fromHex("3301000200"));
}

void TestReceiver::badCrcIsAskedFor()
{
    const QList<QImage> images = RandomPages(2, 128, 64, 9);
    const TFodder m = PictureMaterial(QStringLiteral("500000001"), images, 3, 1, true);
    const QByteArray text = "900000001,08:00-18:00." + Entry(m, 0, 0, 128, 64);
    const QList<QByteArray> frames = Frames(m, 58, 128, 64);
    ProgramReceiver receiver;
    receiver.OnProgramData(text);
    QByteArray broken = frames.at(1);
    // The data CRC covers the last data byte and the trailer: change the last data byte.
    QCOMPARE(frames.size(), 3);
    // Skipping the 2 closing bytes and the 10 bytes of 8-byte tail and 2-byte CRC lands on the
    // last data byte.
    const qsizetype lastData = broken.size() - 2 - 10 - 1;
    broken[lastData] = char(broken.at(lastData) ^ 0x40);
    // The first packet arrives intact, so only the damaged second one is asked for again.
    QCOMPARE(receiver.OnContentFrame(frames.at(0)).Reply, ReceiverReply::None);
    const ReceiverReply r = receiver.OnContentFrame(broken);
    QCOMPARE(r.Reply, ReceiverReply::Resend);
    QCOMPARE(r.MaterialNo, 1);
    QCOMPARE(r.PacketNo, 2);
    QCOMPARE(receiver.Playbill().CrcErrors, 1);
    QVERIFY(!receiver.Playbill().IsComplete());
    // The good copy of packet 2 fills the gap silently. Packet 3 then completes the material and
    // is confirmed.
    QCOMPARE(receiver.OnContentFrame(frames.at(1)).Reply, ReceiverReply::None);
    QCOMPARE(receiver.OnContentFrame(frames.at(2)).Reply, ReceiverReply::Confirm);
}

void TestReceiver::lostLastFrameAskedAgainAtEnd()
{
    // Two materials; the first material's only packet is lost. The last
    // frame of the send (end mark) asks for it, and asks again if the
    // repeated last frame comes before it.
    const TFodder a = PictureMaterial(QStringLiteral("600000001"), RandomPages(1, 64, 16, 1), 1, 1, false);
    const TFodder b = PictureMaterial(QStringLiteral("600000002"), RandomPages(1, 64, 16, 2), 1, 2, true);
    const QByteArray text = "900000001,08:00-18:00." + Entry(a, 0, 0, 64, 16) + Entry(b, 0, 16, 64, 16);
    CardFaults faults;
    // The fault loses the first content frame, which here is the only packet of material 1.
    faults.LoseContentFrames = 1;
    ProgramReceiver receiver;
    receiver.SetFaults(&faults);
    receiver.OnProgramData(text);
    const QByteArray fa = Frames(a, 56, 64, 16).first();
    const QByteArray fb = Frames(b, 56, 64, 16).first();
    QCOMPARE(receiver.OnContentFrame(fa).Reply, ReceiverReply::None); // lost
    // The frame with the end mark shows that material 1 never arrived, so packet 1 of material 1
    // is requested.
    ReceiverReply r = receiver.OnContentFrame(fb);
    QCOMPARE(r.Reply, ReceiverReply::Resend);
    QCOMPARE(r.MaterialNo, 1);
    QCOMPARE(r.PacketNo, 1);
    // A repeated end-mark frame asks again rather than confirming, because the gap is still open.
    r = receiver.OnContentFrame(fb);
    QCOMPARE(r.Reply, ReceiverReply::Resend);
    // With material 2 already held, the missing packet completes the whole playbill and gets the
    // confirmation.
    QCOMPARE(receiver.OnContentFrame(fa).Reply, ReceiverReply::Confirm);
}

// A remote text program: the list of pages and items, then one item frame
// each; items are not confirmed one by one, the last completes the program,
// which is kept beside the playbill and confirmed.
void TestReceiver::remoteTextProgram()
{
    // The same card text is used for both items. The second item's stay time is checked on its
    // parsed frame below.
    const QString cardText = QStringLiteral("#^6#^1#^1#^1#~abc;#^6#^2#^3#^2#~de");
    QList<QByteArray> frames;
    QByteArray list = "500000001,08:00-12:00.";
    for (int i = 1; i <= 2; ++i) {
        TFodder item;
        item.FodderUID = QStringLiteral("50000001%1").arg(i);
        item.TypeCode = 6;
        item.FixedText = QStringLiteral("071210141512");
        item.PlayTimes = i;
        item.StayTime = 3;
        item.IsLastMaterial = i == 2;
        // Remote list entries have the form UID#play-times#fixed-text;, not the positioned layout
        // that Entry writes.
        list += item.FodderUID.toLatin1() + "#" + QByteArray::number(i) + "#071210141512;";
        QList<rSendFdrContent> queue;
        // The lambda returns the card text in place of what the renderer would derive. The zero
        // height and width are not region sizes.
        QVERIFY(BuildContentFrames(item, false, 57, 0, 0, queue, [&](int, const QString &) { return cardText; }).Ok);
        frames.append(queue.first().Data);
    }
    ProgramReceiver receiver;
    QCOMPARE(receiver.OnProgramData(list).Reply, ReceiverReply::Confirm);
    // Items of a remote text program are kept apart from the playbill, which stays empty here.
    QVERIFY(receiver.Playbill().Materials.isEmpty());
    QCOMPARE(receiver.RemoteProgram().Materials.size(), 2);
    QVERIFY(receiver.RemoteProgram().Materials.first().Entry.RemoteItem);
    QCOMPARE(receiver.RemoteProgram().Materials.at(1).Entry.PlayTimes, 2);
    const ContentFrame c = ContentFrame::Parse(frames.at(1));
    QVERIFY(c.RemoteText);
    QVERIFY(c.EndMark);
    QCOMPARE(c.StayTime, 3);
    // The first item is not confirmed on its own, matching the rule in the comment above.
    ReceiverReply r = receiver.OnContentFrame(frames.at(0));
    QCOMPARE(r.Reply, ReceiverReply::None);
    QVERIFY(!r.Finished);
    r = receiver.OnContentFrame(frames.at(1));
    QCOMPARE(r.Reply, ReceiverReply::Confirm);
    QVERIFY(r.NewlyFinished);
    QVERIFY(r.Remote);
    QCOMPARE(receiver.RemoteProgram().Materials.at(1).Text, cardText);
    int colour = 0;
    // The plain text joins the two items' texts with a space. The colour comes back through the
    // pointer.
    QCOMPARE(MaterialParams::PlainRemoteText(cardText, &colour), QStringLiteral("abc de"));
    QCOMPARE(colour, 1);
}

void TestReceiver::refusals_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("frame");
    const TFodder m = PictureMaterial(QStringLiteral("700000001"), RandomPages(1, 64, 16, 3), 1, 1, true);
    const QByteArray good = "900000001,08:00-18:00." + Entry(m, 0, 0, 64, 16);
    const QByteArray frame = Frames(m, 56, 64, 16).first();
    // An empty program means no OnProgramData call, so the frame arrives before any program
    // exists.
    QTest::newRow("content before any program") << QByteArray() << frame;
    TFodder other = m;
    other.FodderUID = QStringLiteral("799999999");
    QTest::newRow("unknown material") << QByteArray("900000001,08:00-18:00." + Entry(other, 0, 0, 64, 16)) << frame;
    // The frame is cut after 60 bytes and closed with FF FF, so it ends like a frame but lacks its
    // block.
    QTest::newRow("truncated frame") << good << QByteArray(frame.left(60) + "\xFF\xFF");
    QByteArray noMark = frame;
    // Byte 46 is the 17-byte header plus payload offset 29, the first byte of the 55 AA mark.
    noMark[25 + 21] = 0x00; // 55 AA mark
    QTest::newRow("header mark missing") << good << noMark;
    QByteArray colour = frame;
    // Byte 54 is payload offset 37, the colour-planes digit. '7' is outside the digits a card
    // accepts.
    colour[25 + 29] = '7';
    QTest::newRow("bad colour digit") << good << colour;
    QByteArray hugeLength = frame;
    // Byte 63 is the highest byte of the 4-byte little-endian block length at bytes 60 to 63. 0x7F
    // makes the length far larger than the frame.
    hugeLength[25 + 35 + 3] = char(0x7F);
    QTest::newRow("block longer than the frame") << good << hugeLength;
    QByteArray tooMany = frame; // packet count of the trailer (before CRC, end mark and FF FF)
    // 0x0BB8 = 3000 packets, stored little-endian at the packet-count field 11 and 10 bytes from
    // the end of an end-mark frame.
    tooMany[tooMany.size() - 11] = char(0xB8);
    tooMany[tooMany.size() - 10] = char(0x0B);
    QTest::newRow("more packets than a card keeps") << good << tooMany;
}

void TestReceiver::refusals()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, frame);
    ProgramReceiver receiver;
    // Rows that supply a program require it to be accepted, so each refusal is caused by the frame
    // alone.
    if (!program.isEmpty())
        QCOMPARE(receiver.OnProgramData(program).Reply, ReceiverReply::Confirm);
    QCOMPARE(receiver.OnContentFrame(frame).Reply, ReceiverReply::Exception);
    // A refused frame must leave the playbill incomplete. The check is skipped for the row without
    // a program.
    QVERIFY(!receiver.Playbill().IsComplete() || program.isEmpty());
}

void TestReceiver::badProgramTextRefused_data()
{
    QTest::addColumn<QByteArray>("program");
    const TFodder m = PictureMaterial(QStringLiteral("700000001"), RandomPages(1, 64, 16, 3), 1, 1, true);
    const QByteArray good = "900000001,08:00-18:00." + Entry(m, 0, 0, 64, 16);
    QTest::newRow("not a program") << QByteArray("hello");
    // Dropping the last 6 bytes cuts through the play-times field and removes the closing ";".
    QTest::newRow("entry cut short") << good.left(good.size() - 6);
    // x 8 becomes the field "001", so a 64-wide region starting at x 8 runs 8 pixels past the
    // 64x16 screen set in badProgramTextRefused.
    QTest::newRow("material beyond the screen") << QByteArray("900000001,08:00-18:00." + Entry(m, 8, 0, 64, 16));
}

// A program text the card cannot take is answered with an exception and
// keeps no playbill: content for it is refused too. A good program after it
// is taken as usual.
void TestReceiver::badProgramTextRefused()
{
    QFETCH(QByteArray, program);
    const TFodder m = PictureMaterial(QStringLiteral("700000001"), RandomPages(1, 64, 16, 3), 1, 1, true);
    const QByteArray frame = Frames(m, 56, 64, 16).first();
    ProgramReceiver receiver;
    // A screen size is set so that the row beyond the screen can be judged.
    receiver.SetScreen(64, 16);
    const ReceiverReply r = receiver.OnProgramData(program);
    QCOMPARE(r.Reply, ReceiverReply::Exception);
    QVERIFY(r.Note.startsWith(QStringLiteral("program text refused")));
    // A refused program leaves no program at all. The content check below relies on this.
    QVERIFY(!receiver.HasProgram());
    QCOMPARE(receiver.OnContentFrame(frame).Reply, ReceiverReply::Exception);
    QVERIFY(receiver.Playbill().Materials.isEmpty());

    // The receiver recovers without being reset: a good program is confirmed and its single frame
    // completes the playbill.
    QCOMPARE(receiver.OnProgramData("900000001,08:00-18:00." + Entry(m, 0, 0, 64, 16)).Reply, ReceiverReply::Confirm);
    QCOMPARE(receiver.OnContentFrame(frame).Reply, ReceiverReply::Confirm);
    QVERIFY(receiver.Playbill().IsComplete());
}

// Random bytes and cut frames never crash the card and never count as
// content: each is refused with an exception. Damaged frames never make
// the playbill complete, and the genuine frames after all of it still give
// exactly the pictures a card that saw no garbage has.
void TestReceiver::garbageNeverCrashes()
{
    // The clean receiver gets only genuine frames. It is the reference the damaged run must match.
    const TFodder m = PictureMaterial(QStringLiteral("800000001"), RandomPages(2, 128, 64, 4), 3, 1, true);
    const QByteArray text = "900000001,08:00-18:00." + Entry(m, 0, 0, 128, 64);
    const QList<QByteArray> frames = Frames(m, 58, 128, 64);
    QVERIFY(frames.size() >= 2);
    ProgramReceiver clean;
    clean.OnProgramData(text);
    for (const QByteArray &f : frames)
        clean.OnContentFrame(f);
    QVERIFY(clean.Playbill().IsComplete());

    ProgramReceiver receiver;
    receiver.OnProgramData(text);
    // A fixed seed keeps the 400 rounds the same on every run.
    QRandomGenerator rng(42);
    for (int i = 0; i < 400; ++i) {
        QByteArray f = frames.at(i % frames.size());
        // Every fourth round sends 0 to 299 random bytes.
        if (i % 4 == 0) {
            f.resize(qsizetype(rng.bounded(300)));
            for (char &c : f)
                c = char(rng.bounded(256));
        } else if (i % 2) {
            // Odd rounds send a genuine frame cut at a random length and closed with FF FF, so it
            // looks terminated but is short.
            f = f.left(qsizetype(rng.bounded(int(f.size()) - 2))) + "\xFF\xFF";
        } else {
            // Damage the later packets only: packet 1 never arrives whole.
            f = frames.at(1 + i % (frames.size() - 1));
            // Rounds 2 mod 4 overwrite four random bytes of a later packet. The frame may still
            // parse, so only a confirmation is forbidden.
            for (int k = 0; k < 4; ++k)
                f[int(rng.bounded(f.size()))] = char(rng.bounded(256));
            QVERIFY(receiver.OnContentFrame(f).Reply != ReceiverReply::Confirm);
            continue;
        }
        // The two parsers are also run directly on the same bytes so they face the garbage outside
        // the receiver. Their results are not checked.
        QCOMPARE(receiver.OnContentFrame(f).Reply, ReceiverReply::Exception);
        ContentFrame::Parse(f);
        ProgramText::Parse(f);
    }
    // The first packet never arrived whole, so nothing may be complete and no finish time may be
    // set.
    QVERIFY(!receiver.Playbill().IsComplete());
    QCOMPARE(receiver.Playbill().Finished.isValid(), false);
    for (const QByteArray &f : frames)
        receiver.OnContentFrame(f);
    QVERIFY(receiver.Playbill().IsComplete());
    const ReceivedMaterial &got = receiver.Playbill().Materials.at(0);
    const ReceivedMaterial &want = clean.Playbill().Materials.at(0);
    // After the genuine frames, the stored packets and picture data equal the clean receiver's.
    QCOMPARE(got.Packets, want.Packets);
    QCOMPARE(got.CardData, want.CardData);
}

void TestReceiver::streamAssembler()
{
    const QByteArray a = BuildStartPlayFrame(PacketId::FromNumber(1));
    const QByteArray b = BuildReadParamsFrame(PacketId::FromNumber(2));
    StreamAssembler s;
    // Garbage, a frame split over two reads, a second frame, a bogus header.
    QList<StreamAssembler::Piece> got = s.Feed(QByteArray("\x01\x02\xFE\x5C\x4B\x89\xFF\xFF\xFF\x7F", 10) + a.left(7));
    // The garbage is skipped and the first 7 bytes of a are held back, so nothing is complete yet.
    QVERIFY(got.isEmpty());
    // The rest of a completes it, and b follows whole. The trailing FE 98 00 could start an
    // envelope, so those 3 bytes are kept pending.
    got = s.Feed(a.mid(7) + b + QByteArray("\xFE\x98\x00", 3));
    QCOMPARE(got.size(), 2);
    QCOMPARE(got.at(0).Bytes, a);
    QCOMPARE(got.at(1).Bytes, b);
    QVERIFY(!got.at(0).Envelope);
    QCOMPARE(s.Pending(), 3);
    // The rest of an envelope.
    QByteArray env = QByteArray::fromHex("FE980016975400" "0102030405060708" "010101" "AABBCC" "0000" "00");
    // The first 3 bytes were already fed above, so only the rest is sent.
    env.remove(0, 3);
    // The byte after FE 98 00 is the length 0x16. A whole envelope is that length plus 2, 0x18
    // bytes, and 3 of them are already pending.
    QCOMPARE(env.size(), 0x16 + 2 - 3);
    got = s.Feed(env);
    QCOMPARE(got.size(), 1);
    QVERIFY(got.first().Envelope);
    // The envelope comes out whole, including the 3 bytes held from the earlier feed.
    QCOMPARE(got.first().Bytes.size(), 0x18);
}

// A program whose regions do not fit on the card's screen is refused before
// anything is allocated for it; a parameter block naming a screen larger
// than a card drives is not taken.
void TestReceiver::nothingBeyondTheScreen()
{
    ProgramReceiver r;
    r.SetScreen(64, 32);
    // UID, type '8', then x 000, y 000, width 008 (64 pixels) and height 032. The region fills the
    // 64x32 screen exactly.
    const QByteArray fits = "1,08:00-18:00.2000000018" "0000000080321000000000#01#10;";
    QCOMPARE(r.OnProgramData(fits).Reply, ReceiverReply::Confirm);
    // x 0, y 0, width 999 x 8, height 999: 7992 x 999 on a 64 x 32 card.
    const QByteArray huge = "1,08:00-18:00.2000000018" "0000009999991000000000#01#10;";
    // Refusing this program also drops the program accepted just before, as HasProgram shows.
    QCOMPARE(r.OnProgramData(huge).Reply, ReceiverReply::Exception);
    QVERIFY(!r.HasProgram());

    CardProfile p;
    QByteArray block = p.EffectiveParamBlock();
    // Bytes 2 to 5 are set high byte first to 20000. Bytes 2 and 3 carry the width, as the check
    // below shows.
    block[2] = char(20000 >> 8);
    block[3] = char(20000 & 0xFF);
    block[4] = char(20000 >> 8);
    block[5] = char(20000 & 0xFF);
    p.ApplyParamBlock(block);
    // The oversized block is ignored as a whole, so the width and height already held stay.
    QCOMPARE(p.Width, 64);
    QCOMPARE(p.Height, 32);
    // Only the width bytes change, to 192.
    block[2] = 0;
    block[3] = char(192);
    p.ApplyParamBlock(block);
    QCOMPARE(p.Width, 192);
}

// A noise header with an impossible length does not hold back the frames
// behind it, whatever their spacing.
void TestReceiver::noiseLengthDoesNotSwallowFrames()
{
    StreamAssembler s;
    // FE 98 with an FF FF length would claim more bytes than the stream holds. The ten frames
    // after it must still come out.
    QByteArray stream("\xFE\x98\xFF\xFF", 4);
    for (int i = 1; i <= 10; ++i)
        stream += BuildStartPlayFrame(PacketId::FromNumber(i));
    QList<StreamAssembler::Piece> got = s.Feed(stream);
    QCOMPARE(got.size(), 10);
    // A frame header whose length runs past a real frame is dropped once the
    // bytes show it has no trailer there.
    QByteArray fake = BuildStartPlayFrame(PacketId::FromNumber(11));
    // Byte 4 is the frame's length field. It now claims 3 bytes more than the frame has, so it
    // reaches into the next frame.
    fake[4] = char(fake.size() + 3); // three bytes too long
    got = s.Feed(fake + BuildStartPlayFrame(PacketId::FromNumber(12)));
    // The fake frame is dropped once its claimed end has no trailer. The frame it overlapped still
    // comes out whole.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().Bytes, BuildStartPlayFrame(PacketId::FromNumber(12)));
}
