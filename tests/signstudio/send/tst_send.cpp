/*
 * Tests SendProcedure, which turns a card's pages, regions and materials into a program text plus
 * a queue of content items and writes them to a card, either as plain frames or wrapped in bus
 * envelopes, pacing them with its tAutoSend, tReSend and tSendStutas timers. Each case builds a
 * fresh Rig of fakes. The host records tips, boxes, progress and node icons, the link records each
 * write as a card name and bytes, and DeferQueue takes over the procedure's deferred steps so a
 * case can run them one at a time. Replies are fed in directly, through RplConfirm and
 * RplException for network cards or HandleBusReply with a hand-built envelope on the bus, and
 * timer ticks are called by hand instead of waited for. The assertions then read the written
 * bytes, card queues, send phases and timer intervals.
 */
#include "signstudio/comm/codec/busenvelope.h"
#include "signstudio/comm/codec/cardframe.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/comm/send/programtext.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/remoteprogramplan.h"
#include "signstudio/model/schedule.h"
#include "tests/signstudio/send/sendrig.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Looks up the message text, so tips are compared with the same language text the host is given
// rather than with the key; this relies on initTestCase having set the language first.
QString T(const char *key)
{
    return LangText(TextKind::Messages, QString::fromLatin1(key));
}

// Payload of a bare frame.
QByteArray PayloadOf(const QByteArray &frame)
{
    // Skips the 17 header bytes and the 2 closing bytes of a plain frame: a frame of 81 bytes
    // gives the 62 payload bytes at offsets 17 to 78. In remoteTextOverTcp the two closing bytes
    // are 0xFF 0xFF and byte 4 holds 19 plus the payload size.
    return frame.mid(17, frame.size() - 19);
}

// Builds a confirmation as RplConfirm receives it; the tests pass '1' as the first payload byte
// for an acknowledgement and '3' with a material and packet number for a resend request, and -1
// when no number is given.
ReplyInfo Confirm(char first, int material = -1, int packet = -1)
{
    ReplyInfo r;
    r.Kind = ReplyKind::Confirm;
    r.Code = 0x81;
    r.FirstPayloadByte = first;
    r.ResendMaterial = material;
    r.ResendPacket = packet;
    return r;
}

// A reply envelope of the bus: marker, status, wanted slice, reply code and
// the first payload bytes of the carried frame.
QByteArray BusReply(quint8 marker, quint8 status, int wanted, quint8 code, char first = '1', int a = 0, int c = 0)
{
    // Starts from 42 zero bytes, so every byte not written below stays zero; byte 3 holds the size
    // minus 2, here 40.
    QByteArray e(42, '\0');
    e[0] = char(0xFE);
    e[1] = char(0x98);
    e[2] = 0;
    e[3] = char(e.size() - 2);
    e[4] = char(0x97);
    e[5] = char(marker);
    e[6] = char(status);
    // Bytes 7 to 14 carry a fixed 8-byte code, bytes 15 to 17 are set to 1 and byte 18 holds the
    // slice number the card asks for next.
    const QByteArray code8 = QByteArray::fromHex("0102030405060708");
    e.replace(7, 8, code8);
    e[15] = 1;
    e[16] = 1;
    e[17] = 1;
    e[18] = char(wanted);
    // The reply code goes to byte 26 and the carried frame's first payload byte to byte 35;
    // busTransfer shows 0x81 acted on and 0x91 left alone.
    e[26] = char(code);
    e[35] = first;
    // a and c go in low byte first: a = 2 gives byte 36 = 2 and byte 37 = 0. busTransfer passes
    // '3', 2, 1 here and gets the same rewind that Confirm('3', 2, 1) causes in
    // resendRequestRewindsQueue.
    e[36] = char(a & 0xFF);
    e[37] = char(a >> 8);
    e[38] = char(c & 0xFF);
    e[39] = char(c >> 8);
    return e;
}

} // namespace

// Each private slot is one Qt Test case, and each slot ending in _data feeds rows to the slot of
// the same name without that suffix. Every case builds its own Rig, so no case sees another's
// writes, tips or queues.
class TestSend : public QObject
{
    Q_OBJECT

    struct Rig
    {
        // Members are built in declaration order, so Project, Host and Link exist before Send is
        // built from them and Project exists before Make; Send and Make must stay below the
        // members they take.
        TProject Project;
        FakeSendHost Host;
        FakeSendLink Link;
        SendProcedure Send{Project, Host, Link};
        DeferQueue Waits;
        PlaybillBuilder Make{Project};

        // Install routes the procedure's deferred steps into Waits; with RunAtOnce as built, cases
        // such as tcpPacing see the program frame written inside actSend, while cases that clear
        // it step the queue with RunNext or Flush.
        Rig() { Waits.Install(Send); }
        // Starts the send and stops with its conversion under way.
        bool SendUntilConverting()
        {
            // Stepping by hand leaves the send between its conversion steps, so a case can change
            // the document before the rest runs.
            Waits.RunAtOnce = false;
            Send.actSend();
            // These are the three steps restartWhileConverting names: tSendToCard, the 50 ms wait
            // and the first material; a false from RunNext means the queue ran dry early.
            for (int i = 0; i < 3; ++i) {
                if (!Waits.RunNext())
                    return false;
            }
            // False if the send ended or never reached its conversion, which is why the callers
            // QVERIFY the result.
            return Send.Converting();
        }
        // One card "C1" on the link with one page and n time materials.
        TFIXModem *OneCard(int linkKind, int materials = 1)
        {
            // Only link kind 2 gets a NullCardLink socket; the refusals row that resets it shows a
            // kind-2 card without a socket is refused.
            TFIXModem *card = Make.AddCard(QStringLiteral("C1"), linkKind);
            if (linkKind == 2)
                card->Socket = std::make_shared<NullCardLink>();
            // AddPage without times gives the page 08:00 to 18:00, as the text in
            // programTextOfOnePage shows.
            TProgram *page = Make.AddPage(QStringLiteral("C1"), QStringLiteral("100000001"));
            // Region at x 16, y 0, 64 wide and 16 high, which appears in the program text as
            // 002000008016.
            TRegion *region = Make.AddRegion(page, QStringLiteral("200000001"), 16, 0, 64, 16);
            // Material ids count up from 300000010, so materials = 3 gives 300000010, 300000011
            // and 300000012.
            for (int i = 0; i < materials; ++i)
                Make.AddTime(region, QStringLiteral("3000000%1").arg(10 + i));
            // Icon 2 marks an online node, as the node list in groupNodes_data shows; Selected
            // points the host at this node, the one actSend sends to.
            Host.Nodes.append({QStringLiteral("C1"), 2});
            Host.Selected = 0;
            return card;
        }
    };

private slots:
    // Sets the language once before any case so T() and the procedure resolve texts alike.
    void initTestCase() { SetLanguage(true, 2); }

    void sendDelayPressedTwiceAddsTwice();

    void programTextOfOnePage();
    void secondCardTextHasNoPageIdentifier();
    void materialNumbersPadded_data();
    void materialNumbersPadded();
    void tcpGetsScheduleBytesBusGetsText();
    void weekdayScheduleBytes();
    void groupNodes_data();
    void groupNodes();
    void groupSendRunsCardsOneAfterAnother();
    void refusals_data();
    void refusals();
    void tcpPacing();
    void programTextTooLargeForItsFrame();
    void lastItemRepeatsThenFails();
    void innerCodeAndSerialIntervals_data();
    void innerCodeAndSerialIntervals();
    void resendRequestRewindsQueue();
    void materialDeletedWhileConverting();
    void exceptionAbandonsSend();
    void watchdogRewritesOnce();
    void silentCardAfterProgramFrame();
    void busTransfer();
    void busStatusByteRepeatsSlice();
    void busSilenceFails();
    void restartWhileConverting();
    void busWriterPausesAfterEveryEnvelope();
    void lateConfirmationOfAbandonedCardIsIgnored();
    void cardMovedOrRemovedWhileConverting();
    void malformedInnerCodeRefusedOnBus();
    void emptyMaterialStopsAndReleases();
    void remoteTextOverTcp();
    void remoteTextRefusals();
    void remoteTextOnBusSlicesTagged();
    void remotePagesDoNotCountAsFirstPage();
};

