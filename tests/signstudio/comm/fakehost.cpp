/*
 * Implements the node-tree side of FakeHost. The card tree is modelled as the flat Nodes list of
 * (text, image) pairs, and each node method searches, appends to or updates that list by node
 * text. ShowCardSelected, ResizeCardScreen and SetCommSettings only record their arguments so
 * tests can compare them later. Selected holds the node most recently added or selected, and
 * ClearProject empties both the shared card list and the nodes.
 */
#include "tests/signstudio/comm/fakehost.h"

#include "signstudio/model/cardlist.h"

// Compares the trimmed node text with name as given, so a node stored with padding still matches.
// The first match wins and Selected gets the trimmed text. With no match it returns false and
// leaves Selected unchanged.
bool FakeHost::SelectCardNode(const QString &name)
{
    for (const auto &node : Nodes) {
        if (node.first.trimmed() == name) {
            Selected = node.first.trimmed();
            return true;
        }
    }
    return false;
}

void FakeHost::AddCardNode(TFIXModem *card)
{
    // New nodes start with image 1, the value the tests read as offline.
    Nodes.append({card->Name, 1});
    Selected = card->Name;
}

void FakeHost::SetCardNodeImage(const QString &name, int image)
{
    // Updates every node whose text matches exactly, without trimming, so duplicate nodes all
    // change. An unknown name is ignored.
    for (auto &node : Nodes)
        if (node.first == name)
            node.second = image;
}

int FakeHost::CardNodeImage(const QString &name) const
{
    for (const auto &node : Nodes)
        if (node.first == name)
            return node.second;
    // 0 means the name is unknown; AddCardNode never gives a node this image.
    return 0;
}

void FakeHost::ShowCardSelected(TFIXModem *card)
{
    CardSelectedCalls.append(card->Name);
}

void FakeHost::ResizeCardScreen(TFIXModem *card)
{
    Resized.append(card->Name);
}

void FakeHost::SetCardNodeImages(const QList<QPair<QString, int>> &images)
{
    // Builds a lookup first so the batch is applied in one pass over the nodes. For a name listed
    // twice the later entry wins, because insert replaces the earlier one. Nodes that are not
    // listed keep their image, and every node sharing a listed text is updated.
    QHash<QString, int> byName;
    for (const auto &entry : images)
        byName.insert(entry.first, entry.second);
    for (auto &node : Nodes) {
        const auto it = byName.constFind(node.first);
        if (it != byName.constEnd())
            node.second = it.value();
    }
}

void FakeHost::SetCommSettings(LinkKind mode, const QString &param01, const QString &param02)
{
    Mode = mode;
    Param01 = param01;
    Param02 = param02;
    // Records the mode as its integer value; a mode of value 2 with parameters "a" and "b" gives
    // "2|a|b".
    CommSettings.append(QStringLiteral("%1|%2|%3").arg(int(mode)).arg(param01, param02));
}

void FakeHost::ClearProject()
{
    // m_cards is a reference, so this empties the card list the host was built with, which in a
    // Rig is Rig::Cards.
    m_cards.Clear();
    Nodes.clear();
    ++Cleared;
}
