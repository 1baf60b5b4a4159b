// End to end: playbills sent to virtual cards over TCP, a pty serial line
// and a pty RS-485 bus. Run inside a private network namespace.

#include "signstudio/comm/cardlinks.h"
#include "signstudio/editors/frmnewtbl.h"
#include "signstudio/editors/frmtbledit.h"
#include "signstudio/editors/frmtxtedit.h"
#include "signstudio/editors/richtextarea.h"
#include "signstudio/editors/richtextcodec.h"
#include "signstudio/comm/codec/substituteschedules.h"
#include "signstudio/comm/send/programtext.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/comm/send/sendwiring.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/remoteprogramplan.h"
#include "signstudio/model/remotetext.h"
#include "signstudio/render/convertforsend.h"
#include "signstudio/render/packpixels.h"
#include "signstudio/render/textlayout.h"
#include "tests/signstudio/comm/fakehost.h"
#include "tests/signstudio/render/textoracle.h"
#include "tests/signstudio/send/sendrig.h"
#include "virtualcard/contentframe.h"
#include "virtualcard/serialbus.h"
#include "virtualcard/virtualcard.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Types the text with key events, one per character; characters outside
// ASCII come as the key events an input method gives.
void typeText(QWidget *w, const QString &text)
{
    // Characters below 128 go out as key clicks of their Latin-1 value. Any other character is
    // sent as Key_unknown carrying the character as its text, so the editor receives it without a
    // key code.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Looks up a message text in the current language, so tips can be compared with what the program
// shows.
QString T(const char *key)
{
    return LangText(TextKind::Messages, QString::fromLatin1(key));
}

// Builds one rich-text run: the colour, the fixed fields, the line number and the text, each
// separated by '^'. Example: Run("AB", 1) gives "clRed^宋体^12^0^0^0^0^0^1^AB". Runs are joined with
// '>'.
QString Run(const QString &text, int line, const QString &colour = QStringLiteral("clRed"))
{
    return colour + QStringLiteral("^宋体^12^0^0^0^0^0^") + QString::number(line) + QLatin1Char('^') + text;
}

// The program side: card list, links, reply handling and the send.
struct Side
{
    // Declared in construction order: the card list lives in Project, and the links, conversation,
    // send service and builder below hold on to it.
    TProject Project;
    FakeHost LinkHost{Project.Cards};
    CardLinks Links{Project.Cards, LinkHost};
    UploadConversation Conversation{Project.Cards, LinkHost, Links};
    FakeSendHost Host;
    SendService Service{Project, Links, Conversation, Host};
    // This is a reference into Service, so it is valid only while this Side lives.
    SendProcedure &Send = Service.Send;
    PlaybillBuilder Make{Project};
    QTemporaryDir Dir;

    Side()
    {
        // Defer ignores its delay and runs the step at once, so deferred link steps happen inside
        // the current call. MacLookup answers one fixed MAC for any address. The server listens on
        // loopback only.
        Links.Defer = [](int, std::function<void()> then) { then(); };
        Links.MacLookup = [](const QString &) { return QStringLiteral("0:1:2:3:4:5"); };
        Links.ListenAddress = QHostAddress(QHostAddress::LocalHost);
    }

    // The card connects to the server and registers; its node is added and
    // selected. Null when it did not come online in time.
    TFIXModem *ConnectOverTcp(VirtualCard &card)
    {
        LinkHost.Mode = LinkNetwork;
        // Port 0 lets the system choose a free port, which is read back through Port() for the
        // card.
        if (!Links.Server().Listen(0, QHostAddress::LocalHost))
            return nullptr;
        // The 60 s reconnect interval keeps the card from reconnecting by itself within a test
        // once it is disconnected.
        card.SetReconnectInterval(60000);
        if (!card.ConnectToServer(QStringLiteral("127.0.0.1"), Links.Server().Port()))
            return nullptr;
        // Up to 5 s for exactly one card to be listed and online.
        if (!QTest::qWaitFor([this] { return Project.Cards.Count() == 1 && Project.Cards.At(0)->Online; }, 5000))
            return nullptr;
        TFIXModem *c = Project.Cards.At(0);
        AddNode(c->Name);
        Host.Selected = 0;
        return c;
    }

    // A card on a serial line or the RS-485 bus (a pty), or connected over
    // TCP; its node is added. Null when it did not come up.
    TFIXModem *Attach(int link, VirtualCard &card, SerialBus &bus, int writeGap = 10)
    {
        if (link == LinkNetwork)
            return ConnectOverTcp(card);
        TFIXModem *c = nullptr;
        if (link == LinkSerial) {
            LinkHost.Mode = LinkSerial;
            // A plain pty line. Nothing registers the card over serial here, so its record is
            // added directly with the card's inner code and colour code 58, as over TCP.
            const QString path = card.OpenPty(false);
            if (path.isEmpty())
                return nullptr;
            Links.OpenSerial(CardLinks::SerialMode::Rs232, path, 115200);
            c = Make.AddCard(QStringLiteral("Line"), 0, 128, 64, 60, card.Profile().InnerCodeText(), 58);
        } else {
            LinkHost.Mode = LinkRs485;
            // Bus sends use a 20 ms delay. The write gap is set on the bus before the card
            // attaches: 5 in the resend test, 10 by default.
            Host.Rs485 = true;
            Host.Delay = 20;
            if (!bus.Open())
                return nullptr;
            bus.SetWriteGap(writeGap);
            card.AttachToBus(&bus);
            Links.OpenSerial(CardLinks::SerialMode::Rs485, bus.DevicePath(), 115200);
            c = Make.AddCard(QStringLiteral("Bus"), 1, 128, 64, 60, card.Profile().InnerCodeText(), 58);
        }
        // Null if the serial port did not open, for a line and for the bus alike.
        if (!Links.SerialOpen())
            return nullptr;
        AddNode(c->Name);
        Host.Selected = 0;
        return c;
    }

    // A picture of pure colour blocks, saved as PNG.
    QString Picture(int w, int h)
    {
        // Red top-left quarter, green top-right quarter, then blue and white thirds along the
        // bottom, with the bottom-right third left black. For 64x32: red 32x16 at 0,0, green at
        // 32,0, blue 21x16 at 0,16 and white 21x16 at 21,16.
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter p(&image);
        p.fillRect(0, 0, w / 2, h / 2, QColor(255, 0, 0));
        p.fillRect(w / 2, 0, w / 2, h / 2, QColor(0, 255, 0));
        p.fillRect(0, h / 2, w / 3, h / 2, QColor(0, 0, 255));
        p.fillRect(w / 3, h / 2, w / 3, h / 2, QColor(255, 255, 255));
        p.end();
        // The size is in the file name, so a second picture of the same size overwrites the first
        // in Dir.
        const QString path = Dir.filePath(QStringLiteral("pic%1x%2.png").arg(w).arg(h));
        image.save(path);
        return path;
    }

    // Two pages: a text, a picture group and a time; then a second text.
    void Playbill(const QString &card, const QString &uidBase, int width, int height)
    {
        // UIDs are uidBase plus two digits: 0x for pages, 1x for regions and 2x for materials.
        // Page 1 has text at the top left, a picture group on the right half at full height and a
        // time at the bottom left. Page 2 plays 18:00 to 24:00 with one text over the whole card.
        TProgram *p1 = Make.AddPage(card, uidBase + QStringLiteral("01"));
        TRegion *r1 = Make.AddRegion(p1, uidBase + QStringLiteral("11"), 0, 0, width / 2, height / 2);
        TFodder *text = Make.AddKind(r1, uidBase + QStringLiteral("21"), fkSingleText);
        // Two runs joined by '>': "AB" in red, then "CD" in lime.
        text->Content = Run(QStringLiteral("AB"), 1) + QStringLiteral(">") + Run(QStringLiteral("CD"), 1, QStringLiteral("clLime"));
        TRegion *r2 = Make.AddRegion(p1, uidBase + QStringLiteral("12"), width / 2, 0, width / 2, height);
        TFodder *pics = Make.AddKind(r2, uidBase + QStringLiteral("22"), fkPictureGroup);
        // For a 128x64 card these pictures are 64x64, which is the region's size, and 32x32, which
        // is smaller than the region.
        pics->SetFileNames({Picture(width / 2, height), Picture(width / 4, height / 2)});
        TRegion *r3 = Make.AddRegion(p1, uidBase + QStringLiteral("13"), 0, height / 2, width / 2, height / 2);
        Make.AddTime(r3, uidBase + QStringLiteral("23"));
        TProgram *p2 = Make.AddPage(card, uidBase + QStringLiteral("02"), QStringLiteral("18:00"),
                                    QStringLiteral("24:00"));
        TRegion *r4 = Make.AddRegion(p2, uidBase + QStringLiteral("14"), 0, 0, width, height);
        TFodder *text2 = Make.AddKind(r4, uidBase + QStringLiteral("24"), fkMultiText);
        text2->Content = Run(QStringLiteral("Hello"), 1, QStringLiteral("clYellow"));
    }

    // What the card must end up with: per material (in send order) the
    // card data and the page pictures rendered for it.
    struct Expected
    {
        // Stays empty when conversion fails; CheckReceived then skips that material.
        QByteArray CardData;
        QList<QImage> Pages;
    };
    QList<Expected> ExpectedFor(const QString &cardName)
    {
        TFIXModem *card = Project.FindCard(cardName);
        QList<Expected> out;
        // Materials are taken in the order PlanProgram gives them, and CheckReceived matches the
        // card's materials against this list by index.
        for (const SendMaterial &m : PlanProgram(Project, cardName).Materials) {
            // Converts a copy, so the project's own material keeps an empty CardData; the tcp test
            // checks that every project buffer is empty after a send.
            TFodder copy = *m.Fodder;
            Expected e;
            const int W = m.Region->Width;
            const int H = m.Region->Height;
            if (ConvertForSend(copy, W, H, card->ColourCode).Ok)
                e.CardData = copy.CardData;
            // Text pages come from the same layout call with the choice for the material's kind,
            // display mode and stay time. Each file of a picture group is expected fitted to the
            // region's W x H.
            if (copy.Kind == fkSingleText || copy.Kind == fkMultiText) {
                const LayoutChoice c = ChooseLayout(copy.Kind, copy.DisplayMode, copy.StayTime);
                e.Pages = LayoutRichText(copy.Content, c.MultiLine, c.RichKind, false, copy.YAxisPos,
                                         copy.VerAlign, copy.RowSpan, H, W)
                              .Pages;
            } else if (copy.Kind == fkPictureGroup) {
                for (const QString &file : copy.FileNames())
                    e.Pages.append(FitToRegion(QImage(file), W, H));
            }
            out.append(e);
        }
        return out;
    }

    void AddNode(const QString &name, int image = 2) { Host.Nodes.append({name, image}); }

    // Sends to the selected card and waits for the end: the outcome's name,
    // or "none" when the send did not end in time.
    QString SendAndWait(int timeoutMs)
    {
        // The spy exists before actSend, so an end signalled during the call is still caught.
        // SendEnded's argument 0 is the card name and argument 1 the outcome.
        QSignalSpy ended(&Send, &SendProcedure::SendEnded);
        Send.actSend();
        if (!QTest::qWaitFor([&] { return !ended.isEmpty(); }, timeoutMs))
            return QStringLiteral("none");
        return SendProcedure::OutcomeName(ended.first().at(1).value<SendProcedure::Outcome>());
    }
};

bool SamePixels(const QImage &a, const QImage &b)
{
    // Only RGB is compared: the top byte of each pixel is masked off, so images that differ only
    // there still match.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if ((a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF))
                return false;
    return true;
}

// Compares what the card decoded with what was rendered.
void CheckReceived(const ReceivedPlaybill &got, const QList<Side::Expected> &expected)
{
    // Materials are matched by index, and one whose expected card data is empty is skipped. At
    // least one page must have been compared, so a playbill with nothing checked fails.
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), expected.size());
    int pictures = 0;
    for (int i = 0; i < expected.size(); ++i) {
        const ReceivedMaterial &m = got.Materials.at(i);
        if (expected.at(i).CardData.isEmpty())
            continue;
        QCOMPARE(m.CardData, expected.at(i).CardData);
        QCOMPARE(m.Pages.size(), expected.at(i).Pages.size());
        for (int p = 0; p < m.Pages.size(); ++p) {
            QVERIFY2(SamePixels(m.Pages.at(p), expected.at(i).Pages.at(p)),
                     qPrintable(QStringLiteral("material %1 page %2").arg(i + 1).arg(p + 1)));
            ++pictures;
        }
    }
    QVERIFY(pictures > 0);
}

