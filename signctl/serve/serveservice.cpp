/*
 * Runs the card service: one card server with its UploadConversation, plus a ServeLine for each
 * serial or bus link, all sharing one project, one job table and one upload spool. Send reserves
 * and validates a job, then StartNext either launches it on the card's CardSender or, for a line
 * card, kicks the line, which calls back into StartLineSend when it is free. Prepare builds the
 * playbill, from a reused or newly built text or from an uploaded program file, and Launch starts
 * the sender; the sender's Finished ends the job and moves on to the next one. Parameter reads are
 * kept per card as timed waits that one read answers together. Changes to cards and jobs leave as
 * Event signals.
 */
#include "signctl/serve/serveservice.h"

#include "signctl/paramsreport.h"
#include "signctl/programload.h"
#include "signctl/programdirectory.h"
#include "signctl/serve/cardsender.h"
#include "signctl/serve/serveline.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/tcplink.h"
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/packetid.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/programfile.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString Msg(const QString &key)
{
    // Looks the key up among the Messages texts; it serves both as the project's text source and
    // for the tips that WriteCommand returns.
    return LangText(TextKind::Messages, key);
}

ServeService::Answer noCard(const QString &id)
{
    return ServeService::Answer::Fail(404, QStringLiteral("card_not_found"), QStringLiteral("no card \"%1\"").arg(id));
}

ServeService::Answer noParamsAnswer(const QString &cardName)
{
    // Seconds come from integer division, so a wait of 5000 ms reads "5 s" and 5500 ms reads "5 s"
    // as well.
    return ServeService::Answer::Fail(504, QStringLiteral("no_answer"),
                                      QStringLiteral("card %1 did not answer the parameter read within %2 s")
                                          .arg(cardName)
                                          .arg(ParamsReport::WaitMs / 1000));
}

} // namespace

// Body stays empty; the status, code and message carry the error.
ServeService::Answer ServeService::Answer::Fail(int status, const QString &error, const QString &message)
{
    Answer a;
    a.Status = status;
    a.Error = error;
    a.Message = message;
    return a;
}