namespace {

// A remote text page "111111111" with `items` items 301, 302, ... in the project.
RemoteProgramPlan RemotePlan(TProject &project, int items)
{
    // Remote pages are added through AddRemotePage, apart from the card pages, which
    // remotePagesDoNotCountAsFirstPage relies on.
    TProgram *page = project.AddRemotePage(QStringLiteral("P"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    page->PageUID = QStringLiteral("111111111");
    // Item i gets id 300 + i; each item's list entry is 19 bytes, such as 301#1#071210141512;,
    // after the 22-byte head 111111111,08:00-12:00. so two items make a 60-byte list.
    for (int i = 1; i <= items; ++i) {
        TFodder f;
        f.FodderUID = QString::number(300 + i);
        f.TextPageUID = page->PageUID;
        f.Kind = -1;
        f.TypeCode = 6;
        f.FixedText = QStringLiteral("071210141512");
        f.Content = QStringLiteral("Red^宋体^12^ab");
        project.AddRemoteItem(f);
    }
    // The plan covers only the one page id given.
    return PlanRemoteProgram(project, {page->PageUID});
}

} // namespace

void TestSend::remoteTextOverTcp()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2);
    // Base 30 plus the host's 100 ms delay gives the 130 ms tick checked after the first item.
    rig.Send.SetBaseInterval(30);
    const RemoteProgramPlan plan = RemotePlan(rig.Project, 2);
    QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
    // No deferred conversion runs first: the list frame is already written when the call returns.
    rig.Send.SendRemoteText(QStringLiteral("C1"), plan);
    QCOMPARE(rig.Link.Writes.size(), 1);
    const QByteArray list = "111111111,08:00-12:00.301#1#071210141512;302#1#071210141512;";
    const QByteArray frame = rig.Link.Writes.first().second;
    // The list goes as it is: no schedule bytes replace the times.
    QCOMPARE(frame.left(4), QByteArray("\xFE\x5C\x4B\x89"));
    // Byte 4 counts the payload plus 19: 60 + 19 = 79 for two items.
    QCOMPARE(quint8(frame.at(4)), quint8(19 + list.size()));
    QCOMPARE(quint8(frame.at(8)), quint8(0x22));
    QCOMPARE(frame.mid(17), list + "\xFF\xFF");
    // Phase 0 while the list waits for its confirmation; the first tick after it moves to phase 4
    // for the remote items, where the ordinary send in tcpPacing reaches 3.
    QCOMPARE(card->SendPhase, 0);
    rig.Send.RplConfirm(card, Confirm('1'));
    QVERIFY(rig.Send.tAutoSend.isActive());
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sending"));
    rig.Send.OnAutoSendTick();
    QCOMPARE(card->SendPhase, 4);
    QCOMPARE(rig.Send.tAutoSend.interval(), 130);
    const QByteArray first = rig.Link.Writes.last().second;
    // Item frames carry 0x31 at byte 8 where the list frame carries 0x22.
    QCOMPARE(quint8(first.at(8)), quint8(0x31));
    QCOMPARE(first.mid(17, 4), QByteArray("301,"));
    QVERIFY(first.endsWith(QByteArray(";#^6#^1#^1#^1#~ab\xFF\xFF")));
    rig.Send.OnAutoSendTick();
    // The last item of the page carries the end mark and is repeated until confirmed.
    QVERIFY(rig.Link.Writes.last().second.endsWith(QByteArray("#~ab-1,\xFF\xFF")));
    // The last item is paced at 850 ms instead of 130.
    QCOMPARE(rig.Send.tAutoSend.interval(), 850);
    // A resend request for material 1 packet 1 writes the first item again at once and keeps phase
    // 4.
    rig.Send.RplConfirm(card, Confirm('3', 1, 1));
    QCOMPARE(rig.Link.Writes.last().second, first);
    QCOMPARE(card->SendPhase, 4);
    rig.Send.OnAutoSendTick();
    // Five writes: the list, items 1 and 2, item 1 again and, on this tick, item 2 again.
    QCOMPARE(rig.Link.Writes.size(), 5);
    rig.Send.RplConfirm(card, Confirm('1'));
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sent"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.first().at(1).value<SendProcedure::Outcome>(), SendProcedure::Outcome::Sent);
    QVERIFY(card->ContentQueue.isEmpty());
    // The document's items were not marked by the send.
    for (const TFodder *f : rig.Project.RemoteItems())
        QVERIFY(!f->IsLastMaterial && !f->ItemSent);
}

void TestSend::remoteTextRefusals()
{
    {
        // A list too long for one plain-text frame: nothing is written.
        Rig rig;
        rig.OneCard(2);
        QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
        // Sixty items make a list of 22 + 60 × 19 = 1162 bytes; the send is refused before any
        // write and still reports Refused through SendEnded.
        rig.Send.SendRemoteText(QStringLiteral("C1"), RemotePlan(rig.Project, 60));
        QVERIFY(rig.Link.Writes.isEmpty());
        QCOMPARE(rig.Host.LastTip(), T("warn_program_send_failed"));
        QCOMPARE(ended.first().at(1).value<SendProcedure::Outcome>(), SendProcedure::Outcome::Refused);
    }
    {
        Rig rig;
        // An offline card gets its own tip and no write.
        rig.OneCard(2)->Online = false;
        rig.Send.SendRemoteText(QStringLiteral("C1"), RemotePlan(rig.Project, 1));
        QVERIFY(rig.Link.Writes.isEmpty());
        QCOMPARE(rig.Host.LastTip(), T("warn_card_offline"));
    }
    {
        // No such card: nothing happens.
        Rig rig;
        rig.OneCard(2);
        rig.Send.SendRemoteText(QStringLiteral("C9"), RemotePlan(rig.Project, 1));
        QVERIFY(rig.Link.Writes.isEmpty());
        QVERIFY(rig.Host.Tips.isEmpty());
    }
}

void TestSend::remoteTextOnBusSlicesTagged()
{
    Rig rig;
    // With Rs485 set, writes are bus envelopes and the text is cut into slices kept in the card's
    // SliceQueue.
    rig.Host.Rs485 = true;
    TFIXModem *card = rig.OneCard(1);
    const RemoteProgramPlan plan = RemotePlan(rig.Project, 12);
    rig.Send.SendRemoteText(QStringLiteral("C1"), plan);
    const int slices = card->SliceQueue.size();
    QCOMPARE(slices, 2); // 22 + 12 entries of 19 bytes + 19 frame bytes: 269
    for (const rPackSendProgram &p : std::as_const(card->SliceQueue))
        QCOMPARE(p.Tag, 1);
    QCOMPARE(rig.Link.Writes.first().second, card->SliceQueue.at(0).Bytes);
    // A 0x54 reply asking for slice 2 writes it; the 0x55 reply after the last slice moves the
    // card to phase 2 and writes the first item.
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 2, 0x81));
    QCOMPARE(rig.Link.Writes.last().second, card->SliceQueue.at(1).Bytes);
    rig.Send.HandleBusReply(card, BusReply(0x55, 0x00, 1, 0x81));
    QCOMPARE(card->SendPhase, 2);
    const QByteArray item = rig.Link.Writes.last().second;
    // The item's card frame sits inside the envelope from offset 18, with 3 envelope bytes after
    // it.
    QCOMPARE(item.mid(18, item.size() - 21), card->ContentQueue.at(0).Data);
    QCOMPARE(card->ContentQueue.size(), 12);
    // Eleven acknowledgements write items 2 to 12 and bring progress to 12; the closing 0x55 reply
    // ends the send.
    for (int i = 1; i < 12; ++i)
        rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x81, '1'));
    QCOMPARE(rig.Host.ProgressPos, 12);
    rig.Send.HandleBusReply(card, BusReply(0x55, 0x00, 1, 0x81, '1'));
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sent"));
}

