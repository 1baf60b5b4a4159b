/*
 * Tests the showing side of the virtual card. MaterialParams must decode the parameter bytes the
 * renderer writes and draw clocks and data from them. PlaybillSaver must write PNG pages and a
 * playbill.json summary into a fresh folder. ScreenPlayer must pick pages by schedule and time,
 * turn pictures, render regions and show a remote text program. The helpers build a complete
 * two-page playbill by feeding renderer frames through a ProgramReceiver, so the saver and player
 * see exactly what a receiver holds.
 */
#include "tests/virtualcard/tst_suites.h"

#include "virtualcard/materialparams.h"
#include "virtualcard/playbillsaver.h"
#include "virtualcard/programreceiver.h"
#include "virtualcard/screenplayer.h"

#include "signstudio/model/fodder.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/render/contentframes.h"
#include "signstudio/render/packpixels.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray Entry(const TFodder &m, int x, int y, int w, int h)
{
    const auto n3 = [](int v) { return QByteArray::number(v).rightJustified(3, '0'); };
    // This uses the same entry layout as the receiver tests, with the fixed text "10" and the
    // flags written as one literal.
    return m.FodderUID.toLatin1() + char(m.TypeCode) + n3(x / 8) + n3(y) + n3(w / 8) + n3(h) + "1000000000#0"
         + QByteArray::number(m.PlayTimes) + "#10;";
}

// The player and saver tests read single pixels back from these filled images.
QImage Solid(int w, int h, QRgb c)
{
    QImage i(w, h, QImage::Format_RGB32);
    i.fill(c);
    return i;
}

// Every frame of the material goes to the receiver in order. The replies are ignored, and the
// callers check completeness instead.
void Feed(ProgramReceiver &r, const TFodder &m, int colourCode, int w, int h)
{
    QList<rSendFdrContent> queue;
    // On failure, QVERIFY returns from this helper only. The caller then finds the playbill
    // incomplete.
    QVERIFY(BuildContentFrames(m, false, colourCode, h, w, queue).Ok);
    for (const rSendFdrContent &item : queue)
        r.OnContentFrame(item.Data);
}

// A playbill of two pages: page 1 (every day) holds a two-picture material
// (red, then green) at 0,0 64x16 and a time material at 0,16 64x16; page 2
// (Saturday only) a yellow picture over the whole 64x32 screen.
ReceivedPlaybill TwoPages(const QByteArray &firstUid = "900000011")
{
    // The picture material uses two planes, red then green. Colour code 57 in the feeds matches
    // two planes.
    TFodder pics = TFodder::NewOfKind(fkPictureGroup, QDateTime::currentDateTime());
    pics.FodderUID = QString::fromLatin1(firstUid);
    pics.CardData = PackPixels(Solid(64, 16, qRgb(255, 0, 0)), 2) + PackPixels(Solid(64, 16, qRgb(0, 255, 0)), 2);
    pics.CardDataLen = int(pics.CardData.size());
    pics.PageCount = 2;
    // The packet count is set by hand rather than computed. One packet is enough for these small
    // pictures.
    pics.DataPacketCount = 1;
    pics.MaterialNo = 1;
    pics.StayTime = 1;
    TFodder time = TFodder::NewOfKind(fkTime, QDateTime::currentDateTime());
    time.FodderUID = QStringLiteral("900000012");
    // Character colour 3 is what the saved summary reports. playerDrawsCardDrawnMaterials expects
    // yellow from it.
    time.CharColor = 3;
    time.FontSizeCode = 0;
    time.MaterialNo = 2;
    TFodder blue = TFodder::NewOfKind(fkPictureGroup, QDateTime::currentDateTime());
    blue.FodderUID = QStringLiteral("900000013");
    // The material named blue holds a yellow picture covering the whole 64x32 screen.
    blue.CardData = PackPixels(Solid(64, 32, qRgb(255, 255, 0)), 2);
    blue.CardDataLen = int(blue.CardData.size());
    blue.PageCount = 1;
    blue.DataPacketCount = 1;
    blue.MaterialNo = 3;
    blue.IsLastMaterial = true;
    // The string is split after each hex escape so that the following digits are not read as part
    // of the escape. The second page's header comes back in the summary as date mode 2, weekday 6
    // and end time 24:00.
    const QByteArray text = "900000010,08:00-18:00." + Entry(pics, 0, 0, 64, 16) + Entry(time, 0, 16, 64, 16)
                          + ",00\x44" "00-24\x40" "00." + Entry(blue, 0, 0, 64, 32);
    ProgramReceiver r;
    r.SetLinkName(QStringLiteral("tcp"));
    r.OnProgramData(text);
    // The three materials are fed in their material-number order, and the last one carries
    // IsLastMaterial.
    Feed(r, pics, 57, 64, 16);
    Feed(r, time, 57, 64, 16);
    Feed(r, blue, 57, 64, 32);
    return r.Playbill();
}

} // namespace