// A 128x64 card with 3 colour planes and PaceDigit 2. Profile(0) is returned unstepped; Profile(1)
// is stepped once, so two cards on one bus have different inner codes.
CardProfile Profile(int n = 0)
{
    CardProfile p;
    p.Width = 128;
    p.Height = 64;
    p.ColourPlanes = 3;
    p.PaceDigit = 2;
    return n ? p.Stepped(n) : p;
}

} // namespace

class TestSendE2E : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SetLanguage(true, 2); }
    void tcp_data();
    void tcp();
    void serialLine();
    void busWithTwoCards();
    void typedTextArrivesAsEditorPages();
    void textArrivesAsTheOracleDraws();
    void laterPacketsResent_data();
    void laterPacketsResent();
    void everyMaterialKindArrives();
    void tableArrivesAsEditorPictures();
    void remoteTextProgram_data();
    void remoteTextProgram();
    void remoteItemsResent_data();
    void remoteItemsResent();
};

void TestSendE2E::tcp_data()
{
    // Each row injects one card fault and names the outcome and the last tip the host must show.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QString>("tip");
    QTest::newRow("whole playbill") << QString() << "sent" << T("tip_program_sent");
    QTest::newRow("dropped packet resent") << "drop" << "sent" << T("tip_program_sent");
    QTest::newRow("exception") << "exception" << "exception" << T("tip_except");
    QTest::newRow("silent card") << "silent" << "watchdog" << T("warn_comm_send_exception");
    QTest::newRow("disconnect mid-send") << "disconnect" << "failed" << T("warn_program_send_failed");
}

