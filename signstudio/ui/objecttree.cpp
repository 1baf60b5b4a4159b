/*
 * Keeps the read-only tree of cards and the pages, regions and materials below them, and lets
 * callers find a node from its model object or its card name. Each node holds its level in a user
 * role of column 0; page, region and material nodes also hold a raw object pointer there, and card
 * nodes hold their state image. Two indexes avoid walks: m_nodes maps object pointers to nodes,
 * filled by remember on insert and emptied by forget before deletion, and m_cardNodes maps card
 * texts to root nodes, rebuilt lazily once marked stale. Every way a node becomes current ends in
 * nodeSelected, while moves and removals block signals so none is raised midway.
 */
#include "signstudio/ui/objecttree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
constexpr int kObjectRole = Qt::UserRole;
constexpr int kLevelRole = Qt::UserRole + 1;
constexpr int kStateRole = Qt::UserRole + 2;

// Draws a 16 x 16 icon holding a filled circle in the state's colour; any image other than 1, 2 or
// 3 gives an empty icon, so image 0 removes the card's icon.
QIcon stateIcon(int image)
{
    QColor c;
    switch (image) {
    case 1: c = QColor(0x80, 0x80, 0x80); break; // offline
    case 2: c = QColor(0x00, 0xB0, 0x00); break; // online
    case 3: c = QColor(0x00, 0x60, 0xFF); break; // program sent
    default: return QIcon();
    }
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::black);
    p.setBrush(c);
    p.drawEllipse(2, 2, 11, 11);
    return QIcon(pm);
}

template <typename T>
T *objectOf(const QTreeWidgetItem *item, TSelection::Level level)
{
    // A node of another level gives nullptr, so PageOf on a region node is null rather than a
    // pointer cast to the wrong type.
    if (!item || TObjectTree::Level(item) != level)
        return nullptr;
    return reinterpret_cast<T *>(item->data(0, kObjectRole).value<quintptr>());
}

void insertChildAt(QTreeWidgetItem *parent, int index, QTreeWidgetItem *child)
{
    // An index outside the children appends: with three children, -1 and 3 both put the node last,
    // while 1 puts it before the present second child.
    if (index < 0 || index >= parent->childCount())
        parent->addChild(child);
    else
        parent->insertChild(index, child);
}

} // namespace

TObjectTree::TObjectTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("tvObject"));
    setColumnCount(1);
    // A root node's text changed (a card renamed): the name index is redone.
    connect(model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &, const QList<int> &roles) {
                // Only changes to a root node's text, or changes naming no roles, make the name
                // index stale; the icon and state-role writes of SetStateImage leave it valid.
                if (!topLeft.parent().isValid()
                    && (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole)))
                    m_cardNodesValid = false;
            });
    header()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selected node: white text on the highlight colour, focused or not.
    setStyleSheet(QStringLiteral(
        "QTreeView::item:selected, QTreeView::item:selected:!active"
        " { color: white; background: palette(highlight); }"));
    // Any change of the current node selects it (mouse, keyboard or code).
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { emit nodeSelected(current); });
    // A node selected without becoming current (by code) is selected too.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        const QList<QTreeWidgetItem *> selected = selectedItems();
        // A selected node that is also current is left to currentItemChanged, so one change does
        // not raise nodeSelected twice.
        if (!selected.isEmpty() && selected.first() != currentItem())
            emit nodeSelected(selected.first());
    });
}

TSelection::Level TObjectTree::Level(const QTreeWidgetItem *item)
{
    if (!item)
        return TSelection::None;
    return TSelection::Level(item->data(0, kLevelRole).toInt());
}

TProgram *TObjectTree::PageOf(const QTreeWidgetItem *item)
{
    return objectOf<TProgram>(item, TSelection::Page);
}

TRegion *TObjectTree::RegionOf(const QTreeWidgetItem *item)
{
    return objectOf<TRegion>(item, TSelection::Region);
}

TFodder *TObjectTree::FodderOf(const QTreeWidgetItem *item)
{
    return objectOf<TFodder>(item, TSelection::Material);
}

