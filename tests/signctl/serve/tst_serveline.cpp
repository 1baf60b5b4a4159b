// One serial line or RS-485 bus of signctl serve, on a fake port: who holds
// the line, and when its cards show online and offline.

#include "signctl/serve/serveline.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/project.h"
#include "tests/signstudio/comm/fakelink.h"
#include "virtualcard/cardprofile.h"
#include "virtualcard/cardreplies.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Command codes of the card protocol.
constexpr int Identify = 0x71;
constexpr int SetClock = 0x62;

CardProfile Profile(int n)
{
    CardProfile p;
    p.Width = 96;
    p.Height = 32;
    p.PaceDigit = 3;
    return p.Stepped(n);
}

// The inner code an envelope is addressed to (bytes 7..14), as text.
QString AddressOf(const QByteArray &envelope)
{
    const CodecResult<InnerCode> code = InnerCode::FromBytes(envelope, 7);
    return code ? code.Value.Text() : QString();
}

// The command code of the frame inside an envelope.
int CommandIn(const QByteArray &envelope)
{
    return envelope.size() > 26 ? quint8(envelope.at(18 + 8)) : -1;
}

struct Bus
{
    TProject Project;
    FakeLink *Port = new FakeLink;
    LinkTarget Link;
    std::unique_ptr<ServeLine> Line;

    explicit Bus(LinkKind kind = LinkRs485)
    {
        Link.Kind = kind;
        Link.Device = QStringLiteral("/dev/fake");
        Line = std::make_unique<ServeLine>(Project, Link, 30, 20, Port);
    }
    TFIXModem *Card(const CardProfile &p) { return Project.Cards.FindByInnerCode(p.InnerCodeText()); }
    // The card answers its identify frame.
    void Answer(const CardProfile &p)
    {
        Port->Inject(CardReplies::BusReply(p.InnerCode, CardReplies::Identity(0x71, p), 0x54));
    }
    // The bus opened with one card on it, which has answered.
    TFIXModem *OpenWithOneCard(const CardProfile &p)
    {
        Line->AddCard(p.InnerCodeText(), p.InnerCodeText(), 0, 0, -1);
        QString error;
        if (!Line->Open(&error))
            return nullptr;
        Answer(p);
        return Card(p);
    }
};

} // namespace

class TestServeLine : public QObject
{
    Q_OBJECT
private slots:
    void asksEachCardInTurn();
    void offlineAfterUnansweredQuestions();
    void plainLineFindsItsCard();
    void oneConversationAtATime();
    void lostPortOpenedAgain();
};

void TestServeLine::asksEachCardInTurn()
{
    Bus bus;
    const CardProfile a = Profile(1);
    const CardProfile b = Profile(2);
    bus.Line->AddCard(a.InnerCodeText(), a.InnerCodeText(), 0, 0, -1);
    bus.Line->AddCard(QStringLiteral("Door"), b.InnerCodeText(), 64, 16, -1);
    QString error;
    QVERIFY2(bus.Line->Open(&error), qPrintable(error));
    // Only the first card is asked: the line waits for its answer.
    QCOMPARE(bus.Port->Writes.size(), 1);
    QCOMPARE(AddressOf(bus.Port->Writes.at(0)), a.InnerCodeText());
    QVERIFY(!bus.Line->Free());
    QSignalSpy changed(bus.Line.get(), &ServeLine::CardsChanged);
    bus.Answer(a);
    TFIXModem *cardA = bus.Card(a);
    QVERIFY(cardA->Online);
    QCOMPARE(cardA->ScreenWidth, 96);
    QCOMPARE(cardA->ScreenHeight, 32);
    QCOMPARE(bus.Line->Pace(cardA->Name), 3 * 15);
    QCOMPARE(changed.size(), 1);
    // Coming online, the card got the clock.
    QCOMPARE(bus.Port->Writes.size(), 2);
    QCOMPARE(AddressOf(bus.Port->Writes.at(1)), a.InnerCodeText());
    QCOMPARE(CommandIn(bus.Port->Writes.at(0)), Identify);
    QCOMPARE(CommandIn(bus.Port->Writes.at(1)), SetClock);
    // Then the next card is asked.
    QTRY_COMPARE_WITH_TIMEOUT(bus.Port->Writes.size(), 3, 1000);
    QCOMPARE(AddressOf(bus.Port->Writes.at(2)), b.InnerCodeText());
    QCOMPARE(CommandIn(bus.Port->Writes.at(2)), Identify);
    // A card of another bus answering changes nothing here.
    bus.Answer(Profile(3));
    QVERIFY(!bus.Line->Free());
    QVERIFY(!bus.Project.Cards.FindByInnerCode(Profile(3).InnerCodeText()));
    bus.Answer(b);
    QCOMPARE(bus.Project.Cards.FindByName(QStringLiteral("Door"))->ScreenWidth, 96);
    QVERIFY(bus.Project.Cards.FindByName(QStringLiteral("Door"))->Online);
}

