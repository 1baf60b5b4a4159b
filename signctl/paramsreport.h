#pragma once

#include <QByteArray>
#include <QJsonObject>

// A card's parameter block as signctl reports it: size, colour, scan,
// baud rate, brightness and the raw bytes.
class ParamsReport
{
public:
    static QJsonObject ToJson(const QByteArray &raw);
};
