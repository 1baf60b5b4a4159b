/*
 * Unit tests for the card object TFIXModem and the card list TCardList. They cover construction
 * defaults, the online and offline cycle over a fake link, and the silence timeout derived from
 * the poll time. They also cover the capability bits, applying an identity record, and the
 * periodic online tick that turns each card's timeout into a tree image. Cards are brought online
 * with GoOnline and then touched with Touch before IsTimedOut or OnlineTick is asked, because a
 * card that was never touched already reads as timed out. FakeLink and addCard from the helpers
 * header replace the socket and the project setup.
 */
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/model/cardlist.h"
#include "tests/signstudio/model/tst_helpers.h"
#include "tests/signstudio/model/tst_suites.h"

#include <QTest>

void TestCardObject::createDefaults()
{
    // Create takes its fields by position; the checks below show the trailing numbers landing as
    // width 256, height 128, firmware version -1 and font counts 5 and 8, while the 1 and 56 are
    // not checked here.
    auto card = TFIXModem::Create(LinkSerial, QStringLiteral("Card1"), QStringLiteral("pnCard3"), QString(),
                                  QString::fromLatin1(kUnsetInnerCode), QString(), QStringLiteral("a.prg"), 1, 256,
                                  128, 56, -1, 5, 8);
    QCOMPARE(card->LinkKind, int(LinkSerial));
    QCOMPARE(card->Name, QStringLiteral("Card1"));
    QCOMPARE(card->PanelName, QStringLiteral("pnCard3"));
    QCOMPARE(card->ProgramFile, QStringLiteral("a.prg"));
    QCOMPARE(card->ScreenWidth, 256);
    QCOMPARE(card->ScreenHeight, 128);
    QCOMPARE(card->FirmwareVersion, -1);
    QCOMPARE(card->FontCountShown, 5);
    QCOMPARE(card->FontCount, 8);
    // SendMark and SendPhase at -1, together with both empty queues, mean a new card has no
    // transfer in progress.
    QCOMPARE(card->SendMark, -1);
    QCOMPARE(card->SendPhase, -1);
    QVERIFY(card->LastPacketId.isEmpty());
    QVERIFY(!card->Online);
    QVERIFY(!card->Modified);
    QVERIFY(card->RemoteTextFree);
    QVERIFY(!card->Socket);
    QVERIFY(card->SliceQueue.isEmpty() && card->ContentQueue.isEmpty());
    // Every capability flag starts set; only SetCapabilityBytes or ApplyIdentity can clear one.
    for (bool flag : card->Capabilities)
        QVERIFY(flag);
    // never heard: offline at the first tick
    QVERIFY(card->IsTimedOut(QDateTime::currentDateTime()));
}

void TestCardObject::onlineAndOffline()
{
    TFIXModem card;
    auto link = std::make_shared<FakeLink>();
    // The timeout span is three poll times: 30 s gives 90 here, and 40 s further down gives 120.
    card.GoOnline(link, 30);
    QVERIFY(card.Online);
    QCOMPARE(card.Socket.get(), link.get());
    QCOMPARE(card.TimeoutSpan, qint64(90));
    card.GoOffline();
    QVERIFY(!card.Online);
    QVERIFY(!card.Socket);
    // GoOffline closes the link once and drops the shared pointer, so the card no longer keeps the
    // link alive.
    QCOMPARE(link->closes, 1);

    // a link that fails while closing is forgotten all the same
    auto bad = std::make_shared<FakeLink>();
    // FakeLink counts the close before it throws, so GoOffline must swallow the exception and
    // still clear Online and Socket.
    bad->throwOnClose = true;
    card.GoOnline(bad, 40);
    QCOMPARE(card.TimeoutSpan, qint64(120));
    card.GoOffline();
    QVERIFY(!card.Online);
    QVERIFY(!card.Socket);
    QCOMPARE(bad->closes, 1);
    // offline twice: nothing to close
    card.GoOffline();
    // The count stays at 1 because the second GoOffline finds no socket.
    QCOMPARE(bad->closes, 1);
}

