#pragma once

#include "signstudio/model/fodder.h"

#include <QList>
#include <QString>
#include <QStringList>

class TProject;

// What a remote text program send carries: the program-list text and the
// items in send order, numbered from 1, the last item of each page marked.
struct RemoteProgramPlan
{
    QString Text;
    QList<TFodder> Items;         // copies: a send never writes the document
    QString EmptyPageUID;         // a listed page without items: nothing may be sent
    bool ok() const { return EmptyPageUID.isEmpty() && !Items.isEmpty(); }
};

// The pages in the given order (uids without page are passed over): the
// first page entry "uid,start-end.", later ones ",start-end.", each
// followed by its items "uid#playtimes#fixedtext;".
RemoteProgramPlan PlanRemoteProgram(const TProject &project, const QStringList &pageUids);