void TestSendE2E::tcp()
{
    QFETCH(QString, fault);
    QFETCH(QString, outcome);
    QFETCH(QString, tip);
    Side side;
    VirtualCard card(Profile());
    TFIXModem *c = side.ConnectOverTcp(card);
    QVERIFY(c);
    // Over TCP the base interval is already 30 without being set; the line and bus tests set it
    // themselves.
    QCOMPARE(side.Send.BaseInterval(), 30);
    QCOMPARE(c->ColourCode, 58);
    side.Playbill(c->Name, QStringLiteral("1000000"), 128, 64);
    const QList<Side::Expected> expected = side.ExpectedFor(c->Name);
    const ProgramPlan plan = PlanProgram(side.Project, c->Name);

    // The faults: drop packet 1 of material 2; raise an exception on content frame 2; fall silent
    // after the program; disconnect after two content frames. Only the drop still ends in "sent".
    if (fault == QLatin1String("drop")) {
        card.Faults().DropMaterialNo = 2;
        card.Faults().DropPacketNo = 1;
    } else if (fault == QLatin1String("exception")) {
        card.Faults().ExceptionOnContentFrame = 2;
    } else if (fault == QLatin1String("silent")) {
        card.Faults().SilentAfterProgram = true;
    } else if (fault == QLatin1String("disconnect")) {
        card.Faults().DisconnectAfterContentFrames = 2;
    }
    QCOMPARE(side.SendAndWait(20000), outcome);
    QCOMPARE(side.Host.LastTip(), tip);
    QVERIFY(!side.Host.ProgressShown);
    // Whatever the outcome, the program text reached the card, and it equals the plan's text with
    // the schedules substituted in.
    QCOMPARE(card.Playbill().ProgramPayload, SubstituteSchedules(plan.Text.toLatin1(), plan.Schedules));
    if (outcome == QLatin1String("sent")) {
        CheckReceived(card.LastCompletePlaybill(), expected);
        // A sent playbill leaves the node with image 3 and an empty content queue. On failure the
        // image stays 2 and the automatic send timer must not be running.
        QCOMPARE(side.Host.Nodes.at(0).Image, 3);
        QVERIFY(c->ContentQueue.isEmpty());
        if (fault == QLatin1String("drop"))
            QVERIFY(card.LastCompletePlaybill().ResendRequests >= 1);
    } else {
        QCOMPARE(side.Host.Nodes.at(0).Image, 2);
        QVERIFY(!side.Send.tAutoSend.isActive());
    }
    // Every material's conversion buffer is released.
    for (const auto &f : side.Project.Fodders)
        QVERIFY(f->CardData.isEmpty());
    card.DisconnectFromServer();
}

void TestSendE2E::serialLine()
{
    Side side;
    side.LinkHost.Mode = LinkSerial;
    VirtualCard card(Profile());
    const QString path = card.OpenPty(false);
    QVERIFY(!path.isEmpty());
    side.Links.OpenSerial(CardLinks::SerialMode::Rs232, path, 115200);
    QVERIFY(side.Links.SerialOpen());
    TFIXModem *c = side.Make.AddCard(QStringLiteral("Line"), 0, 128, 64, 60, card.Profile().InnerCodeText(), 58);
    side.AddNode(c->Name);
    side.Host.Selected = 0;
    // The base interval is set to 30, the value TCP has by default.
    side.Send.SetBaseInterval(30);
    // A small playbill: the line adds a second per item.
    TProgram *page = side.Make.AddPage(c->Name, QStringLiteral("100000001"));
    TRegion *region = side.Make.AddRegion(page, QStringLiteral("200000001"), 0, 0, 64, 32);
    side.Make.AddKind(region, QStringLiteral("300000001"), fkSingleText)->Content = Run(QStringLiteral("Hi"), 1);
    side.Make.AddTime(side.Make.AddRegion(page, QStringLiteral("200000002"), 64, 0, 64, 32),
                      QStringLiteral("300000002"));
    const QList<Side::Expected> expected = side.ExpectedFor(c->Name);
    QCOMPARE(side.SendAndWait(20000), QStringLiteral("sent"));
    QCOMPARE(side.Host.LastTip(), T("tip_program_sent"));
    CheckReceived(card.LastCompletePlaybill(), expected);
    side.Links.CloseSerial();
}

