#include "signstudio/comm/send/sendprocedure.h"

#include "common/base/codepage.h"
#include "common/base/commatext.h"
#include "signstudio/comm/codec/busenvelope.h"
#include "signstudio/comm/codec/commandcodes.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/comm/codec/innercode.h"
#include "signstudio/comm/codec/packetid.h"
#include "signstudio/comm/codec/splitforbus.h"
#include "signstudio/comm/send/sendhost.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/project.h"
#include "signstudio/model/remoteprogramplan.h"
#include "signstudio/model/remotetext.h"
#include "signstudio/render/contentframes.h"
#include "signstudio/render/convertforsend.h"

#include <algorithm>

namespace {

constexpr int InnerTextTypeCode = '7';
constexpr int PlainSerialExtraMs = 1000;

// Reply codes the bus acknowledgement handling passes over.
bool IgnoredOnBus(int code)
{
    return code == RplProgramUploadA || code == RplProgramUploadB || code == RplContentUpload
           || code == RplHeartbeat;
}

} // namespace

SendProcedure::SendProcedure(TProject &project, SendHost &host, SendLink &link, QObject *parent)
    : QObject(parent), m_project(project), m_host(host), m_link(link)
{
    tAutoSend.setObjectName(QStringLiteral("tAutoSend"));
    tAutoSend.setInterval(AutoSendDesignMs);
    // Pacing is part of the protocol: no coarse timer slack.
    tAutoSend.setTimerType(Qt::PreciseTimer);
    tReSend.setObjectName(QStringLiteral("tReSend"));
    tReSend.setInterval(ReSendMs);
    tSendStutas.setObjectName(QStringLiteral("tSendStutas"));
    tSendStutas.setInterval(WatchdogMs);
    connect(&tAutoSend, &QTimer::timeout, this, &SendProcedure::OnAutoSendTick);
    connect(&tReSend, &QTimer::timeout, this, &SendProcedure::OnReSendTick);
    connect(&tSendStutas, &QTimer::timeout, this, &SendProcedure::OnSendStatusTick);

    Defer = [this](int ms, std::function<void()> fn) { QTimer::singleShot(ms, this, std::move(fn)); };
    Text = [](const QString &key) { return LangText(TextKind::Messages, key); };
}

SendProcedure::~SendProcedure() = default;

void SendProcedure::StartBusProgram(TFIXModem *card, const QByteArray &text, int tag)
{
    const InnerCode code = InnerCode::FromText(card->InnerCode).ValueOr(InnerCode());
    for (const BusSlice &s : SplitForBus(text, code)) {
        rPackSendProgram p;
        p.Tag = tag;
        p.SliceCount = s.SliceCount;
        p.SliceNumber = s.SliceNumber;
        p.Length = int(s.Envelope.size());
        p.Bytes = s.Envelope;
        card->SliceQueue.append(p);
    }
    tSendStutas.start();
    if (WriteSlice(card, 1))
        emit ProgramWritten(card->Name);
}

QString SendProcedure::OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Sent: return QStringLiteral("sent");
    case Outcome::Exception: return QStringLiteral("exception");
    case Outcome::Failed: return QStringLiteral("failed");
    case Outcome::Watchdog: return QStringLiteral("watchdog");
    case Outcome::Refused: return QStringLiteral("refused");
    }
    return QString();
}

// ---------------------------------------------------------------- helpers

void SendProcedure::Status(const QString &key)
{
    m_host.ShowTip(Text(key));
}

void SendProcedure::Ended(TFIXModem *card, Outcome outcome)
{
    m_job.Active = false;
    emit SendEnded(card ? card->Name : m_job.CardName, outcome);
}

void SendProcedure::Refused(const QString &name, const char *tipKey)
{
    if (tipKey)
        Status(QLatin1String(tipKey));
    m_job.Active = false;
    emit SendEnded(name, Outcome::Refused);
    NextGroupCard();
}

void SendProcedure::HideProgress()
{
    m_progress = 0;
    m_host.SetProgressPosition(0);
    m_host.SetProgressVisible(false);
}

void SendProcedure::SetProgress(int position)
{
    m_progress = position;
    m_host.SetProgressPosition(position);
}

