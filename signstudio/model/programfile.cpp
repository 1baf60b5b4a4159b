/*
 * Writes and reads one card's playbill as a line-based text file in the system code page, with
 * four sections: pages, regions, materials, and content text. Lines in the first three sections
 * are comma-separated fields; content lines are "uid=text". Write builds the lines from the
 * project, escaping fields and marking line breaks and end blanks so they read back, and WriteFile
 * stores the result through QSaveFile. Read clears the card, then a Loader parses the bytes into
 * its own lists, which go to the project only when the whole file loaded; a failed load leaves the
 * card cleared. LoadFile adds file checks and records the path on the card.
 */
#include "signstudio/model/programfile.h"

#include "common/base/codepage.h"
#include "common/base/commatext.h"
#include "signstudio/model/naming.h"
#include "signstudio/model/project.h"

#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <deque>

namespace {

const QString kProgramList = QStringLiteral("[ProgramList]");
const QString kRegionList = QStringLiteral("[RegionList]");
const QString kFodderList = QStringLiteral("[FodderList]");
const QString kContentList = QStringLiteral("[TxtContentList]");
// Marks stand in for characters that line splitting and trimming would change. Blanks and tabs
// become kBlankMark and kTabMark before SplitCommaText, content line breaks become kBreakMark, and
// blanks in a play date become kDateBlankMark.
const QString kBlankMark = QString(QChar(0x203B)); // "※"
const QString kTabMark = QStringLiteral("$&");
const QString kBreakMark = QStringLiteral("*?");
const QString kDateBlankMark = QStringLiteral("?*");
const QString kCrLf = QStringLiteral("\r\n");

bool isLowCode(QChar c)
{
    // Blank and all control characters count as low. Used for trimming at line and content ends.
    return c.unicode() <= 32;
}

// Trims characters with a code of 32 or less at both ends.
QString trimLow(const QString &s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isLowCode(s.at(b)))
        ++b;
    while (e > b && isLowCode(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

// A field as written. Fields are written as they are; only a field that
// would not read back (a comma, a control character, a leading quote, or
// blanks or "//" at the ends of the line) is put in double quotes, which
// the comma-text reading understands. Line breaks can not be kept in a line
// and become blanks.
QString writeField(QString field, bool firstOfLine, bool lastOfLine)
{
    // CR LF pairs are replaced first, so each break becomes one blank, not two.
    if (field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'))) {
        field.replace(kCrLf, QStringLiteral(" "));
        field.replace(QLatin1Char('\r'), QLatin1Char(' '));
        field.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // Tabs alone never force quotes, but any other character below 32 does. For example, a first
    // field "//x" is quoted, so the reader does not take the line for a comment.
    bool quote = field.startsWith(QLatin1Char('"')) || field.contains(QLatin1Char(','));
    for (QChar c : field)
        if (c.unicode() < 32 && c != QLatin1Char('\t'))
            quote = true;
    if (firstOfLine && !field.isEmpty() && (isLowCode(field.front()) || field.startsWith(QLatin1String("//"))))
        quote = true;
    if (lastOfLine && !field.isEmpty() && isLowCode(field.back()))
        quote = true;
    if (!quote)
        return field;
    // Inner quotes are doubled: the text say "hi", bye is written as "say ""hi"", bye".
    field.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

QString joinFields(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (qsizetype i = 0; i < fields.size(); ++i)
        out.append(writeField(fields.at(i), i == 0, i == fields.size() - 1));
    return out.join(QLatin1Char(','));
}

// Content text as written: line breaks as "*?"; blanks and tabs at the end
// (which the reader's trimming would drop) as "※" and "$&".
QString writeContent(QString content)
{
    // CR LF is replaced first, so a pair gives one "*?" and not two.
    content.replace(kCrLf, kBreakMark);
    content.replace(QLatin1Char('\r'), kBreakMark);
    content.replace(QLatin1Char('\n'), kBreakMark);
    // Finds the run of low characters at the end. For example, "ab \t" keeps "ab" and builds the
    // tail "※$&": a blank mark, then a tab mark.
    qsizetype end = content.size();
    while (end > 0 && isLowCode(content.at(end - 1)))
        --end;
    QString tail;
    for (qsizetype i = end; i < content.size(); ++i) {
        const QChar c = content.at(i);
        if (c == QLatin1Char('\t'))
            tail += kTabMark;
        else if (c == QLatin1Char(' '))
            tail += kBlankMark;
        // other control characters at the end are dropped, as the reader would
    }
    return content.left(end) + tail;
}

QString num(int v)
{
    return QString::number(v);
}

// Strict decimal integer: optional sign and digits, within int range.
bool readInt(const QString &text, int &value)
{
    // Twelve characters allow a sign and eleven digits. Values that parse but lie outside int are
    // refused: "2147483648" fails, while "-2147483648" passes.
    if (text.isEmpty() || text.size() > 12)
        return false;
    qsizetype i = 0;
    if (text.at(0) == QLatin1Char('-') || text.at(0) == QLatin1Char('+'))
        i = 1;
    if (i >= text.size())
        return false;
    // Only ASCII digits may follow the optional sign, so "12 ", "0x1F" or a lone "-" are refused.
    for (qsizetype j = i; j < text.size(); ++j)
        if (text.at(j) < QLatin1Char('0') || text.at(j) > QLatin1Char('9'))
            return false;
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok || v < INT_MIN || v > INT_MAX)
        return false;
    value = int(v);
    return true;
}

QStringList splitLine(QString line)
{
    // Blanks and tabs are hidden in marks so SplitCommaText cannot trim or split on them. Only
    // blanks are put back here; tabs stay as "$&" until restoreMarks handles a field.
    line.replace(QLatin1Char('\t'), kTabMark);
    line.replace(QLatin1Char(' '), kBlankMark);
    QStringList fields = SplitCommaText(line);
    for (QString &f : fields)
        f.replace(kBlankMark, QStringLiteral(" "));
    return fields;
}

QString restoreMarks(QString text)
{
    // Any literal "*?", "$&" or "※" in the text also turns into a line break, a tab or a blank.
    text.replace(kBreakMark, kCrLf);
    text.replace(kTabMark, QStringLiteral("\t"));
    text.replace(kBlankMark, QStringLiteral(" "));
    return text;
}

// Hands out the lines of the bytes one by one, split at CR LF, CR or LF.
class LineReader
{
public:
    explicit LineReader(const QByteArray &bytes) : m_bytes(bytes) {}
    // Returns false once past the end. A CR LF pair ends one line, so "a\r\nb" gives "a" and "b",
    // and "a\r\rb" gives "a", "" and "b". A final line break adds no empty line.
    bool next(QByteArrayView &line)
    {
        const qsizetype n = m_bytes.size();
        if (m_pos >= n)
            return false;
        qsizetype i = m_pos;
        while (i < n && m_bytes.at(i) != '\r' && m_bytes.at(i) != '\n')
            ++i;
        line = QByteArrayView(m_bytes.constData() + m_pos, i - m_pos);
        if (i < n && m_bytes.at(i) == '\r' && i + 1 < n && m_bytes.at(i + 1) == '\n')
            ++i;
        m_pos = i + 1;
        return true;
    }

private:
    // Holds a reference, so the bytes must outlive the reader; each line is a view into them.
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
};

// Lines of the three list sections never have more fields than this; a
// line with more commas is not one of them and is passed over.
constexpr qsizetype kMaxCommas = 1000;

// Parses one card's file into Pages, Regions and Fodders. Regions find their page by page name,
// and materials find their region by page and region name; for repeated names, the first one wins.
// Loading stops at the first bad region line, or when pages, regions and materials together pass
// maxObjects.
class Loader
{
public:
    Loader(TProject &project, const QString &card, int maxObjects)
        : m_p(project), m_card(card), m_maxObjects(maxObjects)
    {
        // Screen size and screen panel are read once; region lines are checked against this size.
        m_screen = project.ScreenSizeOf(card);
        if (const TFIXModem *c = project.FindCard(card))
            m_screenPanel = c->PanelName;
    }

    ProgramFile::TLoadResult run(const QByteArray &bytes)
    {
        ProgramFile::TLoadResult result;
        // A stateless decoder decodes each line on its own. If the code page name is not known,
        // lines fall back to fromLocal8Bit and no undecodable line is reported.
        QStringDecoder decoder(CodePage::SystemName().constData(), QStringConverter::Flag::Stateless);
        enum Section { None, PagesSection, RegionsSection, FoddersSection, ContentsSection } section = None;
        LineReader reader(bytes);
        QByteArrayView raw;
        int lineNumber = 0;
        while (reader.next(raw)) {
            ++lineNumber;
            const QString line = decoder.isValid() ? QString(decoder.decode(raw)) : QString::fromLocal8Bit(raw);
            // Only the first failing line is kept. Counting starts at 1 and includes blank and
            // comment lines.
            if (result.undecodableLine == 0 && decoder.isValid() && decoder.hasError())
                result.undecodableLine = lineNumber;
            const QString trimmed = trimLow(line);
            // A line counts as a comment only when "//" is at its very start; "//" after leading
            // blanks is read as data.
            if (trimmed.isEmpty() || line.startsWith(QLatin1String("//")))
                continue;
            // PanelCounter rises for every non-blank, non-comment line, section headers included.
            ++m_p.PanelCounter;
            // Headers must match the whole untrimmed line, so a header with a trailing blank is
            // read as a data line of the current section.
            if (line == kProgramList) {
                section = PagesSection;
                continue;
            }
            if (line == kRegionList) {
                section = RegionsSection;
                continue;
            }
            if (line == kFodderList) {
                section = FoddersSection;
                continue;
            }
            if (line == kContentList) {
                section = ContentsSection;
                continue;
            }
            // Content lines are exempt, so long text with many commas is kept.
            if (section != ContentsSection && section != None && trimmed.count(QLatin1Char(',')) > kMaxCommas)
                continue;
            bool ok = true;
            switch (section) {
            case None:
                break;
            case PagesSection:
                readPage(trimmed);
                break;
            case RegionsSection:
                ok = readRegion(trimmed);
                break;
            case FoddersSection:
                readFodder(trimmed);
                break;
            case ContentsSection:
                readContent(trimmed);
                break;
            }
            // The limit is checked after every line. With maxObjects 100, the line that reads the
            // 101st object fails the load.
            if (m_pages + m_regions + m_fodders > m_maxObjects)
                ok = false;
            // On failure nothing read reaches the project; only the missing file names found so
            // far are returned.
            if (!ok) {
                result.status = ProgramFile::TLoadResult::Failed;
                result.error = QStringLiteral("warn_open_load_fail");
                result.missingFiles = m_missing;
                return result;
            }
        }
        // Place the materials: region by region in the order the regions
        // first got one, each region's materials in play order.
        for (auto &group : m_groups)
            for (auto &f : group.items) {
                Fodders.push_back(std::move(f));
                ++result.fodders;
            }
        result.status = ProgramFile::TLoadResult::Loaded;
        result.pages = m_pages;
        result.regions = m_regions;
        result.missingFiles = m_missing;
        return result;
    }

private:
    // Identifiers must be unique within the card (two cards may share one
    // file and so the same identifiers); a repeated or empty one is renewed.
    QString freshUid(const QString &uid)
    {
        // Every identifier taken is remembered, so a duplicate later in the file gets a fresh one
        // from NewUID, even across pages, regions and materials. A content line keyed to a
        // duplicated material UID therefore reaches only the first material that had it.
        QString u = uid;
        while (u.isEmpty() || m_uids.contains(u))
            u = NewUID();
        m_uids.insert(u);
        return u;
    }

    void readPage(const QString &line)
    {
        const QStringList f = splitLine(line);
        // Lines with fewer than five fields are passed over without failing. Field 2, the panel
        // name, is not read; a new panel name is made.
        if (f.size() < 5)
            return;
        auto page = std::make_unique<TProgram>();
        page->CardName = m_card;
        page->PageName = f.at(0);
        page->PageUID = freshUid(f.at(1));
        page->StartTime = f.at(3);
        page->EndTime = f.at(4);
        // Missing fields fall back. Without a sixth field, the week days take the everyday text.
        // With fewer than eight fields, the date is cleared and the mode is every day. An
        // unreadable mode gives 1.
        page->WeekDays = f.size() > 5 ? f.at(5) : m_p.Text(QStringLiteral("cycle_everyday"));
        if (f.size() > 7) {
            page->PlayDate = QString(f.at(6)).replace(kDateBlankMark, QStringLiteral(" "));
            int mode = 1;
            page->DateMode = readInt(f.at(7), mode) ? mode : 1;
        } else {
            page->PlayDate.clear();
            page->DateMode = dmEveryDay;
        }
        page->PanelName = m_p.NextPanelName(QStringLiteral("pnProgram"));
        page->ScreenPanelName = m_screenPanel;
        // The page becomes current. From here on, regions are checked against the screen size.
        m_current = page.get();
        m_pagePanelCreated = true;
        // Only the first page of a name can receive regions and materials by name. Later pages
        // with the same name are loaded but stay empty.
        if (!m_pageByName.contains(page->PageName))
            m_pageByName.insert(page->PageName, page.get());
        Pages.push_back(std::move(page));
        ++m_pages;
    }

    // False when the load fails.
    bool readRegion(const QString &line)
    {
        const QStringList f = splitLine(line);
        // A field count other than nine skips the line without failing. A nine-field line with a
        // bad or negative number, or one passing the screen edge once a page exists, fails the
        // whole load. On a screen 128 wide, left 100 with width 28 passes, but width 29 fails.
        if (f.size() != 9)
            return true;
        int left = 0, top = 0, width = 0, height = 0;
        if (!readInt(f.at(5), left) || !readInt(f.at(6), top) || !readInt(f.at(7), width)
            || !readInt(f.at(8), height))
            return false;
        if (left < 0 || top < 0 || width < 0 || height < 0)
            return false;
        if (m_pagePanelCreated
            && (qint64(m_screen.width()) < qint64(left) + width || qint64(m_screen.height()) < qint64(top) + height))
            return false;
        auto region = std::make_unique<TRegion>();
        region->CardName = m_card;
        region->RegionName = f.at(2);
        region->RegionUID = freshUid(f.at(3));
        region->Left = left;
        region->Top = top;
        region->Width = width;
        region->Height = height;
        region->ScreenPanelName = m_screenPanel;
        // A region whose page name is unknown is kept with the file's page name and UID but marked
        // as not in the tree. It still takes the current page's panel name, which is empty before
        // any page.
        TProgram *page = m_pageByName.value(f.at(0));
        if (page) {
            m_current = page;
            // The region belongs to the page it is shown under.
            region->PageName = page->PageName;
            region->PageUID = page->PageUID;
        } else {
            region->PageName = f.at(0);
            region->PageUID = f.at(1);
            region->InTree = false;
        }
        region->PagePanelName = m_current ? m_current->PanelName : QString();
        region->PanelName = m_p.NextPanelName(QStringLiteral("pnRegion"));
        // Only regions under a known page can receive materials. Within a page, the first region
        // of a name wins.
        if (page) {
            const auto key = qMakePair(page, region->RegionName);
            if (!m_regionByName.contains(key))
                m_regionByName.insert(key, region.get());
        }
        Regions.push_back(std::move(region));
        ++m_regions;
        return true;
    }

    void readFodder(const QString &line)
    {
        const QStringList f = splitLine(line);
        // Lines with fewer than 24 fields or an invalid kind are skipped without failing.
        // KindCounters rises for every valid kind, even when no region is then found and the line
        // is skipped.
        if (f.size() < 24)
            return;
        int kind = -1;
        if (!readInt(f.at(6), kind) || !IsValidFodderKind(kind))
            return;
        ++m_p.KindCounters[size_t(kind)];

        const TFodder defaults = TFodder::NewOfKind(kind, QDateTime());
        // A missing or non-integer field takes the kind's default: field 9 reading "fast" gives
        // defaults.DisplaySpeed.
        auto number = [&](int index, int fallback) {
            int v = fallback;
            if (index < f.size() && readInt(f.at(index), v))
                return v;
            return fallback;
        };
        const qsizetype n = f.size();

        QStringList files;
        // Names are split at ';' and empty ones dropped. A table file not found as given is looked
        // for under the program folder, the reverse of Write's stripping.
        const QString filesField = restoreMarks(f.at(14));
        for (const QString &name : filesField.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            files.append(name);
        if (kind == fkTable) {
            for (QString &name : files)
                if (!QFileInfo::exists(name))
                    name = m_p.ProgramFolderPath() + name;
        }

        TProgram *page = m_pageByName.value(f.at(0));
        TRegion *region = page ? m_regionByName.value(qMakePair(page, f.at(1))) : nullptr;
        if (!region)
            return;

        auto fodder = std::make_unique<TFodder>();
        fodder->CardName = m_card;
        fodder->PageName = region->PageName;
        fodder->RegionName = region->RegionName;
        fodder->RegionUID = region->RegionUID;
        fodder->FodderName = f.at(3);
        fodder->FodderUID = freshUid(f.at(4));
        fodder->PanelName = m_p.NextPanelName(QStringLiteral("pnFodder"));
        fodder->Kind = kind;
        fodder->PlayTimes = number(7, defaults.PlayTimes);
        fodder->DisplayMode = number(8, defaults.DisplayMode);
        fodder->DisplaySpeed = number(9, defaults.DisplaySpeed);
        fodder->StayTime = number(10, defaults.StayTime);
        fodder->TypeCode = number(11, defaults.TypeCode);
        fodder->ExtraByte1 = number(12, defaults.ExtraByte1);
        fodder->ExtraByte2 = number(13, defaults.ExtraByte2);
        fodder->DigitColor = number(15, defaults.DigitColor);
        fodder->CharColor = number(16, defaults.CharColor);
        fodder->FontCode = number(17, defaults.FontCode);
        fodder->FontSizeCode = number(18, defaults.FontSizeCode);
        fodder->FormatCode = number(19, defaults.FormatCode);
        fodder->FormatCode2 = number(20, defaults.FormatCode2);
        fodder->OptionCode = number(21, defaults.OptionCode);
        fodder->Number1 = number(22, defaults.Number1);
        fodder->Number2 = number(23, defaults.Number2);
        // Later fields are read in pairs. Row span and vertical alignment need 26 fields, line
        // colour and width need 28, and the Y position needs 29.
        fodder->RowSpan = n > 25 ? number(24, 0) : 0;
        fodder->VerAlign = n > 25 ? number(25, 0) : 0;
        fodder->LineColor = n > 27 ? number(26, 0) : 0;
        fodder->LineWidth = n > 27 ? number(27, 0) : 0;
        fodder->YAxisPos = n > 28 ? number(28, 0) : 0;
        fodder->ScreenPanelName = region->ScreenPanelName;
        fodder->PagePanelName = region->PagePanelName;
        fodder->RegionPanelName = region->PanelName;
        // Existing files are numbered from 1 in order; missing ones are left out and reported.
        for (const QString &name : files) {
            if (QFileInfo::exists(name))
                fodder->PictureFiles.append({int(fodder->PictureFiles.size()) + 1, name});
            else
                m_missing.append(name);
        }

        // Only the first material with a UID receives that UID's content line.
        if (!m_fodderByUid.contains(fodder->FodderUID))
            m_fodderByUid.insert(fodder->FodderUID, fodder.get());
        // Groups are made in the order regions first get a material.
        auto it = m_groupIndex.find(region);
        if (it == m_groupIndex.end()) {
            it = m_groupIndex.insert(region, m_groups.size());
            m_groups.push_back({});
        }
        auto &items = m_groups[size_t(it.value())].items;
        // Queue materials go to the front of their region's group and all others to the back.
        // Queue materials read as Q1 then Q2 end up as Q2 before Q1.
        if (kind == fkQueue)
            items.push_front(std::move(fodder));
        else
            items.push_back(std::move(fodder));
        ++m_fodders;
    }

    void readContent(const QString &line)
    {
        // The UID is the text before the first '=', so the content itself may contain '='. An
        // empty text or an unknown UID leaves the content unchanged. The line arrives trimmed,
        // which is why Write marks end blanks.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return;
        const QString rest = line.mid(eq + 1);
        if (rest.isEmpty())
            return;
        if (TFodder *f = m_fodderByUid.value(line.left(eq)))
            f->Content = restoreMarks(rest);
    }

    struct Group
    {
        std::deque<std::unique_ptr<TFodder>> items;
    };

public:
    // What was read, handed to the project once the whole file is good.
    std::vector<std::unique_ptr<TProgram>> Pages;
    std::vector<std::unique_ptr<TRegion>> Regions;
    std::vector<std::unique_ptr<TFodder>> Fodders;

private:
    TProject &m_p;
    QString m_card;
    int m_maxObjects;
    QSize m_screen;
    QString m_screenPanel;
    // Stays false until the first page line; until then regions are not checked against the screen
    // size.
    bool m_pagePanelCreated = false;
    // The page whose panel name new regions take; it is null before any page is read.
    TProgram *m_current = nullptr;
    QHash<QString, TProgram *> m_pageByName;
    QHash<QPair<TProgram *, QString>, TRegion *> m_regionByName;
    QHash<QString, TFodder *> m_fodderByUid;
    // Position in m_groups of each region that has materials. A deque keeps earlier groups in
    // place as new ones are added.
    QHash<TRegion *, qsizetype> m_groupIndex;
    std::deque<Group> m_groups;
    QSet<QString> m_uids;
    QStringList m_missing;
    int m_pages = 0;
    int m_regions = 0;
    int m_fodders = 0;
};

// A failure result with no counts and no missing files.
ProgramFile::TLoadResult failed()
{
    ProgramFile::TLoadResult r;
    r.status = ProgramFile::TLoadResult::Failed;
    r.error = QStringLiteral("warn_open_load_fail");
    return r;
}

} // namespace

namespace ProgramFile {

// Every section header is written, even for an empty section. Regions and materials are taken from
// all of the card's objects, not only those under its pages. The text ends with CR LF and is
// encoded in the system code page.
QByteArray Write(const TProject &project, const QString &cardName)
{
    const QSize screen = project.ScreenSizeOf(cardName);
    const int W = screen.width();
    const int H = screen.height();
    QStringList lines;

    lines.append(kProgramList);
    for (const TProgram *p : project.PagesOfCard(cardName)) {
        lines.append(joinFields({p->PageName, p->PageUID, p->PanelName, p->StartTime, p->EndTime, p->WeekDays,
                                 QString(p->PlayDate).replace(QLatin1Char(' '), kDateBlankMark), num(p->DateMode)}));
    }

    lines.append(kRegionList);
    for (const auto &r : project.Regions) {
        if (r->CardName != cardName)
            continue;
        // Clipped to the screen as written; the region itself is not changed.
        int left = qMax(0, r->Left), top = qMax(0, r->Top);
        int width = qMax(0, r->Width), height = qMax(0, r->Height);
        if (left >= W)
            left = 0;
        if (qint64(left) + width >= W)
            width = qMax(0, W - left);
        if (top >= H)
            top = 0;
        if (qint64(top) + height >= H)
            height = qMax(0, H - top);
        lines.append(joinFields({r->PageName, r->PageUID, r->RegionName, r->RegionUID, r->PanelName, num(left),
                                 num(top), num(width), num(height)}));
    }

    lines.append(kFodderList);
    QList<const TFodder *> written;
    const QString folder = project.ProgramFolderPath();
    for (const auto &f : project.Fodders) {
        // Only materials with no text page UID and a type code of 10 or more are written, and only
        // those can get content lines.
        if (f->CardName != cardName || !f->TextPageUID.isEmpty() || f->TypeCode < 10)
            continue;
        written.append(f.get());
        QStringList files = f->FileNames();
        // Table files are written relative to the program folder by a plain prefix test: with
        // folder "/p/", the file "/p/t.xls" becomes "t.xls".
        if (f->Kind == fkTable) {
            for (QString &name : files)
                if (!folder.isEmpty() && name.startsWith(folder))
                    name = name.mid(folder.size());
        }
        lines.append(joinFields({f->PageName, f->RegionName, f->RegionUID, f->FodderName, f->FodderUID,
                                 f->PanelName, num(f->Kind), num(f->PlayTimes), num(f->DisplayMode),
                                 num(f->DisplaySpeed), num(f->StayTime), num(f->TypeCode), num(f->ExtraByte1),
                                 num(f->ExtraByte2), files.join(QLatin1Char(';')), num(f->DigitColor),
                                 num(f->CharColor), num(f->FontCode), num(f->FontSizeCode), num(f->FormatCode),
                                 num(f->FormatCode2), num(f->OptionCode), num(f->Number1), num(f->Number2),
                                 num(f->RowSpan), num(f->VerAlign), num(f->LineColor), num(f->LineWidth),
                                 num(f->YAxisPos)}));
    }

    lines.append(kContentList);
    // Content lines follow in the order the materials were written; a material with empty content
    // gets no line.
    for (const TFodder *f : written)
        if (!f->Content.isEmpty())
            lines.append(f->FodderUID + QLatin1Char('=') + writeContent(f->Content));

    return CodePage::Encode(lines.join(kCrLf) + kCrLf);
}

TLoadResult Read(TProject &project, const QString &cardName, const QByteArray &bytes, int maxObjects)
{
    // The card is cleared first, so any failure, oversized bytes included, leaves it empty.
    project.ClearCard(cardName);
    if (bytes.size() > kMaxFileSize)
        return failed();
    Loader loader(project, cardName, maxObjects);
    TLoadResult result = loader.run(bytes);
    if (result.status == TLoadResult::Failed)
        return result;
    // Only a complete load reaches the project.
    project.AdoptPlaybill(cardName, std::move(loader.Pages), std::move(loader.Regions), std::move(loader.Fodders));
    return result;
}

TLoadResult Read(TProject &project, const QString &cardName, QIODevice &device)
{
    // One byte more than the limit is read, so an oversized stream is detected without reading all
    // of it.
    const QByteArray bytes = device.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        project.ClearCard(cardName);
        return failed();
    }
    return Read(project, cardName, bytes);
}

QString WriteFile(const TProject &project, const QString &cardName, const QString &path)
{
    // Returns an empty string on success, otherwise the error text. The old file is replaced only
    // by commit.
    QSaveFile file(path);
    // Unbuffered and flushed: a write error that only shows when the buffer
    // is emptied would otherwise let the shortened file replace the old one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    const QByteArray bytes = Write(project, cardName);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit())
        return file.errorString();
    return QString();
}

TLoadResult LoadFile(TProject &project, const QString &cardName, const QString &path)
{
    const QFileInfo info(path);
    // A missing path or a folder returns a default-built result, and the card is left untouched.
    if (path.isEmpty() || !info.exists() || info.isDir())
        return TLoadResult();
    // A FIFO or a device would block or never end; an oversized file is not
    // a program file.
    if (!info.isFile() || info.size() > kMaxFileSize)
        return failed();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file changes nothing.
        TLoadResult r = failed();
        return r;
    }
    TLoadResult result = Read(project, cardName, file);
    // The path is recorded only after a complete load. Modified is cleared even after a failed
    // parse, when Read has already emptied the card.
    if (TFIXModem *card = project.FindCard(cardName)) {
        if (result.status == TLoadResult::Loaded)
            card->ProgramFile = path;
        card->Modified = false;
    }
    return result;
}

} // namespace ProgramFile