// A multi-line text over TCP: the pages the card decodes are the pages the
// independent FreeType layout draws for the same runs.
void TestSendE2E::textArrivesAsTheOracleDraws()
{
    TextOracle oracle;
    QVERIFY2(oracle.Error().isEmpty(), qPrintable(oracle.Error()));
    // The three runs use the same sizes, colours and last two fields as the Content below: (2, 1),
    // (1, 2) and (0, 3). The oracle must split them into exactly two pages of height 32 and width
    // 96, the region's size.
    const QList<OracleRun> runs{OracleRun::Of(QStringLiteral("Sign"), 12, 0xFF0000, 2, 1),
                                OracleRun::Of(QString::fromUtf8("欢迎光临"), 12, 0xFFFF00, 1, 2),
                                OracleRun::Of(QStringLiteral("Open"), 12, 0xFFFFFF, 0, 3)};
    const QList<QImage> expected = oracle.Paged(runs, true, 0, 1, 0, 32, 96);
    QCOMPARE(expected.size(), 2);

    Side side;
    VirtualCard card(Profile());
    TFIXModem *c = side.ConnectOverTcp(card);
    QVERIFY(c);
    TProgram *page = side.Make.AddPage(c->Name, QStringLiteral("100000001"));
    TRegion *region = side.Make.AddRegion(page, QStringLiteral("200000001"), 0, 0, 96, 32);
    TFodder *text = side.Make.AddKind(region, QStringLiteral("300000001"), fkMultiText);
    text->Content = QStringLiteral("clRed^宋体^12^0^0^0^0^2^1^Sign>clYellow^宋体^12^0^0^0^0^1^2^")
                    + QString::fromUtf8("欢迎光临") + QStringLiteral(">clWhite^宋体^12^0^0^0^0^0^3^Open");
    // Display mode, vertical alignment, row span and y position are set to match the arguments
    // given to the oracle.
    text->DisplayMode = 1;
    text->VerAlign = 1;
    text->RowSpan = 0;
    text->YAxisPos = 0;
    QCOMPARE(side.SendAndWait(20000), QStringLiteral("sent"));
    const ReceivedPlaybill got = card.LastCompletePlaybill();
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), 1);
    const QList<QImage> &pages = got.Materials.at(0).Pages;
    QCOMPARE(pages.size(), expected.size());
    for (int i = 0; i < pages.size(); ++i)
        QVERIFY2(SamePixels(pages.at(i), expected.at(i)), qPrintable(QStringLiteral("page %1").arg(i + 1)));
    card.DisconnectFromServer();
}

namespace {

using Asks = QList<QPair<int, int>>;
using Entry = VirtualCard::TransferEntry;

// The card asks again for `asks` once material (or remote item) `after`
// has arrived whole.
void AskAgain(VirtualCard &card, int after, const Asks &asks)
{
    // Both fields are read by the card; the requests start once material number after is complete.
    card.Faults().AskAgainAfterMaterial = after;
    card.Faults().AskAgain = asks;
}

// Material and packet number of a logged frame (0, 0 when it is none).
QPair<int, int> FrameId(const QByteArray &frame)
{
    // Bytes that do not parse, including a request entry's empty Bytes, give (0, 0), which matches
    // none of the materials asked for as existing.
    const ContentFrame c = ContentFrame::Parse(frame);
    return c.ok() ? qMakePair(c.MaterialNo, c.PacketNo) : qMakePair(0, 0);
}

// The bus slices of (material, packet) as they first arrived, joined back
// into frames from slice 1 to the last.
QList<QByteArray> FirstSlicesOf(const QList<Entry> &log, int material, int packet)
{
    // Slice 1, or an entry of at most one slice, starts a fresh frame. When the last slice is in,
    // the joined bytes are returned only if they are the wanted material and packet. Example:
    // slices 1, 2 and 3 of 3 that join into (1, 1) come back as those three slices. Request
    // entries are skipped without breaking a frame.
    QList<QByteArray> slices;
    for (const Entry &e : log) {
        if (e.Bytes.isEmpty())
            continue;
        if (e.SliceNumber == 1 || e.SliceCount <= 1)
            slices.clear();
        slices.append(e.Bytes);
        if (e.SliceNumber >= e.SliceCount && FrameId(slices.join()) == qMakePair(material, packet))
            return slices;
    }
    return {};
}

} // namespace

void TestSendE2E::laterPacketsResent_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<Asks>("asks");
    QTest::addColumn<bool>("exists");
    for (int link : {int(LinkNetwork), int(LinkSerial), int(LinkRs485)}) {
        const char *name = link == LinkNetwork ? "tcp" : link == LinkSerial ? "serial" : "bus";
        // Asks are (material, packet): packets 2 and 3 of material 1 exist, while packet 99 and
        // material 0 do not.
        QTest::addRow("%s packet 2 then 3", name) << link << Asks{{1, 2}, {1, 3}} << true;
        QTest::addRow("%s packet that does not exist", name) << link << Asks{{1, 99}} << false;
        QTest::addRow("%s material that does not exist", name) << link << Asks{{0, 1}} << false;
    }
}