void SendProcedure::ShowSent(TFIXModem *card)
{
    for (int i = 0; i < m_host.CardNodeCount(); ++i) {
        if (m_host.CardNodeText(i).trimmed() == card->Name)
            m_host.SetCardNodeImage(i, ciSent);
    }
}

bool SendProcedure::PlainSerial(const TFIXModem *card) const
{
    return card && card->LinkKind != LinkNetwork && !m_host.Rs485Mode();
}

TFIXModem *SendProcedure::AutoSendCard() const
{
    return m_job.Card.lock().get();
}

bool SendProcedure::IsCurrent(const TFIXModem *card) const
{
    return card && m_job.Active && card == AutoSendCard();
}

bool SendProcedure::GroupSendRunning() const
{
    return m_groupPos < m_group.size();
}

void SendProcedure::SetBaseInterval(int ms)
{
    m_base = ms;
    tAutoSend.setInterval(ms + m_host.NetDelayTime());
}

void SendProcedure::ApplySendDelay(int delayMs)
{
    tAutoSend.setInterval(m_base + delayMs);
    tReSend.setInterval(tReSend.interval() + delayMs);
    tSendStutas.setInterval(tSendStutas.interval() + delayMs);
}

// ---------------------------------------------------------------- action

void SendProcedure::actSend()
{
    for (int i = 0; i < m_host.CardNodeCount(); ++i) {
        if (m_host.CardNodeImage(i) == ciSent)
            m_host.SetCardNodeImage(i, ciOnline);
    }
    const int selected = m_host.SelectedCardNode();
    m_group.clear();
    m_groupPos = 0;
    if (!m_host.IsSendAll()) {
        if (selected < 0)
            Status(QStringLiteral("warn_send_program_card"));
        else
            StartSendToCard(selected);
        return;
    }
    QStringList prefixes = SplitCommaText(m_host.GroupName());
    prefixes.removeAll(QString());
    if (!prefixes.isEmpty() && selected < 0) {
        Status(QStringLiteral("warn_send_program_card"));
        return;
    }
    QStringList texts;
    QList<int> images;
    for (int i = 0; i < m_host.CardNodeCount(); ++i) {
        texts.append(m_host.CardNodeText(i));
        images.append(m_host.CardNodeImage(i));
    }
    m_group = GroupNodes(prefixes, selected >= 0 ? m_host.CardNodeText(selected).trimmed() : QString(), texts,
                         images);
    NextGroupCard();
}

void SendProcedure::StartSendToCard(int node)
{
    Defer(1, [this, node] { SendToCard(node); });
}

void SendProcedure::NextGroupCard()
{
    if (!m_host.IsSendAll() || m_groupPos >= m_group.size())
        return;
    StartSendToCard(m_group.at(m_groupPos++));
}

// ---------------------------------------------------------------- procedure

void SendProcedure::ResetSendState()
{
    CancelConversion();
    tAutoSend.stop();
    tReSend.stop();
    tSendStutas.stop();
    m_failCount = -1;
    m_lastProgress = -1;
    m_savedText.clear();
    m_savedSchedules.clear();
    // Queues of an earlier send that did not end (another card, or the
    // same card restarted) are dropped: only one transfer runs at a time.
    if (TFIXModem *old = AutoSendCard()) {
        old->ContentQueue.clear();
        old->SliceQueue.clear();
    }
    m_job = SendJob();
    m_busHolds = 0;
    m_heldReplies.clear();
    ++m_generation;
}

void SendProcedure::CancelConversion()
{
    m_job.Converting = false;
    m_job.LastConverted.reset();
    m_job.Plan = ProgramPlan();
}