QTreeWidgetItem *TObjectTree::AddCardNode(const QString &name, int stateImage)
{
    // Card nodes carry no object pointer and are not in m_nodes; they are found by their text
    // through CardNode.
    auto *item = new QTreeWidgetItem({name});
    item->setData(0, kLevelRole, int(TSelection::Card));
    addTopLevelItem(item);
    // While the index is valid a new name is added but an existing entry is kept, so the first
    // root node with a duplicate name stays the one found; when stale, the next lookup rebuilds it
    // anyway.
    if (m_cardNodesValid && !m_cardNodes.contains(name))
        m_cardNodes.insert(name, item);
    SetStateImage(item, stateImage);
    return item;
}

QTreeWidgetItem *TObjectTree::AddPageNode(QTreeWidgetItem *card, TProgram *page, int index)
{
    // Without a parent node nothing is created and nullptr is returned, as for regions and
    // materials below. The node starts with empty text.
    if (!card)
        return nullptr;
    auto *item = new QTreeWidgetItem({QString()});
    item->setData(0, kLevelRole, int(TSelection::Page));
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(page)));
    insertChildAt(card, index, item);
    return remember(item, page);
}

QTreeWidgetItem *TObjectTree::AddRegionNode(QTreeWidgetItem *page, TRegion *region, int index)
{
    if (!page)
        return nullptr;
    auto *item = new QTreeWidgetItem({QString()});
    item->setData(0, kLevelRole, int(TSelection::Region));
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(region)));
    insertChildAt(page, index, item);
    return remember(item, region);
}

QTreeWidgetItem *TObjectTree::InsertFodderNode(QTreeWidgetItem *region, int index, TFodder *fodder)
{
    if (!region)
        return nullptr;
    auto *item = new QTreeWidgetItem({QString()});
    item->setData(0, kLevelRole, int(TSelection::Material));
    item->setData(0, kObjectRole, QVariant::fromValue(reinterpret_cast<quintptr>(fodder)));
    insertChildAt(region, index, item);
    return remember(item, fodder);
}

QTreeWidgetItem *TObjectTree::CardNode(const QString &name) const
{
    // The first root node with that text, as a walk finds it. The index of
    // every root node is rebuilt in one walk after root nodes were moved,
    // removed or renamed.
    if (m_cardNodesValid)
        return m_cardNodes.value(name);
    m_cardNodes.clear();
    // The walk goes from last to first so the lowest root node with a given name is inserted last
    // and wins: roots A, B, A at 0, 1, 2 map A to the node at 0.
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        m_cardNodes.insert(topLevelItem(i)->text(0), topLevelItem(i));
    m_cardNodesValid = true;
    return m_cardNodes.value(name);
}

QTreeWidgetItem *TObjectTree::findNode(TSelection::Level level, const void *object) const
{
    if (!object)
        return nullptr;
    QTreeWidgetItem *item = m_nodes.value(object);
    // The level check keeps a lookup for one kind of object from returning a node of another level
    // stored under the same address.
    return item && Level(item) == level ? item : nullptr;
}

QTreeWidgetItem *TObjectTree::remember(QTreeWidgetItem *item, const void *object)
{
    // A later node for the same object replaces the earlier entry.
    m_nodes.insert(object, item);
    return item;
}

void TObjectTree::forget(QTreeWidgetItem *item)
{
    // Children are forgotten first so the whole subtree leaves the index; card nodes have no
    // object pointer, so for them only the children are affected.
    for (int i = 0; i < item->childCount(); ++i)
        forget(item->child(i));
    const auto object = reinterpret_cast<const void *>(item->data(0, kObjectRole).value<quintptr>());
    // The entry is dropped only while it still points at this node, so a newer node registered for
    // the same object keeps its mapping.
    if (object && m_nodes.value(object) == item)
        m_nodes.remove(object);
}

QTreeWidgetItem *TObjectTree::NodeOf(const TProgram *page) const
{
    return findNode(TSelection::Page, page);
}

QTreeWidgetItem *TObjectTree::NodeOf(const TRegion *region) const
{
    return findNode(TSelection::Region, region);
}

QTreeWidgetItem *TObjectTree::NodeOf(const TFodder *fodder) const
{
    return findNode(TSelection::Material, fodder);
}

int TObjectTree::StateImage(const QTreeWidgetItem *cardNode)
{
    // A missing node reads as state 0, no image.
    return cardNode ? cardNode->data(0, kStateRole).toInt() : 0;
}

