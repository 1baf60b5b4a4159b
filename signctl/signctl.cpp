/*
 * Runs one signctl command without a window. Run parses the options and the optional program
 * folder, and Prepare builds the card links, upload conversation and send service. RunSend,
 * RunCommand or RunCards then opens the link, finds the card and acts on it. Every wait goes
 * through WaitUntil, whose nested event loop keeps socket, serial and timer signals flowing.
 * Serial replies reach m_project.Cards through OnSerialBurst, and the paths after Prepare end in
 * Finish, which prints the message and JSON result and returns the exit code. Abort only sets a
 * flag that the waits check.
 */
#include "signctl/signctl.h"

#include "common/base/singleinstance.h"
#include "signctl/countingsendlink.h"
#include "signctl/ctlexit.h"
#include "signctl/linereplies.h"
#include "signctl/paramsreport.h"
#include "signctl/programload.h"
#include "signctl/sendoutcome.h"
#include "signctl/progressreport.h"
#include "signctl/textplaybill.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/codec/cardidentity.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/comm/codec/linkencoding.h"
#include "signstudio/comm/send/programtext.h"
#include "signstudio/comm/send/sendwiring.h"
#include "signstudio/comm/seriallink.h"
#include "signstudio/comm/linkinterface.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/programfile.h"
#include "signstudio/model/region.h"
#include "signstudio/render/convertforsend.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTimer>

namespace {

QString Msg(const QString &key)
{
    return LangText(TextKind::Messages, key);
}

// Maps --colour planes to a colour code: 3 gives 58, 2 gives 57, and 1 or anything else gives 56,
// the code also used for cards taken from a program folder.
int ColourCodeOfPlanes(int planes)
{
    return planes == 3 ? 58 : planes == 2 ? 57 : 56;
}

// Tries to take the named single-instance lock; failing to take it is read as signstudio running.
// Used only to word a port error.
bool SignstudioRunning()
{
    SingleInstance probe(QStringLiteral("hkOneCopy"));
    return !probe.TryAcquire();
}

} // namespace

// m_clock starts here, so "seconds" in the result counts from construction.
SignCtl::SignCtl(QTextStream &out, QTextStream &err, bool terminal, QObject *parent)
    : QObject(parent), m_out(out), m_err(err), m_terminal(terminal)
{
    m_clock.start();
}

// m_service and m_conversation were built on *m_links, so they are reset before the links.
SignCtl::~SignCtl()
{
    // The send goes before the links it writes to.
    m_send = nullptr;
    m_service.reset();
    m_conversation.reset();
    m_links.reset();
}

// Only sets the flag. Each WaitUntil sees it within its 2 ms poll and returns, and the send and
// identify loops then stop.
void SignCtl::Abort()
{
    m_aborted = true;
}

