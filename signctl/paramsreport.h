#pragma once

#include <QByteArray>
#include <QJsonObject>

// A card's parameter block as signctl reports it: size, colour, scan,
// baud rate, brightness and the raw bytes.
class ParamsReport
{
public:
    // How long a card is given to answer a parameter read.
    static constexpr int WaitMs = 5000;

    // A card's colour code as a word: single, double or full.
    static QString ColourName(int colourCode);
    static QJsonObject ToJson(const QByteArray &raw);
};