void TestCardObject::timeout_data()
{
    QTest::addColumn<int>("pollTime");
    QTest::addColumn<int>("silentSeconds");
    QTest::addColumn<bool>("timedOut");
    // With a 30 s poll the span is 90 s; only silence strictly longer than that counts, so the row
    // for exactly 90 still expects online.
    QTest::newRow("89 s of 90") << 30 << 89 << false;
    QTest::newRow("exactly 90 s") << 30 << 90 << false;
    QTest::newRow("91 s of 90") << 30 << 91 << true;
    // A 999 s poll gives 3 × 999 = 2997 s: 2996 lies inside the span and 2998 beyond it.
    QTest::newRow("poll 999") << 999 << 2996 << false;
    QTest::newRow("poll 999 passed") << 999 << 2998 << true;
}

void TestCardObject::timeout()
{
    QFETCH(int, pollTime);
    QFETCH(int, silentSeconds);
    QFETCH(bool, timedOut);
    TFIXModem card;
    // A fixed instant makes the silence arithmetic independent of the wall clock; Touch records it
    // as the last time the card was heard.
    const QDateTime heard(QDate(2026, 3, 1), QTime(23, 59, 30));
    card.GoOnline(std::make_shared<FakeLink>(), pollTime);
    card.Touch(heard);
    QCOMPARE(card.IsTimedOut(heard.addSecs(silentSeconds)), timedOut);
}

void TestCardObject::onlineTick_data()
{
    QTest::addColumn<bool>("networkMode");
    QTest::addColumn<bool>("searching");
    QTest::addColumn<bool>("groupSending");
    QTest::addColumn<bool>("applied");
    // The tick applies only in network mode while neither a search nor a group send runs; every
    // other row expects an empty, unapplied result.
    QTest::newRow("network mode") << true << false << false << true;
    QTest::newRow("serial mode") << false << false << false << false;
    QTest::newRow("search running") << true << true << false << false;
    QTest::newRow("group send") << true << false << true << false;
}

void TestCardObject::onlineTick()
{
    QFETCH(bool, networkMode);
    QFETCH(bool, searching);
    QFETCH(bool, groupSending);
    QFETCH(bool, applied);
    TProject project;
    TFIXModem *quiet = addCard(project, QStringLiteral("Quiet"));
    TFIXModem *talking = addCard(project, QStringLiteral("Talking"));
    const QDateTime now = QDateTime::currentDateTime();
    quiet->GoOnline(std::make_shared<FakeLink>(), 30);
    // Quiet was last heard 91 s ago, one past its 90 s span; Talking was heard 89 s ago, inside
    // it.
    quiet->Touch(now.addSecs(-91));
    talking->GoOnline(std::make_shared<FakeLink>(), 30);
    talking->Touch(now.addSecs(-89));

    const TOnlineTick tick = OnlineTick(project.Cards, networkMode, searching, groupSending, now);
    QCOMPARE(tick.Applied, applied);
    if (!applied) {
        QVERIFY(tick.Images.isEmpty());
        // An unapplied tick also reports NextInterval 0, so no further tick is scheduled from it.
        QCOMPARE(tick.NextInterval, 0);
        return;
    }
    // An applied tick asks for the next one after 3000 and lists one (name, image) pair per card,
    // in list order.
    QCOMPARE(tick.NextInterval, 3000);
    QCOMPARE(tick.Images.size(), 2);
    QCOMPARE(tick.Images.at(0), qMakePair(QStringLiteral("Quiet"), int(ciOffline)));
    QCOMPARE(tick.Images.at(1), qMakePair(QStringLiteral("Talking"), int(ciOnline)));
}