void TestSend::programTextOfOnePage()
{
    Rig rig;
    rig.OneCard(2);
    const ProgramPlan plan = PlanProgram(rig.Project, QStringLiteral("C1"));
    // The page id, a comma, the page times and a dot, then per material its id, its type code 1,
    // four three-digit region numbers and the tail 1000000000#01#10;
    QCOMPARE(plan.Text, QStringLiteral("100000001,08:00-18:00.300000010" "1" "0020000080161000000000#01#10;"));
    QCOMPARE(plan.Materials.size(), 1);
    // Schedules holds the page's ScheduleBytes.
    QCOMPARE(plan.Schedules, ScheduleBytes(*rig.Project.Pages.front()));
}

void TestSend::secondCardTextHasNoPageIdentifier()
{
    Rig rig;
    rig.OneCard(2);
    rig.Make.AddCard(QStringLiteral("C2"), 2);
    TProgram *p1 = rig.Make.AddPage(QStringLiteral("C2"), QStringLiteral("100000002"), QStringLiteral("00:00"),
                                    QStringLiteral("24:00"));
    TProgram *p2 = rig.Make.AddPage(QStringLiteral("C2"), QStringLiteral("100000003"), QStringLiteral("09:30"),
                                    QStringLiteral("10:00"));
    // Region x 0, y 8, 32 wide and 8 high shows as 000008004008: x and width appear in eighths, so
    // 32 gives 004, while y and height appear as they are.
    rig.Make.AddTime(rig.Make.AddRegion(p1, QStringLiteral("200000002"), 0, 8, 32, 8), QStringLiteral("300000020"));
    // The extra 12 given to AddTime shows in the entry as #012# instead of #01#.
    rig.Make.AddTime(rig.Make.AddRegion(p2, QStringLiteral("200000003"), 8, 0, 16, 16), QStringLiteral("300000021"),
                     12);
    const ProgramPlan plan = PlanProgram(rig.Project, QStringLiteral("C2"));
    // Both entries open with a bare comma because neither page is the project's first page.
    QCOMPARE(plan.Text, QStringLiteral(",00:00-24:00.3000000201000008004008" "1000000000#01#10;"
                                       ",09:30-10:00.3000000211001000002016" "1000000000#012#10;"));
    // Two pages of 11 schedule bytes each make 22.
    QCOMPARE(plan.Schedules.size(), 22);
    QCOMPARE(plan.Materials.size(), 2);
}

void TestSend::materialNumbersPadded_data()
{
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::addColumn<QString>("numbers");
    // Each value is padded to three digits; x and width are given in eighths, so 16 → 002 and 64 →
    // 008, while y, left at 0, gives 000 and height 16 gives 016.
    QTest::newRow("small") << 16 << 64 << 16 << QStringLiteral("002000008016");
    // Eighths are cut down: x 15 → 001 and width 71 → 008.
    QTest::newRow("odd x and width cut") << 15 << 71 << 5 << QStringLiteral("001000008005");
    // Values past three digits keep every digit: x 8192 → 1024, width 8192 → 1024 and height 1234,
    // so the numbers grow to 15 characters.
    QTest::newRow("four digits stay") << 8192 << 8192 << 1234 << QStringLiteral("102400010241234");
}

void TestSend::materialNumbersPadded()
{
    QFETCH(int, x);
    QFETCH(int, w);
    QFETCH(int, h);
    QFETCH(QString, numbers);
    TRegion region;
    region.Left = x;
    region.Width = w;
    region.Height = h;
    TFodder f;
    f.FodderUID = QStringLiteral("123456789");
    // TypeCode '8' shows as the single character 8 right after the nine-digit id.
    f.TypeCode = '8';
    QCOMPARE(MaterialEntry(f, region), QStringLiteral("1234567898") + numbers + QStringLiteral("1000000000#01#10;"));
}

void TestSend::tcpGetsScheduleBytesBusGetsText()
{
    // The same page goes once over a network card and once over the bus, so the two program texts
    // can be compared.
    for (bool bus : {false, true}) {
        Rig rig;
        rig.Host.Rs485 = bus;
        rig.OneCard(bus ? 1 : 2);
        TProgram *page = rig.Project.Pages.front().get();
        page->DateMode = dmWeekDays;
        page->WeekDays = QStringLiteral("0;6");
        rig.Send.actSend();
        QCOMPARE(rig.Link.Writes.size(), 1);
        const QByteArray written = rig.Link.Writes.first().second;
        QByteArray payload;
        if (bus) {
            QCOMPARE(quint8(written.at(0)), quint8(0xFE));
            QCOMPARE(quint8(written.at(1)), quint8(0x98));
            // Strips the envelope, 18 bytes before the card frame and 3 after, then the frame's
            // own header and closing bytes.
            payload = PayloadOf(written.mid(18, written.size() - 21));
            // On the bus the page times stay text.
            QVERIFY(payload.startsWith("100000001,08:00-18:00."));
        } else {
            QCOMPARE(quint8(written.at(8)), quint8(0x22));
            payload = PayloadOf(written);
            QCOMPARE(payload.mid(0, 10), QByteArray("100000001,"));
            // On TCP the 11 schedule bytes take the place of 08:00-18:00 at offsets 10 to 20.
            QCOMPARE(payload.mid(10, 11), ScheduleBytes(*page));
            QCOMPARE(payload.mid(21), QByteArray(".300000010" "1" "0020000080161000000000#01#10;"));
        }
        QCOMPARE(rig.Host.LastTip(), T("tip_program_send_start"));
        QVERIFY(rig.Host.Tips.contains(T("tip_load_send_contents")));
        // Phase 1 once the program frame is out, with the one material already queued.
        QCOMPARE(rig.Project.Cards.At(0)->SendPhase, 1);
        QCOMPARE(rig.Project.Cards.At(0)->ContentQueue.size(), 1);
        // Conversion buffers are released once the program frame is out.
        QVERIFY(rig.Project.Fodders.front()->CardData.isEmpty());
        // The first three deferred waits are 1, 50 and 1 ms.
        QCOMPARE(rig.Waits.Waits.mid(0, 3), (QList<int>{1, 50, 1}));
    }
}

void TestSend::weekdayScheduleBytes()
{
    TProgram page;
    page.StartTime = QStringLiteral("08:00");
    page.EndTime = QStringLiteral("18:00");
    page.DateMode = dmWeekDays;
    page.WeekDays = QStringLiteral("0;6");
    const QByteArray bytes = ScheduleBytes(page);
    // Eleven bytes per page, the size the program texts above rely on.
    QCOMPARE(bytes.size(), 11);
    QCOMPARE(quint8(bytes.at(2)), quint8(0x44));
    QCOMPARE(quint8(bytes.at(8)), quint8(0x41));
}

