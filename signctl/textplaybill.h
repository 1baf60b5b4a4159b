#pragma once

#include <QString>

class TFodder;
class TProject;
class TRegion;

// The playbill of `signctl send --text`: one page played all day, one
// region covering the whole screen, one single-line text material.
struct TextPlaybill
{
    QString Text;
    int Colour = 1;     // colour index 1..7
    int Size = 12;      // points
    int Effect = 1;     // display effect 0..16
    int Stay = 1;       // units of 5 s

    // The material's content: one run of the rich run text, blanks and
    // tabs in their travelling form, line breaks as blanks.
    QString Content() const;
    // Replaces the card's playbill; false when the model refuses an object,
    // with *refusal the message key of the refusal.
    bool Build(TProject &project, const QString &cardName, QString *refusal) const;
    // What a refusal of Build tells; *byCard: the card refuses (old
    // firmware, no such material), not the conversion.
    static QString RefusalText(const QString &refusal, bool *byCard);
    // Puts this text into the playbill Build made for the card before (one
    // page, one region, one single-line text), keeping its objects; false,
    // with nothing changed, when the card's playbill is not of that shape.
    bool Refresh(TProject &project, const QString &cardName) const;
    // The same on the region and material of such a playbill, found before
    // (the region covers the card's screen).
    void Apply(TProject &project, TRegion *region, TFodder *material) const;
    // The region and material of such a playbill; false when it is not one.
    static bool Find(const TProject &project, const QString &cardName, TRegion **region, TFodder **material);
};