QString SignCtl::HelpText()
{
    return QStringLiteral(
        "signctl - send playbills and commands to LED control cards, without a window\n"
        "\n"
        "Usage:\n"
        "  signctl send PROGRAM_FILE --card CARD --link LINK [options]\n"
        "  signctl send --text TEXT --card CARD --link LINK [text options]\n"
        "  signctl send --program-dir DIR --card NAME --link LINK\n"
        "  signctl play|stop|clock|params --card CARD --link LINK\n"
        "  signctl cards --link tcp:[ADDR:]PORT|serial:DEVICE[:BAUD] [--wait S]\n"
        "  signctl serve --link LINK [--card CODE ...] [--link LINK ...] [--http [ADDR:]PORT]\n"
        "                [--token-file FILE] [--settings FILE]    (see signctl serve --help)\n"
        "\n"
        "Commands:\n"
        "  send     convert the playbill for the card and send it as signstudio does\n"
        "           (pacing, confirmations, resend requests, exceptions, watchdog)\n"
        "  play     start playing           stop    stop playing\n"
        "  clock    set the card's clock to this computer's local time\n"
        "  params   read the screen parameters (size, colour, scan, brightness, ...)\n"
        "  cards    list the cards that connect (tcp) or answer (serial) within --wait\n"
        "  serve    keep running as a local HTTP API that holds the card links\n"
        "\n"
        "Links (--link):\n"
        "  tcp:[ADDR:]PORT        listen as the card server (all IPv4 addresses unless\n"
        "                         ADDR) and wait for the card to connect and register\n"
        "  serial:DEVICE[:BAUD]   one card on an RS-232 line (e.g. serial:/dev/ttyUSB0:115200)\n"
        "  rs485:DEVICE[:BAUD]    a card on an RS-485 bus, addressed by its inner code\n"
        "  BAUD is 9600 (default), 19200, 38400, 57600 or 115200.\n"
        "\n"
        "Options:\n"
        "  --card CARD            the card's inner code (eight numbers joined by '_', e.g.\n"
        "                         1_2_3_4_5_6_7_8) or, with --program-dir, its name\n"
        "  --program-dir DIR      a signstudio program folder: the cards, their program\n"
        "                         files and NetDelayTime come from DIR/SetCfg.ini\n"
        "  --wait SECONDS         how long to wait for the card to connect (tcp; default 60)\n"
        "                         or to list cards (cards); a card on a line or a bus gets\n"
        "                         3 s (at most --wait) to answer its identify frame\n"
        "  --width W --height H   screen of a serial or bus card that does not answer its\n"
        "  --colour 1|2|3         identify frame (single, double, full colour; default 1)\n"
        "  --net-delay MS         pause added after every item (default: NetDelayTime or 100)\n"
        "  --json                 print one result object on standard output\n"
        "  -h, --help             this text\n"
        "\n"
        "Text options (send --text):\n"
        "  --text-colour C        red (default), green, yellow, blue, purple, aqua, white or 1..7\n"
        "  --text-size PT         font size in points (default 12)\n"
        "  --effect N             display effect 0..16 (0 self-adapting, 1 move right to left\n"
        "                         (default), 2 left to right, 3 bottom to top, 4 top to bottom,\n"
        "                         9 immediately, 14 flash, ...)\n"
        "  --stay N               stay time in units of 5 seconds, 0..255 (default 1)\n"
        "  The text is one page with one full-screen region and one single-line text.\n"
        "\n"
        "Output:\n"
        "  Progress goes to standard error (a bar on a terminal, plain lines otherwise).\n"
        "  With --json one object goes to standard output: card, link, materials, items,\n"
        "  bytes, seconds, outcome (sent, exception, failed, watchdog, refused, ...) and\n"
        "  message (cards prints an array of cards, params the parameter values).\n"
        "\n"
        "Exit codes:\n"
        "  0  done: the card confirmed the whole playbill, or the command was written\n"
        "  2  usage: bad or missing arguments\n"
        "  3  card not found, or not connected (not answering) in time\n"
        "  4  refused by the card or reported as an exception (also: firmware below 52,\n"
        "     illegal inner code)\n"
        "  5  conversion failure: the program file or a material cannot be converted\n"
        "     (the file and the material are named)\n"
        "  6  link failure: port in use (signstudio may hold it), device missing, or the\n"
        "     line went silent or was lost during the transfer\n"
        "\n"
        "Examples:\n"
        "  signctl send --text \"Open 9:00-18:00\" --card 1_2_3_4_5_6_7_8 --link tcp:8900 --wait 120\n"
        "  signctl send prices.prg --card 1_2_3_4_5_6_7_8 --link serial:/dev/ttyUSB0:115200 --json\n"
        "  signctl send --program-dir ~/signstudio --card \"Front door\" --link tcp:8900\n"
        "  signctl clock --card 0_0_0_0_0_0_0_1 --link rs485:/dev/ttyUSB0:9600\n");
}

// ---------------------------------------------------------------- helpers

bool SignCtl::WaitUntil(const std::function<bool()> &done, int ms)
{
    // A condition that already holds returns at once, without running an event loop.
    if (done())
        return true;
    // The nested loop lets sockets, serial ports and timers deliver while the caller waits. It
    // quits on the limit timer, on abort, or once done() turns true, checked every 2 ms.
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QTimer poll;
    poll.setInterval(2);
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_aborted || done())
            loop.quit();
    });
    limit.start(ms);
    poll.start();
    loop.exec();
    // The result is done() itself, so a timeout or abort returns false unless the condition became
    // true just then.
    return done();
}

// Turns an exit code into the outcome name of the result; ExitLink and any other code become
// "link_failed".
int SignCtl::Fail(int code, const QString &message)
{
    QString outcome;
    switch (code) {
    case ExitUsage: outcome = QStringLiteral("usage"); break;
    case ExitNoCard: outcome = QStringLiteral("not_connected"); break;
    case ExitRefused: outcome = QStringLiteral("refused"); break;
    case ExitConversion: outcome = QStringLiteral("conversion_failed"); break;
    default: outcome = QStringLiteral("link_failed"); break;
    }
    return Finish(code, outcome, message);
}

// Ends the progress display before anything is written. Failures always go to standard error. With
// --json, one compact object with outcome, message, exit and seconds goes to standard output;
// otherwise a success prints its message only when it is not empty.
int SignCtl::Finish(int code, const QString &outcome, const QString &message)
{
    if (m_progress)
        m_progress->Finish();
    if (code != ExitDone)
        m_err << "signctl: " << message << Qt::endl;
    m_result.insert(QStringLiteral("outcome"), outcome);
    m_result.insert(QStringLiteral("message"), message);
    m_result.insert(QStringLiteral("exit"), code);
    m_result.insert(QStringLiteral("seconds"), double(m_clock.elapsed()) / 1000.0);
    if (m_opt.Json)
        m_out << QJsonDocument(m_result).toJson(QJsonDocument::Compact) << Qt::endl;
    else if (code == ExitDone && !message.isEmpty())
        m_out << message << Qt::endl;
    return code;
}