void TestSend::groupNodes_data()
{
    QTest::addColumn<QString>("prefixes");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QList<int>>("expected");
    // Nodes: A1 (online), B-1 (online), B-2 (offline), B-3 (sent), C1 (online).
    QTest::newRow("B-3 picks B") << QStringLiteral("A,B") << QStringLiteral("B-3") << QList<int>{1, 3};
    QTest::newRow("C1 fits no prefix") << QStringLiteral("A,B") << QStringLiteral("C1") << QList<int>{};
    // Without prefixes every node but the offline B-2 is taken.
    QTest::newRow("no prefixes: every online node") << QString() << QString() << QList<int>{0, 1, 3, 4};
    // B is tried before B- and fits, so the result matches the first row.
    QTest::newRow("first fitting prefix wins") << QStringLiteral("B,B-") << QStringLiteral("B-3")
                                               << QList<int>{1, 3};
}

void TestSend::groupNodes()
{
    QFETCH(QString, prefixes);
    QFETCH(QString, selected);
    QFETCH(QList<int>, expected);
    const QStringList texts{QStringLiteral("A1"), QStringLiteral("B-1"), QStringLiteral("B-2"), QStringLiteral("B-3"),
                            QStringLiteral("C1")};
    // Icons in node order: 2 online, 1 offline, 3 sent.
    const QList<int> images{2, 2, 1, 3, 2};
    // An empty string must give an empty list; split would give a list holding one empty prefix.
    QStringList list = prefixes.isEmpty() ? QStringList() : prefixes.split(QLatin1Char(','));
    QCOMPARE(GroupNodes(list, selected, texts, images), expected);

    QStringList many;
    QList<int> on;
    for (int i = 0; i < 150; ++i) {
        many.append(QStringLiteral("B%1").arg(i));
        on.append(2);
    }
    // 150 online nodes are cut down to MaxGroupCards.
    QCOMPARE(GroupNodes({}, QString(), many, on).size(), MaxGroupCards);
}

void TestSend::groupSendRunsCardsOneAfterAnother()
{
    Rig rig;
    rig.OneCard(2);
    rig.Make.AddCard(QStringLiteral("B-1"), 2)->Socket = std::make_shared<NullCardLink>();
    rig.Make.AddCard(QStringLiteral("B-3"), 2)->Socket = std::make_shared<NullCardLink>();
    for (const char *name : {"B-1", "B-3"}) {
        // Ids come from the page count at each call, so the two cards' pages, regions and
        // materials get different numbers.
        TProgram *p = rig.Make.AddPage(QString::fromLatin1(name), QStringLiteral("1000000") + QString::number(rig.Project.Pages.size() + 10));
        rig.Make.AddTime(rig.Make.AddRegion(p, QStringLiteral("2000000") + QString::number(rig.Project.Pages.size() + 10), 0, 0, 32, 16),
                         QStringLiteral("3000000") + QString::number(rig.Project.Pages.size() + 50));
    }
    // C1 is online, B-1 carries the sent icon 3 and B-3 is online; Selected 2 picks B-3, whose
    // name fits prefix B of the group A,B.
    rig.Host.Nodes = {{QStringLiteral("C1"), 2}, {QStringLiteral("B-1"), 3}, {QStringLiteral("B-3"), 2}};
    rig.Host.Selected = 2;
    rig.Host.SendAll = true;
    rig.Host.Group = QStringLiteral("A,B");
    rig.Send.actSend();
    // Icon 3 went back to 2 first; then only B-1 has been started.
    QCOMPARE(rig.Host.Nodes.at(1).Image, 2);
    // GroupList keeps node indexes 1 and 2; C1 fits neither prefix.
    QCOMPARE(rig.Send.GroupList(), (QList<int>{1, 2}));
    QCOMPARE(rig.Link.Writes.size(), 1);
    QCOMPARE(rig.Link.Writes.at(0).first, QStringLiteral("B-1"));
    QVERIFY(rig.Send.GroupSendRunning());
    // B-1's program text does not own the project's first page.
    QVERIFY(PayloadOf(rig.Link.Writes.at(0).second).startsWith(','));
    // An exception from B-1 moves on to B-3.
    rig.Send.RplException(rig.Project.Cards.FindByName(QStringLiteral("B-1")));
    QCOMPARE(rig.Link.Writes.size(), 2);
    QCOMPARE(rig.Link.Writes.at(1).first, QStringLiteral("B-3"));
    // Starting the last card of the group ends the group run, though B-3's own send is still open.
    QVERIFY(!rig.Send.GroupSendRunning());
}

void TestSend::refusals_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("box");
    // tip is the last tip expected and box the first message box; an empty string means none.
    QTest::newRow("no node selected") << "noselection" << T("warn_send_program_card") << QString();
    QTest::newRow("offline") << "offline" << T("warn_card_offline") << QString();
    QTest::newRow("empty lists") << "empty" << T("warn_contents_empty_Send") << QString();
    QTest::newRow("all-255 inner code") << "innercode" << T("warn_innercode_error") << QString();
    QTest::newRow("firmware -1") << "version-1" << QString() << T("warn_card_version_low_send");
    QTest::newRow("firmware 51") << "version51" << QString() << T("warn_card_version_low_send");
    // A network card without a socket is refused with neither tip nor box.
    QTest::newRow("network card without socket") << "nosocket" << QString() << QString();
    // C2 has no page of its own, so it counts as empty although C1's playbill exists.
    QTest::newRow("card without playbill of its own") << "otherscard" << T("warn_contents_empty_Send") << QString();
}

void TestSend::refusals()
{
    QFETCH(QString, fault);
    QFETCH(QString, tip);
    QFETCH(QString, box);
    Rig rig;
    TFIXModem *card = rig.OneCard(2);
    if (fault == QLatin1String("noselection"))
        rig.Host.Selected = -1;
    else if (fault == QLatin1String("offline"))
        card->Online = false;
    else if (fault == QLatin1String("empty"))
        rig.Project.Fodders.clear();
    else if (fault == QLatin1String("innercode"))
        card->InnerCode = QString::fromLatin1(kUnsetInnerCode);
    else if (fault == QLatin1String("version-1"))
        card->FirmwareVersion = -1;
    else if (fault == QLatin1String("version51"))
        card->FirmwareVersion = 51;
    else if (fault == QLatin1String("nosocket"))
        card->Socket.reset();
    else if (fault == QLatin1String("otherscard")) {
        rig.Make.AddCard(QStringLiteral("C2"), 2)->Socket = std::make_shared<NullCardLink>();
        rig.Host.Nodes.append({QStringLiteral("C2"), 2});
        rig.Host.Selected = 1;
    }
    rig.Send.actSend();
    QVERIFY(rig.Link.Writes.isEmpty());
    QCOMPARE(rig.Host.LastTip(), tip);
    QCOMPARE(rig.Host.Boxes.value(0), box);
    // Every refusal leaves both timers stopped.
    QVERIFY(!rig.Send.tSendStutas.isActive());
    QVERIFY(!rig.Send.tAutoSend.isActive());
}

