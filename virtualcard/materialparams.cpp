/*
 * Turns the raw parameter block of a card-drawn material into named fields, and from those into a
 * map, a preview string or a rendered image. Decode picks a byte layout by the ASCII type code and
 * sets Valid only when the block is long enough. ToMap, DisplayText and Draw switch on the same
 * stored type code to read the fields. ColourOf, MatrixPixels and PlainRemoteText are stateless
 * helpers for code that draws the results.
 */
#include "virtualcard/materialparams.h"

#include "common/base/codepage.h"
#include "signstudio/render/textlayout.h"
#include "signstudio/render/timetext.h"

#include <QColor>

namespace {

// Hi, Lo and At read the high nibble, the low nibble or the whole unsigned byte at index i, and
// yield 0 past the end instead of reading out of range.
int Hi(const QByteArray &b, int i) { return i < b.size() ? (quint8(b.at(i)) >> 4) & 0x0F : 0; }
int Lo(const QByteArray &b, int i) { return i < b.size() ? quint8(b.at(i)) & 0x0F : 0; }
int At(const QByteArray &b, int i) { return i < b.size() ? quint8(b.at(i)) : 0; }

// Formats v with at least two decimal digits and a leading zero, so 7 becomes "07".
QString Two(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

} // namespace

// A block that is too short, or an unknown type code, returns the defaults with Valid false;
// typeCode is stored either way.
MaterialParams MaterialParams::Decode(int typeCode, const QByteArray &b)
{
    MaterialParams p;
    p.TypeCode = typeCode;
    switch (typeCode) {
    case '0':
        p.Valid = b.size() >= 7;
        break;
    case '1':
        if (b.size() < 7)
            break;
        p.FormatCode = At(b, 0);
        p.FormatCode2 = At(b, 1);
        // Byte 2 packs two values. Bit 7 is the sign of the clock offset used by DisplayText and
        // Draw (1 adds, 0 subtracts) and bits 0..6 are the hours; byte 3 holds the minutes in its
        // low seven bits.
        p.OptionCode = (At(b, 2) >> 7) & 1;
        p.Number1 = At(b, 2) & 0x7F;
        p.Number2 = At(b, 3) & 0x7F;
        p.DigitColor = Hi(b, 4);
        p.CharColor = Lo(b, 4);
        p.FontCode = Hi(b, 5);
        p.FontSizeCode = Lo(b, 5);
        p.YearDigits = Lo(b, 6);
        p.Valid = true;
        break;
    case '3':
    case '4': {
        if (b.size() < 14)
            break;
        p.FormatCode = At(b, 0);
        p.FormatCode2 = At(b, 1);
        p.OptionCode = At(b, 2);
        p.DigitColor = Hi(b, 4);
        p.CharColor = Lo(b, 4);
        p.FontCode = Hi(b, 5);
        p.FontSizeCode = Lo(b, 5);
        // From byte 7 upward the bytes are seconds, minutes and hours, then byte 10 is skipped,
        // then day, month and a year counted from 2000. Out-of-range bytes give an invalid
        // QDateTime, which DisplayText shows as zero.
        const QDate date(2000 + At(b, 13), At(b, 12), At(b, 11));
        const QTime time(At(b, 9), At(b, 8), At(b, 7));
        p.Target = QDateTime(date, time);
        p.Valid = true;
        break;
    }
    case '5':
        if (b.size() < 8)
            break;
        p.FormatCode2 = At(b, 0);
        p.FontCode = Hi(b, 1);
        p.FontSizeCode = Lo(b, 1);
        p.DisplaySpeed = At(b, 2);
        p.CharColor = At(b, 3);
        p.Valid = true;
        break;
    case '6': {
        if (b.size() < 17)
            break;
        p.FormatCode2 = At(b, 0);
        p.FormatCode = At(b, 1);
        p.OptionCode = At(b, 2);
        // Byte 3 packs two 3-bit fields, bits 4..6 and bits 1..3, so each is 0..7.
        p.Number2 = (At(b, 3) >> 4) & 0x07;
        p.Number1 = (At(b, 3) >> 1) & 0x07;
        p.DigitColor = Hi(b, 4);
        p.CharColor = Lo(b, 4);
        p.FontCode = Hi(b, 5);
        p.FontSizeCode = Lo(b, 5);
        // Takes the ten bytes from index 7 and cuts them at the first NUL, so padding never
        // reaches the decoded text.
        QByteArray unit = b.mid(7, 10);
        const qsizetype zero = unit.indexOf('\0');
        if (zero >= 0)
            unit.truncate(zero);
        p.Unit = CodePage::Decode(unit); // the card keeps its unit word in the code page
        p.Valid = true;
        break;
    }
    default:
        break;
    }
    return p;
}

// Key names depend on the type code; for example FormatCode2 appears as "windowAddress" for type
// '5'. The colour and font keys go into every map except type '0', and unknown types get them too.
QVariantMap MaterialParams::ToMap() const
{
    QVariantMap m;
    m.insert(QStringLiteral("valid"), Valid);
    switch (TypeCode) {
    case '1':
        m.insert(QStringLiteral("formatCode"), FormatCode);
        m.insert(QStringLiteral("formatCode2"), FormatCode2);
        m.insert(QStringLiteral("lead"), OptionCode);
        m.insert(QStringLiteral("hours"), Number1);
        m.insert(QStringLiteral("minutes"), Number2);
        m.insert(QStringLiteral("yearDigits"), YearDigits);
        break;
    case '3':
    case '4':
        m.insert(QStringLiteral("formatCode"), FormatCode);
        m.insert(QStringLiteral("formatCode2"), FormatCode2);
        m.insert(QStringLiteral("optionCode"), OptionCode);
        m.insert(QStringLiteral("target"), Target.toString(Qt::ISODate));
        break;
    case '5':
        m.insert(QStringLiteral("windowAddress"), FormatCode2);
        m.insert(QStringLiteral("displaySpeed"), DisplaySpeed);
        break;
    case '6':
        m.insert(QStringLiteral("formatCode"), FormatCode);
        m.insert(QStringLiteral("formatCode2"), FormatCode2);
        m.insert(QStringLiteral("refreshSeconds"), OptionCode);
        m.insert(QStringLiteral("rightColumn"), Number1);
        m.insert(QStringLiteral("leftColumn"), Number2);
        m.insert(QStringLiteral("unit"), Unit);
        break;
    default:
        break;
    }
    if (TypeCode != '0') {
        m.insert(QStringLiteral("digitColor"), DigitColor);
        m.insert(QStringLiteral("charColor"), CharColor);
        m.insert(QStringLiteral("fontCode"), FontCode);
        m.insert(QStringLiteral("fontSizeCode"), FontSizeCode);
    }
    return m;
}

QString MaterialParams::DisplayText(const QDateTime &now) const
{
    switch (TypeCode) {
    case '0':
        return QStringLiteral("(remote text)");
    case '1': {
        // The offset in seconds is hours * 3600 + minutes * 60, signed by OptionCode. For Number1
        // 2, Number2 30 and OptionCode 0 it is -9000, so the shown time is two and a half hours
        // before now.
        const qint64 shift = (qint64(Number1) * 3600 + qint64(Number2) * 60) * (OptionCode ? 1 : -1);
        const QDateTime t = now.addSecs(shift);
        return t.toString(YearDigits == 2 ? QStringLiteral("yy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case '3':
    case '4': {
        // Type '3' counts down to Target and type '4' counts up from it. A target already passed,
        // a start still ahead or an invalid Target all show as zero. For 90061 seconds the text is
        // "1d 01:01:01".
        qint64 secs = TypeCode == '3' ? now.secsTo(Target) : Target.secsTo(now);
        if (!Target.isValid() || secs < 0)
            secs = 0;
        const qint64 d = secs / 86400, h = secs / 3600 % 24, m = secs / 60 % 60, s = secs % 60;
        return QStringLiteral("%1d %2:%3:%4").arg(d).arg(Two(h), Two(m), Two(s));
    }
    case '5':
        return QStringLiteral("No. %1").arg(FormatCode2, 3, 10, QLatin1Char('0'));
    case '6':
        return QStringLiteral("--.- ") + Unit;
    default:
        return {};
    }
}

QRgb MaterialParams::ColourOf(int code)
{
    static const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 255, 0), qRgb(0, 0, 255),
                                   qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return (code >= 1 && code <= 7) ? colours[code - 1] : colours[0];
}

int MaterialParams::MatrixPixels(int sizeCode)
{
    static const int sizes[] = {12, 16, 24, 32, 48, 64, 80, 96};
    return (sizeCode >= 0 && sizeCode <= 7) ? sizes[sizeCode] : 16;
}

// The text is split into runs on ';'. A run without "#~" is kept whole; otherwise only the text
// after the mark is kept. Only the first marked run sets colour, and it becomes 1 when that run
// has fewer than two "#^" fields or the field is not a number. For "#^6#^3#^1#^1#~ab;cd" the
// result is "ab cd" with colour 3.
QString MaterialParams::PlainRemoteText(const QString &cardText, int *colour)
{
    QStringList texts;
    bool first = true;
    for (const QString &run : cardText.split(QLatin1Char(';'))) {
        const qsizetype mark = run.indexOf(QStringLiteral("#~"));
        if (mark < 0) {
            texts << run;
            continue;
        }
        if (first && colour) {
            // "#^attr#^colour#^font#^size#~": the colour is the second field.
            const QStringList fields = run.left(mark).split(QStringLiteral("#^"), Qt::SkipEmptyParts);
            bool ok = false;
            const int c = fields.size() >= 2 ? fields.at(1).toInt(&ok) : 0;
            *colour = ok ? c : 1;
        }
        first = false;
        texts << run.mid(mark + 2);
    }
    return texts.join(QLatin1Char(' '));
}

QImage MaterialParams::Draw(const QDateTime &now, int W, int H) const
{
    // Returns a null image for an invalid block, a non-positive size, any type other than '1',
    // '3', '4' or '6', or an empty text from the text builders.
    if (!Valid || W < 1 || H < 1)
        return QImage();
    QString text;
    switch (TypeCode) {
    case '1': {
        const qint64 shift = (qint64(Number1) * 3600 + qint64(Number2) * 60) * (OptionCode ? 1 : -1);
        text = TimeText(4, DigitColor, CharColor, YearDigits, false, FontSizeCode, FontCode, FormatCode, FormatCode2,
                        now.addSecs(shift));
        break;
    }
    case '3':
    case '4':
        text = TimeText(TypeCode == '3' ? 8 : 7, DigitColor, CharColor, 0, OptionCode == 1, FontSizeCode, FontCode,
                        FormatCode, FormatCode2, Target);
        break;
    case '6':
        text = DataText(Unit, DigitColor, CharColor, FontSizeCode, FontCode, FormatCode2);
        break;
    default:
        return QImage();
    }
    if (text.isEmpty())
        return QImage();
    return RenderToImage(W, H, text, 2, 0, 0, 0, 0);
}
