/*
 * Reads and writes the remote text program as comma-separated lines in the system code page. Read
 * walks the lines once, switching between the page and item sections on the header lines and
 * building owned page and item objects. Any bad number field drops everything read so far and
 * reports its line. Write emits the same two sections, and WithExtension gives the file name for
 * saving.
 */
#include "signstudio/model/remoteprogramfile.h"

#include "common/base/codepage.h"
#include "signstudio/model/remotetext.h"

#include <QBuffer>
#include <QIODevice>
#include <QStringList>

namespace RemoteProgramFile {

namespace {

enum class Section { None, Pages, Items };

} // namespace

ReadResult Read(QIODevice &in, const QString &everyDayText, const QDateTime &now)
{
    ReadResult r;
    Section section = Section::None;
    int lineNo = 0;
    while (!in.atEnd()) {
        QByteArray raw = in.readLine();
        ++lineNo;
        // CR and LF are both stripped, so Windows and Unix line ends read alike.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = CodePage::Decode(raw);
        // Headers are compared with the whole stripped line, so a header with surrounding spaces
        // is not taken as a header.
        if (line == QLatin1String("[ProgramList]")) {
            section = Section::Pages;
            continue;
        }
        if (line == QLatin1String("[FodderList]")) {
            section = Section::Items;
            continue;
        }
        const QStringList f = line.split(u',');
        // Until the first header the section is None, so those lines fall through both branches
        // and are ignored, as are lines with too few fields.
        if (section == Section::Pages && f.size() >= 4) {
            auto page = std::make_unique<TProgram>();
            page->PageName = f.at(0);
            page->PageUID = f.at(1);
            page->StartTime = f.at(2);
            page->EndTime = f.at(3);
            page->WeekDays = f.size() > 4 ? f.at(4) : everyDayText;
            page->RemotePage = 1;
            page->DateMode = dmAfterDate;
            page->PlayDate = now.addDays(-7).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            r.Pages.push_back(std::move(page));
        } else if (section == Section::Items && f.size() >= 11) {
            int numbers[6];
            for (int k = 0; k < 6; ++k) {
                bool ok = false;
                // Fields 4 to 9 are kind, play times, display mode, speed, stay time and type
                // code. Each is trimmed before parsing, but ErrorField keeps the untrimmed text.
                numbers[k] = f.at(4 + k).trimmed().toInt(&ok);
                // The type code is the content attribute 1..6.
                if (!ok || (k == 5 && (numbers[k] < 1 || numbers[k] > 6))) {
                    // Clearing both lists means a refused file yields no objects at all. Example:
                    // type code "7" on the fifth line gives ErrorLine 5 and ErrorField "7".
                    r.Pages.clear();
                    r.Items.clear();
                    r.ErrorLine = lineNo;
                    r.ErrorField = f.at(4 + k);
                    return r;
                }
            }
            // The point size of every run is a number too.
            const DecodedRuns runs = DecodeRuns(f.at(10));
            if (!runs.ok()) {
                r.Pages.clear();
                r.Items.clear();
                r.ErrorLine = lineNo;
                r.ErrorField = runs.Error;
                return r;
            }
            auto item = std::make_unique<TFodder>();
            item->FodderName = f.at(0);
            item->FixedText = f.at(1);
            item->TextPageUID = f.at(2);
            item->FodderUID = f.at(3);
            item->Kind = numbers[0];
            item->PlayTimes = numbers[1];
            item->DisplayMode = numbers[2];
            item->DisplaySpeed = numbers[3];
            item->StayTime = numbers[4];
            item->TypeCode = numbers[5];
            // The raw content field is stored, and the decoded runs serve only as the check above.
            item->Content = f.at(10);
            r.Items.push_back(std::move(item));
        }
    }
    return r;
}

ReadResult Read(const QByteArray &bytes, const QString &everyDayText, const QDateTime &now)
{
    // QBuffer needs a non-const QByteArray, so the caller's bytes are copied.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Read(buffer, everyDayText, now);
}

QByteArray Write(const QList<TProgram *> &pages, const QList<TFodder *> &items)
{
    QStringList lines;
    lines << QStringLiteral("[ProgramList]");
    for (const TProgram *p : pages)
        lines << QStringList{p->PageName, p->PageUID, p->StartTime, p->EndTime}.join(u',');
    lines << QStringLiteral("[FodderList]");
    for (const TFodder *f : items)
        lines << QStringList{f->FodderName,
                             f->FixedText,
                             f->TextPageUID,
                             f->FodderUID,
                             QString::number(f->Kind),
                             QString::number(f->PlayTimes),
                             QString::number(f->DisplayMode),
                             QString::number(f->DisplaySpeed),
                             QString::number(f->StayTime),
                             QString::number(f->TypeCode),
                             f->Content}
                     .join(u',');
    // Lines are joined with CRLF and end with one, and both header lines are written even when
    // both lists are empty.
    return CodePage::Encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

QString WithExtension(const QString &fileName)
{
    // This is a contains test, not a suffix test: "plan.tprg.old" is kept as it is, while "plan"
    // becomes "plan.tprg".
    return fileName.contains(QLatin1String(".tprg")) ? fileName : fileName + QStringLiteral(".tprg");
}

} // namespace RemoteProgramFile