// With a program-folder card, the inner code from SetCfg.ini is shown; otherwise the --card text
// as given.
QString SignCtl::CardMatchText() const
{
    return m_stored ? m_stored->Line.InnerCode : m_opt.Card;
}

// A program-folder card is matched by name only; otherwise --card may be either the inner code or
// the name.
bool SignCtl::Matches(const TFIXModem *card) const
{
    if (!card)
        return false;
    if (m_stored)
        return card->Name == m_stored->Name;
    return card->InnerCode == m_opt.Card || card->Name == m_opt.Card;
}

// ---------------------------------------------------------------- run

int SignCtl::Run(const QStringList &arguments)
{
    SetLanguage(true, 2);
    QString error;
    if (!CtlOptions::Parse(arguments, &m_opt, &error)) {
        // Parsing stopped early, so the raw arguments decide whether the usage error is printed as
        // JSON.
        m_opt.Json = arguments.contains(QStringLiteral("--json"));
        return Fail(ExitUsage, error);
    }
    // Help is printed before anything is loaded or opened.
    if (m_opt.What == CtlOptions::Command::Help) {
        m_out << HelpText() << Qt::flush;
        return ExitDone;
    }
    m_result.insert(QStringLiteral("link"), m_opt.Link.Text());
    if (!m_opt.Card.isEmpty())
        m_result.insert(QStringLiteral("card"), m_opt.Card);
    if (!m_opt.ProgramDir.isEmpty()) {
        if (!m_dir.Load(m_opt.ProgramDir, &error))
            return Fail(ExitUsage, error);
        m_haveDir = true;
        if (!m_opt.Card.isEmpty()) {
            m_stored = m_dir.Find(m_opt.Card);
            if (!m_stored)
                return Fail(ExitNoCard, QStringLiteral("no card \"%1\" in %2SetCfg.ini").arg(m_opt.Card, m_dir.Folder()));
            // A plain serial line holds one card and may do without an inner code; tcp and rs485
            // address cards by their code.
            if (m_opt.Link.Kind != LinkSerial && !InnerCode::FromText(m_stored->Line.InnerCode))
                return Fail(ExitNoCard, QStringLiteral("card \"%1\" has no usable inner code in SetCfg.ini (\"%2\")")
                                            .arg(m_stored->Name, m_stored->Line.InnerCode));
        }
    } else if (!m_opt.Card.isEmpty() && m_opt.Link.Kind != LinkSerial && !InnerCode::FromText(m_opt.Card)) {
        // Without a program folder, names cannot be looked up, so on tcp and rs485 --card must be
        // an inner code.
        return Fail(ExitUsage, QStringLiteral("--card \"%1\" is not an inner code (eight numbers joined by '_'); "
                                              "card names need --program-dir")
                                   .arg(m_opt.Card));
    }
    // Runs for every command once options are checked, before any link is opened.
    Prepare();
    switch (m_opt.What) {
    case CtlOptions::Command::Send: return RunSend();
    case CtlOptions::Command::Cards: return RunCards();
    default: return RunCommand();
    }
}

// Builds the objects in dependency order: links on the project cards and host, the conversation on
// the links, the counting link on the links, and the send service on all of them. It must run
// before OpenLink, since every later step uses m_links and m_send.
void SignCtl::Prepare()
{
    m_progress = std::make_unique<ProgressReport>(m_err, m_terminal);
    m_host.Mode = m_opt.Link.Kind;
    // --net-delay wins when given as 0 or more; else NetDelayTime of the program folder; else 100.
    // With no folder and no option, the delay is 100 ms.
    m_host.Delay = m_opt.NetDelayMs >= 0 ? m_opt.NetDelayMs : m_haveDir ? m_dir.Settings().NetDelayTime : 100;
    // PollTime of the program folder, else 30.
    m_host.Poll = m_haveDir ? m_dir.Settings().PollTime : 30;
    m_host.OnTip = [this](const QString &text) { m_progress->Tip(text); };
    m_host.OnProgress = [this](int pos, int max, bool visible) { m_progress->Progress(pos, max, visible); };
    if (m_haveDir)
        m_project.SetProgramFolder(m_dir.Folder());
    m_project.SetTextSource([](const QString &key) { return Msg(key); });

    m_links = std::make_unique<CardLinks>(m_project.Cards, m_host);
    // The serial port and the server open at once: the fixed waits of the
    // window's start-up are not needed here.
    m_links->Defer = [](int, std::function<void()> then) { then(); };
    // qobject_cast is null unless the serial link is a SerialLink, and only then is early delivery
    // switched on.
    if (auto *serial = qobject_cast<SerialLink *>(m_links->Serial()))
        serial->SetEarlyDelivery(true);
    m_conversation = std::make_unique<UploadConversation>(m_project.Cards, m_host, *m_links);
    m_sendLink = std::make_unique<CountingSendLink>(*m_links);
    // The window's send with its one serial dispatcher, writing through the
    // byte-counting link.
    m_service = std::make_unique<SendService>(m_project, *m_links, *m_conversation, m_host, m_sendLink.get());
    m_send = &m_service->Send;
    // Every message key the send looks up is kept in m_lastKey, and RunSend turns the last one
    // into the outcome message.
    m_send->Text = [this](const QString &key) {
        m_lastKey = key;
        return Msg(key);
    };
    // Serial bytes go to OnSerialBurst for identities and parameter blocks. A block read by the
    // conversation also lands in m_params, where RunCommand waits for it.
    connect(m_links.get(), &CardLinks::SerialReceived, this, &SignCtl::OnSerialBurst);
    connect(m_conversation.get(), &UploadConversation::ParamsRead, this,
            [this](const QString &, const QByteArray &block) { m_params = block; });
}