void TestCardObject::repeatedNamesTakeLastCard()
{
    // Every root node with the card's text takes the state; with two cards
    // of one name the later entry decides.
    TProject project;
    TFIXModem *a = addCard(project, QStringLiteral("Same"));
    TFIXModem *b = addCard(project, QStringLiteral("Same"));
    const QDateTime now = QDateTime::currentDateTime();
    a->GoOnline(std::make_shared<FakeLink>(), 30);
    a->Touch(now);
    b->GoOnline(std::make_shared<FakeLink>(), 30);
    // b has been silent for 200 s and is offline while a is fresh; both cards still get an entry,
    // and the later entry is b's.
    b->Touch(now.addSecs(-200));
    const TOnlineTick tick = OnlineTick(project.Cards, true, false, false, now);
    QCOMPARE(tick.Images.size(), 2);
    QCOMPARE(tick.Images.last().second, int(ciOffline));
    // Name lookup, in contrast, returns the first card of that name.
    QCOMPARE(project.Cards.FindByName(QStringLiteral("Same")), a);
}

void TestCardObject::pollTimeClamp_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("used");
    // Stored poll times are clamped into 30..999, and a negative value takes the lower bound.
    QTest::newRow("10 -> 30") << 10 << 30;
    QTest::newRow("5000 -> 999") << 5000 << 999;
    QTest::newRow("30") << 30 << 30;
    QTest::newRow("999") << 999 << 999;
    QTest::newRow("120") << 120 << 120;
    QTest::newRow("negative") << -5 << 30;
}

void TestCardObject::pollTimeClamp()
{
    QFETCH(int, stored);
    QFETCH(int, used);
    QCOMPARE(ClampPollTime(stored), used);
}

void TestCardObject::capabilityBytes_data()
{
    QTest::addColumn<int>("byte52");
    QTest::addColumn<int>("byte53");
    QTest::addColumn<QString>("flags");
    // Only the low five bits of each byte count: byte 52 fills flags 0 to 4 from bit 4 down to bit
    // 0, and byte 53 fills flags 5 to 9 the same way.
    QTest::newRow("none") << 0x00 << 0x00 << "0000000000";
    QTest::newRow("all five bits") << 0x1F << 0x1F << "1111111111";
    QTest::newRow("bit 4 of 52 is queue") << 0x10 << 0x00 << "1000000000";
    QTest::newRow("bit 0 of 52 is pictures and texts") << 0x01 << 0x00 << "0000100000";
    QTest::newRow("bit 4 of 53 is remote text") << 0x00 << 0x10 << "0000010000";
    QTest::newRow("bit 0 of 53 is time") << 0x00 << 0x01 << "0000000001";
    // 0xE0 has only bits 5 to 7 set, so it sets nothing; 0xE2 adds bit 1 of byte 53, which is flag
    // 8.
    QTest::newRow("high bits ignored") << 0xE0 << 0xE2 << "0000000010";
}

void TestCardObject::capabilityBytes()
{
    QFETCH(int, byte52);
    QFETCH(int, byte53);
    QFETCH(QString, flags);
    TFIXModem card;
    card.SetCapabilityBytes(quint8(byte52), quint8(byte53));
    QString got;
    // The flags are turned into a 0/1 string in array order so they can be compared with the row.
    for (bool f : card.Capabilities)
        got += f ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(got, flags);
}

void TestCardObject::applyIdentity()
{
    CardIdentity id;
    id.Width = 320;
    id.Height = 96;
    id.ColourCode = 57;
    id.VersionValid = true;
    id.Version = 53;
    id.FontFigure1 = 3;
    id.FontFigure2 = 6;
    id.Capabilities = {true, false, true, false, true, false, true, false, true, false};
    TFIXModem card;
    // ApplyIdentity copies size, colour code, version, font counts and capabilities, and records
    // the link kind passed with it.
    card.ApplyIdentity(id, LinkRs485);
    QCOMPARE(card.ScreenWidth, 320);
    QCOMPARE(card.ScreenHeight, 96);
    QCOMPARE(card.ColourCode, 57);
    QCOMPARE(card.FirmwareVersion, 53);
    QCOMPARE(card.FontCountShown, 3);
    QCOMPARE(card.FontCount, 7); // the second figure + 1
    QCOMPARE(card.LinkKind, int(LinkRs485));
    QVERIFY(card.Capabilities[0] && !card.Capabilities[1] && card.Capabilities[8] && !card.Capabilities[9]);

    // With the version marked invalid, the firmware version falls back to -1 whatever Version
    // holds.
    id.VersionValid = false;
    card.ApplyIdentity(id, LinkNetwork);
    QCOMPARE(card.FirmwareVersion, -1);
}

