/*
 * Tests the receive side of the card codec. This covers splitting raw TCP and serial reads into
 * frames or reply envelopes, classifying a reply by its command code and size, parsing the
 * identity and parameter-block replies, and building the parameter write-back frame. Replies are
 * made here: Frame wraps a payload in a card frame with a fixed packet id, Envelope wraps a frame
 * in the bus envelope, and the identity reply comes from a golden hex file. A seeded random run
 * then checks that damaged or cut input yields only bounded values, an error text or no frames.
 */
#include "signstudio/comm/codec/cardframe.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/classifyreply.h"
#include "signstudio/comm/codec/paramreply.h"
#include "signstudio/comm/codec/splitreceived.h"
#include "tests/common/udp/goldenhex.h"
#include "tests/signstudio/codec/tst_suites.h"

#include <QRandomGenerator>
#include <QTest>

// Declaring these types as metatypes lets them serve as QTest data columns and QFETCH types.
Q_DECLARE_METATYPE(ReplyKind)
Q_DECLARE_METATYPE(SerialPieces::Kind)

namespace {

QByteArray Frame(quint8 code, const QByteArray &payload)
{
    // The tests show the layout of the frames this makes: the command code at byte 8, the payload
    // from byte 17, and 19 bytes more than the payload in total, so Block17 gives 36 bytes.
    return BuildCardFrame(code, PacketId::FromNumber(0x0A0B), payload);
}

// A reply envelope as a card sends it; the CRC and check bytes are not
// verified by the receiver, so fixed filler stands for them.
QByteArray Envelope(quint8 marker, quint8 status, const QByteArray &frame)
{
    // The length field counts every byte after the first two: 16 more header bytes, the frame and
    // 3 filler bytes. A 36-byte frame gives 55 in the field and a 57-byte envelope.
    const int length = int(frame.size()) + 19;
    QByteArray e;
    e += char(0xFE);
    e += char(0x98);
    e += char(length >> 8);
    e += char(length & 0xFF);
    e += char(0x97);
    // The marker sits at byte 5 and the status at byte 6, where ClassifyReply reads them back.
    e += char(marker);
    e += char(status);
    e += QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08");
    e += char(0x01);
    e += char(0x01);
    // These three bytes complete the 18-byte envelope header, so the frame starts at offset 18,
    // the FrameOffset that enveloped replies report.
    e += char(0x01);
    e += frame;
    e += QByteArray("\xAA\xBB\xCC");
    return e;
}

QByteArray Identity()
{
    return LoadGoldenHex(QStringLiteral("replies/identity_61.hex"));
}

QByteArray Block17()
{
    // The explicit length of 17 is needed because the block holds 0x00 bytes, which would
    // otherwise end the literal early.
    return QByteArray("\x15\x01\x01\x40\x00\xA0\x02\x00\x03\x01\x05\x22\x44\x22\x22\x11\x1E", 17);
}

} // namespace

void TestReceived::tcpRead_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<QList<QByteArray>>("frames");

    const QByteArray a = Frame(0x91, QByteArray(40, '1'));
    const QByteArray b = Frame(0x81, QByteArray("1"));
    QTest::newRow("two frames back to back") << a + b << QList<QByteArray>{a, b};
    // Bytes before the first header are dropped.
    QTest::newRow("garbage before the first header") << QByteArray("\x00\x13garbage\xFE\x5C", 11) + a
                                                     << QList<QByteArray>{a};
    // The last byte differs from the header, so nothing here starts a frame and the whole read is
    // discarded.
    QTest::newRow("no header") << QByteArray("\xFE\x5C\x4B\x88 nothing here", 17) << QList<QByteArray>{};
    QTest::newRow("empty") << QByteArray() << QList<QByteArray>{};
    // A frame runs to the next header or to the end of the read, so trailing bytes stay attached
    // and no length is checked.
    QTest::newRow("tail runs to the end") << a + "tail" << QList<QByteArray>{a + "tail"};
    QTest::newRow("header alone") << QByteArray("\xFE\x5C\x4B\x89", 4)
                                  << QList<QByteArray>{QByteArray("\xFE\x5C\x4B\x89", 4)};
    // Three header bytes at the end do not start a new frame, so they stay with the frame before
    // them.
    QTest::newRow("partial header stays with the frame")
        << a + QByteArray("\xFE\x5C\x4B", 3) << QList<QByteArray>{a + QByteArray("\xFE\x5C\x4B", 3)};
    QTest::newRow("three frames") << b + a + b << QList<QByteArray>{b, a, b};
    // A read of 6143 bytes is still split. At 6144 bytes or more, the whole read yields no frames.
    QTest::newRow("largest read") << QByteArray(6143 - a.size(), 'g') + a << QList<QByteArray>{a};
    QTest::newRow("longer read thrown away") << QByteArray(6144 - a.size(), 'g') + a << QList<QByteArray>{};
}