// Returns 0 when the link is open; otherwise the exit code from Fail, which the callers return at
// once.
int SignCtl::OpenLink()
{
    const LinkTarget &link = m_opt.Link;
    if (link.Kind == LinkNetwork) {
        m_links->ListenAddress = link.Address;
        m_links->OpenServer(link.Port);
        // Gives the server up to 2 s to report through the host's events before its state is
        // checked.
        WaitUntil([this] { return !m_host.Events.isEmpty(); }, 2000);
        if (m_links->ServerActive())
            return 0;
        QString message = QStringLiteral("cannot listen on %1: %2").arg(link.Text(), m_links->Server().ErrorText());
        // The hint names the likely holder of the port: a running signstudio, or some other
        // program.
        if (SignstudioRunning())
            message += QStringLiteral(" (signstudio is running and holds the card server port: close it, or "
                                      "give signctl another port that the cards are set to)");
        else
            message += QStringLiteral(" (another program uses the port)");
        return Fail(ExitLink, message);
    }
    bool finished = false;
    bool opened = false;
    // The lambda writes these locals by reference, so the connection is cut before they go out of
    // scope.
    const auto connection = connect(m_links.get(), &CardLinks::SerialOpenFinished, this, [&](bool ok) {
        finished = true;
        opened = ok;
    });
    m_links->OpenSerial(link.Kind == LinkRs485 ? CardLinks::SerialMode::Rs485 : CardLinks::SerialMode::Rs232,
                        link.Device, link.Baud);
    // If the open does not finish within 2 s, opened stays false and the open counts as failed.
    WaitUntil([&finished] { return finished; }, 2000);
    disconnect(connection);
    if (opened)
        return 0;
    const QString why = m_links->Serial()->ErrorText();
    // A device path that does not exist adds "(no such device)" to the error.
    const QString hint = QFileInfo::exists(link.Device) ? QString() : QStringLiteral(" (no such device)");
    return Fail(ExitLink, QStringLiteral("cannot open %1: %2%3").arg(link.Device, why.isEmpty() ? QStringLiteral("open failed") : why, hint));
}

// Adds the one card of a line or bus. Values come from SetCfg.ini when the card is stored there,
// and --width and --height override the stored size when given. A --card that is an inner code
// becomes the card's code; otherwise the code stays unset until the card answers. On failure,
// *code holds the exit code and nullptr is returned.
TFIXModem *SignCtl::AddLineCard(int *code)
{
    QString name = m_opt.Card;
    QString inner = QString::fromLatin1(kUnsetInnerCode);
    int width = m_opt.Width;
    int height = m_opt.Height;
    int version = -1;
    if (m_stored) {
        name = m_stored->Name;
        inner = m_stored->Line.InnerCode;
        if (width <= 0) {
            width = m_stored->Line.Width;
            height = m_stored->Line.Height;
        }
        version = m_stored->Line.Version.toInt();
    } else if (InnerCode::FromText(m_opt.Card)) {
        inner = m_opt.Card;
    }
    if (m_opt.Link.Kind == LinkRs485 && !InnerCode::FromText(inner)) {
        *code = Fail(ExitUsage, QStringLiteral("a card on an RS-485 bus is addressed by its inner code: --card CODE"));
        return nullptr;
    }
    // With no size known, the card starts as 256 x 128 until its identity answer or the options
    // replace it. Its number is one past the cards already present.
    auto card = TFIXModem::Create(m_opt.Link.Kind, name, QString(), QString(), inner, QString(), QString(),
                                  m_project.Cards.Count() + 1, width > 0 ? width : 256, height > 0 ? height : 128,
                                  ColourCodeOfPlanes(m_opt.ColourPlanes), version, 5, 8);
    TFIXModem *added = m_project.Cards.Append(std::move(card));
    m_host.AddCardNode(added);
    return added;
}

