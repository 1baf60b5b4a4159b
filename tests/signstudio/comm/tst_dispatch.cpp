/*
 * Tests SerialReplyDispatch, which routes bytes received on the rig's serial port. Bare frames are
 * reported by BareFrameSeen and passed on to identity and confirmation handling. Enveloped frames
 * produce SerialIdentity, BusReply, ParamsRead or ParamsWritten, never BareFrameSeen. Replies are
 * tied to a card through Links.CurrentCardName. In these tests the only bytes written back to the
 * port are clock replies.
 */
#include "signstudio/comm/serialreplydispatch.h"
#include "tests/signstudio/comm/cardwire.h"
#include "tests/signstudio/comm/rig.h"
#include "tests/signstudio/comm/tst_suites.h"

#include <QSignalSpy>
#include <QTest>

namespace {

struct DispatchRig : Rig
{
    // Opens the port so clock replies can be written back, and switches the host to serial mode.
    // Dispatch is built after the base Rig, so the cards, links and conversation it takes already
    // exist.
    DispatchRig()
    {
        SerialPort->Open();
        Host.Mode = LinkSerial;
    }
    SerialReplyDispatch Dispatch{Cards, Links, Conversation};
};

} // namespace

void TestSerialDispatch::bareFrames_data()
{
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<QString>("current");
    // B, at index 1, carries the default identity's inner code. A confirmIndex of -1 means no
    // confirmation is expected; otherwise it is the index of the card the confirmation must name.
    QTest::addColumn<int>("identities");
    QTest::addColumn<int>("confirmIndex");
    QTest::addColumn<int>("clocks");
    QTest::newRow("inner code, current card") << CardWire::IdentityFrame(CardWire::Identity()) << "B" << 1 << -1 << 1;
    // On the serial link an answer 0x71 registers the card without a clock reply, unlike TCP,
    // where it is refused.
    QTest::newRow("answer 71 registers, no clock") << CardWire::IdentityFrame([] {
        CardWire::Identity i;
        i.Code = 0x71;
        return i;
    }()) << "B" << 1 << -1 << 0;
    QTest::newRow("confirm, current card") << CardWire::Frame(0x81, "1") << "B" << 0 << 1 << 0;
    // With no current card, or a name no card has, a bare confirmation goes to the first card, A.
    QTest::newRow("confirm, no current card") << CardWire::Frame(0x81, "1") << "" << 0 << 0 << 0;
    QTest::newRow("confirm, current name unknown") << CardWire::Frame(0x81, "3") << "Z" << 0 << 0 << 0;
}

void TestSerialDispatch::bareFrames()
{
    QFETCH(QByteArray, burst);
    QFETCH(QString, current);
    QFETCH(int, identities);
    QFETCH(int, confirmIndex);
    QFETCH(int, clocks);
    DispatchRig rig;
    rig.AddCard(QStringLiteral("A"), QStringLiteral("9_9_9_9_9_9_9_9"), 0);
    rig.AddCard(QStringLiteral("B"), QStringLiteral("1_2_3_4_5_6_7_8"), 0);
    rig.Links.CurrentCardName = current;
    QSignalSpy seen(&rig.Dispatch, &SerialReplyDispatch::BareFrameSeen);
    QSignalSpy identity(&rig.Dispatch, &SerialReplyDispatch::SerialIdentity);
    QSignalSpy confirm(&rig.Conversation, &UploadConversation::ConfirmReceived);
    QList<TFIXModem *> confirmed;
    connect(&rig.Conversation, &UploadConversation::ConfirmReceived,
            [&confirmed](TFIXModem *card, const ReplyInfo &) { confirmed.append(card); });
    rig.SerialPort->Inject(burst);
    QCOMPARE(seen.count(), 1);
    QCOMPARE(identity.count(), identities);
    if (identities) {
        // Bare identities are reported with 0 and false; the enveloped identity in envelopes()
        // gives 18 and true.
        QCOMPARE(identity.first().at(1).toInt(), 0);
        QCOMPARE(identity.first().at(2).toBool(), false);
    }
    QCOMPARE(confirm.count(), confirmIndex >= 0 ? 1 : 0);
    if (confirmIndex >= 0)
        QCOMPARE(confirmed.value(0), rig.Cards.At(confirmIndex));
    QCOMPARE(rig.SerialPort->Writes.size(), clocks);
    if (clocks)
        QCOMPARE(rig.SerialPort->Writes.first(), ExpectedNetworkClock("030"));
}

// With an empty card list a bare confirmation is still seen but names no card, so nothing is
// confirmed.
void TestSerialDispatch::bareFrameWithoutCards()
{
    DispatchRig rig;
    QSignalSpy seen(&rig.Dispatch, &SerialReplyDispatch::BareFrameSeen);
    QSignalSpy confirm(&rig.Conversation, &UploadConversation::ConfirmReceived);
    rig.SerialPort->Inject(CardWire::Frame(0x81, "1"));
    QCOMPARE(seen.count(), 1);
    QCOMPARE(confirm.count(), 0);
    QVERIFY(rig.SerialPort->Writes.isEmpty());
}

