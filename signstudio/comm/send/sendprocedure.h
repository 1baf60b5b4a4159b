#pragma once

#include "signstudio/comm/codec/classifyreply.h"
#include "signstudio/comm/send/programtext.h"
#include "signstudio/comm/send/sendjob.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

struct RemoteProgramPlan;
class SendHost;
class SendLink;
class TFIXModem;
class TProject;

// Sends a card's playbill: the program-data frame, then the content items,
// paced by tAutoSend (plain serial, TCP) or driven by the card's
// acknowledgements with tReSend as the silence timer (RS-485), all watched
// by tSendStutas. Everything runs on the UI thread; timers only call the
// public handlers, which tests call directly.
//
// One send runs at a time, held in a SendJob: the card by handle (moving or
// deleting cards in the list cannot redirect it), a generation that every
// deferred step and every reply is checked against, and the converted
// copies of the materials (the document is never written by a send).
class SendProcedure : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Sent, Exception, Failed, Watchdog, Refused };
    Q_ENUM(Outcome)

    static constexpr int AutoSendDesignMs = 100;
    static constexpr int ReSendMs = 5000;
    static constexpr int WatchdogMs = 5000;
    static constexpr int StartWaitMs = 50;
    static constexpr int MaterialWaitMs = 1;
    static constexpr int MinFirmware = 52;
    static constexpr int MaxAutoSendFails = 3;
    static constexpr int MaxReSendFails = 2;

    SendProcedure(TProject &project, SendHost &host, SendLink &link, QObject *parent = nullptr);
    ~SendProcedure() override;

    // The send action: icons 3 become 2, then a single or a group send.
    void actSend();
    // tSendToCard: runs the send procedure for the node 1 ms later.
    void StartSendToCard(int node);
    // The send procedure itself (checks, program text, conversion, first
    // write). Conversion goes material by material through the event loop.
    void SendToCard(int node);
    // Sends a remote text program to the named card (no card, nothing
    // happens): the program list, then the items one by one.
    void SendRemoteText(const QString &cardName, const RemoteProgramPlan &plan);
    // Starts the next queued node of a group send; otherwise nothing.
    void NextGroupCard();

    // Replies of plain serial and TCP cards. A reply acts only on the send
    // it belongs to: the card of the running send, in a phase that expects it.
    void RplConfirm(TFIXModem *card, const ReplyInfo &reply);
    void RplException(TFIXModem *card);
    // A reply envelope from the RS-485 bus, from the card it names.
    void HandleBusReply(TFIXModem *card, const QByteArray &envelope);
    // The card's pace: base interval in ms; tAutoSend takes base + NetDelayTime.
    void SetBaseInterval(int ms);
    // A new send delay (ms): tAutoSend takes base + delay, and the delay is
    // added to the current intervals of tReSend and tSendStutas.
    void ApplySendDelay(int delayMs);

    // Timer handlers.
    void OnAutoSendTick();
    void OnReSendTick();
    void OnSendStatusTick();

    QTimer tAutoSend;
    QTimer tReSend;
    QTimer tSendStutas;

    // State (read by tests and the main window).
    // The card of the running send; nullptr when there is none or it was removed.
    TFIXModem *AutoSendCard() const;
    int FailCount() const { return m_failCount; }
    int LastProgress() const { return m_lastProgress; }
    int BaseInterval() const { return m_base; }
    int Progress() const { return m_progress; }
    QString SavedProgramText() const { return m_savedText; }
    QList<int> GroupList() const { return m_group; }
    int GroupPosition() const { return m_groupPos; }
    // A group send still has cards to start (the online timer waits).
    bool GroupSendRunning() const;
    // A conversion is in progress.
    bool Converting() const { return m_job.Converting; }
    // The writer of the bus is in its pause after an envelope (replies wait).
    bool BusPaused() const { return m_busHolds > 0; }
    // Program text and material count of the last send that got so far.
    QString LastProgramText() const { return m_lastText; }

    // Waits of the procedure (50 ms at start, 1 ms per material,
    // NetDelayTime on the bus): by default single-shot timers, so the
    // window keeps running; tests may run them at once.
    std::function<void(int ms, std::function<void()>)> Defer;
    // Language texts of kind 3.
    std::function<QString(const QString &key)> Text;

    static QString OutcomeName(Outcome outcome);

signals:
    // A card's send ended.
    void SendEnded(const QString &cardName, SendProcedure::Outcome outcome);
    // The first byte of a send was handed to the link.
    void ProgramWritten(const QString &cardName);

private:
    // The program text cut into bus slices, queued with the tag (0 playbill,
    // 1 remote text program); the first slice goes out, watched.
    void StartBusProgram(TFIXModem *card, const QByteArray &text, int tag);
    void Status(const QString &key);
    void Ended(TFIXModem *card, Outcome outcome);
    void Refused(const QString &name, const char *tipKey = nullptr);
    void ResetSendState();
    void CancelConversion();
    void ConvertNext(quint64 generation);
    void FinishConversion();
    void HideProgress();
    void SetProgress(int position);
    void ShowSent(TFIXModem *card);
    bool PlainSerial(const TFIXModem *card) const;
    bool IsCurrent(const TFIXModem *card) const;
    bool WriteProgramFrame(TFIXModem *card, const QByteArray &text, const QByteArray &schedules);
    // RS-485
    bool WriteSlice(TFIXModem *card, int sliceNumber);
    bool WriteBusItem(TFIXModem *card, int position, bool markSent);
    bool WriteBus(TFIXModem *card, const QByteArray &envelope);
    void BusWait(std::function<void()> then);
    void ReleaseHeldReplies();
    void ProcessBusReply(TFIXModem *card, const QByteArray &envelope);
    void BusFinishedProgram(quint64 generation);
    void BusContentReply(ReplyInfo reply, quint64 generation);
    int ResendStart(const TFIXModem *card, int material, int number, bool bySlice) const;

    TProject &m_project;
    SendHost &m_host;
    SendLink &m_link;

    SendJob m_job;
    int m_failCount = -1;
    int m_lastProgress = -1;
    int m_progress = 0;
    int m_base = 30;
    QString m_savedText;
    QByteArray m_savedSchedules;
    QList<int> m_group;
    int m_groupPos = 0;
    quint64 m_generation = 0;
    QString m_lastText;
    // Pauses of the bus writer in progress, and the replies that came in
    // meanwhile: they are handled, in order, when the pause is over.
    int m_busHolds = 0;
    QList<QPair<TCardHandle, QByteArray>> m_heldReplies;
};