void SendProcedure::SendToCard(int node)
{
    ResetSendState();
    const QString name = m_host.CardNodeText(node).trimmed();
    const quint64 generation = m_generation;
    Defer(StartWaitMs, [this, name, generation] {
        if (generation != m_generation)
            return;
        TFIXModem *card = m_project.Cards.FindByName(name);
        // Online is what the card object says (registered over its socket,
        // or answered on the serial line), not what the tree shows.
        if (!card || !card->Online) {
            Refused(name, "warn_card_offline");
            return;
        }
        if (m_project.Pages.empty() || m_project.Regions.empty() || m_project.Fodders.empty()) {
            Refused(name, "warn_contents_empty_Send");
            return;
        }
        if (card->LinkKind == LinkNetwork && !card->Socket) {
            Refused(name);
            return;
        }
        if (card->InnerCode == QLatin1String(kUnsetInnerCode)) {
            Refused(name, "warn_innercode_error");
            return;
        }
        // Bus envelopes are addressed by the inner code: one that does not
        // read as eight numbers would address nobody (or everybody).
        if (m_host.Rs485Mode() && !InnerCode::FromText(card->InnerCode)) {
            Refused(name, "warn_innercode_error");
            return;
        }
        m_job.Card = m_project.Cards.Handle(card);
        m_job.CardName = name;
        m_job.Generation = generation;
        card->ContentQueue.clear();
        card->SliceQueue.clear();
        if (card->FirmwareVersion < MinFirmware) {
            m_host.ShowMessageBox(Text(QStringLiteral("warn_card_version_low_send")));
            Refused(name);
            return;
        }
        ProgramPlan plan = PlanProgram(m_project, name);
        if (plan.Materials.isEmpty()) {
            // The card's own playbill is empty even though others are not.
            Refused(name, "warn_contents_empty_Send");
            return;
        }
        m_job.Converting = true;
        m_job.Plan = std::move(plan);
        m_job.MaterialCount = int(m_job.Plan.Materials.size());
        m_lastText = m_job.Plan.Text;
        ConvertNext(generation);
    });
}

// One material per turn of the event loop, so input is handled between
// materials. The material is converted as a copy: numbers, marks and
// pixel data of a send never enter the document.
void SendProcedure::ConvertNext(quint64 generation)
{
    Defer(MaterialWaitMs, [this, generation] {
        if (generation != m_generation || !m_job.Converting)
            return;
        TFIXModem *card = AutoSendCard();
        const int i = m_job.Next;
        const SendMaterial &m = m_job.Plan.Materials.at(i);
        const bool alive = card && m_project.IndexOfFodder(m.Fodder) >= 0 && m_project.IndexOfRegion(m.Region) >= 0;
        if (!alive) {
            // The card or the material went away while converting.
            CancelConversion();
            if (card)
                card->ContentQueue.clear();
            Refused(m_job.CardName);
            return;
        }
        m_host.ShowTip(ConvertStatusText(card->Name));
        TFodder work = *m.Fodder;
        const int W = m.Region->Width;
        const int H = m.Region->Height;
        work.IsLastMaterial = false;
        work.MaterialNo = i + 1;
        const ConvertResult converted = ConvertForSend(work, W, H, card->ColourCode);
        bool ok = converted.Ok;
        if (ok) {
            Status(QStringLiteral("tip_load_send_contents"));
            ok = BuildContentFrames(work, m_host.Rs485Mode(), card->ColourCode, H, W, card->ContentQueue).Ok;
        }
        if (!ok) {
            CancelConversion();
            card->ContentQueue.clear();
            Refused(m_job.CardName, "warn_material_empty_send");
            return;
        }
        m_job.Next = i + 1;
        if (m_job.Next < m_job.Plan.Materials.size()) {
            ConvertNext(generation);
        } else {
            m_job.LastConverted = std::move(work);
            FinishConversion();
        }
    });
}

void SendProcedure::FinishConversion()
{
    TFIXModem *card = AutoSendCard();
    const ProgramPlan &plan = m_job.Plan;
    const SendMaterial &last = plan.Materials.constLast();
    TFodder &lastWork = *m_job.LastConverted;
    lastWork.IsLastMaterial = true;
    const int lastNo = lastWork.MaterialNo;
    card->ContentQueue.removeIf([lastNo](const rSendFdrContent &item) { return item.MaterialNo == lastNo; });
    BuildContentFrames(lastWork, m_host.Rs485Mode(), card->ColourCode, last.Region->Height, last.Region->Width,
                       card->ContentQueue);
    Status(QStringLiteral("tip_program_send_start"));

    const QByteArray text = CodePage::Encode(plan.Text);
    const QByteArray schedules = plan.Schedules;
    const QString planText = plan.Text;
    CancelConversion();
    m_job.Active = true;
    if (!m_host.Rs485Mode()) {
        // A program text too large for its frame cannot be sent at all: the
        // send ends at once, nothing written, rather than by the watchdog.
        if (!BuildProgramDataFrame(PacketId::FromNumber(0), text, schedules)) {
            card->ContentQueue.clear();
            HideProgress();
            Refused(card->Name, "warn_program_send_failed");
            return;
        }
        m_savedText = planText;
        m_savedSchedules = schedules;
        // The watchdog also covers a card that stays silent after the
        // program frame went out; its confirmation stops it.
        WriteProgramFrame(card, text, schedules);
        tSendStutas.start();
        return;
    }
    StartBusProgram(card, text, 0); // the inner code was checked when the send started
}