void SignCtl::WriteIdentify(TFIXModem *card)
{
    // On a plain line the links send the identify frame themselves. On a bus the frame is wrapped
    // for the card's inner code, so only that card answers.
    if (m_opt.Link.Kind == LinkSerial) {
        m_links->SendIdentify(LinkSerial);
        return;
    }
    const CodecResult<QByteArray> enveloped = EncodeForLink(BuildIdentifyFrame(NewPacketId()), LinkRs485, card->InnerCode);
    if (enveloped && m_links->SerialOpen())
        m_links->Serial()->Write(enveloped.Value);
}

void SignCtl::OnSerialBurst(const QByteArray &bytes)
{
    // Splits a burst into replies; a reply that is not an identity is a parameter block and is
    // kept for RunCommand.
    for (const LineReplies::Reply &reply : LineReplies::Read(bytes)) {
        if (!reply.IsIdentity) {
            m_params = reply.Params;
            continue;
        }
        const CardIdentity &id = reply.Identity;
        TFIXModem *card = nullptr;
        // On a plain line every card matches and the last in the list wins; on a bus only the card
        // whose code equals the answer's code is updated.
        for (const auto &c : m_project.Cards) {
            // A bus card answers for its own code; a line has one card.
            if (!reply.Envelope || c->InnerCode == id.Code.Text())
                card = c.get();
        }
        if (!card)
            continue;
        card->ApplyIdentity(id, reply.Envelope ? LinkRs485 : LinkSerial);
        // The card takes the code it answered with, so a line card added with an unset code learns
        // its code here.
        card->InnerCode = id.Code.Text();
        card->Online = true;
        m_host.SetCardNodeImage(card->Name, ciOnline);
        // The send's base interval is 15 times the answer's pace digit; digit 4 gives 60.
        m_send->SetBaseInterval(id.PaceDigit * 15);
        m_identified = true;
    }
}

// IdentifyWaitMs, cut down to --wait: --wait 1 gives at most 1000 ms.
int SignCtl::IdentifyLimitMs() const
{
    return qMin(m_opt.WaitSeconds * 1000, IdentifyWaitMs);
}

bool SignCtl::AwaitIdentity(TFIXModem *card)
{
    const int limit = IdentifyLimitMs();
    QElapsedTimer waited;
    waited.start();
    // Opening a plain line has sent the first identify frame already; two
    // at once would come back as one burst of two answers.
    bool sent = m_opt.Link.Kind == LinkSerial;
    // Repeats the identify frame every IdentifyRepeatMs until the card answers, the run is aborted
    // or the limit passes; each wait is cut to the time left.
    while (!m_identified && !m_aborted && waited.elapsed() < limit) {
        if (!sent)
            WriteIdentify(card);
        sent = false;
        WaitUntil([this] { return m_identified; }, int(qMin<qint64>(IdentifyRepeatMs, limit - waited.elapsed())));
    }
    return m_identified;
}

// Returns the card to talk to, online and selected, or nullptr with *code set. On tcp it waits for
// the card to connect and register; on a line or bus it adds the card and asks it to identify.
TFIXModem *SignCtl::WaitForCard(int *code)
{
    if (m_opt.Link.Kind == LinkNetwork) {
        // A card from SetCfg.ini is added ahead of time, so Matches finds it by name once it
        // connects and goes online.
        if (m_stored) {
            auto card = TFIXModem::Create(LinkNetwork, m_stored->Name, QString(), m_stored->Line.IpAddress,
                                          m_stored->Line.InnerCode, m_stored->Line.MacAddress, QString(),
                                          m_project.Cards.Count() + 1, m_stored->Line.Width, m_stored->Line.Height,
                                          56, m_stored->Line.Version.toInt(), 5, 8);
            m_host.AddCardNode(m_project.Cards.Append(std::move(card)));
        }
        m_progress->Tip(QStringLiteral("waiting up to %1 s for card %2 on %3")
                            .arg(m_opt.WaitSeconds).arg(CardMatchText(), m_opt.Link.Text()));
        TFIXModem *found = nullptr;
        // The card must be online and hold a socket; when several match, the last in the list is
        // taken.
        WaitUntil([&] {
            for (const auto &card : m_project.Cards)
                if (Matches(card.get()) && card->Online && card->Socket)
                    found = card.get();
            return found != nullptr;
        }, m_opt.WaitSeconds * 1000);
        // An abort and a timeout both end with ExitNoCard, but with different messages.
        if (!found && m_aborted) {
            *code = Fail(ExitNoCard, QStringLiteral("interrupted while waiting for card %1").arg(CardMatchText()));
            return nullptr;
        }
        if (!found) {
            *code = Fail(ExitNoCard, QStringLiteral("card %1 did not connect to %2 within %3 s")
                                         .arg(CardMatchText(), m_opt.Link.Text()).arg(m_opt.WaitSeconds));
            return nullptr;
        }
        m_host.SelectCard(found->Name);
        return found;
    }
    TFIXModem *card = AddLineCard(code);
    if (!card)
        return nullptr;
    const int limit = IdentifyLimitMs();
    if (!AwaitIdentity(card)) {
        if (m_opt.Width <= 0) {
            *code = Fail(ExitNoCard, QStringLiteral("card %1 did not answer its identify frame on %2 within %3 s "
                                                    "(give --width, --height and --colour to send to a card that "
                                                    "does not answer)")
                                         .arg(CardMatchText(), m_opt.Link.Device).arg(limit / 1000.0));
            return nullptr;
        }
        // The operator vouches for the card: its screen comes from the options.
        m_progress->Tip(QStringLiteral("card did not answer its identify frame: using %1 x %2 from the options")
                            .arg(m_opt.Width).arg(m_opt.Height));
        card->ScreenWidth = m_opt.Width;
        card->ScreenHeight = m_opt.Height;
        card->ColourCode = ColourCodeOfPlanes(m_opt.ColourPlanes);
        // A card that never answered has no real version, so it is raised to
        // SendProcedure::MinFirmware.
        if (card->FirmwareVersion < SendProcedure::MinFirmware)
            card->FirmwareVersion = SendProcedure::MinFirmware;
        card->Online = true;
        m_host.SetCardNodeImage(card->Name, ciOnline);
    }
    m_links->CurrentCardName = card->Name;
    m_host.SelectCard(card->Name);
    return card;
}

