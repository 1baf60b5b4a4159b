#pragma once

#include "signstudio/comm/send/programtext.h"
#include "signstudio/model/cardlist.h"
#include "signstudio/model/fodder.h"

#include <QList>
#include <QString>

#include <optional>

// What belongs to one send and not to the document: the card it goes to
// (by handle), the generation that tells its deferred steps and replies
// from those of an earlier send, the plan, and the converted copy of the
// last material (its frames are rebuilt with the end mark once the
// conversion is through).
struct SendJob
{
    TCardHandle Card;
    QString CardName;
    quint64 Generation = 0;
    // The program frame went out and no outcome has been reported since.
    bool Active = false;
    bool Converting = false;
    // A remote text program: its items go as content items after the
    // program list; MaterialCount counts the items.
    bool Remote = false;
    int Next = 0;
    int MaterialCount = 0;
    ProgramPlan Plan;
    std::optional<TFodder> LastConverted;
};