void TestSend::tcpPacing()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 3);
    rig.Send.SetBaseInterval(30);
    // Setting the base applies the host delay at once: 30 + 100 = 130.
    QCOMPARE(rig.Send.tAutoSend.interval(), 130);
    rig.Send.actSend();
    QCOMPARE(rig.Link.Writes.size(), 1);
    rig.Send.RplConfirm(card, Confirm('1'));
    QVERIFY(rig.Send.tAutoSend.isActive());
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sending"));
    // ProgressMax counts the three materials.
    QCOMPARE(rig.Host.ProgressMax, 3);
    QVERIFY(rig.Host.ProgressShown);
    // Ticks 1 and 2 write items 0 and 1 at the 130 ms pace, marking each Sent and advancing
    // progress.
    for (int i = 0; i < 2; ++i) {
        rig.Send.OnAutoSendTick();
        QCOMPARE(rig.Send.tAutoSend.interval(), 130);
        QVERIFY(rig.Send.tAutoSend.isActive());
        QCOMPARE(rig.Host.ProgressPos, i + 1);
        QCOMPARE(card->ContentQueue.at(i).Sent, quint8(1));
        QCOMPARE(rig.Link.Writes.last().second, card->ContentQueue.at(i).Data);
    }
    // Phase 3 once only the last item is left.
    QCOMPARE(card->SendPhase, 3);
    rig.Send.OnAutoSendTick();
    QCOMPARE(rig.Send.tAutoSend.interval(), 850);
    // The last item stays unsent until the card confirms it.
    QCOMPARE(card->ContentQueue.at(2).Sent, quint8(0));
    // Only the last frame of the send carries the end mark.
    QVERIFY(rig.Link.Writes.last().second.endsWith(QByteArray("-1,\xFF\xFF")));
    QVERIFY(!rig.Link.Writes.at(1).second.contains("-1,"));
    rig.Send.RplConfirm(card, Confirm('1'));
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sent"));
    QVERIFY(!rig.Send.tAutoSend.isActive());
    // After success the tick returns to the bare base of 30 ms, the progress bar is hidden and
    // reset, and the node icon becomes 3.
    QCOMPARE(rig.Send.tAutoSend.interval(), 30);
    QVERIFY(!rig.Host.ProgressShown);
    QCOMPARE(rig.Host.ProgressPos, 0);
    QVERIFY(card->ContentQueue.isEmpty());
    QCOMPARE(rig.Host.Nodes.at(0).Image, 3);
}

// A program text beyond the 4096-byte frame cannot be sent: nothing is
// written, the send ends at once with its message (not by the watchdog).
void TestSend::programTextTooLargeForItsFrame()
{
    Rig rig;
    // 110 materials of about 39 characters each push the text past 4096.
    TFIXModem *card = rig.OneCard(2, 110);
    const ProgramPlan plan = PlanProgram(rig.Project, QStringLiteral("C1"));
    QVERIFY(plan.Text.size() > 4096);
    QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
    rig.Send.actSend();
    // QTRY lets the event loop run for up to 5 s, the watchdog's period; Refused and the
    // send-failed tip tell this end apart from a watchdog end, which shows
    // warn_comm_send_exception.
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 5000);
    QCOMPARE(ended.at(0).at(1).value<SendProcedure::Outcome>(), SendProcedure::Outcome::Refused);
    QVERIFY(rig.Link.Writes.isEmpty());
    QCOMPARE(rig.Host.LastTip(), T("warn_program_send_failed"));
    QVERIFY(!rig.Send.tSendStutas.isActive());
    QVERIFY(card->ContentQueue.isEmpty());
}

void TestSend::lastItemRepeatsThenFails()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 1);
    rig.Send.SetBaseInterval(30);
    rig.Send.actSend();
    rig.Send.RplConfirm(card, Confirm('1'));
    // Ticks 1 to 4 each write the single last item again at 850 ms, with the timer kept running.
    for (int tick = 1; tick <= 4; ++tick) {
        rig.Send.OnAutoSendTick();
        QCOMPARE(rig.Send.tAutoSend.interval(), 850);
        QVERIFY2(rig.Send.tAutoSend.isActive(), qPrintable(QString::number(tick)));
        QCOMPARE(rig.Link.Writes.size(), 1 + tick);
    }
    QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
    // The fifth tick gives up: the timer stops, FailCount reads -1 and SendEnded reports failed.
    rig.Send.OnAutoSendTick();
    QVERIFY(!rig.Send.tAutoSend.isActive());
    QCOMPARE(rig.Host.LastTip(), T("warn_program_send_failed"));
    QCOMPARE(rig.Send.FailCount(), -1);
    QCOMPARE(ended.size(), 1);
    QCOMPARE(SendProcedure::OutcomeName(ended.at(0).at(1).value<SendProcedure::Outcome>()), QStringLiteral("failed"));
    QVERIFY(card->ContentQueue.isEmpty());
    // A new send may start right away.
    rig.Send.actSend();
    QCOMPARE(rig.Link.Writes.size(), 7);
    QCOMPARE(card->ContentQueue.size(), 1);
}

void TestSend::innerCodeAndSerialIntervals_data()
{
    QTest::addColumn<int>("linkKind");
    QTest::addColumn<int>("typeCode");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("interval");
    // TCP, base 30, delay 100.
    QTest::newRow("tcp inner-code text") << 2 << int('7') << 9600 << 30 * 10 + 100;
    QTest::newRow("tcp time") << 2 << int('1') << 9600 << 130;
    // Plain serial: base from the item length and baud rate, at least 35,
    // and 1000 ms more.
    QTest::newRow("serial 9600") << 0 << int('1') << 9600 << -1;
    // At 115200 baud an item of up to 114 bytes gives (len + 300) × 10000 / 115200 of 35 or less,
    // so the floor holds: 35 + 100 + 1000 = 1135.
    QTest::newRow("serial 115200 floor 35") << 0 << int('1') << 115200 << 35 + 100 + 1000;
}

void TestSend::innerCodeAndSerialIntervals()
{
    QFETCH(int, linkKind);
    QFETCH(int, typeCode);
    QFETCH(int, baud);
    QFETCH(int, interval);
    Rig rig;
    rig.Link.Baud = baud;
    TFIXModem *card = rig.OneCard(linkKind, 2);
    if (typeCode == '7') {
        TFodder *f = rig.Project.Fodders.front().get();
        f->Kind = fkInnerCode;
        f->TypeCode = '7';
        f->Content = QStringLiteral("hello");
    }
    rig.Send.SetBaseInterval(30);
    rig.Send.actSend();
    rig.Send.RplConfirm(card, Confirm('1'));
    // The first tick writes the first of two items, so this is the pace of an item that is not the
    // last.
    rig.Send.OnAutoSendTick();
    if (interval < 0) {
        const int len = card->ContentQueue.at(0).Length;
        // At 9600 baud an item of 100 bytes gives 400 × 10000 / 9600 = 416, and 416 + 100 + 1000 =
        // 1516.
        interval = std::max(35, (len + 300) * 10000 / baud) + 100 + 1000;
        QVERIFY(interval > 1135);
    }
    QCOMPARE(rig.Send.tAutoSend.interval(), interval);
}

void TestSend::resendRequestRewindsQueue()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 4);
    rig.Send.SetBaseInterval(30);
    rig.Send.actSend();
    rig.Send.RplConfirm(card, Confirm('1'));
    for (int i = 0; i < 3; ++i)
        rig.Send.OnAutoSendTick();
    // Three ticks wrote items 0 to 2.
    QCOMPARE(rig.Host.ProgressPos, 3);
    // Material 2 packet 1 again: items 2.. are unsent, item 2 written now.
    rig.Send.RplConfirm(card, Confirm('3', 2, 1));
    QCOMPARE(rig.Link.Writes.last().second, card->ContentQueue.at(1).Data);
    QCOMPARE(rig.Host.ProgressPos, 2);
    // Items from index 2 on are marked unsent again, while the timer keeps running.
    QCOMPARE(card->ContentQueue.at(2).Sent, quint8(0));
    QVERIFY(rig.Send.tAutoSend.isActive());
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sending"));
    rig.Send.OnAutoSendTick();
    QCOMPARE(rig.Link.Writes.last().second, card->ContentQueue.at(2).Data);
    // A material number beyond the send is taken as the last material.
    rig.Send.RplConfirm(card, Confirm('3', 99, 1));
    QCOMPARE(rig.Link.Writes.last().second, card->ContentQueue.at(3).Data);
    // The jump to the last material writes item index 3 and sets progress to 4.
    QCOMPARE(rig.Host.ProgressPos, 4);
}