// A picture group of three packets then a time: once the pictures are
// whole the card asks for later packets again (bus: slices of the first
// packet). Every answer is byte-equal to what first came for that packet; a
// request for nothing that exists gets no packet of the pictures and the
// send goes on to its end.
void TestSendE2E::laterPacketsResent()
{
    QFETCH(int, link);
    QFETCH(Asks, asks);
    QFETCH(bool, exists);
    Side side;
    // Every row builds the bus, but Attach opens it only for RS-485.
    SerialBus bus(true);
    VirtualCard card(Profile());
    // Requests start once material 1, the picture group, has arrived whole.
    AskAgain(card, 1, asks);
    TFIXModem *c = side.Attach(link, card, bus, 5);
    QVERIFY(c);
    // Line and bus set the base interval; TCP keeps its default of 30.
    if (link != LinkNetwork)
        side.Send.SetBaseInterval(30);
    TProgram *page = side.Make.AddPage(c->Name, QStringLiteral("100000001"));
    TRegion *region = side.Make.AddRegion(page, QStringLiteral("200000001"), 0, 0, 128, 64);
    side.Make.AddKind(region, QStringLiteral("300000001"), fkPictureGroup)
        ->SetFileNames({side.Picture(128, 64), side.Picture(64, 64)});
    side.Make.AddTime(region, QStringLiteral("300000002"));
    const QList<Side::Expected> expected = side.ExpectedFor(c->Name);

    QCOMPARE(side.SendAndWait(60000), QStringLiteral("sent"));
    CheckReceived(card.LastCompletePlaybill(), expected);
    // The pictures must go out as exactly three data packets, so packets 2 and 3 exist and packet
    // 99 does not.
    QCOMPARE(card.LastCompletePlaybill().Materials.at(0).DataPacketCount, 3);

    const QList<Entry> &log = card.TransferLog();
    int requests = 0;
    // Entries with empty Bytes are the card's requests; AskedMaterial and AskedNumber say what was
    // asked for.
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!log.at(i).Bytes.isEmpty())
            continue;
        ++requests;
        const int m = log.at(i).AskedMaterial;
        const int n = log.at(i).AskedNumber;
        const QList<Entry> before = log.mid(0, i);
        // On the bus the asked number is a slice of packet 1. The answer must carry slice number n
        // and the same bytes as slice n of material m's packet 1 when it first arrived.
        if (link == LinkRs485) {
            // The envelope after a request is its answer.
            QVERIFY(i + 1 < log.size());
            const Entry &answer = log.at(i + 1);
            if (exists) {
                const QList<QByteArray> original = FirstSlicesOf(before, m, 1);
                QVERIFY(original.size() >= n);
                QCOMPARE(answer.SliceNumber, n);
                QCOMPARE(answer.Bytes, original.at(n - 1));
            } else {
                // The send goes on with the next item: the time, one slice.
                QCOMPARE(answer.SliceCount, 1);
                QCOMPARE(FrameId(answer.Bytes), qMakePair(2, 1));
            }
            continue;
        }
        // On a line the answer is the next frame of the material asked for.
        QByteArray original;
        // The reference is the first logged frame with the asked material and packet; it must
        // exist when the ask is for something real.
        for (const Entry &e : before)
            if (FrameId(e.Bytes) == qMakePair(m, n)) {
                original = e.Bytes;
                break;
            }
        QByteArray answer;
        // Only frames of material 1 are taken as answers, since only the picture group is asked
        // about. For a request of nothing, no later frame of material 1 may appear at all.
        for (qsizetype k = i + 1; k < log.size() && answer.isEmpty(); ++k)
            if (FrameId(log.at(k).Bytes).first == 1)
                answer = log.at(k).Bytes;
        if (exists) {
            QVERIFY(!original.isEmpty());
            QCOMPARE(answer, original);
        } else {
            QVERIFY2(answer.isEmpty(), "a packet of the pictures came in answer to a request for nothing");
        }
    }
    // Exactly one logged request per ask, so every ask was made once.
    QCOMPARE(requests, int(asks.size()));
    if (link == LinkNetwork)
        card.DisconnectFromServer();
    else
        side.Links.CloseSerial();
}

void TestSendE2E::busWithTwoCards()
{
    Side side;
    side.LinkHost.Mode = LinkRs485;
    side.Host.Rs485 = true;
    // SendAll sends to both bus cards in one action. The second card drops packet 2 of material 1
    // and so has to ask again.
    side.Host.SendAll = true;
    side.Host.Delay = 50;
    SerialBus bus(true);
    QVERIFY(bus.Open());
    bus.SetWriteGap(20);
    VirtualCard first(Profile());
    VirtualCard second(Profile(1));
    first.AttachToBus(&bus);
    second.AttachToBus(&bus);
    second.Faults().DropMaterialNo = 1;
    second.Faults().DropPacketNo = 2;
    side.Links.OpenSerial(CardLinks::SerialMode::Rs485, bus.DevicePath(), 115200);
    QVERIFY(side.Links.SerialOpen());
    QList<QList<Side::Expected>> expected;
    int n = 0;
    // Cards Bus1 and Bus2 get UIDs ending in their number; for Bus1 that is page 100000001, region
    // 200000001, pictures 300000001 and time 300000011.
    for (VirtualCard *vc : {&first, &second}) {
        const QString name = QStringLiteral("Bus%1").arg(++n);
        side.Make.AddCard(name, 1, 128, 64, 60, vc->Profile().InnerCodeText(), 58);
        side.AddNode(name);
        TProgram *page = side.Make.AddPage(name, QStringLiteral("10000000%1").arg(n));
        TRegion *region = side.Make.AddRegion(page, QStringLiteral("20000000%1").arg(n), 0, 0, 128, 64);
        side.Make.AddKind(region, QStringLiteral("30000000%1").arg(n), fkPictureGroup)
            ->SetFileNames({side.Picture(128, 64)});
        side.Make.AddTime(region, QStringLiteral("30000001%1").arg(n));
        expected.append(side.ExpectedFor(name));
    }
    QSignalSpy ended(&side.Send, &SendProcedure::SendEnded);
    side.Send.actSend();
    // Two ends within 40 s, with Bus1's first; both must be "sent".
    QTRY_VERIFY_WITH_TIMEOUT(ended.size() == 2, 40000);
    QCOMPARE(ended.at(0).at(0).toString(), QStringLiteral("Bus1"));
    QCOMPARE(SendProcedure::OutcomeName(ended.at(0).at(1).value<SendProcedure::Outcome>()), QStringLiteral("sent"));
    QCOMPARE(ended.at(1).at(0).toString(), QStringLiteral("Bus2"));
    QCOMPARE(SendProcedure::OutcomeName(ended.at(1).at(1).value<SendProcedure::Outcome>()), QStringLiteral("sent"));
    // The bus carries the schedule as text.
    QVERIFY(first.LastCompletePlaybill().ProgramPayload.startsWith("100000001,08:00-18:00."));
    CheckReceived(first.LastCompletePlaybill(), expected.at(0));
    CheckReceived(second.LastCompletePlaybill(), expected.at(1));
    // The second card's dropped packet must have been asked for again at least once.
    QVERIFY(second.LastCompletePlaybill().ResendRequests >= 1);
    // Both nodes must show image 3 after their sends.
    QCOMPARE(side.Host.Nodes.at(0).Image, 3);
    QCOMPARE(side.Host.Nodes.at(1).Image, 3);
    side.Links.CloseSerial();
}