void TestReceived::tcpRead()
{
    QFETCH(QByteArray, read);
    QFETCH(QList<QByteArray>, frames);
    QCOMPARE(SplitTcpRead(read), frames);
}

void TestReceived::serialRead_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<SerialPieces::Kind>("kind");
    QTest::addColumn<QList<QByteArray>>("pieces");

    const QByteArray ack = Envelope(0x54, 0x00, Frame(0x81, QByteArray("\x31\x00\x00\x00\x00", 5)));
    const QByteArray done = Envelope(0x55, 0xFF, Frame(0x81, QByteArray("1")));
    // A read that starts with the card frame header is taken as one bare frame, trailing bytes
    // included.
    const QByteArray bare = Frame(0x71, QByteArray(40, '0'));

    QTest::newRow("bare frame is the whole read") << bare + "xyz" << SerialPieces::BareFrame
                                                  << QList<QByteArray>{bare + "xyz"};
    QTest::newRow("one envelope") << ack << SerialPieces::Envelopes << QList<QByteArray>{ack};
    QTest::newRow("two envelopes") << ack + done << SerialPieces::Envelopes << QList<QByteArray>{ack, done};
    // At most two envelopes are taken from one read.
    QTest::newRow("third envelope ignored") << ack + done + ack << SerialPieces::Envelopes
                                            << QList<QByteArray>{ack, done};
    QTest::newRow("garbage after the envelope") << ack + "zz" << SerialPieces::Envelopes
                                                << QList<QByteArray>{ack};
    // An envelope whose length field reaches past the end of the read is refused, and nothing is
    // returned.
    QTest::newRow("length runs past the read") << ack.left(ack.size() - 1) << SerialPieces::Nothing
                                               << QList<QByteArray>{};
    QTest::newRow("second envelope cut short") << ack + done.left(30) << SerialPieces::Envelopes
                                               << QList<QByteArray>{ack};
    // The length 0x26 (38) fits the 40 bytes that follow, so only the marker 0x99 stops this
    // second envelope being taken.
    QTest::newRow("second without marker") << ack + QByteArray("\xFE\x98\x00\x26\x97\x99", 6) + QByteArray(34, '\0')
                                           << SerialPieces::Envelopes << QList<QByteArray>{ack};
    QByteArray tiny = ack;
    tiny[2] = 0;
    tiny[3] = 5;
    // A length of 5 is below the size of an envelope, so the read is refused.
    QTest::newRow("length shorter than an envelope") << tiny << SerialPieces::Nothing << QList<QByteArray>{};
    QByteArray noMarker = ack;
    noMarker[5] = char(0x53);
    QTest::newRow("wrong marker") << noMarker << SerialPieces::Nothing << QList<QByteArray>{};
    QTest::newRow("five bytes") << ack.left(5) << SerialPieces::Nothing << QList<QByteArray>{};
    QTest::newRow("empty") << QByteArray() << SerialPieces::Nothing << QList<QByteArray>{};
    QTest::newRow("text") << QByteArray("hello world") << SerialPieces::Nothing << QList<QByteArray>{};
    const QByteArray big = Frame(0x81, QByteArray(3500, 'b'));
    // Reads longer than 3000 bytes are cut to their first 3000 bytes before splitting.
    QTest::newRow("only 3000 bytes looked at") << big << SerialPieces::BareFrame
                                               << QList<QByteArray>{big.left(3000)};
}

void TestReceived::serialRead()
{
    QFETCH(QByteArray, read);
    QFETCH(SerialPieces::Kind, kind);
    QFETCH(QList<QByteArray>, pieces);
    const SerialPieces got = SplitSerialRead(read);
    QCOMPARE(got.Type, kind);
    QCOMPARE(got.Pieces, pieces);
}

