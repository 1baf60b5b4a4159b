#include "signctl/serve/cardsender.h"

#include "signctl/sendoutcome.h"
#include "signctl/signctl.h"

#include "signctl/serve/cardsendhost.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/comm/send/sendwiring.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/project.h"

namespace {

QString Msg(const QString &key)
{
    return LangText(TextKind::Messages, key);
}

} // namespace

CardSender::CardSender(TProject &project, CardLinks &links, const QString &cardName, int netDelayMs, bool rs485,
                       QObject *parent)
    : QObject(parent), m_host(std::make_unique<CardSendHost>(cardName, netDelayMs, rs485)),
      m_link(std::make_unique<CardLinksSendLink>(links)),
      m_send(std::make_unique<SendProcedure>(project, *m_host, *m_link)),
      m_router(std::make_unique<SendReplyRouter>(project.Cards, *m_send))
{
    // Confirmations and exceptions come through HandleConfirm and
    // HandleException, for this card only; each send takes the pace of its
    // own card when it starts (the pace a card reports names no card).
    m_send->Text = [this](const QString &key) {
        m_lastKey = key;
        return Msg(key);
    };
    m_host->OnProgress = [this](int position, int maximum) {
        if (m_job.isEmpty())
            return;
        // The bar goes back to 0 when the send ends: items sent only grow.
        const int items = qMax(m_items, position);
        const int total = qMax(0, maximum);
        if (items == m_items && total == m_total)
            return;
        m_items = items;
        m_total = total;
        emit Progress(m_job, m_items, m_total);
    };
    connect(m_send.get(), &SendProcedure::SendEnded, this,
            [this](const QString &, SendProcedure::Outcome outcome) { OnEnded(int(outcome)); });
    tGrace.setSingleShot(true);
    // A card that answers late after the watchdog may still finish.
    tGrace.setInterval(SignCtl::WatchdogGraceMs);
    connect(&tGrace, &QTimer::timeout, this, &CardSender::OnGraceTimeout);
}

CardSender::~CardSender()
{
    // The router and the procedure go before the host and the link they use.
    m_router.reset();
    m_send.reset();
}

void CardSender::HandleConfirm(TFIXModem *card, const ReplyInfo &reply)
{
    m_send->RplConfirm(card, reply);
}

void CardSender::HandleException(TFIXModem *card)
{
    m_send->RplException(card);
}

void CardSender::HandleBusEnvelope(const QByteArray &envelope)
{
    m_router->HandleEnvelope(envelope);
}

void CardSender::Start(const QString &jobId, int baseIntervalMs)
{
    m_send->SetBaseInterval(baseIntervalMs);
    m_job = jobId;
    m_lastKey.clear();
    m_items = 0;
    m_total = 0;
    m_itemsAtWatchdog = -1;
    m_send->actSend();
}

void CardSender::OnEnded(int outcomeValue)
{
    if (m_job.isEmpty())
        return;
    const auto outcome = SendProcedure::Outcome(outcomeValue);
    if (outcome == SendProcedure::Outcome::Watchdog) {
        // The procedure wrote the program frame once more: a card that
        // answers now still gets its playbill.
        m_itemsAtWatchdog = m_items;
        tGrace.start();
        return;
    }
    tGrace.stop();
    const SendOutcome ended = SendOutcome::Of(outcome, m_lastKey);
    Finish(ended.Name, ended.Message);
}

void CardSender::OnGraceTimeout()
{
    if (m_job.isEmpty() || m_itemsAtWatchdog < 0)
        return;
    if (m_items > m_itemsAtWatchdog) {
        // The transfer moved on after the watchdog: keep waiting.
        m_itemsAtWatchdog = m_items;
        tGrace.start();
        return;
    }
    Finish(QStringLiteral("watchdog"), SendOutcome::WatchdogMessage());
}

void CardSender::Finish(const QString &outcome, const QString &message)
{
    const QString job = m_job;
    m_job.clear();
    m_itemsAtWatchdog = -1;
    tGrace.stop();
    emit Finished(job, outcome, message);
}