// An animation (type ';', also the card's entry separator), an inner-code
// text, a queue number and a count-up go out with a picture: the card takes
// the program text and every material arrives whole.
void TestSendE2E::everyMaterialKindArrives()
{
    Side side;
    VirtualCard card(Profile());
    TFIXModem *c = side.ConnectOverTcp(card);
    QVERIFY(c);
    TProgram *page = side.Make.AddPage(c->Name, QStringLiteral("100000001"));
    TRegion *top = side.Make.AddRegion(page, QStringLiteral("200000001"), 0, 0, 64, 32);
    TRegion *bottom = side.Make.AddRegion(page, QStringLiteral("200000002"), 64, 0, 64, 32);
    TFodder *queue = side.Make.AddKind(top, QStringLiteral("300000001"), fkQueue);
    TFodder *movie = side.Make.AddKind(top, QStringLiteral("300000002"), fkAnimation);
    // A three-frame GIF from the test data; the card must decode it into three pages.
    movie->Content = QStringLiteral(SIGN_TEST_DATA_DIR "/render/three_frames.gif");
    TFodder *inner = side.Make.AddKind(bottom, QStringLiteral("300000003"), fkInnerCode);
    inner->Content = QString::fromUtf8("排队 Queue 12");
    side.Make.AddKind(bottom, QStringLiteral("300000004"), fkCountUp);
    TFodder *pics = side.Make.AddKind(bottom, QStringLiteral("300000005"), fkPictureGroup);
    pics->SetFileNames({side.Picture(64, 32)});
    QSignalSpy ended(&side.Send, &SendProcedure::SendEnded);
    QSignalSpy received(&card, &VirtualCard::PlaybillReceived);
    side.Send.actSend();
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 20000);
    QCOMPARE(SendProcedure::OutcomeName(ended.first().at(1).value<SendProcedure::Outcome>()),
             QStringLiteral("sent"));
    // The PlaybillReceived spy is checked after the send has ended, allowing 3 s more for the card
    // to finish.
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, 3000);
    const ReceivedPlaybill &playbill = card.LastCompletePlaybill();
    QVERIFY(playbill.IsComplete());
    QCOMPARE(playbill.Materials.size(), 5);
    // Materials arrive in the order they were added, top region first: queue, animation, inner
    // code, count-up, pictures.
    QCOMPARE(playbill.Materials.at(0).Entry.TypeCode, int(quint8(queue->TypeCode)));
    QCOMPARE(playbill.Materials.at(1).Entry.TypeCode, int(';'));
    QCOMPARE(playbill.Materials.at(1).Pages.size(), 3);
    QCOMPARE(playbill.Materials.at(2).Entry.TypeCode, int('7'));
    QCOMPARE(playbill.Materials.at(2).Text, QString::fromUtf8("排队 Queue 12"));
    QCOMPARE(playbill.Materials.at(3).Entry.TypeCode, int('4'));
    QCOMPARE(playbill.Materials.at(4).Pages.size(), 1);
}

namespace {

// A remote text program of two pages and three items; the second and third
// item are the two parts of a text of 3502 bytes cut at 3500.
void RemoteProgram(TProject &project)
{
    TProgram *a = project.AddRemotePage(QStringLiteral("Morning"), QStringLiteral("08:00"), QStringLiteral("12:00"));
    TProgram *b = project.AddRemotePage(QStringLiteral("Evening"), QStringLiteral("12:00"), QStringLiteral("18:00"));
    a->PageUID = QStringLiteral("100000001");
    b->PageUID = QStringLiteral("100000002");
    const QString prefix = QStringLiteral("Red^宋体^12^");
    // SplitLongItem gives the part to keep and the remainder. The received texts below show the
    // first part ending with the 1744 '中' and the remainder as "ab".
    const SplitItem split = SplitLongItem(prefix + QString(1744, u'中') + QStringLiteral("ab"));
    const QList<QPair<QString, QString>> items = {{a->PageUID, prefix + QStringLiteral("Hello")},
                                                  {a->PageUID, split.Content},
                                                  {b->PageUID, split.Remainder}};
    int n = 0;
    for (const auto &[page, content] : items) {
        TFodder f;
        f.FodderName = QStringLiteral("item%1").arg(++n);
        f.FodderUID = QStringLiteral("30000000%1").arg(n);
        f.TextPageUID = page;
        f.Kind = -1;
        f.TypeCode = 6;
        // Item 3 plays twice, which shows up as "300000003#2#" in the program payload.
        f.PlayTimes = n == 3 ? 2 : 1;
        f.DisplayMode = 1;
        f.DisplaySpeed = 2;
        f.StayTime = 3;
        f.FixedText = RemoteFixedText;
        f.Content = content;
        project.AddRemoteItem(f);
    }
}

} // namespace

// The remote text program reaches a virtual card on every link whole and in
// order, also when the card drops an item and asks for it again.
void TestSendE2E::remoteTextProgram_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("drop");
    for (const char *link : {"tcp", "serial", "rs485"}) {
        // Each link is run as is, and again with the card dropping item 2.
        QTest::addRow("%s", link) << QString::fromLatin1(link) << false;
        QTest::addRow("%s, item 2 dropped", link) << QString::fromLatin1(link) << true;
    }
}

