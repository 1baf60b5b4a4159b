#pragma once

#include "signctl/textplaybill.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// One send asked for through the API: what goes to which card, and how far
// it got.
struct ServeJob
{
    enum class State { Queued, Running, Done, Failed };

    QString Id;
    QString Card;
    State Now = State::Queued;
    // What is sent: a text, or a program file (in the job's spool folder).
    bool HasText = false;
    TextPlaybill Text;
    QString ProgramFile;
    QString SpoolDir;
    // A card on a line that had not been heard was asked for its identity.
    bool CardAsked = false;
    int Items = 0;
    int Total = 0;
    QString Outcome;
    QString Message;
    QDateTime Created;
    QDateTime Ended;

    // Sets Created or Ended with its text (formatted once, shown often).
    void SetCreated(const QDateTime &at);
    void SetEnded(const QDateTime &at);

    bool Finished() const { return Now == State::Done || Now == State::Failed; }
    static QString StateName(State state);
    QJsonObject ToJson() const;

private:
    QString m_createdText;
    QString m_endedText;
};
