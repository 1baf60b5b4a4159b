/*
 * Checks a loaded program in order: failure for the screen, then any other status that is not
 * Loaded, then no materials for the card. The first problem found becomes the message; otherwise
 * the result is empty.
 */
#include "signctl/programload.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/model/fixmodem.h"
#include "signstudio/model/project.h"

QString ProgramLoadProblem(const TProject &project, const TFIXModem &card, const ProgramFile::TLoadResult &loaded,
                           const QString &fileName)
{
    if (loaded.status == ProgramFile::TLoadResult::Failed)
        return QStringLiteral("program file %1 cannot be loaded for the %2 x %3 screen of the card: %4")
            .arg(fileName)
            .arg(card.ScreenWidth)
            .arg(card.ScreenHeight)
            .arg(loaded.error.startsWith(QLatin1String("warn_")) ? LangText(TextKind::Messages, loaded.error)
                                                                 : loaded.error);
    if (loaded.status != ProgramFile::TLoadResult::Loaded)
        return QStringLiteral("program file %1 cannot be read").arg(fileName);
    // Materials are looked up by the card's name.
    if (project.FoddersOfCard(card.Name).isEmpty())
        return QStringLiteral("program file %1 holds no materials (damaged, or not a program file)").arg(fileName);
    return QString();
}