void TestShow::parameters_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("time") << int(fkTime);
    QTest::newRow("count-down") << int(fkCountDown);
    QTest::newRow("count-up") << int(fkCountUp);
    QTest::newRow("queue") << int(fkQueue);
    QTest::newRow("real-time data") << int(fkRealTime);
}

// The parameter bytes the renderer writes read back into the material's fields.
void TestShow::parameters()
{
    QFETCH(int, kind);
    // Each kind starts from its defaults. Only the fields set below are expected to survive the
    // encode and decode.
    TFodder m = TFodder::NewOfKind(kind, QDateTime::currentDateTime());
    m.FormatCode = 5;
    m.FormatCode2 = 3;
    m.OptionCode = 1;
    m.Number1 = 7;
    m.Number2 = 2;
    m.DigitColor = 2;
    m.CharColor = 6;
    m.FontCode = 3;
    m.FontSizeCode = 4;
    // Count-down and count-up take their target from the content text. Real-time data takes its
    // unit from it.
    if (kind == fkCountDown || kind == fkCountUp)
        m.Content = QStringLiteral("2027-03-04 05:06:07");
    if (kind == fkRealTime)
        m.Content = QStringLiteral("kWh");
    // The bytes written by the renderer are decoded again, so the two sides must agree field by
    // field.
    const MaterialParams p = MaterialParams::Decode(m.TypeCode, ParameterBytes(m));
    QVERIFY(p.Valid);
    QCOMPARE(p.CharColor, kind == fkQueue ? 6 : 6);
    QCOMPARE(p.FontSizeCode, 4);
    QCOMPARE(p.FontCode, 3);
    switch (kind) {
    case fkTime:
        QCOMPARE(p.FormatCode, 5);
        QCOMPARE(p.OptionCode, 1);
        QCOMPARE(p.Number1, 7);
        QCOMPARE(p.Number2, 2);
        QCOMPARE(p.DigitColor, 2);
        break;
    case fkCountDown:
    case fkCountUp:
        QCOMPARE(p.Target, QDateTime(QDate(2027, 3, 4), QTime(5, 6, 7)));
        QVERIFY(!p.DisplayText(QDateTime(QDate(2027, 3, 3), QTime(5, 6, 7))).isEmpty());
        // From 04:06:06 on the day before, to 05:06:07, is 1 day, 1 hour, 0 minutes and 1 second,
        // which gives "1d 01:00:01".
        if (kind == fkCountDown)
            QCOMPARE(p.DisplayText(QDateTime(QDate(2027, 3, 3), QTime(4, 6, 6))), QStringLiteral("1d 01:00:01"));
        break;
    case fkQueue:
        QCOMPARE(p.FormatCode2, 3);
        break;
    case fkRealTime:
        QCOMPARE(p.FormatCode, 5);
        QCOMPARE(p.Number1, 7);
        QCOMPARE(p.Number2, 2);
        QCOMPARE(p.Unit, QStringLiteral("kWh"));
        break;
    default:
        break;
    }
}