void TestSend::exceptionAbandonsSend()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 2);
    // A base of 45 rather than 30 makes the restored interval after the exception distinct.
    rig.Send.SetBaseInterval(45);
    rig.Send.actSend();
    rig.Send.RplConfirm(card, Confirm('1'));
    rig.Send.OnAutoSendTick();
    rig.Send.RplException(card);
    QCOMPARE(rig.Host.LastTip(), T("tip_except"));
    QVERIFY(!rig.Send.tAutoSend.isActive());
    QCOMPARE(rig.Send.tAutoSend.interval(), 45);
    QVERIFY(card->ContentQueue.isEmpty());
    QVERIFY(!rig.Host.ProgressShown);
    // The node keeps its online icon 2, not the sent icon 3.
    QCOMPARE(rig.Host.Nodes.at(0).Image, 2);
}

void TestSend::watchdogRewritesOnce()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 1);
    // The first write fails and is not recorded, and the watchdog is left running at 5000 ms.
    rig.Link.Fail = true;
    rig.Send.actSend();
    QVERIFY(rig.Send.tSendStutas.isActive());
    QCOMPARE(rig.Send.tSendStutas.interval(), 5000);
    rig.Link.Fail = false;
    // The tick reports the fault, stops the watchdog and writes the program frame once more, with
    // 0x22 at byte 8 as before.
    rig.Send.OnSendStatusTick();
    QCOMPARE(rig.Host.LastTip(), T("warn_comm_send_exception"));
    QVERIFY(!rig.Send.tSendStutas.isActive());
    QCOMPARE(rig.Link.Writes.size(), 1);
    QCOMPARE(quint8(rig.Link.Writes.at(0).second.at(8)), quint8(0x22));
    // A second tick writes nothing: the rewrite happens once.
    rig.Send.OnSendStatusTick();
    QCOMPARE(rig.Link.Writes.size(), 1);
    // The card answers the rewritten frame: the transfer runs.
    rig.Send.RplConfirm(card, Confirm('1'));
    QVERIFY(rig.Send.tAutoSend.isActive());
}

void TestSend::silentCardAfterProgramFrame()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 1);
    rig.Send.actSend();
    QCOMPARE(rig.Link.Writes.size(), 1);
    // The confirmation stops the watchdog.
    QVERIFY(rig.Send.tSendStutas.isActive());
    rig.Send.RplConfirm(card, Confirm('1'));
    QVERIFY(!rig.Send.tSendStutas.isActive());

    // A card that says nothing is told about after 5 s, and the program
    // frame goes out once more.
    Rig quiet;
    quiet.OneCard(2, 1);
    quiet.Send.actSend();
    // The spy starts after actSend, so only the end caused by the watchdog tick is counted.
    QSignalSpy ended(&quiet.Send, &SendProcedure::SendEnded);
    quiet.Send.OnSendStatusTick();
    QCOMPARE(quiet.Host.LastTip(), T("warn_comm_send_exception"));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(quiet.Link.Writes.size(), 2);
    // Only the bytes from offset 17 on are compared.
    QCOMPARE(quiet.Link.Writes.at(1).second.mid(17), quiet.Link.Writes.at(0).second.mid(17));
}

void TestSend::busTransfer()
{
    Rig rig;
    rig.Host.Rs485 = true;
    TFIXModem *card = rig.OneCard(1, 3);
    // A long program text: more than one slice.
    for (int i = 0; i < 20; ++i)
        rig.Make.AddTime(rig.Project.Regions.front().get(), QStringLiteral("3100000%1").arg(10 + i));
    rig.Send.actSend();
    const int slices = card->SliceQueue.size();
    // Twenty-three materials make a text of at least three slices.
    QVERIFY(slices >= 3);
    QVERIFY(rig.Send.tSendStutas.isActive());
    // Both the watchdog and the resend timer run while slices go out, and slice 1 is the current
    // one.
    QVERIFY(rig.Send.tReSend.isActive());
    QCOMPARE(card->CurrentSlice, 1);
    for (int n = 2; n <= slices; ++n) {
        // A 0x54 reply asking for slice n makes n current and writes it.
        rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, n, 0x81));
        QCOMPARE(card->CurrentSlice, n);
        QCOMPARE(rig.Link.Writes.last().second, card->SliceQueue.at(n - 1).Bytes);
    }
    QCOMPARE(rig.Link.Writes.size(), slices);
    // After the last slice a 0x55 reply clears the slice queue, stops the watchdog, moves to phase
    // 2 and writes item 1 inside an envelope.
    rig.Send.HandleBusReply(card, BusReply(0x55, 0x00, 1, 0x81));
    QVERIFY(!rig.Send.tSendStutas.isActive());
    QVERIFY(card->SliceQueue.isEmpty());
    QCOMPARE(card->SendPhase, 2);
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sending"));
    // 3 + 20 materials.
    QCOMPARE(rig.Host.ProgressMax, 23);
    const QByteArray item1 = rig.Link.Writes.last().second;
    QCOMPARE(item1.mid(18, item1.size() - 21), card->ContentQueue.at(0).Data);
    // Next item on every acknowledgement, resend request by slice number.
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x81, '1'));
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x81, '1'));
    QCOMPARE(rig.Host.ProgressPos, 3);
    // A resend request for material 2 packet 1, carried in bytes 35 to 39, rewinds progress to 2.
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x81, '3', 2, 1));
    QCOMPARE(rig.Host.ProgressPos, 2);
    QCOMPARE(card->ContentQueue.at(2).Sent, quint8(0));
    // Ignored codes change nothing.
    const int before = rig.Link.Writes.size();
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x91));
    QCOMPARE(rig.Link.Writes.size(), before);
    rig.Send.HandleBusReply(card, BusReply(0x55, 0x00, 1, 0x81, '1'));
    QCOMPARE(rig.Host.LastTip(), T("tip_program_sent"));
    QVERIFY(card->ContentQueue.isEmpty());
    QCOMPARE(rig.Host.Nodes.at(0).Image, 3);
    // NetDelayTime is 100 here, and the writer paused that long at least four times.
    QVERIFY(rig.Waits.Waits.count(100) >= 4);
}

void TestSend::busStatusByteRepeatsSlice()
{
    Rig rig;
    rig.Host.Rs485 = true;
    TFIXModem *card = rig.OneCard(1, 1);
    rig.Send.actSend();
    QCOMPARE(rig.Link.Writes.size(), 1);
    // A nonzero status byte makes the procedure write slice 1 again unchanged and leave it unsent,
    // although the reply asks for slice 2.
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x07, 2, 0x81));
    QCOMPARE(rig.Link.Writes.size(), 2);
    QCOMPARE(rig.Link.Writes.at(1).second, rig.Link.Writes.at(0).second);
    QCOMPARE(card->SliceQueue.at(0).Sent, quint8(0));
}