// A remote text program: the program list goes first (one plain-text
// program frame, or on the bus its slices tagged 1), then every item as a
// content item in page order. On plain serial and TCP the card's
// confirmation of the list starts tAutoSend, which writes one item per
// tick. On the bus the card acknowledges slice by slice and then asks for
// the items one by one, exactly like a playbill's program data and content
// items, so a card assembles the program list first and the items in order.
void SendProcedure::SendRemoteText(const QString &cardName, const RemoteProgramPlan &plan)
{
    TFIXModem *card = m_project.Cards.FindByName(cardName);
    if (!card)
        return;
    ResetSendState();
    if (!card->Online) {
        Refused(cardName, "warn_card_offline");
        return;
    }
    if (card->LinkKind == LinkNetwork && !card->Socket) {
        Refused(cardName, "warn_card_offline");
        return;
    }
    const bool bus = m_host.Rs485Mode();
    if (bus && !InnerCode::FromText(card->InnerCode)) {
        Refused(cardName, "warn_innercode_error");
        return;
    }
    if (!plan.ok()) {
        Refused(cardName, "warn_contents_empty");
        return;
    }
    m_job.Card = m_project.Cards.Handle(card);
    m_job.CardName = cardName;
    m_job.Generation = m_generation;
    m_job.Remote = true;
    m_job.MaterialCount = int(plan.Items.size());
    card->ContentQueue.clear();
    card->SliceQueue.clear();
    const RemoteTextFormatter formatter = [](int typeCode, const QString &content) {
        return FormatForCard(QString::number(typeCode), content);
    };
    for (const TFodder &item : plan.Items) {
        if (!BuildContentFrames(item, bus, card->ColourCode, 0, 0, card->ContentQueue, formatter).Ok) {
            card->ContentQueue.clear();
            Refused(cardName, "warn_program_send_failed");
            return;
        }
    }
    m_lastText = plan.Text;
    const QByteArray text = CodePage::Encode(plan.Text);
    if (!bus) {
        const PacketId id = NewPacketId();
        const CodecResult<QByteArray> frame = BuildPlainTextProgramFrame(id, text);
        if (!frame) {
            // The list does not fit one frame: nothing is written.
            card->ContentQueue.clear();
            Refused(cardName, "warn_program_send_failed");
            return;
        }
        m_job.Active = true;
        card->SendPhase = spRemoteText;
        Status(QStringLiteral("tip_program_send_start"));
        // The watchdog covers a card that stays silent; its confirmation stops it.
        tSendStutas.start();
        if (m_link.WriteToCard(card, frame.Value)) {
            card->LastPacketId = id.Text;
            card->SendMark = 0;
            emit ProgramWritten(card->Name);
        }
        return;
    }
    m_job.Active = true;
    Status(QStringLiteral("tip_program_send_start"));
    StartBusProgram(card, text, 1);
}

bool SendProcedure::WriteProgramFrame(TFIXModem *card, const QByteArray &text, const QByteArray &schedules)
{
    if (!card)
        return false;
    const PacketId id = NewPacketId();
    const CodecResult<QByteArray> frame = BuildProgramDataFrame(id, text, schedules);
    card->SendPhase = spProgram;
    m_job.Active = true;
    if (!frame)
        return false;
    if (!m_link.WriteToCard(card, frame.Value))
        return false;
    card->LastPacketId = id.Text;
    card->SendMark = 0;
    emit ProgramWritten(card->Name);
    return true;
}

// ---------------------------------------------------------------- plain serial and TCP