void TestShow::saveWritesPngAndSummary()
{
    // The helper playbill must be complete, or the saver's output below would not reflect a full
    // transfer.
    const ReceivedPlaybill playbill = TwoPages();
    QVERIFY(playbill.IsComplete());
    QTemporaryDir dir;
    CardProfile profile;
    // The result gives the folder and the file names relative to it.
    const SaveResult r = PlaybillSaver::Save(playbill, profile, dir.path());
    QVERIFY2(r.ok(), qPrintable(r.Error));
    QVERIFY(r.Folder.startsWith(QDir(dir.path()).filePath(profile.InnerCodeText())));
    // The picture material gives two PNGs and the full-screen picture one. The time material is
    // drawn by the card, so it has no file.
    QCOMPARE(r.Files.size(), 4); // 2 + 1 pictures, summary
    QImage first(QDir(r.Folder).filePath(r.Files.at(0)));
    QCOMPARE(first.size(), QSize(64, 16));
    // The mask drops the alpha byte so that only the colour is compared.
    QCOMPARE(first.pixel(3, 3) & 0xFFFFFF, 0xFF0000u);
    QImage second(QDir(r.Folder).filePath(r.Files.at(1)));
    QCOMPARE(second.pixel(3, 3) & 0xFFFFFF, 0x00FF00u);

    QFile json(QDir(r.Folder).filePath(QStringLiteral("playbill.json")));
    QVERIFY(json.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(json.readAll()).object();
    QCOMPARE(root.value(QStringLiteral("card")).toObject().value(QStringLiteral("innerCode")).toString(),
             profile.InnerCodeText());
    QCOMPARE(root.value(QStringLiteral("transfer")).toObject().value(QStringLiteral("link")).toString(), QStringLiteral("tcp"));
    QVERIFY(root.value(QStringLiteral("transfer")).toObject().value(QStringLiteral("complete")).toBool());
    const QJsonArray pages = root.value(QStringLiteral("pages")).toArray();
    QCOMPARE(pages.size(), 2);
    const QJsonObject p2 = pages.at(1).toObject();
    QCOMPARE(p2.value(QStringLiteral("dateMode")).toInt(), 2);
    // The second page runs on weekday 6 only, which the player test treats as Saturday.
    QCOMPARE(p2.value(QStringLiteral("weekDays")).toArray(), QJsonArray({6}));
    QCOMPARE(p2.value(QStringLiteral("endTime")).toString(), QStringLiteral("24:00"));
    const QJsonArray m1 = pages.at(0).toObject().value(QStringLiteral("materials")).toArray();
    QCOMPARE(m1.size(), 2);
    // Type codes appear in the summary as strings of the type character.
    QCOMPARE(m1.at(0).toObject().value(QStringLiteral("typeCode")).toString(), QStringLiteral("8"));
    QCOMPARE(m1.at(0).toObject().value(QStringLiteral("files")).toArray().size(), 2);
    QCOMPARE(m1.at(0).toObject().value(QStringLiteral("region")).toObject().value(QStringLiteral("width")).toInt(), 64);
    const QJsonObject time = m1.at(1).toObject();
    QCOMPARE(time.value(QStringLiteral("typeCode")).toString(), QStringLiteral("1"));
    QCOMPARE(time.value(QStringLiteral("parameters")).toObject().value(QStringLiteral("charColor")).toInt(), 3);

    // A second save of the same playbill does not overwrite the first.
    const SaveResult again = PlaybillSaver::Save(playbill, profile, dir.path());
    QVERIFY(again.ok());
    // The second save goes to a new folder, so the earlier files are kept.
    QVERIFY(again.Folder != r.Folder);
}

void TestShow::saveKeepsNamesInsideTheFolder()
{
    const ReceivedPlaybill playbill = TwoPages("../../x");
    // The UID is stored verbatim. Only the file names built from it are required to stay inside
    // the folder.
    QCOMPARE(playbill.Materials.first().Entry.FodderUID, QStringLiteral("../../x"));
    QVERIFY(playbill.IsComplete());
    QTemporaryDir dir;
    const SaveResult r = PlaybillSaver::Save(playbill, CardProfile(), dir.path());
    QVERIFY2(r.ok(), qPrintable(r.Error));
    // Each name must be a plain file name that exists in the result folder.
    for (const QString &name : r.Files) {
        QVERIFY(!name.contains(QLatin1Char('/')));
        QVERIFY(QFileInfo::exists(QDir(r.Folder).filePath(name)));
    }
}

void TestShow::saveReportsFailure()
{
    QTemporaryDir dir;
    // A regular file sits where the save expects a directory, so the save cannot create its folder
    // there.
    const QString blocker = QDir(dir.path()).filePath(QStringLiteral("file"));
    QFile f(blocker);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The failure must come back as a result with a message rather than as an exception.
    const SaveResult r = PlaybillSaver::Save(TwoPages(), CardProfile(), blocker);
    QVERIFY(!r.ok());
    QVERIFY(!r.Error.isEmpty());
}

void TestShow::playerTurnsPagesAndObeysSchedules()
{
    ScreenPlayer player;
    // The screen is 64x32. The first page's regions are 64x16 each, and the second page's picture
    // covers the screen.
    player.SetPlaybill(TwoPages(), 64, 32);
    const QDateTime friday(QDate(2026, 12, 11), QTime(12, 0));
    const QDateTime saturday = friday.addDays(1);
    const QDateTime fridayNight(QDate(2026, 12, 11), QTime(20, 0));
    // Page 1: two pictures of 5 s each, the time material beside them.
    QCOMPARE(player.PageDurationMs(0), 10000);
    QCOMPARE(player.RegionCount(0), 2);
    // The first value is the time of day and the second is milliseconds into the playbill.
    QCOMPARE(player.PageAt(friday, 0), 0);
    QCOMPARE(player.PageAt(friday, 12000), 0);        // only page 1 plays on Friday
    QCOMPARE(player.PageAt(fridayNight, 0), -1);      // nothing after 18:00 on Friday
    // On Saturday both pages qualify. The first page's 10000 ms come first, so 1000 ms falls in
    // page 0 and 11000 ms in page 1.
    QCOMPARE(player.PageAt(saturday, 1000), 0);
    QCOMPARE(player.PageAt(saturday, 11000), 1);      // Saturday: both take turns
    // The pair's second value moves from 0 to 1 after 5000 ms and returns to 0 when the 10000 ms
    // page starts again.
    QCOMPARE(player.MaterialAt(0, 0, 1000), qMakePair(0, 0));
    QCOMPARE(player.MaterialAt(0, 0, 6000), qMakePair(0, 1));
    QCOMPARE(player.MaterialAt(0, 0, 11000), qMakePair(0, 0));

    // Pixel (10, 5) lies in the picture region at 0,0 64x16, so it shows red, then green.
    QCOMPARE(player.Render(friday, 1000).pixel(10, 5) & 0xFFFFFF, 0xFF0000u);
    QCOMPARE(player.Render(friday, 6000).pixel(10, 5) & 0xFFFFFF, 0x00FF00u);
    QCOMPARE(player.Render(saturday, 11000).pixel(10, 25) & 0xFFFFFF, 0xFFFF00u);
    // With no page scheduled, the screen renders black.
    QCOMPARE(player.Render(fridayNight, 0).pixel(10, 5) & 0xFFFFFF, 0u);

    // The playbill is set again after changing the scale before durations are read, and the 10000
    // ms page becomes 10000 × 0.1 = 1000 ms.
    player.SetTimeScale(0.1);
    player.SetPlaybill(TwoPages(), 64, 32);
    QCOMPARE(player.PageDurationMs(0), 1000);
}

void TestShow::playerDrawsCardDrawnMaterials()
{
    ScreenPlayer player;
    player.SetPlaybill(TwoPages(), 64, 32);
    // At noon on the Friday the first page is showing, so its time material fills the lower 64x16
    // region.
    const QImage screen = player.Render(QDateTime(QDate(2026, 12, 11), QTime(12, 0)), 0);
    // The time material (yellow) draws something in the lower half and nothing above it.
    int lit = 0;
    for (int y = 16; y < 32; ++y)
        for (int x = 0; x < 64; ++x)
            if ((screen.pixel(x, y) & 0xFFFFFF) == 0xFFFF00u)
                ++lit;
    // Any more than 10 yellow pixels counts as drawn text.
    QVERIFY(lit > 10);
}

namespace {

int CountColour(const QImage &image, QRgb colour)
{
    // Both sides are masked to 24 bits, so the alpha of the image and of the colour argument never
    // matters.
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return n;
}

} // namespace

// What the card shows for a clock follows its parameters: digits in the
// digit colour, separators in the character colour, the chosen format; a
// unit word sent in the code page reads back as the word.
void TestShow::cardDrawnMaterialsFollowTheirParameters()
{
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 20, 30));
    TFodder clock = TFodder::NewOfKind(fkTime, now);
    clock.DigitColor = 2; // green
    clock.CharColor = 1;  // red
    clock.FontSizeCode = 1;
    const MaterialParams p = MaterialParams::Decode(clock.TypeCode, ParameterBytes(clock));
    const QImage drawn = p.Draw(now, 128, 32);
    QVERIFY(!drawn.isNull());
    QCOMPARE(drawn.size(), QSize(128, 32));
    // The digit colour may be drawn at full or half green, so both shades are counted.
    QVERIFY(CountColour(drawn, qRgb(0, 255, 0)) + CountColour(drawn, qRgb(0, 128, 0)) > 0);
    QVERIFY(CountColour(drawn, qRgb(255, 0, 0)) > 0);
    TFodder other = clock;
    // Switching between formats 1 and 3 guarantees a different format from the default.
    other.FormatCode = clock.FormatCode == 1 ? 3 : 1;
    const QImage otherFormat = MaterialParams::Decode(other.TypeCode, ParameterBytes(other)).Draw(now, 128, 32);
    QVERIFY(otherFormat != drawn);

    TFodder data = TFodder::NewOfKind(fkRealTime, now);
    // The unit is a non-ASCII word. It must survive encoding into parameter bytes and decoding
    // back.
    data.Content = QString::fromUtf8("度");
    const MaterialParams d = MaterialParams::Decode(data.TypeCode, ParameterBytes(data));
    QCOMPARE(d.Unit, QString::fromUtf8("度"));
    QVERIFY(!d.Draw(now, 128, 32).isNull());
}

