/*
 * Keeps a project's cards, pages, regions and materials in three flat owning lists (Pages,
 * Regions, Fodders) and derives the tree from them: a page belongs to a card by CardName, a region
 * to a page by PageUID and a material to a region by RegionUID. Remote text pages and items share
 * the same lists but are filtered out of the per-card queries. Lookups scan the lists front to
 * back, so list order is tree order. Adding, removing, renaming and updating go through TProject,
 * which marks the card modified and tells the observer when one is set. Removing a page or region
 * takes its children too, and the Take methods hand removed objects with their list places to
 * PutBack.
 */
#include "signstudio/model/project.h"

#include "common/base/programfolder.h"
#include "signstudio/model/modelui.h"
#include "signstudio/model/naming.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Erases the object, handing it over with its place when into is given.
template <typename T>
void takeObject(std::vector<std::unique_ptr<T>> &list, const T *object,
                std::vector<TTakenObjects::Taken<T>> *into)
{
    // Matching is by pointer identity, so an equal copy is not found; an object not in the list is
    // left alone and nothing is handed over.
    auto it = std::find_if(list.begin(), list.end(), [&](const auto &p) { return p.get() == object; });
    if (it == list.end())
        return;
    // The index recorded is the place in the list as it stood after any earlier takes, which is
    // what putBackObjects expects.
    if (into)
        into->push_back({int(it - list.begin()), std::move(*it)});
    // Erasing the moved-from slot is needed, or the list would keep an empty pointer.
    list.erase(it);
}

// Plain removal: the object is destroyed together with its unique_ptr.
template <typename T>
void eraseObject(std::vector<std::unique_ptr<T>> &list, const T *object)
{
    takeObject<T>(list, object, nullptr);
}

// Puts taken objects back, last taken first, each at the place it had.
template <typename T>
void putBackObjects(std::vector<std::unique_ptr<T>> &list, std::vector<TTakenObjects::Taken<T>> &taken)
{
    // Reverse order makes each recorded index valid again. Example: A,B,C; B is taken at 1 (A,C),
    // then C at 1 (A). Putting C back at 1 gives A,C, then B at 1 gives A,B,C.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        // Clamping keeps an index from pointing past the end when the list has shrunk since the
        // take; such an object lands at the end.
        const auto at = std::clamp<std::ptrdiff_t>(it->index, 0, std::ptrdiff_t(list.size()));
        list.insert(list.begin() + at, std::move(it->object));
    }
    // The taken entries now hold empty pointers, so clearing them keeps a second put-back from
    // inserting nulls.
    taken.clear();
}

// The put-back objects in list order.
template <typename T>
QList<T *> inListOrder(const std::vector<std::unique_ptr<T>> &list, const QSet<const T *> &wanted)
{
    // Walks the list rather than the set, so observers get the objects in tree order, not hash
    // order.
    QList<T *> out;
    for (const auto &p : list)
        if (wanted.contains(p.get()))
            out.append(p.get());
    return out;
}

// Remote text items carry no card name but their page's identifier; they
// never belong to a card.
bool ofCard(const TFodder &f, const QString &card)
{
    return f.CardName == card && f.TextPageUID.isEmpty();
}

template <typename T>
int indexOfObject(const std::vector<std::unique_ptr<T>> &list, const T *object)
{
    // Linear scan; -1 marks an object no longer owned by the list, which the remove and update
    // methods use to ignore stale pointers.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == object)
            return int(i);
    return -1;
}

} // namespace

TSelection TSelection::ForCard(const QString &name)
{
    TSelection s;
    s.level = Card;
    s.cardName = name;
    return s;
}

TSelection TSelection::ForPage(TProgram *page)
{
    TSelection s;
    // A null page gives a default-constructed selection rather than a Page selection without a
    // page.
    if (!page)
        return s;
    s.level = Page;
    s.cardName = page->CardName;
    s.page = page;
    return s;
}

TSelection TSelection::ForRegion(TRegion *region)
{
    TSelection s;
    if (!region)
        return s;
    s.level = Region;
    s.cardName = region->CardName;
    s.region = region;
    return s;
}

TSelection TSelection::ForFodder(TFodder *fodder)
{
    TSelection s;
    if (!fodder)
        return s;
    s.level = Material;
    s.cardName = fodder->CardName;
    s.fodder = fodder;
    return s;
}

TProject::TProject() = default;
TProject::~TProject() = default;

void TProject::SetTextSource(std::function<QString(const QString &)> source)
{
    m_text = std::move(source);
}

QString TProject::Text(const QString &key) const
{
    // Without a source the key itself is returned, so generated names are built from the
    // untranslated keys.
    return m_text ? m_text(key) : key;
}

void TProject::SetClock(std::function<QDateTime()> clock)
{
    m_clock = std::move(clock);
}

