/*
 * Builds the program text and material list a card is sent from its playbill, and picks the tree
 * nodes of a group send. PlanProgram appends each page's time span, schedule bytes and one
 * MaterialEntry per material; GroupNodes filters the nodes by image and group prefix.
 */
#include "signstudio/comm/send/programtext.h"

#include "signstudio/model/project.h"
#include "signstudio/model/schedule.h"

namespace {

QString atLeast3(int n)
{
    // Zero-padded to three digits; wider numbers keep every digit, so 5 gives 005 and 1234 stays
    // 1234.
    return QStringLiteral("%1").arg(n, 3, 10, QLatin1Char('0'));
}

} // namespace

QString MaterialEntry(const TFodder &fodder, const TRegion &region)
{
    // Left and Width go in units of 8 pixels: Left 64 and Width 128 give 008 and 016.
    return fodder.FodderUID + QChar(fodder.TypeCode) + atLeast3(region.Left / 8) + atLeast3(region.Top)
           + atLeast3(region.Width / 8) + atLeast3(region.Height) + QStringLiteral("1") + QStringLiteral("0000")
           + QStringLiteral("00000") + QStringLiteral("#0") + QString::number(fodder.PlayTimes)
           + QLatin1Char('#') + fodder.FixedText + QLatin1Char(';');
}

ProgramPlan PlanProgram(const TProject &project, const QString &cardName)
{
    ProgramPlan plan;
    // The first playbill page of the project; remote text pages share the
    // list but are no card's.
    const TProgram *firstPage = nullptr;
    for (const auto &page : project.Pages)
        if (!page->RemotePage) {
            firstPage = page.get();
            break;
        }
    const QDateTime now = project.Now();
    for (const TCardPlaybill::Page &p : project.PlaybillOfCard(cardName).pages) {
        const TProgram *page = p.page;
        const QString times = page->StartTime + QLatin1Char('-') + page->EndTime + QLatin1Char('.');
        // Only the project's first non-remote page restarts the text with its UID; every other
        // page appends a comma and its time span.
        if (page == firstPage)
            plan.Text = page->PageUID + QLatin1Char(',') + times;
        else
            plan.Text += QLatin1Char(',') + times;
        plan.Schedules += ScheduleBytes(*page, now);
        for (const TCardPlaybill::Region &r : p.regions) {
            for (TFodder *fodder : r.fodders) {
                plan.Text += MaterialEntry(*fodder, *r.region);
                plan.Materials.append({fodder, r.region});
            }
        }
    }
    return plan;
}

QList<int> GroupNodes(const QStringList &prefixes, const QString &selectedName, const QStringList &nodeTexts,
                      const QList<int> &nodeImages)
{
    QString group;
    if (!prefixes.isEmpty()) {
        for (const QString &p : prefixes) {
            if (!p.isEmpty() && selectedName.startsWith(p)) {
                group = p;
                break;
            }
        }
        // Prefixes were given, but the selected name starts with none of them, so no nodes are
        // picked.
        if (group.isEmpty())
            return {};
    }
    QList<int> nodes;
    for (int i = 0; i < nodeTexts.size() && nodes.size() < MaxGroupCards; ++i) {
        // Nodes with an image value of 1 or below are skipped; a missing image index reads as 0.
        if (nodeImages.value(i) <= 1)
            continue;
        if (prefixes.isEmpty() || nodeTexts.at(i).startsWith(group))
            nodes.append(i);
    }
    return nodes;
}
