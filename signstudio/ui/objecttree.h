#pragma once

#include "signstudio/model/project.h"

#include <QTreeWidget>

// The object tree tvObject: cards, their pages, regions and materials (the
// levels of TSelection). Read-only; a node's text is its object's name. Card nodes
// carry a state image: 1 offline, 2 online, 3 program sent, 0 none.
class TObjectTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TObjectTree(QWidget *parent = nullptr);

    // The level of a node: Card for a top-level node, Page, Region,
    // Material below it; None for no node.
    static TSelection::Level Level(const QTreeWidgetItem *item);
    static TProgram *PageOf(const QTreeWidgetItem *item);
    static TRegion *RegionOf(const QTreeWidgetItem *item);
    static TFodder *FodderOf(const QTreeWidgetItem *item);

    QTreeWidgetItem *AddCardNode(const QString &name, int stateImage);
    // index: the node's place among its siblings; -1 puts it last.
    QTreeWidgetItem *AddPageNode(QTreeWidgetItem *card, TProgram *page, int index = -1);
    QTreeWidgetItem *AddRegionNode(QTreeWidgetItem *page, TRegion *region, int index = -1);
    QTreeWidgetItem *InsertFodderNode(QTreeWidgetItem *region, int index, TFodder *fodder);

    QTreeWidgetItem *CardNode(const QString &name) const;
    QTreeWidgetItem *NodeOf(const TProgram *page) const;
    QTreeWidgetItem *NodeOf(const TRegion *region) const;
    QTreeWidgetItem *NodeOf(const TFodder *fodder) const;

    static int StateImage(const QTreeWidgetItem *cardNode);
    static void SetStateImage(QTreeWidgetItem *cardNode, int image);
    // Every root node with that text takes the image.
    void SetCardImage(const QString &name, int image);
    void SetAllCardImages(int image);

    // Moves a node one place among its siblings (delta -1 or 1); false when
    // there is no such sibling. Both nodes lose their state image.
    bool MoveNode(QTreeWidgetItem *item, int delta);

    // Removes the node with its children without selecting the node that
    // becomes current.
    void RemoveNode(QTreeWidgetItem *item);
    // Removes the children of a node, or every node.
    void RemoveChildren(QTreeWidgetItem *item);
    void RemoveAll();

signals:
    // A node became current, or the current node was pressed again with any
    // mouse button.
    void nodeSelected(QTreeWidgetItem *item);
    void fodderDoubleClicked(QTreeWidgetItem *item);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QTreeWidgetItem *findNode(TSelection::Level level, const void *object) const;
    QTreeWidgetItem *remember(QTreeWidgetItem *item, const void *object);
    void forget(QTreeWidgetItem *item);

    // The node of each page, region and material, so that finding one does
    // not walk the tree (loading a large playbill stays linear).
    QHash<const void *, QTreeWidgetItem *> m_nodes;
    // Card nodes by name, checked against the node's text on use (a card
    // may be renamed); a miss walks the root nodes.
    mutable QHash<QString, QTreeWidgetItem *> m_cardNodes;
    mutable bool m_cardNodesValid = true;
};
