#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class CardLinks;
class CardSendHost;
class CardLinksSendLink;
class SendProcedure;
class SendReplyRouter;
class TFIXModem;
struct ReplyInfo;
class TProject;

// The send of one card: its own procedure, paced and watched exactly as the
// window's single send. The replies of its card are handed to it by the
// service (a reply reaches its own card's send only, not every send). Runs
// one job at a time.
class CardSender : public QObject
{
    Q_OBJECT
public:
    // rs485: the card is on an RS-485 bus (its send is driven by the bus
    // acknowledgements handed to HandleBusEnvelope).
    CardSender(TProject &project, CardLinks &links, const QString &cardName,
               int netDelayMs, bool rs485 = false, QObject *parent = nullptr);
    ~CardSender() override;

    bool Busy() const { return !m_job.isEmpty(); }
    QString JobId() const { return m_job; }
    // Sends the card's playbill as it is in the project now, at the card's
    // own pace (base interval in ms, as it reported when it registered).
    void Start(const QString &jobId, int baseIntervalMs);

    // Grace after the watchdog: ends the job unless the transfer moved on.
    void OnGraceTimeout();
    QTimer tGrace;

    // Replies of the card: a confirmation, an exception, an acknowledgement
    // envelope from the bus.
    void HandleConfirm(TFIXModem *card, const ReplyInfo &reply);
    void HandleException(TFIXModem *card);
    void HandleBusEnvelope(const QByteArray &envelope);

signals:
    void Progress(const QString &jobId, int items, int total);
    void Finished(const QString &jobId, const QString &outcome, const QString &message);

private:
    void OnEnded(int outcome);
    void Finish(const QString &outcome, const QString &message);

    std::unique_ptr<CardSendHost> m_host;
    std::unique_ptr<CardLinksSendLink> m_link;
    std::unique_ptr<SendProcedure> m_send;
    std::unique_ptr<SendReplyRouter> m_router;
    QString m_job;
    QString m_lastKey;
    int m_items = 0;
    int m_total = 0;
    int m_itemsAtWatchdog = -1;
};