void TestSendE2E::remoteTextProgram()
{
    QFETCH(QString, link);
    QFETCH(bool, drop);
    Side side;
    VirtualCard card(Profile());
    SerialBus bus(true);
    // "tcp" maps to LinkNetwork, "serial" to LinkSerial, and anything else, "rs485" here, to
    // LinkRs485.
    const int kind = link == QLatin1String("tcp") ? LinkNetwork : link == QLatin1String("serial") ? LinkSerial : LinkRs485;
    TFIXModem *c = side.Attach(kind, card, bus);
    QVERIFY(c);
    // The base interval is 30 on every link, TCP included.
    side.Send.SetBaseInterval(30);
    if (drop)
        card.Faults().DropMaterialNo = 2;
    RemoteProgram(side.Project);
    const RemoteProgramPlan plan =
        PlanRemoteProgram(side.Project, {QStringLiteral("100000001"), QStringLiteral("100000002")});
    QSignalSpy ended(&side.Send, &SendProcedure::SendEnded);
    QSignalSpy remote(&card, &VirtualCard::RemoteTextReceived);
    side.Send.SendRemoteText(c->Name, plan);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    QCOMPARE(SendProcedure::OutcomeName(ended.first().at(1).value<SendProcedure::Outcome>()), QStringLiteral("sent"));
    QCOMPARE(side.Host.LastTip(), T("tip_program_sent"));
    QTRY_COMPARE_WITH_TIMEOUT(remote.count(), 1, 3000);

    const std::shared_ptr<const ReceivedPlaybill> got = card.LastCompletePlaybill().RemoteText;
    QVERIFY(got);
    QVERIFY(got->IsComplete());
    // Pages are listed with their times and each item as uid#playtimes# plus a fixed field, with
    // ';' after each item. The second page starts with ',' and carries no page UID in the payload.
    QCOMPARE(got->ProgramPayload, QByteArray("100000001,08:00-12:00.300000001#1#071210141512;300000002#1#071210141512;"
                                             ",12:00-18:00.300000003#2#071210141512;"));
    QCOMPARE(got->Program.Pages.size(), 2);
    QCOMPARE(got->Materials.size(), 3);
    // Each text is a '#^'-separated header, then '#~' and the item's text without the "Red^宋体^12^"
    // prefix. Item 2 holds the 1744 '中' and item 3 the remaining "ab".
    const QStringList texts = {QStringLiteral("#^6#^1#^1#^1#~Hello"),
                               QStringLiteral("#^6#^1#^1#^1#~") + QString(1744, u'中'),
                               QStringLiteral("#^6#^1#^1#^1#~ab")};
    for (int i = 0; i < 3; ++i) {
        const ReceivedMaterial &m = got->Materials.at(i);
        QCOMPARE(m.Entry.FodderUID, QStringLiteral("30000000%1").arg(i + 1));
        QCOMPARE(m.Text, texts.at(i));
        QCOMPARE(m.DisplaySpeed, 2);
        QCOMPARE(m.StayTime, 3);
    }
    if (drop)
        QVERIFY(got->ResendRequests >= 1);
    // Nothing may remain queued for the card once the program is confirmed.
    QVERIFY(c->ContentQueue.isEmpty());
    if (link == QLatin1String("tcp"))
        card.DisconnectFromServer();
    else
        side.Links.CloseSerial();
}

void TestSendE2E::remoteItemsResent_data()
{
    QTest::addColumn<int>("link");
    QTest::addColumn<Asks>("asks");
    QTest::addColumn<bool>("exists");
    for (int link : {int(LinkNetwork), int(LinkSerial)}) {
        const char *name = link == LinkNetwork ? "tcp" : "serial";
        // Here asks are (item, packet): packet 1 of items 2 and 3 exists, while packet 9 of item 2
        // does not.
        QTest::addRow("%s items 2 then 3", name) << link << Asks{{2, 1}, {3, 1}} << true;
        QTest::addRow("%s packet that does not exist", name) << link << Asks{{2, 9}} << false;
    }
}

// Once the last remote text item is there the card asks for items 2 and 3
// again: each answer is the item's frame as it first came. A request for a
// packet no item has changes nothing and the program is confirmed.
void TestSendE2E::remoteItemsResent()
{
    QFETCH(int, link);
    QFETCH(Asks, asks);
    QFETCH(bool, exists);
    Side side;
    SerialBus bus(true);
    VirtualCard card(Profile());
    // Requests start once item 3, the last item, has arrived.
    AskAgain(card, 3, asks);
    TFIXModem *c = side.Attach(link, card, bus);
    QVERIFY(c);
    side.Send.SetBaseInterval(30);
    RemoteProgram(side.Project);
    const RemoteProgramPlan plan =
        PlanRemoteProgram(side.Project, {QStringLiteral("100000001"), QStringLiteral("100000002")});
    QSignalSpy ended(&side.Send, &SendProcedure::SendEnded);
    side.Send.SendRemoteText(c->Name, plan);
    QTRY_VERIFY_WITH_TIMEOUT(!ended.isEmpty(), 30000);
    QCOMPARE(SendProcedure::OutcomeName(ended.first().at(1).value<SendProcedure::Outcome>()), QStringLiteral("sent"));
    const std::shared_ptr<const ReceivedPlaybill> got = card.LastCompletePlaybill().RemoteText;
    QVERIFY(got);
    QVERIFY(got->IsComplete());

    const QList<Entry> &log = card.TransferLog();
    int requests = 0;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (!log.at(i).Bytes.isEmpty())
            continue;
        ++requests;
        const int m = log.at(i).AskedMaterial;
        // Remote text items are known by their identifier.
        auto itemNo = [](const QByteArray &frame) {
            const ContentFrame c = ContentFrame::Parse(frame);
            // The item number is the last digit of a remote frame's FodderUID, 300000001 to
            // 300000003. Frames that are not remote text, or do not parse, give 0.
            return c.ok() && c.RemoteText ? c.FodderUID.right(1).toInt() : 0;
        };
        QByteArray original;
        for (qsizetype k = 0; k < i && original.isEmpty(); ++k)
            if (itemNo(log.at(k).Bytes) == m)
                original = log.at(k).Bytes;
        // Even when the packet does not exist, the asked item itself does, so its first frame must
        // be found before the request.
        QVERIFY(!original.isEmpty());
        QList<int> after;
        for (qsizetype k = i + 1; k < log.size(); ++k)
            after.append(itemNo(log.at(k).Bytes));
        if (exists) {
            // The first frame after the request is the item asked for.
            QVERIFY(i + 1 < log.size());
            QCOMPARE(log.at(i + 1).Bytes, original);
        } else {
            // After a request for nothing, neither the asked item nor item 1 may be sent again.
            QVERIFY2(!after.contains(m) && !after.contains(1), "an item came in answer to a request for nothing");
        }
    }
    // Exactly one logged request per ask.
    QCOMPARE(requests, int(asks.size()));
    if (link == LinkNetwork)
        card.DisconnectFromServer();
    else
        side.Links.CloseSerial();
}

QTEST_MAIN(TestSendE2E)
#include "tst_sende2e.moc"