void TestCardObject::failedWriteGoesOffline()
{
    TFIXModem card;
    // Without a socket the write fails and there is no link to close.
    QVERIFY(!card.WriteToSocket("x"));
    auto link = std::make_shared<FakeLink>();
    card.GoOnline(link, 30);
    QVERIFY(card.WriteToSocket("ab"));
    // FakeLink appends every write, so this shows exactly the bytes that reached the link.
    QCOMPARE(link->written, QByteArray("ab"));
    QVERIFY(card.Online);
    // A failed write takes the card offline and closes its link once.
    link->writeOk = false;
    QVERIFY(!card.WriteToSocket("cd"));
    QVERIFY(!card.Online);
    QVERIFY(!card.Socket);
    QCOMPARE(link->closes, 1);
}

void TestCardObject::cardListLookups()
{
    TCardList list;
    auto a = TFIXModem::Create(LinkNetwork, QStringLiteral("A"), {}, {}, QStringLiteral("1_1_1_1_1_1_1_1"), {}, {}, 1,
                               64, 32, 56, 60, 5, 8);
    auto b = TFIXModem::Create(LinkNetwork, QStringLiteral("B"), {}, {}, QStringLiteral("2_2_2_2_2_2_2_2"), {}, {}, 2,
                               64, 32, 56, 60, 5, 8);
    auto c = TFIXModem::Create(LinkNetwork, QStringLiteral("A"), {}, {}, QStringLiteral("2_2_2_2_2_2_2_2"), {}, {}, 3,
                               64, 32, 56, 60, 5, 8);
    // Append takes ownership and returns the stored pointer, which the lookups below are compared
    // against.
    TFIXModem *pa = list.Append(std::move(a));
    TFIXModem *pb = list.Append(std::move(b));
    TFIXModem *pc = list.Append(std::move(c));
    // Two cards are named A; name lookup returns the first one appended, pa.
    QCOMPARE(list.FindByName(QStringLiteral("A")), pa);
    QCOMPARE(list.FindByInnerCode(QStringLiteral("2_2_2_2_2_2_2_2")), pb);
    // b and c share an inner code: the single lookup gives the first of them, and the list lookup
    // gives both in list order.
    QCOMPARE(list.FindAllByInnerCode(QStringLiteral("2_2_2_2_2_2_2_2")), (QList<TFIXModem *>{pb, pc}));
    QCOMPARE(list.FindByName(QStringLiteral("none")), nullptr);
    // Index 3 is one past the end; indexes out of range give nullptr instead of failing.
    QCOMPARE(list.At(3), nullptr);
    QCOMPARE(list.At(-1), nullptr);

    auto link = std::make_shared<FakeLink>();
    pb->GoOnline(link, 30);
    // Two cards can share one link, and FindBySocket returns all of them; a null pointer matches
    // nothing even though pa has no socket.
    pc->GoOnline(link, 30);
    QCOMPARE(list.FindBySocket(link.get()), (QList<TFIXModem *>{pb, pc}));
    QVERIFY(list.FindBySocket(nullptr).isEmpty());

    // Moving c to the front makes it the first card named A, so name lookup now finds pc.
    list.Move(2, 0);
    QCOMPARE(list.At(0), pc);
    QCOMPARE(list.FindByName(QStringLiteral("A")), pc);
    // Removing pc leaves [pa, pb], which puts pb at index 1.
    list.RemoveAt(0);
    QCOMPARE(list.Count(), 2);
    QCOMPARE(list.IndexOf(pb), 1);
    list.RemoveAt(7); // out of range: nothing
    QCOMPARE(list.Count(), 2);
}