void TestServeLine::offlineAfterUnansweredQuestions()
{
    Bus bus;
    const CardProfile a = Profile(1);
    TFIXModem *card = bus.OpenWithOneCard(a);
    QVERIFY(card && card->Online);
    QSignalSpy changed(bus.Line.get(), &ServeLine::CardsChanged);
    // One question without answer: still online.
    bus.Line->OnPollTick();
    QVERIFY(!bus.Line->Free());
    bus.Line->OnHoldTimeout();
    QVERIFY(bus.Line->Free());
    QVERIFY(card->Online);
    QCOMPARE(changed.size(), 0);
    // A second one: offline.
    bus.Line->OnPollTick();
    bus.Line->OnHoldTimeout();
    QVERIFY(!card->Online);
    QCOMPARE(changed.size(), 1);
    // An answer brings it back.
    bus.Line->OnPollTick();
    bus.Answer(a);
    QVERIFY(card->Online);
    QVERIFY(bus.Line->Free());
}

void TestServeLine::plainLineFindsItsCard()
{
    Bus bus(LinkSerial);
    QString error;
    QVERIFY(bus.Line->Open(&error));
    // Opening the line wrote the bare identify frame; nothing else until it is answered.
    QCOMPARE(bus.Port->Writes.size(), 1);
    QVERIFY(!bus.Line->Free());
    const CardProfile a = Profile(4);
    bus.Port->Inject(CardReplies::Identity(0x71, a));
    TFIXModem *card = bus.Card(a);
    QVERIFY(card);
    QCOMPARE(card->Name, a.InnerCodeText());
    QCOMPARE(card->LinkKind, int(LinkSerial));
    QVERIFY(card->Online);
    QVERIFY(bus.Line->Holds(card->Name));
    QVERIFY(bus.Line->Free());
    QCOMPARE(bus.Project.Cards.Count(), 1);
    // It carries no second card.
    QCOMPARE(bus.Line->AddCard(QStringLiteral("Other"), Profile(5).InnerCodeText(), 64, 32, -1), nullptr);
    QCOMPARE(bus.Project.Cards.Count(), 1);
}

void TestServeLine::oneConversationAtATime()
{
    Bus bus;
    const CardProfile a = Profile(1);
    TFIXModem *card = bus.OpenWithOneCard(a);
    QVERIFY(card);
    QTRY_VERIFY_WITH_TIMEOUT(bus.Line->Free(), 1000);
    bus.Line->HoldForSend(nullptr, card);
    int ran = 0;
    bus.Line->WhenFree([&ran] { ++ran; });
    bus.Line->OnPollTick();
    // Neither the task nor a question while the send holds the line.
    const qsizetype writes = bus.Port->Writes.size();
    QCOMPARE(ran, 0);
    QCOMPARE(bus.Port->Writes.size(), writes);
    // A send the card did not answer takes it offline; then the task runs
    // before the questions.
    bus.Line->SendEnded(card->Name, false);
    QVERIFY(!card->Online);
    QTRY_COMPARE_WITH_TIMEOUT(ran, 1, 1000);
    QCOMPARE(bus.Port->Writes.size(), writes + 1);
    QCOMPARE(AddressOf(bus.Port->Writes.last()), a.InnerCodeText());
    QCOMPARE(CommandIn(bus.Port->Writes.last()), Identify);
    // A parameter read holds the line until released or its time is over.
    bus.Line->OnHoldTimeout();
    bus.Line->Hold(card, 5000);
    QVERIFY(!bus.Line->Free());
    bus.Line->Release();
    QVERIFY(bus.Line->Free());
}

void TestServeLine::lostPortOpenedAgain()
{
    Bus bus;
    const CardProfile a = Profile(1);
    TFIXModem *card = bus.OpenWithOneCard(a);
    QVERIFY(card && card->Online);
    QTRY_VERIFY_WITH_TIMEOUT(bus.Line->Free(), 1000);
    QSignalSpy changed(bus.Line.get(), &ServeLine::CardsChanged);
    // The adapter is pulled: its cards are offline, and the port is tried again.
    bus.Port->PeerClose();
    QVERIFY(!card->Online);
    QCOMPARE(changed.size(), 1);
    QVERIFY(bus.Line->tReopen.isActive());
    bus.Port->SetOpenFails(true);
    bus.Line->OnReopenTick();
    QVERIFY(!bus.Line->IsOpen());
    QVERIFY(bus.Line->tReopen.isActive());
    // Back again: opened, and its cards asked at once.
    bus.Port->SetOpenFails(false);
    const qsizetype writes = bus.Port->Writes.size();
    bus.Line->OnReopenTick();
    QVERIFY(bus.Line->IsOpen());
    QVERIFY(!bus.Line->tReopen.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(bus.Port->Writes.size(), writes + 1, 1000);
    QCOMPARE(CommandIn(bus.Port->Writes.last()), Identify);
    bus.Answer(a);
    QVERIFY(card->Online);
}

QTEST_MAIN(TestServeLine)
#include "tst_serveline.moc"