void TestReceived::classify_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("enveloped");
    QTest::addColumn<ReplyKind>("kind");
    QTest::addColumn<int>("firstPayloadByte");
    QTest::addColumn<int>("resendMaterial");
    QTest::addColumn<int>("resendPacket");

    // firstPayloadByte is payload byte 0. The two resend fields are little-endian 16-bit reads of
    // payload bytes 1–2 and 3–4, with -1 where those bytes lie past the buffer. In "81 resend", 02
    // 01 gives 0x0102 and 05 00 gives 5. With a one-byte payload, the reads reach into the frame's
    // closing bytes, so a material number is still found while the packet is -1.
    const QByteArray pad(40, '0');
    QTest::newRow("61 inner code") << Identity() << false << ReplyKind::InnerCode << 1 << 0x0302 << 0x0504;
    QTest::newRow("71 identify") << Frame(0x71, pad) << false << ReplyKind::Identify << int('0') << 0x3030 << 0x3030;
    QTest::newRow("72 material upload") << Frame(0x72, pad) << false << ReplyKind::MaterialUpload << int('0') << 0x3030
                                        << 0x3030;
    QTest::newRow("91 heartbeat") << Frame(0x91, pad) << false << ReplyKind::Heartbeat << int('0') << 0x3030 << 0x3030;
    QTest::newRow("21 program upload") << Frame(0x21, {}) << false << ReplyKind::ProgramUpload << 0xFF << -1 << -1;
    QTest::newRow("74 program upload") << Frame(0x74, {}) << false << ReplyKind::ProgramUpload << 0xFF << -1 << -1;
    QTest::newRow("32 content upload") << Frame(0x32, {}) << false << ReplyKind::ContentUpload << 0xFF << -1 << -1;
    QTest::newRow("34 exception") << Frame(0x34, {}) << false << ReplyKind::Exception << 0xFF << -1 << -1;
    QTest::newRow("81 all received") << Frame(0x81, "1") << false << ReplyKind::Confirm << int('1') << 0xFFFF << -1;
    QTest::newRow("81 resend") << Frame(0x81, QByteArray("3\x02\x01\x05\x00", 5)) << false << ReplyKind::Confirm
                               << int('3') << 0x0102 << 5;
    // Size decides as well as code. Bare 0x51 is Params at 36 bytes and Ignored at 35. Bare F1 is
    // ParamsWritten at 19 bytes but Params at 36. Enveloped F1 stays ParamsWritten even at 57
    // bytes.
    QTest::newRow("51 of 36 bytes") << Frame(0x51, Block17()) << false << ReplyKind::Params << 0x15 << 0x0101
                                    << 0x0040;
    QTest::newRow("51 of 35 bytes") << Frame(0x51, Block17().left(16)) << false << ReplyKind::Ignored << 0x15
                                    << 0x0101 << 0x0040;
    QTest::newRow("F2 of 36 bytes") << Frame(0xF2, Block17()) << false << ReplyKind::Params << 0x15 << 0x0101
                                    << 0x0040;
    QTest::newRow("F1 of 36 bytes") << Frame(0xF1, Block17()) << false << ReplyKind::Params << 0x15 << 0x0101
                                    << 0x0040;
    QTest::newRow("F1 of 19 bytes") << Frame(0xF1, {}) << false << ReplyKind::ParamsWritten << 0xFF << -1 << -1;
    QTest::newRow("unknown code") << Frame(0x99, {}) << false << ReplyKind::Ignored << 0xFF << -1 << -1;
    // The command code is byte 8, so eight bytes carry no code, and every field is -1.
    QTest::newRow("eight bytes") << QByteArray("\xFE\x5C\x4B\x89\x13\x00\x00\x00", 8) << false
                                 << ReplyKind::Unrecognised << -1 << -1 << -1;
    QTest::newRow("empty") << QByteArray() << false << ReplyKind::Unrecognised << -1 << -1 << -1;

    QTest::newRow("bus 61") << Envelope(0x54, 0, Identity()) << true << ReplyKind::InnerCode << 1 << 0x0302
                            << 0x0504;
    QTest::newRow("bus 51 of 57 bytes") << Envelope(0x54, 0, Frame(0x51, Block17())) << true << ReplyKind::Params
                                        << 0x15 << 0x0101 << 0x0040;
    QTest::newRow("bus 51 of 50 bytes") << Envelope(0x54, 0, Frame(0x51, QByteArray(10, '\x07'))) << true
                                        << ReplyKind::Ignored << 7 << 0x0707 << 0x0707;
    QTest::newRow("bus F2 of 51 bytes") << Envelope(0x54, 0, Frame(0xF2, QByteArray(11, '\x07'))) << true
                                        << ReplyKind::Params << 7 << 0x0707 << 0x0707;
    QTest::newRow("bus F1 of 57 bytes") << Envelope(0x54, 0, Frame(0xF1, Block17())) << true
                                        << ReplyKind::ParamsWritten << 0x15 << 0x0101 << 0x0040;
    QTest::newRow("bus 81 resend") << Envelope(0x54, 0, Frame(0x81, QByteArray("3\x04\x00\x07\x00", 5))) << true
                                   << ReplyKind::Confirm << int('3') << 4 << 7;
    // With an empty payload, the reads run on into the envelope filler AA BB CC, giving 0xAAFF and
    // 0xCCBB.
    QTest::newRow("bus 34") << Envelope(0x54, 0, Frame(0x34, {})) << true << ReplyKind::Exception << 0xFF << 0xAAFF
                            << 0xCCBB;
    // An envelope without a frame, 21 bytes long, has no code and is Unrecognised.
    QTest::newRow("envelope without a frame") << Envelope(0x54, 0, {}) << true << ReplyKind::Unrecognised << -1
                                              << -1 << -1;
}

