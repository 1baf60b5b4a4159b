#pragma once

#include "signstudio/model/fodder.h"
#include "signstudio/model/program.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>
#include <vector>

class QIODevice;

// The remote text program file (.tprg): text lines in the system code page,
// "[ProgramList]" followed by page lines "name,uid,start,end[,weekdays]",
// "[FodderList]" followed by item lines of 11 fields: name, fixed text,
// page uid, uid, kind, play times, display mode, speed, stay time, type
// code, content.
namespace RemoteProgramFile {

struct ReadResult
{
    std::vector<std::unique_ptr<TProgram>> Pages;
    std::vector<std::unique_ptr<TFodder>> Items;
    // A field that should be a number and is not (a number field, a type
    // code outside 1..6, a run's point size): the file is refused.
    int ErrorLine = 0;            // 1-based
    QString ErrorField;
    bool ok() const { return ErrorLine == 0; }
};

// Lines before the first section header and lines with too few fields are
// passed over. Loaded pages play every day (everyDayText) unless the line
// names weekdays, with the loading moment minus seven days as play date.
ReadResult Read(QIODevice &in, const QString &everyDayText, const QDateTime &now);
ReadResult Read(const QByteArray &bytes, const QString &everyDayText, const QDateTime &now);

QByteArray Write(const QList<TProgram *> &pages, const QList<TFodder *> &items);

// The name the save dialog's answer is written under: ".tprg" appended
// unless the name holds it already.
QString WithExtension(const QString &fileName);

} // namespace RemoteProgramFile