// ---------------------------------------------------------------- send

int SignCtl::BuildPlaybill(TFIXModem *card)
{
    // Returns 0 when the project holds a playbill for the card, else the exit code from Fail. For
    // --text, a refusal counts as ExitRefused when the card side caused it, otherwise as
    // ExitConversion.
    if (m_opt.HasText) {
        TextPlaybill text;
        text.Text = m_opt.Text;
        text.Colour = m_opt.TextColour;
        text.Size = m_opt.TextSize;
        text.Effect = m_opt.Effect;
        text.Stay = m_opt.Stay;
        QString refusal;
        if (text.Build(m_project, card->Name, &refusal))
            return 0;
        bool byCard = false;
        const QString message = TextPlaybill::RefusalText(refusal, &byCard);
        return Fail(byCard ? ExitRefused : ExitConversion, message);
    }
    const ProgramFile::TLoadResult loaded = ProgramFile::LoadFile(m_project, card->Name, m_programFile);
    // Missing picture files are only reported; the material is sent without them.
    for (const QString &missing : loaded.missingFiles)
        m_progress->Tip(QStringLiteral("%1: picture file %2 does not exist; the material goes without it")
                            .arg(m_programFile, missing));
    if (const QString problem = ProgramLoadProblem(m_project, *card, loaded, m_programFile); !problem.isEmpty())
        return Fail(ExitConversion, problem);
    return 0;
}

// Converts a copy of each planned material, so the project stays unchanged, and reports the first
// failure with its page, region and file. If every material converts, the generic empty-send text
// is returned with its source. Colour code 56 is used when the card is not found.
QString SignCtl::ConversionDiagnosis(const QString &cardName) const
{
    const TFIXModem *card = m_project.FindCard(cardName);
    const QString source = m_opt.HasText ? QStringLiteral("--text") : m_programFile;
    for (const SendMaterial &m : PlanProgram(m_project, cardName).Materials) {
        TFodder copy = *m.Fodder;
        const ConvertResult r = ConvertForSend(copy, m.Region->Width, m.Region->Height, card ? card->ColourCode : 56);
        if (r.Ok)
            continue;
        QString text = QStringLiteral("%1: material \"%2\" (page \"%3\", region \"%4\") cannot be converted: %5")
                           .arg(source, m.Fodder->FodderName, m.Fodder->PageName, m.Fodder->RegionName, r.Error);
        if (!r.FileName.isEmpty())
            text += QStringLiteral(" [%1]").arg(r.FileName);
        return text;
    }
    return QStringLiteral("%1: %2").arg(source, Msg(QStringLiteral("warn_material_empty_send")));
}

namespace {

// Maps outcome names to exit codes; any name not listed, such as "exception" or "refused", gives
// ExitRefused.
int exitCodeOf(const QString &outcomeName)
{
    if (outcomeName == QLatin1String("sent"))
        return ExitDone;
    if (outcomeName == QLatin1String("conversion_failed"))
        return ExitConversion;
    if (outcomeName == QLatin1String("not_connected"))
        return ExitNoCard;
    if (outcomeName == QLatin1String("failed") || outcomeName == QLatin1String("watchdog"))
        return ExitLink;
    return ExitRefused; // exception, refused
}

} // namespace