void TestReceived::classify()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, enveloped);
    QFETCH(ReplyKind, kind);
    QFETCH(int, firstPayloadByte);
    QFETCH(int, resendMaterial);
    QFETCH(int, resendPacket);
    const ReplyInfo r = ClassifyReply(bytes, enveloped);
    QCOMPARE(r.Kind, kind);
    QCOMPARE(r.Enveloped, enveloped);
    // Offsets inside an envelope are taken from byte 18, and from byte 0 in a bare frame.
    QCOMPARE(r.FrameOffset, enveloped ? 18 : 0);
    QCOMPARE(r.FirstPayloadByte, firstPayloadByte);
    QCOMPARE(r.ResendMaterial, resendMaterial);
    QCOMPARE(r.ResendPacket, resendPacket);
}

void TestReceived::classifyBusFields()
{
    // Byte 18 of a reply envelope names the slice the card wants next.
    auto withWanted = [](QByteArray e, int wanted) {
        e[18] = char(wanted);
        return e;
    };
    // Marker 0x55 means Finished and 0x54 does not. Status 0x00 and 0xFF are accepted, while 0x07
    // is not.
    ReplyInfo r = ClassifyReply(withWanted(Envelope(0x55, 0x00, Frame(0x81, "1")), 0), true);
    QVERIFY(r.Finished());
    QVERIFY(r.StatusAccepted());
    QCOMPARE(r.WantedSlice, 1); // 0 read as 1
    QCOMPARE(r.Code, 0x81);

    r = ClassifyReply(withWanted(Envelope(0x54, 0x07, Frame(0x81, "1")), 4), true);
    QVERIFY(!r.Finished());
    QVERIFY(!r.StatusAccepted());
    QCOMPARE(r.WantedSlice, 4);

    r = ClassifyReply(Envelope(0x54, 0xFF, Frame(0x81, "1")), true);
    QVERIFY(r.StatusAccepted());

    // A bare frame has no envelope fields.
    r = ClassifyReply(Frame(0x81, "1"), false);
    QCOMPARE(r.Marker, -1);
    QCOMPARE(r.Status, -1);
    QCOMPARE(r.WantedSlice, -1);

    // Cut after the status byte: marker and status known, nothing else.
    r = ClassifyReply(Envelope(0x54, 0x00, Frame(0x81, "1")).left(7), true);
    QCOMPARE(r.Kind, ReplyKind::Unrecognised);
    QCOMPARE(r.Marker, 0x54);
    QCOMPARE(r.Status, 0);
    QCOMPARE(r.WantedSlice, -1);
}