void TestSend::busSilenceFails()
{
    Rig rig;
    rig.Host.Rs485 = true;
    TFIXModem *card = rig.OneCard(1, 2);
    rig.Send.actSend();
    // Silence in the program phase repeats the slice without counting.
    for (int i = 0; i < 6; ++i)
        rig.Send.OnReSendTick();
    // Six resend ticks write slice 1 six more times, 7 writes in all, and FailCount stays -1.
    QCOMPARE(rig.Link.Writes.size(), 7);
    QCOMPARE(rig.Send.FailCount(), -1);
    // On the bus the watchdog tick shows its tip but writes nothing.
    rig.Send.OnSendStatusTick();
    QCOMPARE(rig.Host.LastTip(), T("warn_comm_send_exception"));
    QCOMPARE(rig.Link.Writes.size(), 7);
    // Content phase: the first tick notes the progress, the next three
    // without progress count, and the tick after them fails.
    rig.Send.HandleBusReply(card, BusReply(0x55, 0x00, 1, 0x81));
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x81));
    // Items 1 and 2 are out.
    QCOMPARE(rig.Host.ProgressPos, 2);
    QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
    int ticks = 0;
    const int writes = rig.Link.Writes.size();
    while (ended.isEmpty() && ticks < 10) {
        rig.Send.OnReSendTick();
        ++ticks;
    }
    // Six ticks in all; the one that ends the send writes nothing, hence five rewrites.
    QCOMPARE(ticks, 6);
    // Each silent tick wrote the last item again.
    QCOMPARE(rig.Link.Writes.size(), writes + 5);
    QCOMPARE(rig.Host.LastTip(), T("warn_program_send_failed"));
    // Failure stops the resend timer and drops the queue.
    QVERIFY(!rig.Send.tReSend.isActive());
    QVERIFY(card->ContentQueue.isEmpty());
}

void TestSend::restartWhileConverting()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 3);
    rig.Waits.RunAtOnce = false;
    rig.Send.actSend();
    // Run the first steps: tSendToCard, the 50 ms wait, the first material.
    for (int i = 0; i < 3; ++i) {
        // Steps are popped and run by hand here instead of through RunNext.
        auto next = std::move(rig.Waits.Pending.front());
        rig.Waits.Pending.pop_front();
        next();
    }
    QVERIFY(rig.Send.Converting());
    // One material converted so far.
    QCOMPARE(card->ContentQueue.size(), 1);
    // A second actSend mid-conversion starts over; after the flush one program frame is out and
    // the queue holds items 1 to 3 with no leftovers from the first run.
    rig.Send.actSend();
    rig.Waits.Flush();
    QVERIFY(!rig.Send.Converting());
    QCOMPARE(rig.Link.Writes.size(), 1);
    QCOMPARE(card->ContentQueue.size(), 3);
    QCOMPARE(card->ContentQueue.at(0).MaterialNo, 1);
    QCOMPARE(card->ContentQueue.at(2).MaterialNo, 3);
}

void TestSend::emptyMaterialStopsAndReleases()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 2);
    // A single-text material with nothing in it is added after the two time materials.
    TFodder *empty = rig.Make.AddKind(rig.Project.Regions.front().get(), QStringLiteral("300000099"), fkSingleText);
    Q_UNUSED(empty);
    rig.Send.actSend();
    // The send stops before the program frame, with no queue, and every material's CardData is
    // released.
    QVERIFY(rig.Link.Writes.isEmpty());
    QCOMPARE(rig.Host.LastTip(), T("warn_material_empty_send"));
    QVERIFY(card->ContentQueue.isEmpty());
    for (const auto &f : rig.Project.Fodders)
        QVERIFY(f->CardData.isEmpty());
}

void TestSend::busWriterPausesAfterEveryEnvelope()
{
    Rig rig;
    rig.Host.Rs485 = true;
    rig.Waits.RunAtOnce = false;
    TFIXModem *card = rig.OneCard(1, 2);
    for (int i = 0; i < 12; ++i)
        rig.Make.AddTime(rig.Project.Regions.front().get(), QStringLiteral("3100000%1").arg(10 + i));
    rig.Send.actSend();
    // Runs deferred steps until the first slice is written.
    while (rig.Link.Writes.isEmpty() && rig.Waits.RunNext()) {
    }
    const int slices = int(card->SliceQueue.size());
    QVERIFY(slices >= 2);
    QCOMPARE(rig.Link.Writes.size(), 1);
    // After an envelope the writer pauses NetDelayTime; only then does the
    // resend timer run.
    QCOMPARE(rig.Waits.Waits.last(), 100);
    QVERIFY(rig.Send.BusPaused());
    QVERIFY(!rig.Send.tReSend.isActive());
    // The card's acknowledgement during the pause is handled after it: a
    // slice never follows the previous one sooner than NetDelayTime.
    for (int n = 2; n <= slices; ++n) {
        rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, n, 0x81));
        // Until the pause step runs, the reply has written nothing.
        QCOMPARE(rig.Link.Writes.size(), n - 1);
        QVERIFY(rig.Waits.RunNext());
        QCOMPARE(rig.Link.Writes.size(), n);
        QCOMPARE(rig.Link.Writes.last().second, card->SliceQueue.at(n - 1).Bytes);
    }
    // The pause after the last slice ends by starting tReSend, leaving no step pending.
    QVERIFY(rig.Waits.RunNext());
    QVERIFY(rig.Send.tReSend.isActive());
    QCOMPARE(rig.Waits.Pending.size(), size_t(0));

    // The card has the program. Its replies from now on are about content
    // items, also during the wait before the first one: a stray reply is
    // not taken for a slice acknowledgement.
    rig.Send.HandleBusReply(card, BusReply(0x55, 0x00, 1, 0x81));
    QCOMPARE(card->SendPhase, 2);
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 2, 0x81));
    QCOMPARE(rig.Link.Writes.size(), slices);
    QVERIFY(rig.Waits.RunNext()); // wait after the finished program
    QCOMPARE(rig.Link.Writes.size(), slices + 1);
    QCOMPARE(rig.Link.Writes.last().second.mid(18, rig.Link.Writes.last().second.size() - 21),
             card->ContentQueue.at(0).Data);
    // Flush clears the pause after item 1 so the counts below start clean.
    rig.Waits.Flush();

    // Each content item: the reply is handled after NetDelayTime, and the
    // writer pauses NetDelayTime after the item: two delays per item.
    const int before = rig.Link.Writes.size();
    const qsizetype waits = rig.Waits.Waits.size();
    rig.Send.HandleBusReply(card, BusReply(0x54, 0x00, 1, 0x81, '1'));
    QCOMPARE(rig.Link.Writes.size(), before);
    // First step: the delayed reply handling writes the next item.
    QVERIFY(rig.Waits.RunNext());
    QCOMPARE(rig.Link.Writes.size(), before + 1);
    QVERIFY(!rig.Send.tReSend.isActive());
    // Second step: the pause after that item, ending with tReSend started.
    QVERIFY(rig.Waits.RunNext());
    QVERIFY(rig.Send.tReSend.isActive());
    QCOMPARE(rig.Waits.Waits.mid(waits), (QList<int>{100, 100}));
}

