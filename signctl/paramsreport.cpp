/*
 * Reports a parameter block as JSON. A block that fails to decode is reported as a default
 * ParamBlock, still with its raw bytes.
 */
#include "signctl/paramsreport.h"

#include "common/udp/paramblock.h"

#include <QList>
#include <QString>

QJsonObject ParamsReport::ToJson(const QByteArray &raw)
{
    const ParamBlock block = ParamBlock::Decode(raw).ValueOr(ParamBlock());
    QJsonObject params;
    params.insert(QStringLiteral("width"), block.Width);
    params.insert(QStringLiteral("height"), block.Height);
    // The colour is reported one higher than the stored value.
    params.insert(QStringLiteral("colour"), block.Colour + 1);
    params.insert(QStringLiteral("scan_mode"), block.ScanMode);
    // The stored baud is an index: 0 picks 9600, and an index outside 0..4 reports 0.
    params.insert(QStringLiteral("baud_rate"), QList<int>{9600, 19200, 38400, 57600, 115200}.value(block.BaudRate));
    params.insert(QStringLiteral("day_brightness"), block.DayBrightness);
    params.insert(QStringLiteral("night_brightness"), block.NightBrightness);
    // The raw bytes are written as space-separated hex pairs.
    params.insert(QStringLiteral("raw"), QString::fromLatin1(raw.toHex(' ')));
    return params;
}

QString ParamsReport::ColourName(int colourCode)
{
    // Code 58 gives full, 57 gives double, and every other code gives single.
    return colourCode == 58 ? QStringLiteral("full") : colourCode == 57 ? QStringLiteral("double")
                                                                        : QStringLiteral("single");
}