void TestReceived::identityGolden()
{
    // Every field parsed from the golden reply is pinned, so a shifted offset or changed digit
    // decoding shows up here.
    const CodecResult<CardIdentity> r = ParseCardIdentity(Identity(), 0);
    QVERIFY2(r.Ok(), qPrintable(r.Error));
    const CardIdentity &id = r.Value;
    QCOMPARE(id.Command, 0x61);
    QCOMPARE(id.Code.Text(), QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(id.Width, 64);
    QCOMPARE(id.Height, 32);
    QCOMPARE(id.ColourDigit, 2);
    QCOMPARE(id.ColourCode, 57);
    QVERIFY(id.VersionValid);
    QCOMPARE(id.Version, 55);
    QCOMPARE(id.FontFigure1, 6);
    QCOMPARE(id.FontFigure2, 7);
    const std::array<bool, 10> caps{true, false, true, false, true, false, true, false, true, false};
    QVERIFY(id.Capabilities == caps);
    QCOMPARE(id.PaceDigit, 3);
    QVERIFY(id.TrailerOk);
}

void TestReceived::identityInEnvelope()
{
    const QByteArray e = Envelope(0x54, 0x00, Identity());
    // The same reply inside an envelope parses at offset 18 with the same values.
    const CodecResult<CardIdentity> r = ParseCardIdentity(e, 18);
    QVERIFY2(r.Ok(), qPrintable(r.Error));
    QCOMPARE(r.Value.Code.Text(), QStringLiteral("1_2_3_4_5_6_7_8"));
    QCOMPARE(r.Value.Width, 64);
    QCOMPARE(r.Value.PaceDigit, 3);
    // Read at the wrong offset, the digits are not there.
    QVERIFY(!ParseCardIdentity(e, 0).Ok());
}

void TestReceived::identityRejects_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<char>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("versionValid");

    // Width digits span bytes 27 to 29, height sits at 34, colour at 36 and version at 39. A
    // non-digit width, height or colour refuses the reply. A bad version only clears VersionValid
    // and sets Version to -1. Bytes 25 and 45 are not read.
    QTest::newRow("width not a digit") << 27 << ' ' << false << false;
    QTest::newRow("width last digit") << 29 << 'x' << false << false;
    QTest::newRow("height not a digit") << 34 << '-' << false << false;
    QTest::newRow("colour not a digit") << 36 << 'A' << false << false;
    QTest::newRow("version not a number") << 39 << '?' << true << false;
    QTest::newRow("colour 1 single") << 36 << '1' << true << true;
    QTest::newRow("colour 7 full") << 36 << '7' << true << true;
    QTest::newRow("unread byte 25") << 25 << '\xEE' << true << true;
    QTest::newRow("unread byte 45") << 45 << '\xEE' << true << true;
}

void TestReceived::identityRejects()
{
    QFETCH(int, position);
    QFETCH(char, value);
    QFETCH(bool, accepted);
    QFETCH(bool, versionValid);
    QByteArray frame = Identity();
    frame[position] = value;
    const CodecResult<CardIdentity> r = ParseCardIdentity(frame, 0);
    QCOMPARE(r.Ok(), accepted);
    if (!accepted)
        return;
    QCOMPARE(r.Value.VersionValid, versionValid);
    if (!versionValid)
        QCOMPARE(r.Value.Version, -1);
    // Colour digit 1 gives code 56 and 7 gives 58, while the golden digit 2 gives 57.
    if (position == 36)
        QCOMPARE(r.Value.ColourCode, value == '1' ? 56 : 58);
}

void TestReceived::identityDefaults()
{
    // Bad bytes at 50, 51 and 56 fall back to 5, 8 and 1 instead of refusing the reply. A broken
    // byte 58 only clears TrailerOk.
    QByteArray frame = Identity();
    frame[50] = 'a';
    frame[51] = '\0';
    frame[56] = char(0xFF);
    frame[58] = 0; // trailer broken
    const CodecResult<CardIdentity> r = ParseCardIdentity(frame, 0);
    QVERIFY(r.Ok());
    QCOMPARE(r.Value.FontFigure1, 5);
    QCOMPARE(r.Value.FontFigure2, 8);
    QCOMPARE(r.Value.PaceDigit, 1);
    QVERIFY(!r.Value.TrailerOk);
}