void TestSend::lateConfirmationOfAbandonedCardIsIgnored()
{
    Rig rig;
    rig.OneCard(2);
    TFIXModem *b1 = rig.Make.AddCard(QStringLiteral("B-1"), 2);
    TFIXModem *b3 = rig.Make.AddCard(QStringLiteral("B-3"), 2);
    // Cards B-1 and B-3 get pages, regions and materials numbered 1 and 2.
    int n = 0;
    for (TFIXModem *c : {b1, b3}) {
        c->Socket = std::make_shared<NullCardLink>();
        TProgram *p = rig.Make.AddPage(c->Name, QStringLiteral("10000010%1").arg(++n));
        rig.Make.AddTime(rig.Make.AddRegion(p, QStringLiteral("20000010%1").arg(n), 0, 0, 32, 16),
                         QStringLiteral("30000010%1").arg(n));
    }
    rig.Host.Nodes = {{QStringLiteral("C1"), 2}, {QStringLiteral("B-1"), 2}, {QStringLiteral("B-3"), 2}};
    rig.Host.Selected = 1;
    rig.Host.SendAll = true;
    // Group B with B-1 selected yields B-1 and B-3, and B-1 is started first.
    rig.Host.Group = QStringLiteral("B");
    rig.Send.actSend();
    QCOMPARE(rig.Link.Writes.size(), 1);
    // B-1 stays silent: the watchdog gives it up (one rewrite) and B-3 starts.
    rig.Send.OnSendStatusTick();
    QCOMPARE(rig.Link.Writes.size(), 3);
    QCOMPARE(rig.Link.Writes.at(1).first, QStringLiteral("B-1"));
    QCOMPARE(rig.Link.Writes.at(1).second.mid(17), rig.Link.Writes.at(0).second.mid(17));
    QCOMPARE(rig.Link.Writes.at(2).first, QStringLiteral("B-3"));
    // AutoSendCard now names B-3, and the watchdog guards its program frame.
    QCOMPARE(rig.Send.AutoSendCard(), b3);
    QVERIFY(rig.Send.tSendStutas.isActive());
    // B-1 answers late, with everything it has: the send to B-3 goes on
    // untouched.
    QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
    rig.Send.RplConfirm(b1, Confirm('1'));
    rig.Send.RplConfirm(b1, Confirm('1'));
    rig.Send.RplException(b1);
    QVERIFY(ended.isEmpty());
    QVERIFY(rig.Send.tSendStutas.isActive());
    // tAutoSend stays off: B-1's confirmation did not start a transfer for B-3.
    QVERIFY(!rig.Send.tAutoSend.isActive());
    QCOMPARE(rig.Send.AutoSendCard(), b3);
    QCOMPARE(b3->ContentQueue.size(), 1);
    // B-3 confirms its program frame, the tick writes its only item as the last one, and the
    // second confirmation ends the send.
    rig.Send.RplConfirm(b3, Confirm('1'));
    rig.Send.OnAutoSendTick();
    rig.Send.RplConfirm(b3, Confirm('1'));
    QCOMPARE(ended.size(), 1);
    // SendEnded carries the card name first and the outcome second.
    QCOMPARE(ended.at(0).at(0).toString(), QStringLiteral("B-3"));
    QCOMPARE(ended.at(0).at(1).value<SendProcedure::Outcome>(), SendProcedure::Outcome::Sent);
}

void TestSend::cardMovedOrRemovedWhileConverting()
{
    for (bool remove : {false, true}) {
        Rig rig;
        rig.OneCard(2);
        TFIXModem *c2 = rig.Make.AddCard(QStringLiteral("C2"), 2);
        c2->Socket = std::make_shared<NullCardLink>();
        TProgram *p = rig.Make.AddPage(QStringLiteral("C2"), QStringLiteral("100000002"));
        TRegion *r = rig.Make.AddRegion(p, QStringLiteral("200000002"), 0, 0, 32, 16);
        rig.Make.AddTime(r, QStringLiteral("300000020"));
        rig.Make.AddTime(r, QStringLiteral("300000021"));
        rig.Host.Nodes.append({QStringLiteral("C2"), 2});
        rig.Host.Selected = 1;
        QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
        // The send is stopped mid-conversion, then C2 is removed or moved in front of C1 before
        // the rest runs.
        QVERIFY(rig.SendUntilConverting());
        if (remove)
            rig.Project.RemoveCard(QStringLiteral("C2"));
        else
            rig.Project.Cards.Move(1, 0);
        rig.Waits.Flush();
        if (remove) {
            QVERIFY(rig.Link.Writes.isEmpty());
            QCOMPARE(ended.size(), 1);
            // A removed card ends the send as Refused with nothing written and C1's queue left
            // empty.
            QCOMPARE(ended.at(0).at(1).value<SendProcedure::Outcome>(), SendProcedure::Outcome::Refused);
            QVERIFY(rig.Project.Cards.At(0)->ContentQueue.isEmpty());
            continue;
        }
        // The frames went to C2, wherever it stands in the list now.
        QCOMPARE(rig.Link.Writes.size(), 1);
        QCOMPARE(rig.Link.Writes.at(0).first, QStringLiteral("C2"));
        // Both of C2's materials were queued.
        QCOMPARE(c2->ContentQueue.size(), 2);
        QVERIFY(rig.Project.Cards.FindByName(QStringLiteral("C1"))->ContentQueue.isEmpty());
        // The document keeps no marks of the send.
        for (const auto &f : rig.Project.Fodders) {
            QCOMPARE(f->MaterialNo, 0);
            QVERIFY(!f->IsLastMaterial);
        }
    }
}

// A material deleted while the send converts its region's materials: the
// send stops, writes nothing and leaves no queue behind.
void TestSend::materialDeletedWhileConverting()
{
    Rig rig;
    TFIXModem *card = rig.OneCard(2, 3);
    QSignalSpy ended(&rig.Send, &SendProcedure::SendEnded);
    QVERIFY(rig.SendUntilConverting());
    // The last of three materials is removed while the conversion waits.
    rig.Project.RemoveFodder(rig.Project.Fodders.back().get());
    rig.Waits.Flush();
    QVERIFY(!rig.Send.Converting());
    QVERIFY(rig.Link.Writes.isEmpty());
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended.at(0).at(1).value<SendProcedure::Outcome>(), SendProcedure::Outcome::Refused);
    QVERIFY(card->ContentQueue.isEmpty());
    // Neither timer is left running.
    QVERIFY(!rig.Send.tAutoSend.isActive());
    QVERIFY(!rig.Send.tSendStutas.isActive());
}

void TestSend::malformedInnerCodeRefusedOnBus()
{
    Rig rig;
    rig.Host.Rs485 = true;
    TFIXModem *card = rig.OneCard(1);
    // An inner code of this form is refused on the bus before any write, with the same tip as the
    // kUnsetInnerCode row in refusals.
    card->InnerCode = QStringLiteral("1_2_3");
    rig.Send.actSend();
    QVERIFY(rig.Link.Writes.isEmpty());
    QCOMPARE(rig.Host.LastTip(), T("warn_innercode_error"));
}

// TestSend is declared in this .cpp with Q_OBJECT, so its moc output is included right after; the
// slot defined below still belongs to the same class.
QTEST_MAIN(TestSend)
#include "tst_send.moc"

void TestSend::sendDelayPressedTwiceAddsTwice()
{
    Rig rig;
    rig.Send.SetBaseInterval(40);
    rig.Host.Delay = 30;
    // Base 40 + delay 30 = 70 on tAutoSend; the other two timers add 30 to 5000, giving 5030.
    rig.Send.ApplySendDelay(30);
    QCOMPARE(rig.Send.tAutoSend.interval(), 70);
    QCOMPARE(rig.Send.tReSend.interval(), 5030);
    QCOMPARE(rig.Send.tSendStutas.interval(), 5030);
    rig.Send.ApplySendDelay(30);
    // tAutoSend is set from the base again; the other two keep adding.
    QCOMPARE(rig.Send.tAutoSend.interval(), 70);
    // A second press adds again: 5030 + 30 = 5060.
    QCOMPARE(rig.Send.tReSend.interval(), 5060);
    QCOMPARE(rig.Send.tSendStutas.interval(), 5060);
}

// A remote text page made before the card's pages does not take the place
// of the project's first page in the card's program text.
void TestSend::remotePagesDoNotCountAsFirstPage()
{
    TProject project;
    // The remote page is added before any card page exists.
    project.AddRemotePage(QStringLiteral("R"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    PlaybillBuilder make{project};
    make.AddCard(QStringLiteral("C1"), 2);
    TProgram *page = make.AddPage(QStringLiteral("C1"), QStringLiteral("100000001"));
    make.AddTime(make.AddRegion(page, QStringLiteral("200000001"), 16, 0, 64, 16), QStringLiteral("300000001"));
    // The text still opens with the card page's id 100000001 and the default 08:00-18:00.
    QVERIFY(PlanProgram(project, QStringLiteral("C1")).Text.startsWith(QStringLiteral("100000001,08:00-18:00.300000001")));
}
