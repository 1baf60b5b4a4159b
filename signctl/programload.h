#pragma once

#include "signstudio/model/programfile.h"

#include <QString>

class TFIXModem;
class TProject;

// Why a program file loaded into the card's playbill cannot be sent (it
// failed for the screen, could not be read, or gave no materials); empty
// when it can. fileName: the file as the message names it.
QString ProgramLoadProblem(const TProject &project, const TFIXModem &card, const ProgramFile::TLoadResult &loaded,
                           const QString &fileName);