void TestReceived::identityTruncations_data()
{
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("length");

    const int bare = int(Identity().size());
    // Every prefix length is tried, from empty to whole. The enveloped loop ends at the envelope's
    // full size, which is the bare size plus 21.
    for (int n = 0; n <= bare; ++n)
        QTest::addRow("bare %d", n) << 0 << n;
    for (int n = 0; n <= bare + 21; ++n)
        QTest::addRow("enveloped %d", n) << 18 << n;
}

void TestReceived::identityTruncations()
{
    QFETCH(int, offset);
    QFETCH(int, length);
    const QByteArray whole = offset ? Envelope(0x54, 0, Identity()) : Identity();
    // A copy of exactly that length, so the sanitizer sees any read past it.
    const QByteArray cut = whole.left(length);
    const CodecResult<CardIdentity> id = ParseCardIdentity(cut, offset);
    // Thresholds per parser: the identity needs 57 bytes from the offset, classification needs the
    // code byte at offset + 8, and the parameter block needs 34 bytes (17 header bytes plus 17
    // block bytes). Neither splitter may return more than one piece from a single cut reply.
    QCOMPARE(id.Ok(), length >= offset + 57);
    if (id.Ok())
        QCOMPARE(id.Value.Width, 64);
    const ReplyInfo info = ClassifyReply(cut, offset == 18);
    QCOMPARE(info.Kind == ReplyKind::InnerCode, length > offset + 8);
    const CodecResult<ParamReply> params = ParseParamBlock(cut, offset);
    QCOMPARE(params.Ok(), length >= offset + 34);
    const SerialPieces pieces = SplitSerialRead(cut);
    QVERIFY(pieces.Pieces.size() <= 1);
    const QList<QByteArray> frames = SplitTcpRead(cut);
    QVERIFY(frames.size() <= 1);
}

void TestReceived::paramReply_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("offset");
    QTest::addColumn<bool>("ok");

    QTest::newRow("bare") << Frame(0x51, Block17()) << 0 << true;
    QTest::newRow("enveloped") << Envelope(0x54, 0, Frame(0xF2, Block17())) << 18 << true;
    // 33 bytes bare, or 18 + 33 enveloped, is one short of the 34 needed.
    QTest::newRow("bare one byte short") << Frame(0x51, Block17()).left(33) << 0 << false;
    QTest::newRow("envelope one byte short") << Envelope(0x54, 0, Frame(0xF2, Block17())).left(51) << 18 << false;
    QTest::newRow("negative offset") << Frame(0x51, Block17()) << -1 << false;
}

void TestReceived::paramReply()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, offset);
    QFETCH(bool, ok);
    const CodecResult<ParamReply> r = ParseParamBlock(bytes, offset);
    QCOMPARE(r.Ok(), ok);
    if (!ok)
        return;
    // Raw keeps the 17 block bytes as received, while Block holds the decoded fields. Block17
    // already has the values that need no write-back.
    QCOMPARE(r.Value.Raw, Block17());
    QCOMPARE(r.Value.Block.ScanMode, 13);
    QCOMPARE(r.Value.Block.Width, quint16(320));
    QCOMPARE(r.Value.Block.RowOrder, 3);
    QVERIFY(!r.Value.NeedsWriteBack());
}

void TestReceived::paramWriteBack()
{
    QByteArray block = Block17();
    // Byte 11 set to 0x33 and the high nibble of byte 9 both call for a write-back.
    block[11] = char(0x33); // the card reports network server
    block[9] = char(0xA1);  // high nibble set
    const CodecResult<ParamReply> r = ParseParamBlock(Frame(0x51, block), 0);
    QVERIFY(r.Ok());
    QVERIFY(r.Value.NeedsWriteBack());
    QCOMPARE(r.Value.Block.DataPolarity, 1);

    // The write-back is an F1 frame of 36 bytes carrying the same block, with byte 11 set back to
    // 0x22 and byte 9's high nibble cleared to 0x01. These are exactly Block17's own values.
    const QByteArray frame = BuildParamWriteBackFrame(PacketId::FromNumber(9), r.Value);
    QCOMPARE(frame.size(), 36);
    QCOMPARE(quint8(frame[8]), quint8(0xF1));
    QByteArray expected = block;
    expected[11] = char(0x22);
    expected[9] = char(0x01);
    QCOMPARE(frame.mid(17, 17).toHex(' '), expected.toHex(' '));
}