// The program file comes from the argument, else from SetCfg.ini. It is checked before the link
// opens, so a missing file fails without waiting for a card.
int SignCtl::RunSend()
{
    if (m_opt.HasText) {
        m_programFile.clear();
    } else {
        m_programFile = m_opt.ProgramFile;
        if (m_programFile.isEmpty() && m_stored)
            m_programFile = m_stored->Line.ProgramFile;
        if (m_programFile.isEmpty())
            return Fail(ExitConversion, QStringLiteral("card \"%1\" has no program file in %2SetCfg.ini")
                                            .arg(m_opt.Card, m_dir.Folder()));
        const QFileInfo info(m_programFile);
        if (!info.isFile() || !info.isReadable())
            return Fail(ExitConversion, QStringLiteral("program file %1 does not exist or cannot be read").arg(m_programFile));
        m_result.insert(QStringLiteral("file"), m_programFile);
    }
    if (const int code = OpenLink())
        return code;
    int code = 0;
    TFIXModem *card = WaitForCard(&code);
    if (!card)
        return code;
    m_result.insert(QStringLiteral("card"), card->Name);
    m_result.insert(QStringLiteral("inner_code"), card->InnerCode);
    if (const int built = BuildPlaybill(card))
        return built;
    const int materials = int(PlanProgram(m_project, card->Name).Materials.size());
    m_result.insert(QStringLiteral("materials"), materials);

    bool ended = false;
    bool watchdog = false;
    SendProcedure::Outcome outcome = SendProcedure::Outcome::Failed;
    int items = 0;
    // items keeps the largest content queue seen at any program write, as the number of items
    // sent.
    const QMetaObject::Connection written = connect(m_send, &SendProcedure::ProgramWritten, this, [&, card] {
        items = qMax(items, int(card->ContentQueue.size()));
    });
    // A watchdog outcome does not end the send; the loop below decides whether the card still
    // answers.
    const QMetaObject::Connection endings = connect(m_send, &SendProcedure::SendEnded, this,
                                                    [&](const QString &, SendProcedure::Outcome o) {
        outcome = o;
        if (o == SendProcedure::Outcome::Watchdog) {
            watchdog = true;
            return;
        }
        ended = true;
    });
    m_send->actSend();
    QElapsedTimer sending;
    sending.start();
    // Waits for the end in steps of at most 60 s within SendLimitMs; an abort ends the wait
    // through WaitUntil.
    while (!ended && !m_aborted && sending.elapsed() < SendLimitMs) {
        if (watchdog) {
            // The procedure wrote the program frame once more: a card that
            // answers now still gets its playbill.
            // A transfer that moves on after it is waited for as usual.
            watchdog = false;
            const int writes = m_sendLink->Writes();
            // Stops when the grace time passes with no end, no new watchdog, and at most one write
            // more than before, the resent program frame, so the card stayed silent. With 40
            // writes before, 41 after stops; 45 after means the transfer moved on, and waiting
            // continues.
            if (!WaitUntil([&] { return ended; }, WatchdogGraceMs) && !watchdog && m_sendLink->Writes() <= writes + 1)
                break;
            continue;
        }
        WaitUntil([&] { return ended || watchdog; }, int(qMin<qint64>(60000, SendLimitMs - sending.elapsed())));
    }
    disconnect(written);
    disconnect(endings);
    m_result.insert(QStringLiteral("items"), items);
    m_result.insert(QStringLiteral("bytes"), double(m_sendLink->Bytes()));
    // A loop left by abort or by the time limit counts as failed, unless the last outcome was a
    // watchdog, which keeps its own name.
    if (!ended && outcome != SendProcedure::Outcome::Watchdog) {
        outcome = SendProcedure::Outcome::Failed;
        m_lastKey = QStringLiteral("warn_program_send_failed");
    }
    SendOutcome result = SendOutcome::Of(outcome, m_lastKey);
    const int exitCode = exitCodeOf(result.Name);
    // An empty-material failure gets a diagnosis naming the material that would not convert.
    if (exitCode == ExitConversion && m_lastKey == QLatin1String("warn_material_empty_send"))
        result.Message = ConversionDiagnosis(card->Name);
    if (exitCode != ExitDone)
        return Finish(exitCode, result.Name, result.Message);
    // With --json the message is plain; otherwise the card name comes first.
    return Finish(ExitDone, result.Name,
                  m_opt.Json ? result.Message : QStringLiteral("%1: %2").arg(card->Name, result.Message));
}

// ---------------------------------------------------------------- commands

