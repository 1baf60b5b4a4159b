#pragma once

#include "signctl/ctloptions.h"
#include "signctl/headlesshost.h"
#include "signctl/programdirectory.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/model/project.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QTextStream>

#include <functional>
#include <memory>

class CardLinks;
class CountingSendLink;
class ProgressReport;
struct SendService;
class UploadConversation;

// signctl: the send and the card commands of signstudio without a window,
// on the same links, reply handling and send procedure. Run() blocks in
// local event loops; every wait is bounded.
class SignCtl : public QObject
{
    Q_OBJECT
public:
    // Serial and bus cards get this long to answer their identify frame.
    static constexpr int IdentifyWaitMs = 3000;
    static constexpr int IdentifyRepeatMs = 1000;
    // A card that answers late after the watchdog may still finish.
    static constexpr int WatchdogGraceMs = SendProcedure::WatchdogMs + 1000;
    // Replies to a parameter read.
    // After a command without answer, the time given to the link to pass it on.
    static constexpr int LingerMs = 300;
    // Bound of a whole transfer.
    static constexpr int SendLimitMs = 60 * 60 * 1000;

    SignCtl(QTextStream &out, QTextStream &err, bool terminal, QObject *parent = nullptr);
    ~SignCtl() override;

    // Runs one command line (without the program name); returns the exit code.
    int Run(const QStringList &arguments);

    static QString HelpText();

    // The result object of the last run (what --json prints).
    QJsonObject Result() const { return m_result; }

    // Stops the waits of a run (termination signal): the run ends as failed.
    void Abort();

private:
    int RunSend();
    int RunCommand();
    int RunCards();

    // Settings, links and reply handling for the link of the options.
    void Prepare();
    // Opens the link; 0 or an exit code (after reporting).
    int OpenLink();
    // The card of --card, registered (TCP) or answering (serial, bus) within
    // the wait; nullptr after reporting why not (exit code in *code).
    TFIXModem *WaitForCard(int *code);
    // A card object for a serial or bus card, before it answers.
    TFIXModem *AddLineCard(int *code);
    void OnSerialBurst(const QByteArray &bytes);
    void WriteIdentify(TFIXModem *card);
    // Asks a serial or bus card for its identity (again every second) until
    // it answers or the identify wait is over.
    bool AwaitIdentity(TFIXModem *card);
    int IdentifyLimitMs() const;
    // Fills the card's playbill from --text or the program file; 0 or an exit code.
    int BuildPlaybill(TFIXModem *card);
    QString ConversionDiagnosis(const QString &cardName) const;

    bool WaitUntil(const std::function<bool()> &done, int ms);
    int Fail(int code, const QString &message);
    int Finish(int code, const QString &outcome, const QString &message);
    QString CardMatchText() const;
    bool Matches(const TFIXModem *card) const;

    QTextStream &m_out;
    QTextStream &m_err;
    bool m_terminal;
    QElapsedTimer m_clock;
    CtlOptions m_opt;
    ProgramDirectory m_dir;
    bool m_haveDir = false;
    const StoredCard *m_stored = nullptr;
    QString m_programFile;

    TProject m_project;
    HeadlessHost m_host;
    std::unique_ptr<ProgressReport> m_progress;
    std::unique_ptr<CardLinks> m_links;
    std::unique_ptr<UploadConversation> m_conversation;
    std::unique_ptr<CountingSendLink> m_sendLink;
    std::unique_ptr<SendService> m_service;
    SendProcedure *m_send = nullptr;

    // What the line said.
    bool m_identified = false;
    QByteArray m_params;
    QString m_lastKey;
    bool m_aborted = false;

    QJsonObject m_result;
};