void TestReceived::randomBytesNeverCrash()
{
    // A fixed seed makes any failure repeat on the next run.
    QRandomGenerator rng(20261211);
    const QByteArray identity = Identity();
    const ReplyInfo clean = ClassifyReply(identity, false);
    QVERIFY(clean.Kind != ReplyKind::Unrecognised);
    for (int round = 0; round < 3000; ++round) {
        QByteArray bytes;
        // Odd rounds use pure random data of up to 399 bytes. Even rounds damage up to five bytes
        // of the identity and cut it at a random length; the identity is enveloped when round % 4
        // is 2.
        if (round % 2) {
            bytes.resize(rng.bounded(400));
            for (char &c : bytes)
                c = char(rng.bounded(256));
        } else {
            // A valid start with random damage and a random cut.
            bytes = round % 4 ? Envelope(0x54, 0, identity) : identity;
            for (int k = rng.bounded(6); k > 0; --k)
                bytes[rng.bounded(int(bytes.size()))] = char(rng.bounded(256));
            bytes.truncate(rng.bounded(int(bytes.size()) + 1));
        }
        for (int offset : {0, 18}) {
            // Accepted identities carry numbers read from digits; refused
            // ones say why.
            const CodecResult<CardIdentity> id = ParseCardIdentity(bytes, offset);
            if (id.Ok()) {
                // An accepted identity implies at least MinFrameSize bytes after the offset and
                // every number within its digit range.
                QVERIFY(bytes.size() - offset >= CardIdentity::MinFrameSize);
                QVERIFY(id.Value.Width >= 0 && id.Value.Height >= 0);
                QVERIFY(id.Value.ColourCode >= 56 && id.Value.ColourCode <= 58);
                QVERIFY(id.Value.Version == -1 || (id.Value.Version >= 0 && id.Value.Version <= 99));
                QVERIFY(id.Value.PaceDigit >= 0 && id.Value.PaceDigit <= 9);
            } else {
                QVERIFY(!id.Error.isEmpty());
            }
            const CodecResult<ParamReply> params = ParseParamBlock(bytes, offset);
            QVERIFY(params.Ok() || !params.Error.isEmpty());
            if (params.Ok())
                QCOMPARE(params.Value.Raw.size(), 17);
        }
        // Garbage is never taken for a reply with a code.
        for (bool enveloped : {false, true}) {
            const ReplyInfo r = ClassifyReply(bytes, enveloped);
            // A Code of -1 means no code was found, and Unrecognised always has it.
            QVERIFY(r.Code >= -1 && r.Code <= 0xFF);
            if (r.Kind == ReplyKind::Unrecognised)
                QCOMPARE(r.Code, -1);
        }
        // A valid reply read after garbage is classified as it is alone.
        if (!bytes.contains(CardFrame::Header)) {
            const QList<QByteArray> after = SplitTcpRead(QByteArray(bytes + identity));
            QCOMPARE(after.size(), 1);
            const ReplyInfo r = ClassifyReply(after.first(), false);
            QCOMPARE(r.Kind, clean.Kind);
            QCOMPARE(r.Code, clean.Code);
        }
        const SerialPieces serial = SplitSerialRead(bytes);
        // Serial pieces are never longer than the read they came from.
        for (const QByteArray &piece : serial.Pieces)
            QVERIFY(piece.size() <= bytes.size());
        // Every frame of a TCP read starts with the header and together they
        // are the read from its first header on.
        const QList<QByteArray> frames = SplitTcpRead(bytes);
        QByteArray joined;
        for (const QByteArray &f : frames) {
            QVERIFY(HasCardFrameHeader(f));
            joined += f;
        }
        const qsizetype first = bytes.indexOf(CardFrame::Header);
        // The joined frames equal the read from its first header on, so nothing inside is dropped
        // or repeated and only leading garbage goes.
        QCOMPARE(joined, first < 0 ? QByteArray() : bytes.mid(first));
    }
}
