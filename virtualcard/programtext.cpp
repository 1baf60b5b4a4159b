/*
 * Decodes program text into pages and their materials, and judges whether a page's schedule lets
 * it play at a given moment. Parse walks the payload once. A ',' opens a page whose 11-byte
 * schedule DecodeSchedule reads, and each other stretch up to its closing ';' is one material for
 * ParseMaterial, numbered across all pages. The first error ends parsing and is reported in Error
 * with its page or material number. PlaysAt later applies the decoded date mode, weekdays and
 * HH:MM window.
 */
#include "virtualcard/programtext.h"

#include <QDate>
#include <QTime>

namespace {

// Offsets of the eight time digits in the schedule "HHcMM-HHcMM"; offsets 2, 5 and 8 hold
// separators and are checked apart.
constexpr int DigitPositions[8] = {0, 1, 3, 4, 6, 7, 9, 10};

bool IsPlainDigit(char c) { return c >= '0' && c <= '9'; }

QString TimeText(int h1, int h2, int m1, int m2)
{
    return QString::number(h1) + QString::number(h2) + QLatin1Char(':') + QString::number(m1)
         + QString::number(m2);
}

// Reads only offsets 0-1 and 3-4, so the middle character is never checked; -1 when the length is
// not 5 or a field is not a number.
int TimeMinutes(const QString &hhmm)
{
    if (hhmm.size() != 5)
        return -1;
    bool okH = false;
    bool okM = false;
    const int h = hhmm.left(2).toInt(&okH);
    const int m = hhmm.mid(3, 2).toInt(&okM);
    if (!okH || !okM)
        return -1;
    return h * 60 + m;
}

} // namespace

bool PageSchedule::PlaysAt(const QDateTime &moment) const
{
    if (!Valid)
        return true;
    switch (DateMode) {
    // Mode 0 plays only before PlayDate and mode 1 only from PlayDate on; an invalid PlayDate
    // leaves either unrestricted.
    case 0:
        if (PlayDate.isValid() && moment >= PlayDate)
            return false;
        break;
    case 1:
        if (PlayDate.isValid() && moment < PlayDate)
            return false;
        break;
    case 2:
        // dayOfWeek() gives 1 for Monday through 7 for Sunday, so % 7 makes Sunday 0, the
        // numbering DecodeSchedule stores in WeekDays.
        if (!WeekDays.contains(moment.date().dayOfWeek() % 7))
            return false;
        break;
    default:
        break;
    }
    const int start = TimeMinutes(StartTime);
    const int end = TimeMinutes(EndTime);
    // Equal start and end, or an unreadable time, means the whole day.
    if (start < 0 || end < 0 || start == end)
        return true;
    const int now = moment.time().hour() * 60 + moment.time().minute();
    // With start 22:00 (1320) and end 06:00 (360) the window wraps: 23:00 (1380) and 05:00 (300)
    // play, 12:00 (720) does not.
    if (start < end)
        return now >= start && now < end;
    return now >= start || now < end; // runs across midnight
}

int ProgramTextResult::MaterialCount() const
{
    int n = 0;
    for (const ProgramPage &page : Pages)
        n += int(page.Materials.size());
    return n;
}

const ProgramMaterial *ProgramTextResult::FindMaterial(const QString &fodderUid) const
{
    for (const ProgramPage &page : Pages)
        for (const ProgramMaterial &m : page.Materials)
            if (m.FodderUID == fodderUid)
                return &m;
    return nullptr;
}

