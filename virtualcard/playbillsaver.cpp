/*
 * Writes one received playbill to disk as a folder of PNG page images and a JSON summary. Summary
 * and RemoteSummary build the JSON by walking the program's pages and taking the flat list of
 * received materials in order, so the k-th material of each page is paired with the next entry of
 * that list. Save builds the summary, writes each material's page images, adds the written file
 * names back into the matching JSON entries and writes playbill.json last. It stops at the first
 * failure and reports an error text.
 */
#include "virtualcard/playbillsaver.h"

#include "virtualcard/contentframe.h"
#include "virtualcard/materialparams.h"

#include <QBuffer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace {

QString TypeText(int typeCode)
{
    // Printable ASCII type codes appear as their character, so 49 becomes "1"; all other codes
    // appear as decimal numbers.
    return (typeCode >= 32 && typeCode < 127) ? QString(QChar(typeCode)) : QString::number(typeCode);
}

bool WriteWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
    // short write leaves no partial file behind. error must be non-null, because it is written on
    // failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

QString PngName(const ReceivedMaterial &m, int page)
{
    // The material number is zero-padded to two digits and the page to three, with pages counted
    // from 1. Material 3 with identifier "ab" and page index 0 gives "material03-ab-page001.png";
    // an empty identifier becomes "x".
    return QStringLiteral("material%1-%2-page%3.png")
        .arg(m.Entry.MaterialNo, 2, 10, QLatin1Char('0'))
        .arg(m.Entry.FodderUID.isEmpty() ? QStringLiteral("x") : m.Entry.FodderUID)
        .arg(page + 1, 3, 10, QLatin1Char('0'));
}

// A material identifier only names a file when it is plain.
bool PlainName(const QString &uid)
{
    // Only letters, digits, '_' and '-' pass, up to 40 characters, so a plain identifier cannot
    // bring path separators or dots into a file name.
    for (QChar c : uid)
        if (!c.isLetterOrNumber() && c != QLatin1Char('_') && c != QLatin1Char('-'))
            return false;
    return uid.size() <= 40;
}

// What the card's summaries say of every item or material.
QJsonObject itemJson(const ReceivedMaterial &m)
{
    QJsonObject o;
    o.insert(QStringLiteral("fodderUid"), m.Entry.FodderUID);
    o.insert(QStringLiteral("playTimes"), m.Entry.PlayTimes);
    o.insert(QStringLiteral("fixedText"), m.Entry.FixedText);
    o.insert(QStringLiteral("received"), m.IsComplete());
    o.insert(QStringLiteral("displayMode"), m.DisplayMode);
    o.insert(QStringLiteral("displaySpeed"), m.DisplaySpeed);
    o.insert(QStringLiteral("stayTime"), m.StayTime);
    return o;
}

} // namespace