void TestSerialDispatch::envelopes_data()
{
    QTest::addColumn<QByteArray>("burst");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("outcome");
    // This block already carries the byte 9 and byte 11 values that paramReplyIsWrittenBack
    // writes, so reading it writes nothing back.
    const QByteArray block = QByteArray::fromHex("0101008000400100000101220022000000");
    QTest::newRow("identity 71") << CardWire::Envelope(CardWire::IdentityFrame([] {
        CardWire::Identity i;
        i.Code = 0x71;
        return i;
    }())) << "B" << "identity";
    // The bytes BusReply reports carry this second argument at offset 5, as
    // secondEnvelopeFollowsLater checks.
    QTest::newRow("acknowledgement") << CardWire::Envelope(CardWire::Frame(0x81, "1"), 0x55) << "B" << "bus";
    QTest::newRow("acknowledgement without current card") << CardWire::Envelope(CardWire::Frame(0x81, "1")) << ""
                                                           << "";
    QTest::newRow("parameters") << CardWire::Envelope(CardWire::Frame(0xF2, block)) << "B" << "params";
    QTest::newRow("parameters without current card") << CardWire::Envelope(CardWire::Frame(0xF2, block)) << ""
                                                      << "";
    // A parameters-written reply is reported even with no current card, unlike the acknowledgement
    // and parameter rows.
    QTest::newRow("parameters written") << CardWire::Envelope(CardWire::Frame(0xF1)) << "" << "written";
    QTest::newRow("noise") << QByteArray("\xFE\x98\x00", 3) << "B" << "";
    // Cut to 30 bytes, so the length stated in the envelope runs past the read and nothing is
    // reported.
    QTest::newRow("length past the read") << CardWire::Envelope(CardWire::Frame(0x81, "1")).left(30) << "B" << "";
}

void TestSerialDispatch::envelopes()
{
    QFETCH(QByteArray, burst);
    QFETCH(QString, current);
    QFETCH(QString, outcome);
    DispatchRig rig;
    // Bus mode, with both cards on link kind 1.
    rig.Host.Mode = LinkRs485;
    rig.AddCard(QStringLiteral("A"), QStringLiteral("9_9_9_9_9_9_9_9"), 1);
    rig.AddCard(QStringLiteral("B"), QStringLiteral("1_2_3_4_5_6_7_8"), 1);
    rig.Links.CurrentCardName = current;
    QSignalSpy identity(&rig.Dispatch, &SerialReplyDispatch::SerialIdentity);
    QSignalSpy bus(&rig.Dispatch, &SerialReplyDispatch::BusReply);
    QList<TFIXModem *> busCards;
    connect(&rig.Dispatch, &SerialReplyDispatch::BusReply,
            [&busCards](TFIXModem *card, const QByteArray &, const ReplyInfo &) { busCards.append(card); });
    QSignalSpy params(&rig.Conversation, &UploadConversation::ParamsRead);
    QSignalSpy written(&rig.Conversation, &UploadConversation::ParamsWritten);
    QSignalSpy seen(&rig.Dispatch, &SerialReplyDispatch::BareFrameSeen);
    rig.SerialPort->Inject(burst);
    // Envelopes never count as bare frames.
    QCOMPARE(seen.count(), 0);
    QCOMPARE(identity.count(), outcome == QLatin1String("identity") ? 1 : 0);
    if (!identity.isEmpty()) {
        QCOMPARE(identity.first().at(1).toInt(), 18);
        QCOMPARE(identity.first().at(2).toBool(), true);
    }
    QCOMPARE(bus.count(), outcome == QLatin1String("bus") ? 1 : 0);
    if (!bus.isEmpty())
        QCOMPARE(busCards.value(0), rig.Cards.At(1));
    QCOMPARE(params.count(), outcome == QLatin1String("params") ? 1 : 0);
    if (!params.isEmpty())
        QCOMPARE(params.first().first().toString(), QStringLiteral("B"));
    QCOMPARE(written.count(), outcome == QLatin1String("written") ? 1 : 0);
    QVERIFY(rig.SerialPort->Writes.isEmpty());
}

// Of three envelopes in one burst, the first is handled at once and the second is deferred through
// Links.Defer; the third is not handled.
void TestSerialDispatch::secondEnvelopeFollowsLater()
{
    DispatchRig rig;
    rig.AddCard(QStringLiteral("B"), QStringLiteral("1_2_3_4_5_6_7_8"), 1);
    rig.Links.CurrentCardName = QStringLiteral("B");
    QSignalSpy bus(&rig.Dispatch, &SerialReplyDispatch::BusReply);
    const QByteArray one = CardWire::Envelope(CardWire::Frame(0x81, "1"));
    QList<int> waits;
    std::function<void()> later;
    // Keeps the deferred work instead of running it, so the test decides when the second envelope
    // is handled.
    rig.Links.Defer = [&](int ms, std::function<void()> then) {
        waits.append(ms);
        later = std::move(then);
    };
    rig.SerialPort->Inject(one + CardWire::Envelope(CardWire::Frame(0x81, "1"), 0x55) + one);
    QCOMPARE(bus.count(), 1);
    QCOMPARE(waits, QList<int>{SerialReplyDispatch::SecondEnvelopeDelayMs});
    QCOMPARE(SerialReplyDispatch::SecondEnvelopeDelayMs, 30);
    later();
    QCOMPARE(bus.count(), 2);
    // The deferred reply is the envelope marked 0x55, not the third copy.
    QCOMPARE(quint8(bus.at(1).at(1).toByteArray().at(5)), quint8(0x55));
    QCOMPARE(waits.size(), 1); // a third envelope in the same burst is ignored
}
