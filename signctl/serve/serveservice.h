#pragma once

#include "signctl/programdirectory.h"
#include "signctl/serve/jobtable.h"
#include "signctl/serve/serveline.h"
#include "signctl/serve/servehost.h"
#include "signctl/serve/servesettings.h"
#include "signctl/serve/uploadspool.h"
#include "signstudio/model/project.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class CardLinks;
class CardSender;
class TFodder;
class TRegion;
class ServeLine;
class UploadConversation;

// The service behind the API: the card server with its cards, the serial
// lines and RS-485 buses with theirs, one send per card (sends to cards on
// different links run at the same time; on one line or bus one after the
// other), the jobs, and the card commands. Reports card and job changes as
// events.
class ServeService : public QObject
{
    Q_OBJECT
public:

    // What a request gets: an HTTP status, and a body or an error.
    struct Answer
    {
        int Status = 200;
        QJsonObject Body;
        QString Error;   // error code; empty on success
        QString Message;
        static Answer Fail(int status, const QString &error, const QString &message);
    };

    // A send as it is asked for.
    struct SendRequest
    {
        bool HasText = false;
        TextPlaybill Text;
        QString ProgramFile;  // in SpoolDir
        QString SpoolDir;
        bool Replace = true;  // false: refuse when the card is busy
    };

    explicit ServeService(const ServeSettings &settings, QObject *parent = nullptr);
    ~ServeService() override;

    // Opens the card server and the lines; false with *error.
    bool Open(QString *error);
    // The card server's port; 0 without one.
    quint16 CardPort() const;

    QJsonArray Cards() const;
    Answer Card(const QString &id) const;
    bool HasCard(const QString &id) const { return FindCard(id) != nullptr; }
    // A job id for the card's upload folder (reserved before the upload is stored).
    QString NewJobId() { return m_jobs.Add(QString()).Id; }
    // Queues the send under the reserved job id.
    Answer Send(const QString &card, const QString &jobId, const SendRequest &request);
    Answer Job(const QString &id);
    // Drops a reserved job that got no send (refused upload).
    void DropJob(const QString &id);
    enum class Command { Play, Stop, Clock };
    // Writes the command; the answer comes through done (at once, or when
    // the card's line is free).
    void Run(const QString &card, Command command, std::function<void(const Answer &)> done);
    // Reads the card's parameters; answer comes later through done.
    void ReadParams(const QString &card, std::function<void(const Answer &)> done);

    UploadSpool &Spool() { return m_spool; }
    JobTable &Jobs() { return m_jobs; }
    TProject &Project() { return m_project; }

    // Timer handlers.
    void OnParamsTimeout(const QString &card);

signals:
    // "card" {card, online} and "job" (the job as /v1/jobs shows it).
    void Event(const QString &type, const QJsonObject &data);

private:
    TFIXModem *FindCard(const QString &id) const;
    ServeLine *LineOf(const TFIXModem *card) const;
    static bool IsOnline(const TFIXModem *card);
    void AddStoredCards();
    void RouteReplies(UploadConversation &conversation, std::function<bool(const TFIXModem *)> ours);
    CardSender *SenderFor(const TFIXModem *card, const std::function<bool(const TFIXModem *)> &ours) const;
    Answer WriteCommand(TFIXModem *card, HeadlessHost &host, CardLinks &links, Command command);
    void StartLineSend(ServeLine &line);
    void StartLineParams(ServeLine &line, const QString &cardName);
    void FailParams(const QString &cardName);
    QJsonObject Describe(const TFIXModem *card) const;
    CardSender &SenderOf(const QString &cardName);
    void StartNext(const QString &cardName);
    bool BuildPlaybill(ServeJob &job, QString *outcome, QString *message);
    // Builds the job's playbill; a job that cannot be built ends here.
    bool Prepare(ServeJob &job);
    // The job runs: told, then started at the card's pace.
    void Launch(ServeJob &job, CardSender &sender, int paceMs);
    void EndJob(ServeJob &job, const QString &outcome, const QString &message);
    void OnCardsChanged();
    void OnParams(const QString &cardName, const QByteArray &block);

    ServeSettings m_settings;
    int m_netDelay = 100;
    int m_poll = 30;
    ProgramDirectory m_dir;
    QString m_dirError;
    bool m_haveDir = false;
    const LinkTarget *m_tcp = nullptr;
    TProject m_project;
    ServeHost m_host;
    std::unique_ptr<CardLinks> m_links;
    std::unique_ptr<UploadConversation> m_conversation;
    std::vector<std::unique_ptr<ServeLine>> m_lines;
    std::map<QString, std::unique_ptr<CardSender>> m_senders;
    JobTable m_jobs;
    UploadSpool m_spool;
    QHash<QString, bool> m_online;
    // Cards whose playbill is a text built by the service: its region and
    // material (only the service changes the playbills).
    struct TextObjects
    {
        TRegion *Region = nullptr;
        TFodder *Material = nullptr;
    };
    QHash<QString, TextObjects> m_textCards;
    // Each card's base send interval, from its registration.
    QHash<QString, int> m_pace;
    int m_reportedPace = ServeLine::DefaultPaceMs;
    struct ParamsWait
    {
        std::function<void(const Answer &)> Done;
        std::unique_ptr<QTimer> Limit;
    };
    std::map<QString, std::list<ParamsWait>> m_params;
};