int SignCtl::RunCommand()
{
    // Opens the link and finds the card as RunSend does. Play, stop and clock only write a frame,
    // while params waits for an answer.
    if (const int code = OpenLink())
        return code;
    int code = 0;
    TFIXModem *card = WaitForCard(&code);
    if (!card)
        return code;
    m_result.insert(QStringLiteral("card"), card->Name);
    m_result.insert(QStringLiteral("inner_code"), card->InnerCode);
    m_links->CurrentCardName = card->Name;
    CardOperations ops(m_project.Cards, m_host, *m_links);
    switch (m_opt.What) {
    case CtlOptions::Command::Play:
        ops.actBeginPlay();
        break;
    case CtlOptions::Command::Stop:
        ops.actStopPlay();
        break;
    case CtlOptions::Command::Clock:
        ops.actAdjTime();
        break;
    default: {
        m_params.clear();
        if (card->LinkKind == LinkNetwork) {
            // The window reads parameters over the serial port only; a
            // networked card answers the same frame on its connection.
            CardOperations::SendReadParamsToSocket(card);
        } else {
            ops.actScreenParam();
        }
        // m_params is filled by OnSerialBurst or by the conversation's ParamsRead, whichever
        // delivers first.
        if (!WaitUntil([this] { return !m_params.isEmpty(); }, ParamsReport::WaitMs))
            return Fail(ExitNoCard, QStringLiteral("card %1 did not answer the parameter read within %2 s")
                                        .arg(card->Name).arg(ParamsReport::WaitMs / 1000));
        const QJsonObject params = ParamsReport::ToJson(m_params);
        m_result.insert(QStringLiteral("params"), params);
        QString text;
        // Text output is one "key=value" line per parameter, with the trailing newline chopped.
        for (auto it = params.constBegin(); it != params.constEnd(); ++it)
            text += it.key() + QLatin1Char('=') + it.value().toVariant().toString() + QLatin1Char('\n');
        text.chop(1);
        return Finish(ExitDone, QStringLiteral("read"), m_opt.Json ? QStringLiteral("parameters read") : text);
    }
    }
    // No card answers these: give the link the time to pass the frame on.
    WaitUntil([] { return false; }, LingerMs);
    // The message key names what was written; any command here that is not play or stop is clock.
    const QString what = m_opt.What == CtlOptions::Command::Play ? QStringLiteral("tip_card_stard_play_send")
                         : m_opt.What == CtlOptions::Command::Stop ? QStringLiteral("tip_card_stop_play_send")
                                                                   : QStringLiteral("tip_card_calibration_send");
    return Finish(ExitDone, QStringLiteral("written"), Msg(what));
}

// Lists cards as they are seen. Each appears once, keyed by inner code, and without --json is
// printed at once.
int SignCtl::RunCards()
{
    if (const int code = OpenLink())
        return code;
    QJsonArray cards;
    const auto describe = [&](TFIXModem *card) {
        QJsonObject o;
        o.insert(QStringLiteral("inner_code"), card->InnerCode);
        o.insert(QStringLiteral("width"), card->ScreenWidth);
        o.insert(QStringLiteral("height"), card->ScreenHeight);
        o.insert(QStringLiteral("colour"), ParamsReport::ColourName(card->ColourCode));
        o.insert(QStringLiteral("version"), card->FirmwareVersion);
        o.insert(QStringLiteral("address"), card->LinkKind == LinkNetwork ? card->IpAddress : m_opt.Link.Device);
        // A card that registers again is skipped because its inner code is already listed.
        for (const auto &known : std::as_const(cards))
            if (known.toObject().value(QStringLiteral("inner_code")) == o.value(QStringLiteral("inner_code")))
                return;
        cards.append(o);
        if (!m_opt.Json)
            m_out << card->InnerCode << "  " << card->ScreenWidth << 'x' << card->ScreenHeight << "  "
                  << ParamsReport::ColourName(card->ColourCode) << "  version " << card->FirmwareVersion << "  "
                  << o.value(QStringLiteral("address")).toString() << Qt::endl;
    };
    if (m_opt.Link.Kind == LinkNetwork) {
        const QMetaObject::Connection registered =
            connect(m_conversation.get(), &UploadConversation::CardRegistered, this, describe);
        m_progress->Tip(QStringLiteral("listing the cards that connect to %1 for %2 s")
                            .arg(m_opt.Link.Text()).arg(m_opt.WaitSeconds));
        // On tcp the whole --wait is spent listening, since any number of cards may connect.
        WaitUntil([] { return false; }, m_opt.WaitSeconds * 1000);
        disconnect(registered);
    } else {
        // A line's one card is added under the name "line" and asked to identify.
        m_opt.Card = QStringLiteral("line");
        int code = 0;
        TFIXModem *card = AddLineCard(&code);
        if (AwaitIdentity(card))
            describe(card);
    }
    m_result.insert(QStringLiteral("cards"), cards);
    // An empty list ends with ExitNoCard.
    if (cards.isEmpty())
        return Fail(ExitNoCard, QStringLiteral("no card on %1 within %2 s").arg(m_opt.Link.Text()).arg(m_opt.WaitSeconds));
    return Finish(ExitDone, QStringLiteral("listed"), QString());
}
