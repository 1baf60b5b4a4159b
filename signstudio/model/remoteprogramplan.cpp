/*
 * Builds the send plan for the chosen remote pages, which is a text line plus numbered copies of
 * their items. Unknown page identifiers are skipped, and a known page without items aborts the
 * whole plan.
 */
#include "signstudio/model/remoteprogramplan.h"

#include "signstudio/model/project.h"

RemoteProgramPlan PlanRemoteProgram(const TProject &project, const QStringList &pageUids)
{
    RemoteProgramPlan plan;
    bool first = true;
    for (const QString &uid : pageUids) {
        const TProgram *page = project.FindRemotePage(uid);
        if (!page)
            continue;
        const QList<TFodder *> items = project.RemoteItemsOfPage(uid);
        if (items.isEmpty()) {
            plan.EmptyPageUID = uid;
            plan.Text.clear();
            plan.Items.clear();
            return plan;
        }
        // Only the first page's identifier is written. Example: P (08:00-09:00, items a and b)
        // gives "P,08:00-09:00.a#1#x;b#2#y;", and the next page appends ",start-end." with its
        // items.
        if (first)
            plan.Text += page->PageUID;
        first = false;
        plan.Text += u',' + page->StartTime + u'-' + page->EndTime + u'.';
        for (const TFodder *item : items) {
            TFodder copy = *item;
            // IsLastMaterial marks the last item of each page, and MaterialNo counts from 1 across
            // all pages.
            copy.IsLastMaterial = item == items.constLast();
            copy.ItemSent = false;
            copy.MaterialNo = int(plan.Items.size()) + 1;
            plan.Items.append(copy);
            plan.Text += item->FodderUID + u'#' + QString::number(item->PlayTimes) + u'#' + item->FixedText + u';';
        }
    }
    return plan;
}