// A single-line text typed in the editor with real key events: the card
// receives one page per line the editor showed, drawn as the renderer draws
// the written content.
void TestSendE2E::typedTextArrivesAsEditorPages()
{
    Side side;
    VirtualCard card(Profile());
    TFIXModem *c = side.ConnectOverTcp(card);
    QVERIFY(c);
    const int W = 96;
    const int H = 32;
    TProgram *page = side.Make.AddPage(c->Name, QStringLiteral("3000001"));
    TRegion *region = side.Make.AddRegion(page, QStringLiteral("3000011"), 0, 0, W, H);
    TFodder *text = side.Make.AddKind(region, QStringLiteral("3000021"), fkSingleText);

    TfrmTxtEdit editor;
    // The editor starts from the material's current content with width W.
    editor.SetMaterial(false, W, text->Content, 0, 0, 0);
    editor.show();
    editor.rEditTxt()->setFocus();
    editor.cbFontSizeChange(QStringLiteral("12[16*16]"));
    typeText(editor.rEditTxt(), QStringLiteral("LED 显示屏"));
    // Yellow: full channels, which the card's colour planes keep exactly.
    editor.cmbFontColorChange(2);
    typeText(editor.rEditTxt(), QStringLiteral(" shows text 控制卡 lines"));
    // Lines are counted as the editor shows them, before it closes; there must be at least three.
    // The expected layout and the card's pages must both have one page per shown line.
    const QStringList shown = TRichTextCodec::VisualLines(*editor.rEditTxt()->document());
    QVERIFY(shown.size() >= 3);
    editor.done(QDialog::Accepted);
    // The content is read after the dialog has been accepted.
    text->Content = editor.Content();

    const QList<Side::Expected> expected = side.ExpectedFor(c->Name);
    QCOMPARE(expected.size(), 1);
    QCOMPARE(expected.first().Pages.size(), shown.size());
    QCOMPARE(side.SendAndWait(20000), QStringLiteral("sent"));
    CheckReceived(card.LastCompletePlaybill(), expected);
    QCOMPARE(card.LastCompletePlaybill().Materials.first().Pages.size(), shown.size());
    card.DisconnectFromServer();
}

// A table made in the table editor: the card receives the editor's pictures,
// each placed at the top left of the region on black.
void TestSendE2E::tableArrivesAsEditorPictures()
{
    Side side;
    VirtualCard card(Profile());
    TFIXModem *c = side.ConnectOverTcp(card);
    QVERIFY(c);
    const int W = 64;
    const int H = 32;
    TProgram *page = side.Make.AddPage(c->Name, QStringLiteral("4000001"));
    TRegion *region = side.Make.AddRegion(page, QStringLiteral("4000011"), 0, 0, W, H);
    TFodder *table = side.Make.AddKind(region, QStringLiteral("4000021"), fkTable);
    table->DisplayMode = 0;

    // Three rows of 16 and two columns of 32, white lines on blue, a
    // yellow cell and white text: full channels the colour planes keep.
    TfrmTblEdit editor;
    editor.SetMaterial(QString(), table->LineColor, table->LineWidth, table->DisplayMode, table->StayTime, W, H,
                       side.Dir.path());
    // Replaces the new-table dialog: it fills in 3 rows, row height 16 and column width 32, picks
    // the line and section colours by index and accepts.
    editor.RunNewTable = [](TfrmNewTbl &d) {
        d.edtRows()->setText(QStringLiteral("3"));
        d.edtRowHeight()->setText(QStringLiteral("16"));
        d.edtColWidth()->setText(QStringLiteral("32"));
        d.cmbLineColor()->setCurrentIndex(6);
        d.cmbSectionColor()->setCurrentIndex(4);
        return true;
    };
    editor.show();
    // Each Select followed by a colour change applies that colour to the selection: first a cell's
    // background, then the font colour of a block.
    editor.AdsGrid()->item(0, 0)->setText(QStringLiteral("12"));
    editor.Select(QRect(2, 2, 1, 1));
    editor.cbBkColorChange(3);
    editor.Select(QRect(1, 1, 2, 3));
    editor.cbFontColorChange(6);
    editor.done(QDialog::Accepted);
    // The editor's pictures are written under Dir. The material takes them with the editor's line
    // colour and width.
    const QStringList files = editor.PictureFiles();
    QCOMPARE(files.size(), 2);
    QVERIFY(files.at(0).endsWith(QStringLiteral("__i0.bmp")));
    QVERIFY(files.at(1).endsWith(QStringLiteral("__j1.bmp")));
    table->SetFileNames(files);
    table->LineColor = editor.LineColor();
    table->LineWidth = editor.LineWidth();

    QCOMPARE(side.SendAndWait(20000), QStringLiteral("sent"));
    const ReceivedPlaybill &got = card.LastCompletePlaybill();
    QVERIFY(got.IsComplete());
    QCOMPARE(got.Materials.size(), 1);
    const QList<QImage> &pages = got.Materials.first().Pages;
    QCOMPARE(pages.size(), 2);
    // Each received page must equal the editor's picture drawn at the top left of a black W x H
    // image, so any area the picture does not cover must arrive black.
    for (int i = 0; i < 2; ++i) {
        const QImage made(files.at(i));
        QImage expected(W, H, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter p(&expected);
        p.drawImage(0, 0, made);
        p.end();
        QVERIFY2(SamePixels(pages.at(i), expected), qPrintable(QStringLiteral("picture %1").arg(i)));
    }
    // The first page: white frame, a white "12" on blue, the yellow cell.
    const QImage &first = pages.first();
    // The probes are (0, 5) on the left frame line, (48, 24) inside the yellow cell and (48, 8) on
    // the blue background. Then the inside of the first cell, x 2 to 29 and y 2 to 13, must hold
    // more than 5 white pixels of the text "12".
    QCOMPARE(first.pixel(0, 5) & 0xFFFFFF, 0xFFFFFFu);
    QCOMPARE(first.pixel(48, 24) & 0xFFFFFF, 0xFFFF00u);
    QCOMPARE(first.pixel(48, 8) & 0xFFFFFF, 0x0000FFu);
    int white = 0;
    for (int y = 2; y < 14; ++y)
        for (int x = 2; x < 30; ++x)
            white += (first.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    QVERIFY(white > 5);
    card.DisconnectFromServer();
}
