/*
 * Turns a plain text with colour, size, effect and stay time into a playbill for one card of the
 * project model: one page, one region and one single-text material. Content encodes the text as a
 * caret-separated run. Find checks that a card already has exactly that shape, Refresh rewrites it
 * in place, and Build clears the card and creates it, returning the model's refusal. Apply
 * stretches the region over the card's screen and writes the run.
 */
#include "signctl/textplaybill.h"

#include "signstudio/lang/langtext.h"

#include "signstudio/model/fodderkind.h"
#include "signstudio/model/project.h"
#include "signstudio/render/colourtable.h"

QString TextPlaybill::Content() const
{
    QString text = Text;
    // The CRLF pair is replaced first, so it becomes one space rather than two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    // The run separators cannot appear in a run's text.
    text.replace(QLatin1Char('^'), QLatin1Char(' ')).replace(QLatin1Char('>'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char('`'));
    // This runs last, so spaces from line breaks and separators are also written as "?*".
    text.replace(QLatin1Char(' '), QLatin1String("?*"));
    // The fields are joined by carets with the text last, e.g. size 16 yields
    // "<colour>^宋体^16^0^0^0^0^0^1^<text>".
    return ColourTable::WriteName(Colour) + QStringLiteral("^宋体^") + QString::number(Size)
           + QStringLiteral("^0^0^0^0^0^1^") + text;
}

bool TextPlaybill::Find(const TProject &project, const QString &cardName, TRegion **region, TFodder **material)
{
    const QList<TProgram *> pages = project.PagesOfCard(cardName);
    // Any other shape returns false and leaves *region and *material untouched.
    if (pages.size() != 1)
        return false;
    const QList<TRegion *> regions = project.RegionsOfPage(pages.first());
    if (regions.size() != 1)
        return false;
    const QList<TFodder *> materials = project.FoddersOfRegion(regions.first());
    if (materials.size() != 1 || materials.first()->Kind != fkSingleText)
        return false;
    *region = regions.first();
    *material = materials.first();
    return true;
}

void TextPlaybill::Apply(TProject &project, TRegion *region, TFodder *material) const
{
    const QSize screen = project.ScreenSizeOf(region->CardName);
    // Edits a copy and hands it with the original pointer to the model's update.
    TRegion r = *region;
    r.Left = 0;
    r.Top = 0;
    r.Width = screen.width();
    r.Height = screen.height();
    project.UpdateRegion(region, r);
    TFodder f = *material;
    f.Content = Content();
    f.DisplayMode = Effect;
    f.StayTime = Stay;
    project.UpdateFodder(material, f);
}

bool TextPlaybill::Refresh(TProject &project, const QString &cardName) const
{
    TRegion *region = nullptr;
    TFodder *material = nullptr;
    if (!Find(project, cardName, &region, &material))
        return false;
    Apply(project, region, material);
    return true;
}

bool TextPlaybill::Build(TProject &project, const QString &cardName, QString *refusal) const
{
    // Earlier content of the card is discarded; a refusal at a later step leaves the card partly
    // built.
    project.ClearCard(cardName);
    const TAddResult page = project.AddPage(TSelection::ForCard(cardName));
    if (!page.ok()) {
        *refusal = page.error;
        return false;
    }
    const TAddResult region = project.AddRegion(TSelection::ForPage(page.page));
    if (!region.ok()) {
        *refusal = region.error;
        return false;
    }
    const TAddResult material = project.AddFodder(TSelection::ForRegion(region.region), fkSingleText);
    if (!material.ok()) {
        *refusal = material.error;
        return false;
    }
    Apply(project, region.region, material.fodder);
    return true;
}

QString TextPlaybill::RefusalText(const QString &refusal, bool *byCard)
{
    // The model refuses pages for old firmware and texts for cards without
    // the capability.
    *byCard = refusal.isEmpty() || refusal.startsWith(QLatin1String("warn_card_version"));
    return refusal.isEmpty() ? QStringLiteral("the text cannot be added to the card's playbill")
                             : LangText(TextKind::Messages, refusal);
}