void TObjectTree::SetStateImage(QTreeWidgetItem *cardNode, int image)
{
    if (!cardNode)
        return;
    cardNode->setData(0, kStateRole, image);
    cardNode->setIcon(0, stateIcon(image));
}

void TObjectTree::SetCardImage(const QString &name, int image)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        // Walks every root node instead of using the name index, so each node sharing the name
        // takes the image.
        if (topLevelItem(i)->text(0) == name)
            SetStateImage(topLevelItem(i), image);
    }
}

void TObjectTree::SetAllCardImages(int image)
{
    for (int i = 0; i < topLevelItemCount(); ++i)
        SetStateImage(topLevelItem(i), image);
}

bool TObjectTree::MoveNode(QTreeWidgetItem *item, int delta)
{
    // Any delta other than -1 or 1 is refused; a node not in the tree gets index -1 and is refused
    // below.
    if (!item || (delta != -1 && delta != 1))
        return false;
    QTreeWidgetItem *parent = item->parent();
    const int index = parent ? parent->indexOfChild(item) : indexOfTopLevelItem(item);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    const int to = index + delta;
    // Example: with four siblings, moving the last one (index 3) by 1 gives 4, past the end, so
    // nothing moves.
    if (index < 0 || to < 0 || to >= count)
        return false;
    QTreeWidgetItem *sibling = parent ? parent->child(to) : topLevelItem(to);
    // Blocking signals keeps taking the node out and putting it back from changing the current
    // node and raising nodeSelected midway.
    const QSignalBlocker block(this);
    // Expansion and currency are saved first because taking the node out of the tree loses both.
    const bool wasExpanded = item->isExpanded();
    const bool wasCurrent = currentItem() == item;
    // Moving a root node changes which duplicate name comes first, so the name index is marked
    // stale.
    if (!parent)
        m_cardNodesValid = false;
    QTreeWidgetItem *taken = parent ? parent->takeChild(index) : takeTopLevelItem(index);
    if (parent)
        parent->insertChild(to, taken);
    else
        insertTopLevelItem(to, taken);
    taken->setExpanded(wasExpanded);
    // Swapping two cards clears the state image of both the moved card and the card it passed.
    if (Level(item) == TSelection::Card) {
        SetStateImage(item, 0);
        SetStateImage(sibling, 0);
    }
    // The current node is restored with signals still blocked, so the move reports no selection.
    if (wasCurrent)
        setCurrentItem(taken);
    return true;
}

void TObjectTree::RemoveNode(QTreeWidgetItem *item)
{
    // The node that becomes current is not selected here: the objects of
    // nearby nodes may be in the middle of being removed.
    const QSignalBlocker block(this);
    // Forgetting before the delete keeps m_nodes from holding pointers to deleted nodes; deleting
    // the item deletes its children too.
    if (item)
        forget(item);
    // Marked stale on every removal, since the removed node may be a root node.
    m_cardNodesValid = false;
    delete item;
}

void TObjectTree::RemoveChildren(QTreeWidgetItem *item)
{
    if (!item)
        return;
    const QSignalBlocker block(this);
    // The children are detached first, then each subtree is forgotten and deleted.
    const QList<QTreeWidgetItem *> children = item->takeChildren();
    for (QTreeWidgetItem *child : children)
        forget(child);
    qDeleteAll(children);
}

void TObjectTree::RemoveAll()
{
    const QSignalBlocker block(this);
    // An empty name index matches an empty tree, so it is left valid and AddCardNode fills it as
    // cards are added.
    m_nodes.clear();
    m_cardNodes.clear();
    m_cardNodesValid = true;
    clear();
}

void TObjectTree::mousePressEvent(QMouseEvent *event)
{
    // A press on the node that is already current selects it again.
    QTreeWidgetItem *before = currentItem();
    QTreeWidget::mousePressEvent(event);
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // A press that left the current node unchanged, on that node or on empty space, reports it
    // again; a change was already reported through currentItemChanged. With no current node and no
    // node under the press, nullptr is emitted.
    if (currentItem() == before && (item == before || !item))
        emit nodeSelected(item ? item : before);
}

void TObjectTree::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    QTreeWidgetItem *item = itemAt(event->position().toPoint());
    // Only material nodes report a double click.
    if (item && Level(item) == TSelection::Material)
        emit fodderDoubleClicked(item);
}