namespace ProgramText {

PageSchedule DecodeSchedule(const QByteArray &bytes)
{
    PageSchedule s;
    if (bytes.size() != 11) {
        s.Error = QStringLiteral("schedule is not 11 bytes");
        return s;
    }
    if (bytes.at(5) != '-') {
        s.Error = QStringLiteral("schedule has no '-' between the times");
        return s;
    }
    const auto at = [&](int i) { return quint8(bytes.at(i)); };

    // Two encodings are accepted: every time digit a plain ASCII digit, or every one with bit 7
    // set and a low nibble of 0-9 whose bits 4-6 carry date bits.
    bool plainDigits = true;
    bool highDigits = true;
    for (int p : DigitPositions) {
        plainDigits = plainDigits && IsPlainDigit(bytes.at(p));
        highDigits = highDigits && (at(p) & 0x80) && (at(p) & 0x0F) <= 9;
    }

    int digit[11] = {};
    if (plainDigits) {
        for (int p : DigitPositions)
            digit[p] = at(p) - '0';
        const quint8 c1 = at(2);
        const quint8 c2 = at(8);
        if (c1 == ':' && c2 == ':') {
            s.DateMode = -1;
        } else if ((c1 & 0xF8) == 0x40 && (c2 & 0xF0) == 0x40) {
            // Weekday flags: bits 0-3 of the second separator are days 0-3, bits 0-2 of the first
            // are days 4-6.
            s.DateMode = 2;
            const bool on[7] = {bool(c2 & 1), bool(c2 & 2), bool(c2 & 4), bool(c2 & 8),
                                bool(c1 & 1), bool(c1 & 2), bool(c1 & 4)};
            for (int d = 0; d < 7; ++d)
                if (on[d])
                    s.WeekDays.append(d);
        } else {
            s.Error = QStringLiteral("schedule separators are neither ':' nor weekday bits");
            return s;
        }
    } else if (highDigits) {
        const quint8 c1 = at(2);
        const quint8 c2 = at(8);
        // The high nibble of each separator picks the date mode, 0x80 for 0 and 0xC0 for 1, and
        // both must agree.
        const int mode1 = (c1 & 0xF0) == 0x80 ? 0 : (c1 & 0xF0) == 0xC0 ? 1 : -1;
        const int mode2 = (c2 & 0xF0) == 0x80 ? 0 : (c2 & 0xF0) == 0xC0 ? 1 : -1;
        if (mode1 < 0 || mode1 != mode2) {
            s.Error = QStringLiteral("schedule date marks are inconsistent");
            return s;
        }
        s.DateMode = mode1;
        // Gathers 32 bits, most significant first: 3 from bits 4-6 of each of the eight digit
        // bytes and 4 from each separator's low nibble (8 x 3 + 2 x 4 = 32), while each digit
        // keeps its low nibble.
        quint32 bits = 0;
        for (int p = 0; p < 11; ++p) {
            if (p == 5)
                continue;
            if (p == 2 || p == 8) {
                bits = (bits << 4) | (at(p) & 0x0F);
            } else {
                bits = (bits << 3) | ((at(p) >> 4) & 0x07);
                digit[p] = at(p) & 0x0F;
            }
        }
        // From the top: 6 bits of year after 2000, 4 of month, 5 of day, 5 of hour, 6 of minute
        // and 6 of second; QDate rejects impossible fields such as month 13.
        const int year = int(bits >> 26) & 0x3F;
        const int month = int(bits >> 22) & 0x0F;
        const int day = int(bits >> 17) & 0x1F;
        const int hour = int(bits >> 12) & 0x1F;
        const int minute = int(bits >> 6) & 0x3F;
        const int second = int(bits) & 0x3F;
        s.PlayDate = QDateTime(QDate(2000 + year, month, day), QTime(hour, minute, second));
        if (!s.PlayDate.isValid()) {
            s.Error = QStringLiteral("schedule date is not a valid date");
            return s;
        }
    } else {
        s.Error = QStringLiteral("schedule times are not digits");
        return s;
    }
    s.StartTime = TimeText(digit[0], digit[1], digit[3], digit[4]);
    s.EndTime = TimeText(digit[6], digit[7], digit[9], digit[10]);
    s.Valid = true;
    return s;
}

namespace {

// "<uid><type><x/8><y><w/8><h>1000000000#0<play times>#<fixed text>" (without ';')
QString ParseMaterial(const QByteArray &entry, ProgramMaterial &m)
{
    const QList<QByteArray> parts = entry.split('#');
    if (parts.size() < 3)
        return QStringLiteral("material entry has fewer than two '#'");
    const QByteArray &head = parts.at(0);
    // A remote text item: "<uid>#<play times>#<fixed text>".
    if (parts.size() == 3 && !parts.at(1).isEmpty() && parts.at(2).size() == 12) {
        // Recognised by exactly three parts, a non-empty count, a 12-character third part and a
        // head shorter than a positioned material needs; a count that is not a number falls
        // through to the full form.
        bool ok = false;
        const int times = parts.at(1).toInt(&ok);
        if (ok && !head.isEmpty() && head.size() < 24) {
            m.FodderUID = QString::fromLatin1(head);
            m.PlayTimes = times;
            m.FixedText = QString::fromLatin1(parts.at(2));
            m.RemoteItem = true;
            return {};
        }
    }
    // uid + type + 4 numbers of 3 digits + "1" "0000" "00000"
    if (head.size() < 24)
        return QStringLiteral("material entry head is too short");
    // The head ends in the type character and 22 digits (four 3-digit numbers plus 10 fixed
    // digits), so the type sits 23 from the end and the uid before it has at least one character.
    const qsizetype typeAt = head.size() - 23;
    for (qsizetype i = typeAt + 1; i < head.size(); ++i)
        if (!IsPlainDigit(head.at(i)))
            return QStringLiteral("material entry geometry is not digits");
    m.FodderUID = QString::fromLatin1(head.left(typeAt));
    m.TypeCode = quint8(head.at(typeAt));
    // Number k is the 3 digits at offset 3k after the type; x and width count units of 8 pixels,
    // so a width of "010" gives 80.
    const auto number = [&](int k) { return head.mid(typeAt + 1 + k * 3, 3).toInt(); };
    m.RegionX = number(0) * 8;
    m.RegionY = number(1);
    m.RegionWidth = number(2) * 8;
    m.RegionHeight = number(3);
    const QByteArray &times = parts.at(1);
    bool ok = false;
    // The play-times part must be '0' followed by the count, so "05" gives 5 and a single
    // character fails.
    m.PlayTimes = times.size() >= 2 ? times.mid(1).toInt(&ok) : 0;
    if (!ok || times.at(0) != '0')
        return QStringLiteral("material play count is not a number");
    m.FixedText = QString::fromLatin1(entry.mid(parts.at(0).size() + parts.at(1).size() + 2));
    return {};
}

} // namespace

ProgramTextResult Parse(const QByteArray &payload)
{
    ProgramTextResult result;
    if (payload.isEmpty()) {
        result.Error = QStringLiteral("empty program text");
        return result;
    }
    qsizetype pos = payload.indexOf(',');
    if (pos < 0) {
        result.Error = QStringLiteral("program text has no page");
        return result;
    }
    QString firstUid = QString::fromLatin1(payload.left(pos));
    int materialNo = 0;
    while (pos < payload.size()) {
        if (payload.at(pos) == ',') {
            // A page is ',' plus 11 schedule bytes plus '.': with ',' at 5 the schedule spans 6-16
            // and the '.' must be at 17.
            if (pos + 12 >= payload.size()) {
                result.Error = QStringLiteral("page schedule is cut short");
                return result;
            }
            if (payload.at(pos + 12) != '.') {
                result.Error = QStringLiteral("page schedule is not followed by '.'");
                return result;
            }
            ProgramPage page;
            if (result.Pages.isEmpty())
                page.PageUID = firstUid;
            page.ScheduleRaw = payload.mid(pos + 1, 11);
            page.Schedule = DecodeSchedule(page.ScheduleRaw);
            if (!page.Schedule.Valid) {
                result.Error = QStringLiteral("page %1: %2").arg(result.Pages.size() + 1).arg(page.Schedule.Error);
                return result;
            }
            result.Pages.append(page);
            pos += 13;
            continue;
        }
        // The entry ends at the ';' after its two '#': the type character
        // of an animation is a ';' too.
        const qsizetype hash1 = payload.indexOf('#', pos);
        const qsizetype hash2 = hash1 < 0 ? -1 : payload.indexOf('#', hash1 + 1);
        // Without two '#' the search starts at pos, and ParseMaterial then refuses the entry for
        // too few '#'.
        const qsizetype end = payload.indexOf(';', hash2 < 0 ? pos : hash2 + 1);
        if (end < 0) {
            result.Error = QStringLiteral("material entry has no closing ';'");
            return result;
        }
        ProgramMaterial m;
        const QString error = ParseMaterial(payload.mid(pos, end - pos), m);
        if (!error.isEmpty()) {
            result.Error = QStringLiteral("material %1: %2").arg(materialNo + 1).arg(error);
            return result;
        }
        // Numbers run on across pages from 1; Pages.last() exists because parsing starts at the
        // first ','.
        m.MaterialNo = ++materialNo;
        result.Pages.last().Materials.append(m);
        pos = end + 1;
    }
    return result;
}

} // namespace ProgramText