void SendProcedure::RplConfirm(TFIXModem *card, const ReplyInfo &reply)
{
    // A late confirmation of a send that has ended (a card left behind by
    // the watchdog in a group send, say) must not touch the running one.
    if (!IsCurrent(card))
        return;
    tSendStutas.stop();
    const int phase = card->SendPhase;
    // Items being sent: playbill content items, or remote text items.
    const int itemPhase = m_job.Remote ? spRemoteItems : spContent;
    if (reply.FirstPayloadByte == '3' && phase == itemPhase) {
        tAutoSend.stop();
        const int at = ResendStart(card, reply.ResendMaterial, reply.ResendPacket, false);
        if (at >= 0) {
            for (int i = at; i < card->ContentQueue.size(); ++i)
                card->ContentQueue[i].Sent = 0;
            rSendFdrContent &item = card->ContentQueue[at];
            if (m_link.WriteToCard(card, item.Data) || PlainSerial(card)) {
                if (at < card->ContentQueue.size() - 1)
                    item.Sent = 1;
                if (PlainSerial(card))
                    m_base = std::max(35, int((qint64(item.Length) + 300) * 10000 / std::max(1, m_link.BaudRate())));
            }
            card->SendPhase = itemPhase;
            SetProgress(at + 1);
        }
        tAutoSend.start();
        Status(QStringLiteral("tip_program_sending"));
        return;
    }
    if (phase == spRemoteText) {
        tAutoSend.start();
        Status(QStringLiteral("tip_program_sending"));
        m_host.SetProgressMaximum(int(card->ContentQueue.size()));
        SetProgress(0);
        m_host.SetProgressVisible(true);
        return;
    }
    if (phase == spProgram) {
        tAutoSend.start();
        Status(QStringLiteral("tip_program_sending"));
        m_host.SetProgressMaximum(int(card->ContentQueue.size()));
        SetProgress(0);
        m_host.SetProgressVisible(true);
        return;
    }
    if (reply.FirstPayloadByte == '1' && (phase == spContent || phase == spRemoteItems)) {
        tAutoSend.stop();
        tAutoSend.setInterval(m_base);
        HideProgress();
        Status(QStringLiteral("tip_program_sent"));
        card->ContentQueue.clear();
        ShowSent(card);
        Ended(card, Outcome::Sent);
        NextGroupCard();
    }
}

void SendProcedure::RplException(TFIXModem *card)
{
    if (!IsCurrent(card))
        return;
    tAutoSend.stop();
    tAutoSend.setInterval(m_base);
    tSendStutas.stop();
    HideProgress();
    Status(QStringLiteral("tip_except"));
    card->ContentQueue.clear();
    Ended(card, Outcome::Exception);
    NextGroupCard();
}

int SendProcedure::ResendStart(const TFIXModem *card, int material, int number, bool bySlice) const
{
    if (material > m_job.MaterialCount)
        material = m_job.MaterialCount;
    for (int i = 0; i < card->ContentQueue.size(); ++i) {
        const rSendFdrContent &item = card->ContentQueue.at(i);
        if (item.MaterialNo == material && (bySlice ? item.PacketIndex : item.PacketNo) == number)
            return i;
    }
    return -1;
}

void SendProcedure::OnAutoSendTick()
{
    tAutoSend.stop();
    TFIXModem *card = AutoSendCard();
    if (!card || !m_job.Active)
        return;
    // A playbill's content items follow its program frame, a remote text
    // program's items its program list.
    const int itemPhase = m_job.Remote ? spRemoteItems : spContent;
    const int listPhase = m_job.Remote ? spRemoteText : spProgram;
    if (card->SendPhase != listPhase && card->SendPhase != itemPhase)
        return;
    const int delay = m_host.NetDelayTime();
    const bool serial = PlainSerial(card);
    bool written = false;
    bool lastWritten = false;
    int typeCode = 0;
    QList<rSendFdrContent> &queue = card->ContentQueue;
    for (int i = 0; i < queue.size(); ++i) {
        rSendFdrContent &item = queue[i];
        if (item.Sent)
            continue;
        const bool ok = m_link.WriteToCard(card, item.Data);
        card->SendPhase = itemPhase;
        SetProgress(i + 1);
        if (ok || serial) {
            written = true;
            card->SendMark = 0;
            typeCode = item.TypeCode;
            if (i == queue.size() - 1)
                lastWritten = true;
            else
                item.Sent = 1;
            if (serial)
                m_base = std::max(35, int((qint64(item.Length) + 300) * 10000 / std::max(1, m_link.BaudRate())));
        }
        break;
    }
    int interval;
    if (lastWritten || !written) {
        ++m_failCount;
        interval = lastWritten ? m_base * 25 + delay : m_base * 4 + delay;
    } else if (typeCode == InnerTextTypeCode) {
        interval = m_base * 10 + delay;
    } else {
        interval = m_base + delay;
    }
    if (serial)
        interval += PlainSerialExtraMs;
    tAutoSend.setInterval(interval);
    if (m_failCount > MaxAutoSendFails) {
        m_failCount = -1;
        m_lastProgress = -1;
        HideProgress();
        Status(QStringLiteral("warn_program_send_failed"));
        // The transfer is abandoned: its frames are released.
        card->ContentQueue.clear();
        Ended(card, Outcome::Failed);
        NextGroupCard();
        return;
    }
    tAutoSend.start();
}