namespace PlaybillSaver {

// The remote text program: its pages with their time windows and items in
// order, each with its card text and the text it shows.
QJsonObject RemoteSummary(const ReceivedPlaybill &r)
{
    QJsonArray pages;
    int index = 0;
    for (const ProgramPage &page : r.Program.Pages) {
        QJsonObject jp;
        jp.insert(QStringLiteral("pageUid"), page.PageUID);
        jp.insert(QStringLiteral("startTime"), page.Schedule.StartTime);
        jp.insert(QStringLiteral("endTime"), page.Schedule.EndTime);
        QJsonArray items;
        // index runs across all pages. The loop also stops when the received list is shorter than
        // the program, which leaves later pages with fewer items or none.
        for (int k = 0; k < page.Materials.size() && index < r.Materials.size(); ++k, ++index) {
            const ReceivedMaterial &m = r.Materials.at(index);
            QJsonObject ji = itemJson(m);
            ji.insert(QStringLiteral("cardText"), m.Text);
            // Passes nullptr because only the joined text is needed here, not the colour.
            ji.insert(QStringLiteral("text"), MaterialParams::PlainRemoteText(m.Text, nullptr));
            items.append(ji);
        }
        jp.insert(QStringLiteral("items"), items);
        pages.append(jp);
    }
    QJsonObject root;
    root.insert(QStringLiteral("link"), r.Link);
    root.insert(QStringLiteral("started"), r.Started.toString(Qt::ISODateWithMs));
    root.insert(QStringLiteral("finished"), r.Finished.toString(Qt::ISODateWithMs));
    root.insert(QStringLiteral("complete"), r.IsComplete());
    root.insert(QStringLiteral("resendRequests"), r.ResendRequests);
    root.insert(QStringLiteral("programList"), QString::fromLatin1(r.ProgramPayload));
    root.insert(QStringLiteral("pages"), pages);
    return root;
}

QJsonObject Summary(const ReceivedPlaybill &p, const CardProfile &profile)
{
    QJsonObject card;
    card.insert(QStringLiteral("innerCode"), profile.InnerCodeText());
    card.insert(QStringLiteral("width"), profile.Width);
    card.insert(QStringLiteral("height"), profile.Height);
    card.insert(QStringLiteral("colourPlanes"), profile.ColourPlanes);
    card.insert(QStringLiteral("firmwareVersion"), profile.FirmwareVersion);

    QJsonObject transfer;
    transfer.insert(QStringLiteral("link"), p.Link);
    transfer.insert(QStringLiteral("started"), p.Started.toString(Qt::ISODateWithMs));
    transfer.insert(QStringLiteral("finished"), p.Finished.toString(Qt::ISODateWithMs));
    // -1 marks a transfer that has no finish time.
    transfer.insert(QStringLiteral("durationMs"), p.Finished.isValid() ? p.Started.msecsTo(p.Finished) : -1);
    transfer.insert(QStringLiteral("contentFrames"), p.ContentFrames);
    transfer.insert(QStringLiteral("crcErrors"), p.CrcErrors);
    transfer.insert(QStringLiteral("resendRequests"), p.ResendRequests);
    transfer.insert(QStringLiteral("duplicatePackets"), p.DuplicatePackets);
    transfer.insert(QStringLiteral("complete"), p.IsComplete());

    QJsonArray pages;
    int index = 0;
    for (const ProgramPage &page : p.Program.Pages) {
        QJsonObject jp;
        jp.insert(QStringLiteral("pageUid"), page.PageUID);
        jp.insert(QStringLiteral("scheduleBytes"), QString::fromLatin1(page.ScheduleRaw.toHex(' ')));
        jp.insert(QStringLiteral("startTime"), page.Schedule.StartTime);
        jp.insert(QStringLiteral("endTime"), page.Schedule.EndTime);
        jp.insert(QStringLiteral("dateMode"), page.Schedule.DateMode);
        QJsonArray days;
        for (int d : page.Schedule.WeekDays)
            days.append(d);
        jp.insert(QStringLiteral("weekDays"), days);
        jp.insert(QStringLiteral("playDate"), page.Schedule.PlayDate.toString(Qt::ISODate));
        QJsonArray materials;
        // Uses the same flat index as RemoteSummary. Breaking once it passes the received list
        // keeps every emitted entry in range, and Save relies on this when it looks materials up
        // by the same count.
        for (int k = 0; k < page.Materials.size(); ++k, ++index) {
            if (index >= p.Materials.size())
                break;
            const ReceivedMaterial &m = p.Materials.at(index);
            QJsonObject jm = itemJson(m);
            jm.insert(QStringLiteral("materialNo"), m.Entry.MaterialNo);
            jm.insert(QStringLiteral("typeCode"), TypeText(m.Entry.TypeCode));
            jm.insert(QStringLiteral("region"), QJsonObject{{QStringLiteral("x"), m.Entry.RegionX},
                                                             {QStringLiteral("y"), m.Entry.RegionY},
                                                             {QStringLiteral("width"), m.Entry.RegionWidth},
                                                             {QStringLiteral("height"), m.Entry.RegionHeight}});
            jm.insert(QStringLiteral("extraByte1"), m.ExtraByte1);
            jm.insert(QStringLiteral("extraByte2"), m.ExtraByte2);
            jm.insert(QStringLiteral("colourPlanes"), m.ColourPlanes);
            jm.insert(QStringLiteral("pageCount"), m.PageCount);
            jm.insert(QStringLiteral("dataPacketCount"), m.DataPacketCount);
            jm.insert(QStringLiteral("cardDataBytes"), m.CardData.size());
            jm.insert(QStringLiteral("firstPacketMs"), m.FirstPacketMs);
            jm.insert(QStringLiteral("lastPacketMs"), m.LastPacketMs);
            // The extra fields depend on the kind of material. Remote items and inner-code text
            // add their text. Other non-picture materials whose header arrived add their parameter
            // bytes, both raw and decoded through MaterialParams. Pictures get nothing here; Save
            // adds their files.
            if (m.RemoteText) {
                jm.insert(QStringLiteral("remoteText"), true);
                jm.insert(QStringLiteral("text"), m.Text);
            } else if (ContentFrame::IsInnerCodeType(m.TypeCode)) {
                jm.insert(QStringLiteral("text"), m.Text);
                jm.insert(QStringLiteral("charColor"), m.CharColor);
                jm.insert(QStringLiteral("fontByte"), m.FontByte);
            } else if (!ContentFrame::IsPictureType(m.TypeCode) && m.HeaderSeen) {
                jm.insert(QStringLiteral("parameterBytes"), QString::fromLatin1(m.Parameters.toHex(' ')));
                jm.insert(QStringLiteral("parameters"),
                          QJsonObject::fromVariantMap(MaterialParams::Decode(m.TypeCode, m.Parameters).ToMap()));
            }
            materials.append(jm);
        }
        jp.insert(QStringLiteral("materials"), materials);
        pages.append(jp);
    }

    QJsonObject root;
    root.insert(QStringLiteral("card"), card);
    root.insert(QStringLiteral("transfer"), transfer);
    root.insert(QStringLiteral("programText"), QString::fromLatin1(p.ProgramPayload.toHex(' ')));
    root.insert(QStringLiteral("pages"), pages);
    if (p.RemoteText)
        root.insert(QStringLiteral("remoteText"), RemoteSummary(*p.RemoteText));
    return root;
}

SaveResult Save(const ReceivedPlaybill &p, const CardProfile &profile, const QString &root)
{
    SaveResult result;
    // The folder is named after the card's inner code and the transfer start to the millisecond.
    // When no start was recorded, the current time is used instead.
    const QDateTime when = p.Started.isValid() ? p.Started : QDateTime::currentDateTime();
    QString folder = QDir(root).filePath(profile.InnerCodeText() + QLatin1Char('/')
                                         + when.toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")));
    // When the folder already exists, the part before any '~' is kept and "~2", then "~3" and so
    // on, is appended until the name is free, so an earlier save is not overwritten.
    for (int n = 2; QFileInfo::exists(folder); ++n)
        folder = folder.section(QLatin1Char('~'), 0, 0) + QStringLiteral("~%1").arg(n);
    if (!QDir().mkpath(folder)) {
        result.Error = QStringLiteral("cannot create %1").arg(folder);
        return result;
    }
    // Folder is set before any file is written, so after a later failure the caller still learns
    // where the partial output lies.
    result.Folder = folder;
    QJsonObject summary = Summary(p, profile);
    // The summary is walked again with the same flat index, so materials.at(k) and
    // p.Materials.at(index) describe the same material. JSON arrays are edited by copying them,
    // changing the copy and storing it back at each level.
    QJsonArray pages = summary.value(QStringLiteral("pages")).toArray();
    int index = 0;
    for (int pi = 0; pi < pages.size(); ++pi) {
        QJsonObject jp = pages.at(pi).toObject();
        QJsonArray materials = jp.value(QStringLiteral("materials")).toArray();
        for (int k = 0; k < materials.size(); ++k, ++index) {
            const ReceivedMaterial &m = p.Materials.at(index);
            QJsonArray files;
            for (int page = 0; page < m.Pages.size(); ++page) {
                // The identifier is cleared on a copy when it is not plain, so the file name falls
                // back to "x" while the summary keeps the real identifier.
                ReceivedMaterial named = m;
                if (!PlainName(named.Entry.FodderUID))
                    named.Entry.FodderUID.clear();
                const QString name = PngName(named, page);
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                // Each page is first encoded to PNG in memory, so an encoding failure is reported
                // before anything for that page reaches the disk.
                if (!m.Pages.at(page).save(&buffer, "PNG")) {
                    result.Error = QStringLiteral("cannot encode %1").arg(name);
                    return result;
                }
                if (!WriteWhole(QDir(folder).filePath(name), png, &result.Error))
                    return result;
                result.Files << name;
                files.append(name);
            }
            QJsonObject jm = materials.at(k).toObject();
            jm.insert(QStringLiteral("files"), files);
            materials[k] = jm;
        }
        jp.insert(QStringLiteral("materials"), materials);
        pages[pi] = jp;
    }
    summary.insert(QStringLiteral("pages"), pages);
    // The JSON is written last, so its presence in the folder means every image before it was
    // written.
    const QString name = QStringLiteral("playbill.json");
    if (!WriteWhole(QDir(folder).filePath(name), QJsonDocument(summary).toJson(QJsonDocument::Indented), &result.Error))
        return result;
    result.Files << name;
    return result;
}

} // namespace PlaybillSaver