QDateTime TProject::Now() const
{
    // Without a clock the system's local time is used; AddFodder stamps new materials with it.
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

QString TProject::NextPanelName(const QString &prefix)
{
    // Pre-increment: with PanelCounter at 4, "pnRegion" gives "pnRegion5". One counter serves
    // every prefix, and ClearAll does not reset it.
    return prefix + QString::number(++PanelCounter);
}

void TProject::SetProgramFolder(const QString &folder)
{
    m_programFolder = folder;
    // The trailing slash lets callers append a file name directly; an empty folder stays empty, so
    // ProgramFolderPath falls back to ProgramFolder().
    if (!m_programFolder.isEmpty() && !m_programFolder.endsWith(QLatin1Char('/')))
        m_programFolder += QLatin1Char('/');
}

QString TProject::ProgramFolderPath() const
{
    return m_programFolder.isEmpty() ? ProgramFolder() : m_programFolder;
}

bool TProject::UidInUse(const QString &uid) const
{
    // All three lists are searched, remote pages and items included, so a new UID clashes with no
    // object of any card or of the remote program.
    for (const auto &p : Pages)
        if (p->PageUID == uid)
            return true;
    for (const auto &r : Regions)
        if (r->RegionUID == uid)
            return true;
    for (const auto &f : Fodders)
        if (f->FodderUID == uid)
            return true;
    return false;
}

QString TProject::NewObjectUID() const
{
    QString uid = NewUID();
    // Draws again until the UID is unused; each draw scans every object.
    while (UidInUse(uid))
        uid = NewUID();
    return uid;
}

// --- lookups ---

QSize TProject::ScreenSizeOf(const QString &cardName) const
{
    if (const TFIXModem *card = FindCard(cardName))
        return QSize(card->ScreenWidth, card->ScreenHeight);
    // A card node without card object (New Card) has the 256 x 128 screen
    // its canvas panel is given: the grid, the region limits and the canvas
    // agree on it.
    return QSize(NewCardScreenWidth, NewCardScreenHeight);
}

QList<TProgram *> TProject::PagesOfCard(const QString &cardName) const
{
    QList<TProgram *> pages;
    // Remote pages share the Pages list but are skipped here, so card queries built on this see
    // only the card's own tree.
    for (const auto &p : Pages)
        if (p->RemotePage == 0 && p->CardName == cardName)
            pages.append(p.get());
    return pages;
}

QList<TRegion *> TProject::RegionsOfPage(const TProgram *page) const
{
    QList<TRegion *> regions;
    if (!page)
        return regions;
    // Regions with InTree cleared are left out, though RemovePage and RenameRegion still find them
    // by card and page UID.
    for (const auto &r : Regions)
        if (r->InTree && r->CardName == page->CardName && r->PageUID == page->PageUID)
            regions.append(r.get());
    return regions;
}

QList<TFodder *> TProject::FoddersOfRegion(const TRegion *region) const
{
    QList<TFodder *> fodders;
    if (!region)
        return fodders;
    // Matching is by UID, not by name, so renaming a region does not detach its materials.
    for (const auto &f : Fodders)
        if (ofCard(*f, region->CardName) && f->RegionUID == region->RegionUID)
            fodders.append(f.get());
    return fodders;
}

TCardPlaybill TProject::PlaybillOfCard(const QString &cardName) const
{
    // Three passes with hashes instead of nested lookups: materials grouped by RegionUID, regions
    // by PageUID, then pages in list order. Appending keeps list order inside each group, and
    // value() gives an empty list to a region without materials.
    QHash<QString, QList<TFodder *>> fodders;
    for (const auto &f : Fodders)
        if (ofCard(*f, cardName))
            fodders[f->RegionUID].append(f.get());
    QHash<QString, QList<TCardPlaybill::Region>> regions;
    for (const auto &r : Regions)
        if (r->InTree && r->CardName == cardName)
            regions[r->PageUID].append({r.get(), fodders.value(r->RegionUID)});
    TCardPlaybill playbill;
    for (TProgram *page : PagesOfCard(cardName))
        playbill.pages.append({page, regions.value(page->PageUID)});
    return playbill;
}

QList<TFodder *> TProject::FoddersOfCard(const QString &cardName) const
{
    QList<TFodder *> fodders;
    for (const auto &f : Fodders)
        if (ofCard(*f, cardName))
            fodders.append(f.get());
    return fodders;
}

TProgram *TProject::PageOfRegion(const TRegion *region) const
{
    if (!region)
        return nullptr;
    // Only the card's own non-remote pages match; a region whose PageUID no such page has gives
    // null.
    for (const auto &p : Pages)
        if (p->RemotePage == 0 && p->CardName == region->CardName && p->PageUID == region->PageUID)
            return p.get();
    return nullptr;
}

TRegion *TProject::RegionOfFodder(const TFodder *fodder) const
{
    if (!fodder)
        return nullptr;
    // No InTree or TextPageUID filter here: any region with the material's card name and RegionUID
    // matches.
    for (const auto &r : Regions)
        if (r->CardName == fodder->CardName && r->RegionUID == fodder->RegionUID)
            return r.get();
    return nullptr;
}

TProgram *TProject::FindPage(const QString &card, const QString &page) const
{
    // The first match in list order wins; names are kept distinct per card only by the naming in
    // the Add and Rename methods.
    for (const auto &p : Pages)
        if (p->RemotePage == 0 && p->CardName == card && p->PageName == page)
            return p.get();
    return nullptr;
}

TRegion *TProject::FindRegion(const QString &card, const QString &page, const QString &region) const
{
    // A missing page gives null and RegionsOfPage(nullptr) is empty, so the chain returns null
    // without a separate check.
    const TProgram *p = FindPage(card, page);
    for (TRegion *r : RegionsOfPage(p))
        if (r->RegionName == region)
            return r;
    return nullptr;
}

TFodder *TProject::FindFodder(const QString &card, const QString &page, const QString &region,
                              const QString &fodder) const
{
    const TRegion *r = FindRegion(card, page, region);
    for (TFodder *f : FoddersOfRegion(r))
        if (f->FodderName == fodder)
            return f;
    return nullptr;
}

TFodder *TProject::FindFodderByUID(const QString &card, const QString &uid) const
{
    for (const auto &f : Fodders)
        if (ofCard(*f, card) && f->FodderUID == uid)
            return f.get();
    return nullptr;
}

TRegion *TProject::FindRegionByPanel(const QString &panelName) const
{
    // Panel names are searched across all cards, and the first match in list order is returned.
    for (const auto &r : Regions)
        if (r->PanelName == panelName)
            return r.get();
    return nullptr;
}

TFodder *TProject::FindFodderByPanel(const QString &panelName) const
{
    for (const auto &f : Fodders)
        if (f->PanelName == panelName)
            return f.get();
    return nullptr;
}

int TProject::IndexOfPage(const TProgram *page) const
{
    return indexOfObject(Pages, page);
}

int TProject::IndexOfRegion(const TRegion *region) const
{
    return indexOfObject(Regions, region);
}

int TProject::IndexOfFodder(const TFodder *fodder) const
{
    return indexOfObject(Fodders, fodder);
}

bool TProject::HoldsRemoteText(const QString &cardName) const
{
    // Either marker counts, so a material marked as remote text only by its TypeCode still blocks
    // a second one.
    for (const auto &f : Fodders)
        if (ofCard(*f, cardName) && (f->Kind == fkRemoteText || f->TypeCode == tcRemoteText))
            return true;
    return false;
}

// --- what may be added ---

bool TProject::QueueAllowed(const TRegion *region) const
{
    // A queue may go only into a region of the card's first page; a region without a (non-remote)
    // page fails.
    const TProgram *page = PageOfRegion(region);
    if (!page)
        return false;
    const QList<TProgram *> pages = PagesOfCard(page->CardName);
    return !pages.isEmpty() && pages.first() == page;
}

std::array<bool, 12> TProject::AddableKinds(const TRegion *region) const
{
    // All false for a null region, so AddFodder refuses every kind.
    std::array<bool, 12> can{};
    if (!region)
        return can;
    can.fill(true);
    can[fkRemoteText] = false;
    const TFIXModem *card = FindCard(region->CardName);
    // Without a card object there are no capabilities to read: every kind except remote text, real
    // time and queue is allowed.
    if (!card) {
        can[fkRealTime] = false;
        can[fkQueue] = false;
        return can;
    }
    // The card's capability table overrides the defaults kind by kind, remote text included, and
    // the next lines narrow queue and remote text further.
    for (int kind = 0; kind < kFodderKindCount; ++kind)
        can[size_t(kind)] = card->Capabilities[size_t(FodderKindInfo(kind).Capability)];
    can[fkQueue] = can[fkQueue] && QueueAllowed(region);
    // Remote text needs the capability, the card's free flag and no remote text already on the
    // card, so AddFodder adds at most one per card.
    can[fkRemoteText] = can[fkRemoteText] && card->RemoteTextFree && !HoldsRemoteText(card->Name);
    return can;
}

// --- adding ---

TAddResult TProject::AddPage(const TSelection &selection)
{
    TAddResult result;
    // No selection returns an empty result without error text, so the caller has nothing to show.
    if (selection.level == TSelection::None)
        return result;
    if (selection.level == TSelection::Region || selection.level == TSelection::Material) {
        result.error = QStringLiteral("warn_card_select");
        return result;
    }
    // At page level the page's own card is used; a page selection without a page falls back to the
    // stored card name.
    const QString cardName = selection.level == TSelection::Card
        ? selection.cardName
        : (selection.page ? selection.page->CardName : selection.cardName);
    const TFIXModem *card = FindCard(cardName);
    // A card whose FirmwareVersion is set (not -1) and below 52 refuses new pages; a card node
    // without card object passes this check.
    if (card && card->FirmwareVersion != -1 && card->FirmwareVersion < 52) {
        result.error = QStringLiteral("warn_card_version_low_add");
        return result;
    }
    QStringList names;
    // Only this card's pages count, so two cards may each have a page of the same name.
    for (const TProgram *p : PagesOfCard(cardName))
        names.append(p->PageName);

    auto page = std::make_unique<TProgram>();
    page->CardName = cardName;
    page->PageName = NextFreeName(names, Text(QStringLiteral("object_page")));
    page->PageUID = NewObjectUID();
    page->PanelName = NextPanelName(QStringLiteral("pnProgram"));
    page->WeekDays = Text(QStringLiteral("cycle_everyday"));
    // Without a card object the page has no screen panel name, and regions added to it inherit the
    // empty name.
    page->ScreenPanelName = card ? card->PanelName : QString();
    result.page = page.get();
    // New pages go last, which makes them the card's last page in tree order.
    Pages.push_back(std::move(page));
    // Does nothing when the card has no card object.
    MarkModified(cardName);
    if (m_observer)
        m_observer->PageAdded(result.page);
    return result;
}

TAddResult TProject::AddRegion(const TSelection &selection, QSize fallbackPageSize)
{
    TAddResult result;
    if (selection.level == TSelection::None)
        return result;
    if (selection.level == TSelection::Card || selection.level == TSelection::Material) {
        result.error = QStringLiteral("warn_page_add");
        return result;
    }
    // A region selection adds a sibling region on the same page.
    TProgram *page = selection.level == TSelection::Page ? selection.page : PageOfRegion(selection.region);
    if (!page)
        return result;
    QSize size;
    // Screen size comes from the card, then from the caller's fallback, then from a 240 x 112
    // default.
    if (const TFIXModem *card = FindCard(page->CardName))
        size = QSize(card->ScreenWidth, card->ScreenHeight);
    else if (fallbackPageSize.isValid())
        size = fallbackPageSize;
    else
        size = QSize(240, 112);

    QStringList names;
    for (const TRegion *r : RegionsOfPage(page))
        names.append(r->RegionName);

    auto region = std::make_unique<TRegion>();
    region->CardName = page->CardName;
    region->PageName = page->PageName;
    region->RegionName = NextFreeName(names, Text(QStringLiteral("object_area")));
    region->RegionUID = NewObjectUID();
    region->PanelName = NextPanelName(QStringLiteral("pnRegion"));
    region->PageUID = page->PageUID;
    region->Left = 0;
    region->Top = 0;
    // The new region takes half the screen at the top-left; screens 32 or lower keep full height.
    // Example: 256 x 128 gives 128 x 64, and 64 x 32 gives 32 x 32.
    region->Width = size.width() / 2;
    region->Height = size.height() > 32 ? size.height() / 2 : size.height();
    region->ScreenPanelName = page->ScreenPanelName;
    region->PagePanelName = page->PanelName;
    result.region = region.get();
    Regions.push_back(std::move(region));
    MarkModified(page->CardName);
    if (m_observer)
        m_observer->RegionAdded(result.region);
    return result;
}

bool TProject::isLastTreeNode(const TFodder *fodder) const
{
    // True when the material is the last material of the last region of the card's last page, on
    // the last card in Cards.
    const TRegion *region = RegionOfFodder(fodder);
    const TProgram *page = PageOfRegion(region);
    if (!region || !page)
        return false;
    // A card found in Cards that is not the last card cannot hold the tree's last node; a card
    // without card object is judged by its own pages only.
    if (!Cards.IsEmpty() && FindCard(fodder->CardName) && Cards.At(Cards.Count() - 1)->Name != fodder->CardName)
        return false;
    const QList<TProgram *> pages = PagesOfCard(page->CardName);
    const QList<TRegion *> regions = RegionsOfPage(page);
    const QList<TFodder *> fodders = FoddersOfRegion(region);
    return pages.last() == page && regions.last() == region && fodders.last() == fodder;
}

TAddResult TProject::AddFodder(const TSelection &selection, int kind)
{
    TAddResult result;
    // An invalid kind, like an unaddable one below, returns an empty result without error text.
    if (!IsValidFodderKind(kind))
        return result;
    if (selection.level != TSelection::Region && selection.level != TSelection::Material) {
        result.error = QStringLiteral("warn_area_add");
        return result;
    }
    TRegion *region = selection.level == TSelection::Region ? selection.region : RegionOfFodder(selection.fodder);
    if (!region || !AddableKinds(region)[size_t(kind)])
        return result;

    const TFodderKindInfo &info = FodderKindInfo(kind);
    const QList<TFodder *> siblings = FoddersOfRegion(region);
    // The per-kind counter is project-wide and rises with every add, even when the name below
    // skips ahead; only ClearAll resets it.
    ++KindCounters[size_t(kind)];
    const QString base = Text(QString::fromLatin1(info.NameKey));
    int n = KindCounters[size_t(kind)];
    auto taken = [&](const QString &name) {
        return std::any_of(siblings.begin(), siblings.end(), [&](const TFodder *f) { return f->FodderName == name; });
    };
    // Example: the counter becomes 3 and a sibling already has the name ending in 3; n moves to 4
    // while the counter stays 3, so the next add tries 4, finds it taken and uses 5.
    while (taken(base + QString::number(n)))
        ++n;

    // The material starts with the defaults of its kind, stamped with Now().
    auto fodder = std::make_unique<TFodder>(TFodder::NewOfKind(kind, Now()));
    fodder->CardName = region->CardName;
    fodder->PageName = region->PageName;
    fodder->RegionName = region->RegionName;
    fodder->FodderName = base + QString::number(n);
    fodder->FodderUID = NewObjectUID();
    fodder->PanelName = NextPanelName(QString::fromLatin1(info.PanelPrefix));
    fodder->RegionUID = region->RegionUID;
    fodder->ScreenPanelName = region->ScreenPanelName;
    fodder->PagePanelName = region->PagePanelName;
    fodder->RegionPanelName = region->PanelName;
    TFodder *added = fodder.get();

    // Placement: a queue first in its region; others last, or before the
    // selected material (after it when it is the last node of the tree).
    int at = -1;
    // A queue goes before the region's first material; in an empty region it is appended.
    if (kind == fkQueue) {
        if (!siblings.isEmpty())
            at = IndexOfFodder(siblings.first());
    } else if (selection.level == TSelection::Material && selection.fodder && siblings.contains(selection.fodder)) {
        // The selected material is known to be in this region here; one from another region falls
        // through to the append branches.
        at = IndexOfFodder(selection.fodder);
        if (isLastTreeNode(selection.fodder))
            ++at;
    } else if (!siblings.isEmpty()) {
        // The material follows the region's last one, which need not be the end of Fodders when
        // materials of later regions follow.
        at = IndexOfFodder(siblings.last()) + 1;
    }
    // at stays -1 when there is no sibling to place by, and the material is appended.
    if (at < 0 || at > int(Fodders.size()))
        Fodders.push_back(std::move(fodder));
    else
        Fodders.insert(Fodders.begin() + at, std::move(fodder));

    // Marks the card's single remote text slot as taken until a removal recomputes it.
    if (kind == fkRemoteText)
        if (TFIXModem *card = FindCard(region->CardName))
            card->RemoteTextFree = false;
    MarkModified(region->CardName);
    result.fodder = added;
    if (m_observer)
        m_observer->FodderAdded(added);
    return result;
}

// --- deleting ---

bool TProject::DeleteCard(const QString &cardName, TModelUi &ui)
{
    // Declining returns false and changes nothing.
    if (!ui.AskYesNo(QStringLiteral("dlg_del_card")))
        return false;
    RemoveCard(cardName);
    return true;
}

bool TProject::DeletePage(TProgram *page, TModelUi &ui)
{
    if (!page || !ui.AskYesNo(QStringLiteral("dlg_del_page")))
        return false;
    RemovePage(page);
    return true;
}

bool TProject::DeleteRegion(TRegion *region, TModelUi &ui)
{
    if (!region || !ui.AskYesNo(QStringLiteral("dlg_del_area")))
        return false;
    RemoveRegion(region);
    return true;
}

bool TProject::DeleteFodder(TFodder *fodder, TModelUi &ui)
{
    if (!fodder || !ui.AskYesNo(QStringLiteral("dlg_del_material")))
        return false;
    RemoveFodder(fodder);
    return true;
}

void TProject::RemoveCard(const QString &cardName)
{
    TFIXModem *card = FindCard(cardName);
    // The observer is told before anything is erased, so it can still reach the card's objects;
    // card is null for a card node without card object.
    if (m_observer)
        m_observer->CardRemoving(cardName, card);
    // Children first. Remote items (TextPageUID set) and remote pages are spared, while regions go
    // whatever their InTree flag.
    std::erase_if(Fodders, [&](const auto &f) { return ofCard(*f, cardName); });
    std::erase_if(Regions, [&](const auto &r) { return r->CardName == cardName; });
    std::erase_if(Pages, [&](const auto &p) { return p->RemotePage == 0 && p->CardName == cardName; });
    // No MarkModified: the card object is gone.
    if (card)
        Cards.RemoveAt(Cards.IndexOf(card));
}

void TProject::removeFodderObject(TFodder *fodder, TTakenObjects *into)
{
    // Told before the take, so the observer sees a live object.
    if (m_observer)
        m_observer->FodderRemoving(fodder);
    takeObject(Fodders, fodder, into ? &into->fodders : nullptr);
}

void TProject::removeRegionCascade(TRegion *region, TTakenObjects *into)
{
    // Materials leave before their region, so each observer call still finds the parent, and
    // into->fodders is filled before into->regions.
    const QList<TFodder *> fodders = FoddersOfRegion(region);
    for (TFodder *f : fodders)
        removeFodderObject(f, into);
    if (m_observer)
        m_observer->RegionRemoving(region);
    takeObject(Regions, region, into ? &into->regions : nullptr);
}

void TProject::refreshRemoteTextFree(const QString &cardName)
{
    if (TFIXModem *card = FindCard(cardName))
        card->RemoteTextFree = !HoldsRemoteText(cardName);
}

void TProject::removePage(TProgram *page, TTakenObjects *into)
{
    // A null or stale pointer is ignored, so removing twice does nothing the second time.
    if (!page || IndexOfPage(page) < 0)
        return;
    const QString cardName = page->CardName;
    QList<TRegion *> regions;
    // Regions are gathered by UID directly, not through RegionsOfPage, so regions outside the tree
    // go with the page too.
    for (const auto &r : Regions)
        if (r->CardName == cardName && r->PageUID == page->PageUID)
            regions.append(r.get());
    for (TRegion *r : regions)
        removeRegionCascade(r, into);
    if (m_observer)
        m_observer->PageRemoving(page);
    takeObject(Pages, page, into ? &into->pages : nullptr);
    // Recomputed after the cascade, since a removed material may have been the card's remote text.
    refreshRemoteTextFree(cardName);
    MarkModified(cardName);
}

void TProject::removeRegion(TRegion *region, TTakenObjects *into)
{
    if (!region || IndexOfRegion(region) < 0)
        return;
    const QString cardName = region->CardName;
    removeRegionCascade(region, into);
    refreshRemoteTextFree(cardName);
    MarkModified(cardName);
}

void TProject::removeFodder(TFodder *fodder, TTakenObjects *into)
{
    if (!fodder || IndexOfFodder(fodder) < 0)
        return;
    const QString cardName = fodder->CardName;
    removeFodderObject(fodder, into);
    refreshRemoteTextFree(cardName);
    MarkModified(cardName);
}

void TProject::RemovePage(TProgram *page)
{
    removePage(page, nullptr);
}

void TProject::RemoveRegion(TRegion *region)
{
    removeRegion(region, nullptr);
}

void TProject::RemoveFodder(TFodder *fodder)
{
    removeFodder(fodder, nullptr);
}

TTakenObjects TProject::TakePage(TProgram *page)
{
    TTakenObjects taken;
    // An absent page gives an empty TTakenObjects, which PutBack ignores.
    removePage(page, &taken);
    return taken;
}

TTakenObjects TProject::TakeRegion(TRegion *region)
{
    TTakenObjects taken;
    removeRegion(region, &taken);
    return taken;
}

TTakenObjects TProject::TakeFodder(TFodder *fodder)
{
    TTakenObjects taken;
    removeFodder(fodder, &taken);
    return taken;
}

void TProject::PutBack(TTakenObjects &taken)
{
    if (taken.IsEmpty())
        return;
    // Each Take method takes from one card; the card of the last object seen is the one refreshed
    // and marked modified.
    QString cardName;
    QSet<const TProgram *> pages;
    QSet<const TRegion *> regions;
    QSet<const TFodder *> fodders;
    // The sets are built before the put-back, because putBackObjects moves the pointers out of
    // taken.
    for (const auto &t : taken.pages)
        pages.insert(t.object.get()), cardName = t.object->CardName;
    for (const auto &t : taken.regions)
        regions.insert(t.object.get()), cardName = t.object->CardName;
    for (const auto &t : taken.fodders)
        fodders.insert(t.object.get()), cardName = t.object->CardName;
    // Each list is restored on its own and its indices refer only to that list, so the order of
    // these three calls does not matter.
    putBackObjects(Pages, taken.pages);
    putBackObjects(Regions, taken.regions);
    putBackObjects(Fodders, taken.fodders);
    // Put-back remote text makes the card's slot busy again.
    refreshRemoteTextFree(cardName);
    MarkModified(cardName);
    if (m_observer)
        m_observer->ObjectsRestored(inListOrder(Pages, pages), inListOrder(Regions, regions),
                                    inListOrder(Fodders, fodders));
}

// --- renaming ---

namespace {

template <typename Taken>
QString uniqueName(const QString &wanted, const QString &base, int k, Taken taken)
{
    // The wanted name is kept when free; otherwise base plus a rising number is tried. Example: 3
    // cards give k = 4, so base4 is tried, then base5, and so on.
    QString name = wanted;
    while (taken(name))
        name = base + QString::number(k++);
    return name;
}

} // namespace

QString TProject::RenameCard(const QString &oldName, const QString &newName)
{
    // An empty or unchanged name returns the old name with no change and no notification.
    if (newName.isEmpty() || newName == oldName)
        return oldName;
    // self is null for a card without card object; its objects are still renamed.
    TFIXModem *self = FindCard(oldName);
    const QString name = uniqueName(newName, Text(QStringLiteral("object_card")), Cards.Count() + 1,
                                    [&](const QString &n) {
                                        for (const auto &c : Cards)
                                            if (c.get() != self && c->Name == n)
                                                return true;
                                        return false;
                                    });
    // The generated name can equal the old one, and then nothing changes.
    if (name == oldName)
        return oldName;
    if (self)
        self->Name = name;
    // Each object carries its card's name, so all three lists follow the card; remote pages keep
    // theirs.
    for (const auto &p : Pages)
        if (p->RemotePage == 0 && p->CardName == oldName)
            p->CardName = name;
    for (const auto &r : Regions)
        if (r->CardName == oldName)
            r->CardName = name;
    for (const auto &f : Fodders)
        if (f->CardName == oldName)
            f->CardName = name;
    // Marked under the new name, which the card object already carries.
    MarkModified(name);
    if (m_observer)
        m_observer->Renamed(TSelection::Card, oldName, name);
    return name;
}

QString TProject::RenamePage(TProgram *page, const QString &newName)
{
    if (!page)
        return QString();
    const QString oldName = page->PageName;
    if (newName.isEmpty() || newName == oldName)
        return oldName;
    // Names must be distinct among the card's own pages; the number starts after the count of all
    // pages, remote ones included.
    const QList<TProgram *> pages = PagesOfCard(page->CardName);
    const QString name = uniqueName(newName, Text(QStringLiteral("object_page")), int(Pages.size()) + 1,
                                    [&](const QString &n) {
                                        return std::any_of(pages.begin(), pages.end(), [&](const TProgram *p) {
                                            return p != page && p->PageName == n;
                                        });
                                    });
    if (name == oldName)
        return oldName;
    page->PageName = name;
    // Regions and materials store their page's name and are matched by card and old name, not by
    // UID.
    for (const auto &r : Regions)
        if (r->CardName == page->CardName && r->PageName == oldName)
            r->PageName = name;
    for (const auto &f : Fodders)
        if (f->CardName == page->CardName && f->PageName == oldName)
            f->PageName = name;
    MarkModified(page->CardName);
    if (m_observer)
        m_observer->Renamed(TSelection::Page, oldName, name);
    return name;
}

QString TProject::RenameRegion(TRegion *region, const QString &newName)
{
    if (!region)
        return QString();
    const QString oldName = region->RegionName;
    if (newName.isEmpty() || newName == oldName)
        return oldName;
    // Siblings are all regions with the page's UID, those outside the tree included, so a hidden
    // region's name is not reused.
    QList<TRegion *> siblings;
    for (const auto &r : Regions)
        if (r->CardName == region->CardName && r->PageUID == region->PageUID)
            siblings.append(r.get());
    const QString name = uniqueName(newName, Text(QStringLiteral("object_area")), int(Regions.size()) + 1,
                                    [&](const QString &n) {
                                        return std::any_of(siblings.begin(), siblings.end(), [&](const TRegion *r) {
                                            return r != region && r->RegionName == n;
                                        });
                                    });
    if (name == oldName)
        return oldName;
    for (TFodder *f : FoddersOfRegion(region))
        f->RegionName = name;
    region->RegionName = name;
    MarkModified(region->CardName);
    if (m_observer)
        m_observer->Renamed(TSelection::Region, oldName, name);
    return name;
}

QString TProject::RenameFodder(TFodder *fodder, const QString &newName)
{
    if (!fodder)
        return QString();
    const QString oldName = fodder->FodderName;
    if (newName.isEmpty() || newName == oldName)
        return oldName;
    // Siblings are matched by card name and RegionUID directly rather than through
    // FoddersOfRegion's filter.
    QList<TFodder *> siblings;
    for (const auto &f : Fodders)
        if (f->CardName == fodder->CardName && f->RegionUID == fodder->RegionUID)
            siblings.append(f.get());
    const QString name = uniqueName(newName, Text(QStringLiteral("object_file")), int(Fodders.size()) + 1,
                                    [&](const QString &n) {
                                        return std::any_of(siblings.begin(), siblings.end(), [&](const TFodder *f) {
                                            return f != fodder && f->FodderName == n;
                                        });
                                    });
    if (name == oldName)
        return oldName;
    // Only the material itself holds its name; nothing else is updated.
    fodder->FodderName = name;
    MarkModified(fodder->CardName);
    if (m_observer)
        m_observer->Renamed(TSelection::Material, oldName, name);
    return name;
}

bool TProject::MoveFodder(TFodder *fodder, int delta)
{
    // A null or region-less material gives an empty sibling list, so from is -1 and the move
    // fails.
    const QList<TFodder *> siblings = FoddersOfRegion(RegionOfFodder(fodder));
    const qsizetype from = siblings.indexOf(fodder);
    const qsizetype to = from + delta;
    // Moves stay inside the region: a move by zero, or one that would leave the first or last
    // place, returns false.
    if (from < 0 || to < 0 || to >= siblings.size() || delta == 0)
        return false;
    // Walk one place at a time so materials of other regions keep their places.
    const int step = delta > 0 ? 1 : -1;
    for (qsizetype i = from; i != to; i += step) {
        // Example: siblings at list places 2 and 5, with another region's material at 3; moving
        // the first by +1 swaps places 2 and 5 only.
        const int a = IndexOfFodder(siblings[i]);
        const int b = IndexOfFodder(siblings[i + step]);
        std::swap(Fodders[size_t(a)], Fodders[size_t(b)]);
    }
    // Only the modified flag is set; no observer call is made.
    MarkModified(fodder->CardName);
    return true;
}

// --- whole cards ---

void TProject::ClearCard(const QString &cardName)
{
    // Same erase as RemoveCard, but the card object stays, with its file name dropped and its
    // remote text slot freed; the card is not marked modified.
    std::erase_if(Fodders, [&](const auto &f) { return ofCard(*f, cardName); });
    std::erase_if(Regions, [&](const auto &r) { return r->CardName == cardName; });
    std::erase_if(Pages, [&](const auto &p) { return p->RemotePage == 0 && p->CardName == cardName; });
    if (TFIXModem *card = FindCard(cardName)) {
        card->ProgramFile.clear();
        card->RemoteTextFree = true;
    }
    if (m_observer)
        m_observer->CardCleared(cardName);
}

void TProject::ClearAll()
{
    // Remote pages and items go too, and kind counters restart so generated names count from 1
    // again; PanelCounter is kept.
    Fodders.clear();
    Regions.clear();
    Pages.clear();
    Cards.Clear();
    KindCounters.fill(0);
    if (m_observer)
        m_observer->AllCleared();
}

void TProject::ResizeCardScreen(const QString &cardName, int width, int height)
{
    // Without a card object only the playbill is cleared and the observer is not told of a resize.
    TFIXModem *card = FindCard(cardName);
    if (card) {
        card->ScreenWidth = width;
        card->ScreenHeight = height;
    }
    // The pages go, but the card keeps its program file: the file on disk is
    // the operator's work and stays named in the settings.
    const QString file = card ? card->ProgramFile : QString();
    ClearCard(cardName);
    if (card)
        card->ProgramFile = file;
    if (card && m_observer)
        m_observer->CardResized(card);
}

void TProject::MarkModified(const QString &cardName)
{
    // A card node without card object has no flag, so edits to it mark nothing.
    if (TFIXModem *card = FindCard(cardName))
        card->Modified = true;
}

bool TProject::AnyModified() const
{
    for (const auto &card : Cards)
        if (card->Modified)
            return true;
    return false;
}

namespace {

// The object takes the values but keeps its name (renames have their own
// operation); false when the object is not in the list.
template <typename T>
bool TakeValues(T *object, const T &values, QString T::*name, qsizetype index)
{
    if (index < 0)
        return false;
    // Everything but the name is overwritten, identifiers and links included, so values decides
    // CardName and the UIDs too.
    const QString kept = object->*name;
    *object = values;
    object->*name = kept;
    return true;
}

} // namespace

void TProject::UpdatePage(TProgram *page, const TProgram &values)
{
    // The index check turns a stale pointer into a no-op instead of a write to an object the
    // project no longer owns.
    if (!TakeValues(page, values, &TProgram::PageName, IndexOfPage(page)))
        return;
    MarkModified(page->CardName);
    if (m_observer)
        m_observer->PageChanged(page);
}

void TProject::UpdateRegion(TRegion *region, const TRegion &values)
{
    if (!TakeValues(region, values, &TRegion::RegionName, IndexOfRegion(region)))
        return;
    MarkModified(region->CardName);
    if (m_observer)
        m_observer->RegionChanged(region);
}

void TProject::UpdateFodder(TFodder *fodder, const TFodder &values)
{
    if (!TakeValues(fodder, values, &TFodder::FodderName, IndexOfFodder(fodder)))
        return;
    MarkModified(fodder->CardName);
    if (m_observer)
        m_observer->FodderChanged(fodder);
}

void TProject::AdoptPlaybill(const QString &cardName, std::vector<std::unique_ptr<TProgram>> pages,
                             std::vector<std::unique_ptr<TRegion>> regions,
                             std::vector<std::unique_ptr<TFodder>> fodders)
{
    // Appended after what the lists hold; the card's old objects are not removed here, and the
    // card is not marked modified.
    for (auto &p : pages)
        Pages.push_back(std::move(p));
    for (auto &r : regions)
        Regions.push_back(std::move(r));
    for (auto &f : fodders)
        Fodders.push_back(std::move(f));
    // The remote text slot follows the adopted materials.
    if (TFIXModem *card = FindCard(cardName))
        card->RemoteTextFree = !HoldsRemoteText(cardName);
    if (m_observer)
        m_observer->CardLoaded(cardName);
}

// ---------------------------------------------------------------- remote text program

QList<TProgram *> TProject::RemotePages() const
{
    QList<TProgram *> list;
    // A nonzero RemotePage marks a page of the remote program, which PagesOfCard skips.
    for (const auto &p : Pages)
        if (p->RemotePage)
            list.append(p.get());
    return list;
}

QList<TFodder *> TProject::RemoteItems() const
{
    QList<TFodder *> list;
    for (const auto &f : Fodders)
        if (IsRemoteItem(f.get()))
            list.append(f.get());
    return list;
}

QList<TFodder *> TProject::RemoteItemsOfPage(const QString &pageUid) const
{
    QList<TFodder *> list;
    // Items belong to a remote page by TextPageUID, not by region.
    for (TFodder *f : RemoteItems())
        if (f->TextPageUID == pageUid)
            list.append(f);
    return list;
}

TProgram *TProject::FindRemotePage(const QString &pageUid) const
{
    for (TProgram *p : RemotePages())
        if (p->PageUID == pageUid)
            return p;
    return nullptr;
}

TFodder *TProject::FindRemoteItem(const QString &fodderUid) const
{
    for (TFodder *f : RemoteItems())
        if (f->FodderUID == fodderUid)
            return f;
    return nullptr;
}

TProgram *TProject::AddRemotePage(const QString &name, const QString &startTime, const QString &endTime)
{
    // No card name or panel names are set; RemotePage keeps the page out of card queries.
    auto page = std::make_unique<TProgram>();
    page->PageName = name;
    page->PageUID = NewObjectUID();
    page->StartTime = startTime;
    page->EndTime = endTime;
    page->WeekDays = Text(QStringLiteral("cycle_everyday"));
    page->RemotePage = 1;
    page->DateMode = dmAfterDate;
    TProgram *added = page.get();
    Pages.push_back(std::move(page));
    // Remote program edits set no modified flag and make no observer call.
    return added;
}

TFodder *TProject::AddRemoteItem(const TFodder &item)
{
    // The item is stored as given, with no check of its page or UID.
    auto fodder = std::make_unique<TFodder>(item);
    TFodder *added = fodder.get();
    Fodders.push_back(std::move(fodder));
    return added;
}

void TProject::RemoveRemotePage(TProgram *page)
{
    if (!page || !page->RemotePage || IndexOfPage(page) < 0)
        return;
    // Items go before their page; a non-remote page or a stale pointer is ignored.
    for (TFodder *item : RemoteItemsOfPage(page->PageUID))
        eraseObject(Fodders, item);
    eraseObject(Pages, page);
}

void TProject::RemoveRemoteItem(TFodder *item)
{
    if (item && IsRemoteItem(item) && IndexOfFodder(item) >= 0)
        eraseObject(Fodders, item);
}

void TProject::ReplaceRemoteProgram(std::vector<std::unique_ptr<TProgram>> pages,
                                    std::vector<std::unique_ptr<TFodder>> items)
{
    // The whole remote program is swapped; card playbills are untouched because remote items and
    // pages are picked by their own markers.
    std::erase_if(Fodders, [](const std::unique_ptr<TFodder> &f) { return IsRemoteItem(f.get()); });
    std::erase_if(Pages, [](const std::unique_ptr<TProgram> &p) { return p->RemotePage != 0; });
    for (auto &p : pages) {
        // Forced to 1 so each given page counts as remote whatever it carried.
        p->RemotePage = 1;
        Pages.push_back(std::move(p));
    }
    for (auto &f : items)
        Fodders.push_back(std::move(f));
}