void SendProcedure::OnSendStatusTick()
{
    tSendStutas.stop();
    Status(QStringLiteral("warn_comm_send_exception"));
    TFIXModem *card = AutoSendCard();
    // The operator is told, but a card that answers late still gets its
    // playbill unless another send has started meanwhile.
    emit SendEnded(card ? card->Name : m_job.CardName, Outcome::Watchdog);
    // The retry goes out before the next card of a group starts (that one
    // is started a turn of the event loop later and resets the send).
    if (card && !m_savedText.isEmpty() && !m_host.Rs485Mode()) {
        const QString text = m_savedText;
        m_savedText.clear(); // one retry only
        WriteProgramFrame(card, CodePage::Encode(text), m_savedSchedules);
    }
    NextGroupCard();
}

// ---------------------------------------------------------------- RS-485

// After every envelope the writer pauses NetDelayTime before the resend
// timer starts; replies that arrive meanwhile are handled after the pause,
// in order, as a card on a slow bus expects.
bool SendProcedure::WriteBus(TFIXModem *card, const QByteArray &envelope)
{
    const bool ok = m_link.WriteToCard(card, envelope);
    if (ok)
        card->SendMark = 0;
    BusWait([this] { tReSend.start(); });
    return ok;
}

void SendProcedure::BusWait(std::function<void()> then)
{
    const quint64 generation = m_generation;
    ++m_busHolds;
    Defer(m_host.NetDelayTime(), [this, generation, then = std::move(then)] {
        if (generation != m_generation)
            return;
        then();
        --m_busHolds;
        ReleaseHeldReplies();
    });
}

void SendProcedure::ReleaseHeldReplies()
{
    while (m_busHolds == 0 && !m_heldReplies.isEmpty()) {
        const auto held = m_heldReplies.takeFirst();
        if (TFIXModem *card = held.first.lock().get())
            ProcessBusReply(card, held.second);
    }
}

bool SendProcedure::WriteSlice(TFIXModem *card, int sliceNumber)
{
    for (const rPackSendProgram &p : std::as_const(card->SliceQueue)) {
        if (p.Sent || p.SliceNumber != sliceNumber)
            continue;
        card->SendPhase = spProgram;
        card->CurrentSlice = sliceNumber;
        return WriteBus(card, p.Bytes);
    }
    return false;
}

bool SendProcedure::WriteBusItem(TFIXModem *card, int position, bool markSent)
{
    rSendFdrContent &item = card->ContentQueue[position];
    const InnerCode code = InnerCode::FromText(card->InnerCode).ValueOr(InnerCode());
    const QByteArray envelope = BuildEnvelope(code, item.PacketCount, item.PacketIndex, item.Data);
    if (markSent)
        item.Sent = 1;
    card->SendPhase = spBusContent;
    SetProgress(position + 1);
    return WriteBus(card, envelope);
}

void SendProcedure::HandleBusReply(TFIXModem *card, const QByteArray &envelope)
{
    if (!IsCurrent(card))
        return;
    if (m_busHolds > 0) {
        m_heldReplies.append({m_project.Cards.Handle(card), envelope});
        return;
    }
    ProcessBusReply(card, envelope);
}