namespace {

// The card text is passed through as is. An empty array is returned if building fails or gives
// more than one frame.
QByteArray RemoteItemFrame(const QString &uid, const QString &cardText, bool last)
{
    TFodder item;
    item.FodderUID = uid;
    item.TypeCode = 6;
    // Kind -1 and stay time 0 keep the renderer from adding defaults of a picked material kind.
    item.Kind = -1;
    item.StayTime = 0;
    item.IsLastMaterial = last;
    item.Content = cardText;
    QList<rSendFdrContent> queue;
    const auto asIs = [](int, const QString &content) { return content; };
    if (!BuildContentFrames(item, false, 56, 0, 0, queue, asIs).Ok || queue.size() != 1)
        return QByteArray();
    return queue.first().Data;
}

// Any pixel that is not black counts as lit.
int LitPixels(const QImage &image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

} // namespace

// A remote text program arrives beside the playbill: program list, then the
// items; a gap is asked for again. The player shows the items in turn in the
// region of the remote text material, and the summary keeps them.
void TestShow::remoteTextProgramInItsRegion()
{
    // The remote text material covers the whole 64x32 screen. Its region is where the player later
    // shows the items.
    TFodder remote = TFodder::NewOfKind(fkRemoteText, QDateTime::currentDateTime());
    remote.FodderUID = QStringLiteral("900000021");
    remote.MaterialNo = 1;
    remote.IsLastMaterial = true;
    ProgramReceiver r;
    r.SetLinkName(QStringLiteral("tcp"));
    QCOMPARE(r.OnProgramData("900000020,00:00-24:00." + Entry(remote, 0, 0, 64, 32)).Reply, ReceiverReply::Confirm);
    Feed(r, remote, 57, 64, 32);
    QVERIFY(r.Playbill().IsComplete());

    // The list has two pages, each with one item: 311 played once and 312 played twice.
    ReceiverReply list = r.OnProgramData("301,00:00-24:00.311#1#071210141512;,00:00-24:00.312#2#071210141512;");
    QCOMPARE(list.Reply, ReceiverReply::Confirm);
    QVERIFY(list.Remote);
    // The playbill stays as it was.
    QVERIFY(r.Playbill().IsComplete());
    QCOMPARE(r.Playbill().Materials.size(), 1);

    // Item 312 arrives first and carries the end mark. The missing first item is requested as
    // material 1, packet 1.
    const ReceiverReply gap = r.OnContentFrame(RemoteItemFrame(QStringLiteral("312"), QStringLiteral("#^6#^2#^1#^1#~WORLD"), true));
    QCOMPARE(gap.Reply, ReceiverReply::Resend);
    QCOMPARE(gap.MaterialNo, 1);
    QCOMPARE(gap.PacketNo, 1);
    // Item 311 fills the gap and completes the remote program, which is confirmed and reported as
    // remote.
    const ReceiverReply done = r.OnContentFrame(RemoteItemFrame(QStringLiteral("311"), QStringLiteral("#^6#^1#^1#^1#~HELLO"), true));
    QCOMPARE(done.Reply, ReceiverReply::Confirm);
    QVERIFY(done.Finished && done.NewlyFinished && done.Remote);

    ReceivedPlaybill shown = r.Playbill();
    ScreenPlayer player;
    player.SetPlaybill(shown, 64, 32);
    const QDateTime now = QDateTime::currentDateTime();
    // A playbill with no attached remote program gives no item at any time.
    QCOMPARE(player.RemoteItemAt(now, 0), -1);
    // Without a remote text program the region shows its placeholder.
    const QImage placeholder = player.Render(now, 0);
    // The remote program is attached by shared pointer. The player is then given the playbill
    // again so it picks the program up.
    shown.RemoteText = std::make_shared<const ReceivedPlaybill>(r.RemoteProgram());
    player.SetPlaybill(shown, 64, 32);
    // Items take turns: item 0 at 0 ms, item 1 at 1500 ms, and item 0 again at 2500 ms.
    QCOMPARE(player.RemoteItemAt(now, 0), 0);
    QCOMPARE(player.RemoteItemAt(now, 1500), 1);
    QCOMPARE(player.RemoteItemAt(now, 2500), 0);
    const QImage hello = player.Render(now, 0);
    const QImage world = player.Render(now, 1500);
    QVERIFY(LitPixels(hello) > 20);
    QVERIFY(hello != world);
    QVERIFY(hello != placeholder);
    // HELLO is red, WORLD green.
    bool red = false;
    for (int y = 0; y < 32 && !red; ++y)
        for (int x = 0; x < 64 && !red; ++x)
            red = qRed(hello.pixel(x, y)) > 128 && qGreen(hello.pixel(x, y)) < 64;
    QVERIFY(red);

    // The summary is built without saving, from the same playbill the player shows.
    const QJsonObject summary = PlaybillSaver::Summary(shown, CardProfile());
    const QJsonObject rt = summary.value(QStringLiteral("remoteText")).toObject();
    QVERIFY(rt.value(QStringLiteral("complete")).toBool());
    const QJsonArray pages = rt.value(QStringLiteral("pages")).toArray();
    QCOMPARE(pages.size(), 2);
    // The second page's first item is item 312, with its play count and its text with and without
    // the card markup.
    const QJsonObject world2 = pages.at(1).toObject().value(QStringLiteral("items")).toArray().at(0).toObject();
    QCOMPARE(world2.value(QStringLiteral("fodderUid")).toString(), QStringLiteral("312"));
    QCOMPARE(world2.value(QStringLiteral("playTimes")).toInt(), 2);
    QCOMPARE(world2.value(QStringLiteral("text")).toString(), QStringLiteral("WORLD"));
    QCOMPARE(world2.value(QStringLiteral("cardText")).toString(), QStringLiteral("#^6#^2#^1#^1#~WORLD"));
}