ServeService::ServeService(const ServeSettings &settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_spool(settings.SpoolDir)
{
    SetLanguage(true, 2);
    m_host.Mode = LinkNetwork;
    // A negative NetDelayMs means unset: it falls back to 100 ms here, and to the folder's
    // NetDelayTime if the folder loads below.
    m_netDelay = settings.NetDelayMs >= 0 ? settings.NetDelayMs : 100;
    if (!settings.ProgramDir.isEmpty()) {
        // A failed load only records m_dirError, and construction goes on; Open reports the error
        // later.
        m_haveDir = m_dir.Load(settings.ProgramDir, &m_dirError);
        if (m_haveDir) {
            if (settings.NetDelayMs < 0)
                m_netDelay = m_dir.Settings().NetDelayTime;
            // Without a folder, m_poll keeps its default of 30.
            m_poll = m_dir.Settings().PollTime;
            m_project.SetProgramFolder(m_dir.Folder());
        }
    }
    m_host.Poll = m_poll;
    m_host.Delay = m_netDelay;
    m_project.SetTextSource([](const QString &key) { return Msg(key); });
    m_links = std::make_unique<CardLinks>(m_project.Cards, m_host);
    // Deferred work runs at once, and the delay argument is ignored.
    m_links->Defer = [](int, std::function<void()> then) { then(); };
    m_conversation = std::make_unique<UploadConversation>(m_project.Cards, m_host, *m_links);
    // Only reads for cards held by no line are taken here; each line's conversation delivers its
    // own cards' reads through the handler connected in the loop below.
    connect(m_conversation.get(), &UploadConversation::ParamsRead, this, [this](const QString &card, const QByteArray &block) {
        if (!LineOf(FindCard(card)))
            OnParams(card, block);
    });
    // The card server owns every card that no line holds.
    RouteReplies(*m_conversation, [this](const TFIXModem *card) { return LineOf(card) == nullptr; });
    // A card reports its pace just before it is registered.
    connect(m_conversation.get(), &UploadConversation::BaseIntervalReported, this,
            [this](int ms) { m_reportedPace = ms; });
    // The pace stored is the last BaseIntervalReported value. A card registered without a report
    // of its own takes the previous card's value, or DefaultPaceMs if none was reported.
    connect(m_conversation.get(), &UploadConversation::CardRegistered, this, [this](TFIXModem *card) {
        if (card)
            m_pace.insert(card->Name, m_reportedPace);
        OnCardsChanged();
    });
    // A closed connection takes its card offline once the link has let it go.
    connect(&m_links->Server(), &CardServer::Disconnected, this,
            [this] { QTimer::singleShot(0, this, [this] { OnCardsChanged(); }); });
    m_host.OnCardsChanged = [this] { OnCardsChanged(); };

    // Each link that is not a network link gets its own ServeLine. A network link is only
    // remembered, as a pointer into m_settings.Links; if several are listed, the last one wins.
    for (qsizetype i = 0; i < m_settings.Links.size(); ++i) {
        const LinkTarget &link = m_settings.Links.at(i);
        if (link.Kind == LinkNetwork) {
            m_tcp = &link;
            continue;
        }
        auto line = std::make_unique<ServeLine>(m_project, link, m_poll, m_netDelay);
        ServeLine *raw = line.get();
        // The line starts its sends through this callback, so choosing jobs stays with the
        // service.
        raw->StartSend = [this, raw] { StartLineSend(*raw); };
        connect(raw, &ServeLine::CardsChanged, this, &ServeService::OnCardsChanged);
        RouteReplies(raw->Conversation(), [raw](const TFIXModem *card) { return raw->Holds(card->Name); });
        connect(&raw->Conversation(), &UploadConversation::ParamsRead, this,
                [this, raw](const QString &card, const QByteArray &block) {
                    if (raw->Holds(card))
                        OnParams(card, block);
                });
        // LineCards pairs an index into m_settings.Links, which counts network links too, with a
        // card name. The name also serves as the inner code, the size is zero and the version is
        // -1.
        for (const auto &card : std::as_const(m_settings.LineCards))
            if (card.first == i)
                raw->AddCard(card.second, card.second, 0, 0, -1);
        m_lines.push_back(std::move(line));
    }
    // Stored cards come after the lines are built, so that a folder card can be placed on a line.
    AddStoredCards();

    // A job the table drops takes its upload folder with it.
    m_jobs.OnDrop = [this](const ServeJob &job) { m_spool.Remove(job.SpoolDir); };
    QObject::connect(&m_jobs.tExpire, &QTimer::timeout, this, [this] { m_jobs.OnExpireTick(); });
    m_jobs.tExpire.start();
}

// Confirmations and exceptions go to the send of the card they came from,
// if the card is one of the link's (ours accepts it).
void ServeService::RouteReplies(UploadConversation &conversation, std::function<bool(const TFIXModem *)> ours)
{
    // A reply for a card with no sender yet, or for a card the predicate disowns, is ignored.
    connect(&conversation, &UploadConversation::ConfirmReceived, this,
            [this, ours](TFIXModem *card, const ReplyInfo &reply) {
                if (CardSender *sender = SenderFor(card, ours))
                    sender->HandleConfirm(card, reply);
            });
    connect(&conversation, &UploadConversation::ExceptionReceived, this, [this, ours](TFIXModem *card) {
        if (CardSender *sender = SenderFor(card, ours))
            sender->HandleException(card);
    });
}

CardSender *ServeService::SenderFor(const TFIXModem *card, const std::function<bool(const TFIXModem *)> &ours) const
{
    if (!card || !ours(card))
        return nullptr;
    // Unlike SenderOf, this lookup never creates a sender.
    const auto it = m_senders.find(card->Name);
    return it == m_senders.end() ? nullptr : it->second.get();
}

// The cards of the program folder: on the first line or bus of the
// folder's communication mode (a plain line takes one card), else on the
// card server.
void ServeService::AddStoredCards()
{
    if (!m_haveDir)
        return;
    const LinkKind mode = m_dir.Settings().CommMode;
    ServeLine *line = nullptr;
    // Only the first line whose kind matches the folder's mode takes stored cards; any later line
    // of that kind takes none.
    for (const auto &l : m_lines)
        if (!line && l->Link().Kind == mode)
            line = l.get();
    for (const StoredCard &stored : m_dir.Cards()) {
        const CardLine &c = stored.Line;
        // Cards already present, for example from LineCards, are not added twice.
        if (m_project.Cards.FindByName(stored.Name))
            continue;
        if (line) {
            // AddCard can return null, for instance when a plain line already holds its one card;
            // the card then falls through to the card-server list below.
            if (TFIXModem *card = line->AddCard(stored.Name, c.InnerCode, c.Width, c.Height, c.Version.toInt())) {
                card->ProgramFile = c.ProgramFile;
                continue;
            }
        }
        // On the card server, or on no link of the service (listed offline).
        auto card = TFIXModem::Create(mode, stored.Name, QString(), c.IpAddress, c.InnerCode, c.MacAddress,
                                      c.ProgramFile, m_project.Cards.Count() + 1, c.Width, c.Height, 56,
                                      c.Version.toInt(), 5, 8);
        m_host.AddCardNode(m_project.Cards.Append(std::move(card)));
    }
}

ServeService::~ServeService()
{
    // The sends go before the links they write to.
    m_senders.clear();
    // Lines, then conversation, then links: the reverse of the order the constructor builds them
    // in.
    m_lines.clear();
    m_conversation.reset();
    m_links.reset();
}

bool ServeService::Open(QString *error)
{
    // A program folder that failed to load stops the service here rather than at construction.
    if (!m_dirError.isEmpty()) {
        *error = m_dirError;
        return false;
    }
    if (!m_spool.Prepare(error))
        return false;
    if (m_tcp) {
        m_links->ListenAddress = m_tcp->Address;
        m_links->OpenServer(m_tcp->Port);
        if (!m_links->ServerActive()) {
            *error = QStringLiteral("cannot listen on %1: %2").arg(m_tcp->Text(), m_links->Server().ErrorText());
            return false;
        }
    }
    // The first line that fails stops the opening; lines opened before it stay open.
    for (const auto &line : m_lines)
        if (!line->Open(error))
            return false;
    // Cards known before they are heard are listed offline.
    OnCardsChanged();
    return true;
}

quint16 ServeService::CardPort() const
{
    // The port is read from the running server, not from the settings.
    return m_tcp ? m_links->Server().Port() : 0;
}

TFIXModem *ServeService::FindCard(const QString &id) const
{
    // Names are tried before inner codes, so a name that equals another card's inner code finds
    // the named card.
    if (TFIXModem *card = m_project.Cards.FindByName(id))
        return card;
    return m_project.Cards.FindByInnerCode(id);
}

ServeLine *ServeService::LineOf(const TFIXModem *card) const
{
    if (!card)
        return nullptr;
    for (const auto &line : m_lines)
        if (line->Holds(card->Name))
            return line.get();
    return nullptr;
}

bool ServeService::IsOnline(const TFIXModem *card)
{
    // A networked card needs its connection; a card on a line its answers.
    return card->Online && (card->LinkKind != LinkNetwork || card->Socket != nullptr);
}

QJsonObject ServeService::Describe(const TFIXModem *card) const
{
    const ServeLine *line = LineOf(card);
    QJsonObject o;
    o.insert(QStringLiteral("card"), card->Name);
    o.insert(QStringLiteral("name"), card->Name);
    o.insert(QStringLiteral("inner_code"), card->InnerCode);
    // The link is the line's text for a line card, the server's text for a networked card, and
    // null otherwise, which covers a stored card whose mode has no link.
    o.insert(QStringLiteral("link"), line ? QJsonValue(line->Link().Text())
                                     : m_tcp && card->LinkKind == LinkNetwork ? QJsonValue(m_tcp->Text())
                                                                              : QJsonValue());
    o.insert(QStringLiteral("address"), line ? line->Link().Device : card->IpAddress);
    o.insert(QStringLiteral("width"), card->ScreenWidth);
    o.insert(QStringLiteral("height"), card->ScreenHeight);
    o.insert(QStringLiteral("colour"), ParamsReport::ColourName(card->ColourCode));
    o.insert(QStringLiteral("version"), card->FirmwareVersion);
    o.insert(QStringLiteral("online"), IsOnline(card));
    o.insert(QStringLiteral("last_heard"), card->LastHeard.isValid()
                                               ? QJsonValue(card->LastHeard.toUTC().toString(Qt::ISODateWithMs))
                                               : QJsonValue());
    // current_send is set only while the sender is busy; a finished sender keeps its job id but
    // reports null.
    const auto sender = m_senders.find(card->Name);
    o.insert(QStringLiteral("current_send"), sender != m_senders.end() && sender->second->Busy()
                                                 ? QJsonValue(sender->second->JobId())
                                                 : QJsonValue());
    return o;
}

QJsonArray ServeService::Cards() const
{
    QJsonArray cards;
    for (const auto &card : m_project.Cards)
        cards.append(Describe(card.get()));
    return cards;
}

ServeService::Answer ServeService::Card(const QString &id) const
{
    const TFIXModem *card = FindCard(id);
    if (!card)
        return noCard(id);
    Answer a;
    a.Body = Describe(card);
    return a;
}

void ServeService::OnCardsChanged()
{
    for (const auto &card : m_project.Cards) {
        const bool online = IsOnline(card.get());
        // The first time a card is seen it always produces an event; after that, an event goes out
        // only when its online state flips.
        const auto known = m_online.constFind(card->Name);
        if (known != m_online.constEnd() && known.value() == online)
            continue;
        m_online.insert(card->Name, online);
        QJsonObject data;
        data.insert(QStringLiteral("card"), card->Name);
        data.insert(QStringLiteral("online"), online);
        emit Event(QStringLiteral("card"), data);
    }
}

CardSender &ServeService::SenderOf(const QString &cardName)
{
    auto it = m_senders.find(cardName);
    if (it != m_senders.end())
        return *it->second;
    // The sender binds to the card's line links and RS-485 flag, or to the server links, once,
    // when it is created.
    ServeLine *line = LineOf(m_project.Cards.FindByName(cardName));
    auto sender = std::make_unique<CardSender>(m_project, line ? line->Links() : *m_links, cardName, m_netDelay,
                                               line && line->Rs485());
    CardSender *raw = sender.get();
    connect(raw, &CardSender::Progress, this, [this](const QString &id, int items, int total) {
        ServeJob *job = m_jobs.Find(id);
        if (!job)
            return;
        job->Items = items;
        job->Total = total;
        emit Event(QStringLiteral("job"), job->ToJson());
    });
    // For a line card, the line is told whether the card spoke: "failed" and "watchdog" count as
    // silent. For other cards the next queued job is started directly.
    connect(raw, &CardSender::Finished, this, [this, cardName](const QString &id, const QString &outcome,
                                                               const QString &message) {
        if (ServeJob *job = m_jobs.Find(id))
            EndJob(*job, outcome, message);
        if (ServeLine *line = LineOf(m_project.Cards.FindByName(cardName))) {
            // The card spoke unless it fell silent or was lost.
            line->SendEnded(cardName, outcome != QLatin1String("failed") && outcome != QLatin1String("watchdog"));
            return;
        }
        StartNext(cardName);
    });
    m_senders.emplace(cardName, std::move(sender));
    return *raw;
}

ServeService::Answer ServeService::Send(const QString &cardId, const QString &jobId, const SendRequest &request)
{
    ServeJob *job = m_jobs.Find(jobId);
    const TFIXModem *card = FindCard(cardId);
    // A reserved job or a card that is missing discards both the job and its upload and answers
    // 404.
    if (!job || !card) {
        m_jobs.Remove(jobId);
        m_spool.Remove(request.SpoolDir);
        return noCard(cardId);
    }
    CardSender &sender = SenderOf(card->Name);
    // With Replace unset, a busy card or one with a queued job refuses the send. With Replace set,
    // the job joins the queue.
    if (!request.Replace && (sender.Busy() || m_jobs.NextQueued(card->Name))) {
        m_jobs.Remove(jobId);
        m_spool.Remove(request.SpoolDir);
        return Answer::Fail(409, QStringLiteral("card_busy"),
                            QStringLiteral("card %1 is sending job %2").arg(card->Name, sender.JobId()));
    }
    // Example: with MaxQueue 3 and three jobs queued for the card, the send is refused with 429.
    if (m_jobs.QueuedCount(card->Name) >= m_settings.MaxQueue) {
        m_jobs.Remove(jobId);
        m_spool.Remove(request.SpoolDir);
        return Answer::Fail(429, QStringLiteral("queue_full"),
                            QStringLiteral("%1 sends wait for card %2 already").arg(m_settings.MaxQueue).arg(card->Name));
    }
    job->Card = card->Name;
    job->HasText = request.HasText;
    job->Text = request.Text;
    job->ProgramFile = request.ProgramFile;
    job->SpoolDir = request.SpoolDir;
    // A job that starts at once is told as running (its start is the event).
    if (!sender.Busy())
        StartNext(card->Name);
    Answer a;
    a.Status = 202;
    // The job is looked up again because StartNext may have ended it, when its playbill fails. A
    // started job has already emitted its own event, so only a still-queued job emits one here.
    if (ServeJob *now = m_jobs.Find(jobId)) {
        a.Body = now->ToJson();
        if (now->Now == ServeJob::State::Queued)
            emit Event(QStringLiteral("job"), a.Body);
    }
    return a;
}

void ServeService::StartNext(const QString &cardName)
{
    if (ServeLine *line = LineOf(m_project.Cards.FindByName(cardName))) {
        // Sends on a line or bus wait for the line, not only for the card.
        line->Kick();
        return;
    }
    CardSender &sender = SenderOf(cardName);
    // A job whose playbill fails is ended, and the next one is tried. The loop stops once Launch
    // has made the sender busy, or when the queue is empty.
    while (!sender.Busy()) {
        ServeJob *job = m_jobs.NextQueued(cardName);
        if (!job)
            return;
        if (Prepare(*job))
            Launch(*job, sender, m_pace.value(cardName, ServeLine::DefaultPaceMs));
    }
}

bool ServeService::Prepare(ServeJob &job)
{
    QString outcome;
    QString message;
    if (BuildPlaybill(job, &outcome, &message))
        return true;
    EndJob(job, outcome, message);
    return false;
}

void ServeService::Launch(ServeJob &job, CardSender &sender, int paceMs)
{
    job.Now = ServeJob::State::Running;
    emit Event(QStringLiteral("job"), job.ToJson());
    sender.Start(job.Id, paceMs);
}

// The oldest send waiting for a card of the free line. A card not heard yet
// is asked first; one that does not answer ends its send.
void ServeService::StartLineSend(ServeLine &line)
{
    while (line.Free()) {
        // The line serves its oldest waiting job for any of its cards, not one card at a time.
        ServeJob *job = m_jobs.NextQueuedWhere([&line](const ServeJob &j) { return line.Holds(j.Card); });
        if (!job)
            return;
        TFIXModem *card = m_project.Cards.FindByName(job->Card);
        // The first pass over an unheard card only asks it and returns, leaving the line to the
        // ask. If the card is still offline on the next pass, the job ends as not_connected and
        // the loop moves on.
        if (card && !card->Online) {
            if (!job->CardAsked) {
                job->CardAsked = true;
                line.Ask(card);
                return;
            }
            EndJob(*job, QStringLiteral("not_connected"),
                   QStringLiteral("card %1 did not answer its identify frame on %2").arg(card->Name, line.Link().Device));
            continue;
        }
        // A card that has disappeared reaches this point with card null; Prepare then fails with
        // "card ... is gone", so card is never dereferenced below.
        if (!Prepare(*job))
            continue;
        CardSender &sender = SenderOf(card->Name);
        line.HoldForSend(&sender, card);
        Launch(*job, sender, line.Pace(card->Name));
    }
}

bool ServeService::BuildPlaybill(ServeJob &job, QString *outcome, QString *message)
{
    const TFIXModem *card = FindCard(job.Card);
    if (!card) {
        *outcome = QStringLiteral("not_connected");
        *message = QStringLiteral("card %1 is gone").arg(job.Card);
        return false;
    }
    if (job.HasText) {
        // A card that shows a text of ours takes the next text in the same
        // objects: building anew scans every object of every card.
        if (const auto text = m_textCards.constFind(card->Name); text != m_textCards.constEnd()) {
            job.Text.Apply(m_project, text->Region, text->Material);
            return true;
        }
        QString refusal;
        if (job.Text.Build(m_project, card->Name, &refusal)) {
            TextObjects objects;
            // If the built objects cannot be found, the text still counts as built, and the next
            // text is built anew.
            if (TextPlaybill::Find(m_project, card->Name, &objects.Region, &objects.Material))
                m_textCards.insert(card->Name, objects);
            return true;
        }
        bool byCard = false;
        *message = TextPlaybill::RefusalText(refusal, &byCard);
        *outcome = byCard ? QStringLiteral("refused") : QStringLiteral("conversion_failed");
        return false;
    }
    m_textCards.remove(card->Name);
    // Names of pictures in an uploaded program file are relative to its folder.
    const QString base = QFileInfo(job.ProgramFile).absolutePath();
    // The working directory is changed for the whole process during the load and is restored right
    // after it.
    const QString previous = QDir::currentPath();
    QDir::setCurrent(base);
    const ProgramFile::TLoadResult loaded = ProgramFile::LoadFile(m_project, card->Name, job.ProgramFile);
    QDir::setCurrent(previous);
    *outcome = QStringLiteral("conversion_failed");
    *message = ProgramLoadProblem(m_project, *card, loaded, QFileInfo(job.ProgramFile).fileName());
    if (!message->isEmpty())
        return false;
    QStringList missing = loaded.missingFiles;
    // Pictures that are missing or left outside the upload do not fail the job; they are noted in
    // its message.
    missing += UploadSpool::ConfinePictures(m_project, card->Name, base, job.SpoolDir);
    if (!missing.isEmpty())
        job.Message = QStringLiteral("pictures not in the upload, left out: %1").arg(missing.join(QStringLiteral(", ")));
    return true;
}

void ServeService::EndJob(ServeJob &job, const QString &outcome, const QString &message)
{
    // Any outcome other than "sent" marks the job Failed.
    job.Now = outcome == QLatin1String("sent") ? ServeJob::State::Done : ServeJob::State::Failed;
    job.Outcome = outcome;
    if (job.Now == ServeJob::State::Done)
        job.Items = job.Total;
    // If either message is empty they are simply joined. Otherwise the new one comes first:
    // "written" and "pictures ... left out: a.png" give "written; pictures ... left out: a.png".
    if (job.Message.isEmpty() || message.isEmpty())
        job.Message = job.Message + message;
    else
        job.Message = message + QStringLiteral("; ") + job.Message;
    job.SetEnded(m_jobs.Now());
    // The upload folder is removed whatever the outcome.
    m_spool.Remove(job.SpoolDir);
    emit Event(QStringLiteral("job"), job.ToJson());
}

ServeService::Answer ServeService::Job(const QString &id)
{
    const ServeJob *job = m_jobs.Find(id);
    // A reserved job that never got a send has no card, so it reads as not found.
    if (!job || job->Card.isEmpty())
        return Answer::Fail(404, QStringLiteral("job_not_found"), QStringLiteral("no job \"%1\"").arg(id));
    Answer a;
    a.Body = job->ToJson();
    return a;
}

void ServeService::DropJob(const QString &id)
{
    m_jobs.Remove(id);
}

ServeService::Answer ServeService::WriteCommand(TFIXModem *card, HeadlessHost &host, CardLinks &links, Command command)
{
    // CardOperations acts on the host's selected card, so the card is selected on both host and
    // links first.
    host.SelectCard(card->Name);
    links.CurrentCardName = card->Name;
    CardOperations ops(m_project.Cards, host, links);
    QString tip;
    switch (command) {
    case Command::Play:
        ops.actBeginPlay();
        tip = QStringLiteral("tip_card_stard_play_send");
        break;
    case Command::Stop:
        ops.actStopPlay();
        tip = QStringLiteral("tip_card_stop_play_send");
        break;
    case Command::Clock:
        ops.actAdjTime();
        tip = QStringLiteral("tip_card_calibration_send");
        break;
    }
    // "written" only means the frame was written; no reply from the card is awaited.
    Answer a;
    a.Body.insert(QStringLiteral("card"), card->Name);
    a.Body.insert(QStringLiteral("outcome"), QStringLiteral("written"));
    a.Body.insert(QStringLiteral("message"), Msg(tip));
    return a;
}

void ServeService::Run(const QString &cardId, Command command, std::function<void(const Answer &)> done)
{
    TFIXModem *card = FindCard(cardId);
    if (!card) {
        done(noCard(cardId));
        return;
    }
    ServeLine *line = LineOf(card);
    // Only cards on the card server must be online; a line card receives the command even if it
    // has never been heard.
    if (!line) {
        if (!IsOnline(card)) {
            done(Answer::Fail(409, QStringLiteral("card_offline"), QStringLiteral("card %1 is offline").arg(card->Name)));
            return;
        }
        done(WriteCommand(card, m_host, *m_links, command));
        return;
    }
    // On a line the command waits for its turn; no card answers it, so it
    // goes to a card that has not been heard as well.
    const QString name = card->Name;
    // The name is captured, not the pointer, and the card is looked up again when the line frees
    // up, since it may be gone by then.
    line->WhenFree([this, line, name, command, done] {
        TFIXModem *card = m_project.Cards.FindByName(name);
        if (!card) {
            done(noCard(name));
            return;
        }
        // The line stays held for CommandLingerMs after the write.
        line->Hold(card, ServeLine::CommandLingerMs);
        done(WriteCommand(card, line->Host(), line->Links(), command));
    });
}

void ServeService::ReadParams(const QString &cardId, std::function<void(const Answer &)> done)
{
    TFIXModem *card = FindCard(cardId);
    if (!card) {
        done(noCard(cardId));
        return;
    }
    ServeLine *line = LineOf(card);
    if (!line && !IsOnline(card)) {
        done(Answer::Fail(409, QStringLiteral("card_offline"), QStringLiteral("card %1 is offline").arg(card->Name)));
        return;
    }
    const QString name = card->Name;
    std::list<ParamsWait> &waits = m_params[name];
    // A read is already outstanding for this card, so this request only joins it.
    const bool asked = !waits.empty();
    ParamsWait wait;
    wait.Done = std::move(done);
    wait.Limit = std::make_unique<QTimer>();
    wait.Limit->setSingleShot(true);
    wait.Limit->setInterval(ParamsReport::WaitMs);
    connect(wait.Limit.get(), &QTimer::timeout, this, [this, name] { OnParamsTimeout(name); });
    waits.push_back(std::move(wait));
    // On a line, the first request schedules the read. A later request starts its timer only if
    // the read was already written; otherwise StartLineParams starts every timer when it writes
    // the read.
    if (line) {
        // The wait starts when the read is written, once the line is free.
        if (!asked)
            line->WhenFree([this, line, name] { StartLineParams(*line, name); });
        else if (waits.front().Limit->isActive())
            waits.back().Limit->start();
        return;
    }
    // On the card server each request's timer runs from the moment it is made.
    waits.back().Limit->start();
    if (asked)
        return;  // one read answers every waiting request
    CardOperations::SendReadParamsToSocket(card);
}

void ServeService::StartLineParams(ServeLine &line, const QString &cardName)
{
    TFIXModem *card = m_project.Cards.FindByName(cardName);
    auto it = m_params.find(cardName);
    // The requests may have timed out or been answered before the line became free.
    if (!card || it == m_params.end() || it->second.empty())
        return;
    for (ParamsWait &wait : it->second)
        wait.Limit->start();
    // The line is held for the whole answer window.
    line.Hold(card, ParamsReport::WaitMs);
    line.Host().SelectCard(cardName);
    CardOperations(m_project.Cards, line.Host(), line.Links()).SendReadParams(card, line.Rs485());
}

void ServeService::OnParamsTimeout(const QString &cardName)
{
    auto it = m_params.find(cardName);
    if (it == m_params.end() || it->second.empty())
        return;
    TFIXModem *card = FindCard(cardName);
    // On a line, all requests hang on one written read, so they all fail together and the line is
    // freed.
    if (ServeLine *line = LineOf(card)) {
        // Every request waited for the same read.
        FailParams(cardName);
        line->Release();
        return;
    }
    // The oldest request has waited longest.
    ParamsWait wait = std::move(it->second.front());
    it->second.pop_front();
    wait.Done(noParamsAnswer(cardName));
    if (!it->second.empty() && card)
        CardOperations::SendReadParamsToSocket(card);
}

void ServeService::FailParams(const QString &cardName)
{
    auto it = m_params.find(cardName);
    if (it == m_params.end())
        return;
    // The list is moved out and its entry erased before the callbacks run, so a callback that
    // calls ReadParams starts a fresh read.
    std::list<ParamsWait> waits = std::move(it->second);
    m_params.erase(it);
    for (ParamsWait &wait : waits)
        wait.Done(noParamsAnswer(cardName));
}

void ServeService::OnParams(const QString &cardName, const QByteArray &raw)
{
    auto it = m_params.find(cardName);
    // A parameter block that no request is waiting for is dropped.
    if (it == m_params.end() || it->second.empty())
        return;
    // Moving the waits out also destroys their timers once this returns, so none of them fires
    // afterwards.
    std::list<ParamsWait> waits = std::move(it->second);
    m_params.erase(it);
    Answer a;
    a.Body.insert(QStringLiteral("card"), cardName);
    a.Body.insert(QStringLiteral("params"), ParamsReport::ToJson(raw));
    for (ParamsWait &wait : waits)
        wait.Done(a);
    // A line held for the read is freed as soon as the answer arrives.
    if (ServeLine *line = LineOf(FindCard(cardName)))
        line->Release();
}