void SendProcedure::ProcessBusReply(TFIXModem *card, const QByteArray &envelope)
{
    if (!IsCurrent(card))
        return;
    tReSend.stop();
    const ReplyInfo reply = ClassifyReply(envelope, true);
    const int phase = card->SendPhase;
    if (!reply.StatusAccepted()) {
        if (phase == spProgram)
            WriteSlice(card, card->CurrentSlice);
        return;
    }
    if (IgnoredOnBus(reply.Code))
        return;
    const quint64 generation = m_generation;
    if (reply.Finished() && reply.Code == CardReplyCode::RplConfirm && phase == spProgram) {
        // The card has the whole program: from now on its replies are about
        // content items, also while the writer waits before the first one.
        card->SendPhase = spBusContent;
        card->SliceQueue.clear();
        BusWait([this, generation] { BusFinishedProgram(generation); });
        return;
    }
    if (reply.Finished() && reply.Code == CardReplyCode::RplConfirm && reply.FirstPayloadByte != '3' && phase == spBusContent) {
        HideProgress();
        Status(QStringLiteral("tip_program_sent"));
        card->ContentQueue.clear();
        // The node shows the sent playbill and a group send goes on, as on
        // the other links.
        ShowSent(card);
        Ended(card, Outcome::Sent);
        NextGroupCard();
        return;
    }
    if (phase == spProgram) {
        for (rPackSendProgram &p : card->SliceQueue) {
            if (!p.Sent && p.SliceNumber == card->CurrentSlice) {
                p.Sent = 1;
                break;
            }
        }
        const int wanted = reply.WantedSlice <= 0 ? 1 : reply.WantedSlice;
        WriteSlice(card, wanted);
        return;
    }
    if (phase == spBusContent)
        BusWait([this, reply, generation] { BusContentReply(reply, generation); });
}

void SendProcedure::BusFinishedProgram(quint64 generation)
{
    TFIXModem *card = AutoSendCard();
    if (generation != m_generation || !IsCurrent(card))
        return;
    tSendStutas.stop();
    Status(QStringLiteral("tip_program_sending"));
    m_host.SetProgressMaximum(int(card->ContentQueue.size()));
    m_host.SetProgressVisible(true);
    for (int i = 0; i < card->ContentQueue.size(); ++i) {
        if (!card->ContentQueue.at(i).Sent) {
            WriteBusItem(card, i, true);
            return;
        }
    }
}

void SendProcedure::BusContentReply(ReplyInfo reply, quint64 generation)
{
    TFIXModem *card = AutoSendCard();
    if (generation != m_generation || !IsCurrent(card) || card->SendPhase != spBusContent)
        return;
    if (reply.FirstPayloadByte == '3') {
        const int at = ResendStart(card, reply.ResendMaterial, reply.ResendPacket, true);
        if (at >= 0) {
            for (int i = at; i < card->ContentQueue.size(); ++i)
                card->ContentQueue[i].Sent = 0;
            WriteBusItem(card, at, true);
            return;
        }
        // Nothing has that number: go on as after an acknowledgement, or
        // the bus would stay silent with no timer left running.
    }
    for (int i = 0; i < card->ContentQueue.size(); ++i) {
        if (!card->ContentQueue.at(i).Sent) {
            WriteBusItem(card, i, true);
            return;
        }
    }
}

void SendProcedure::OnReSendTick()
{
    TFIXModem *card = AutoSendCard();
    if (m_failCount > MaxReSendFails) {
        tReSend.stop();
        m_failCount = -1;
        m_lastProgress = -1;
        HideProgress();
        Status(QStringLiteral("warn_program_send_failed"));
        if (card) {
            card->ContentQueue.clear();
            card->SliceQueue.clear();
        }
        Ended(card, Outcome::Failed);
        NextGroupCard();
        return;
    }
    if (!card || !m_job.Active)
        return;
    if (card->SendPhase == spProgram) {
        WriteSlice(card, card->CurrentSlice);
        return;
    }
    if (card->SendPhase != spBusContent)
        return;
    int at = -1;
    for (int i = 0; i < card->ContentQueue.size(); ++i) {
        if (!card->ContentQueue.at(i).Sent) {
            at = i;
            break;
        }
    }
    // Everything was written once: the last item is what the card misses.
    if (at < 0 && !card->ContentQueue.isEmpty())
        at = int(card->ContentQueue.size()) - 1;
    if (at >= 0)
        WriteBusItem(card, at, false);
    if (m_progress == m_lastProgress)
        ++m_failCount;
    else
        m_lastProgress = m_progress;
}
