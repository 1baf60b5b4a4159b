/*
 * Stands in for the window. The links and the send select, add and mark card nodes in the Nodes
 * list by name or by index, while tips and progress go to the OnTip and OnProgress callbacks when
 * they are set. Events and Messages keep only their newest MaxKept entries.
 */
#include "signctl/headlesshost.h"

#include "signstudio/model/fixmodem.h"

int HeadlessHost::NodeOf(const QString &name) const
{
    // Node texts are compared trimmed, and the first match wins.
    for (int i = 0; i < Nodes.size(); ++i)
        if (Nodes.at(i).Text.trimmed() == name)
            return i;
    return -1;
}

void HeadlessHost::SelectCard(const QString &name)
{
    // An unknown name clears the selection to -1.
    Selected = NodeOf(name);
}

void HeadlessHost::ShowStatus(int, const QString &text)
{
    // The panel number is ignored.
    ShowTip(text);
}

namespace {

template <typename List, typename Item>
void keepLatest(List &list, const Item &item)
{
    // Appending the 101st item drops the oldest one, keeping the list at MaxKept.
    list.append(item);
    if (list.size() > HeadlessHost::MaxKept)
        list.removeFirst();
}

} // namespace

void HeadlessHost::LinkChanged(const LinkEvent &event)
{
    keepLatest(Events, event);
}

void HeadlessHost::ShowMessageBox(const QString &text)
{
    keepLatest(Messages, text);
    ShowTip(text);
}

QString HeadlessHost::SelectedCardName() const
{
    return Selected >= 0 && Selected < Nodes.size() ? Nodes.at(Selected).Text.trimmed() : QString();
}

bool HeadlessHost::SelectCardNode(const QString &name)
{
    const int node = NodeOf(name);
    // Unlike SelectCard, an unknown name leaves the selection as it was.
    if (node >= 0)
        Selected = node;
    return node >= 0;
}

void HeadlessHost::AddCardNode(TFIXModem *card)
{
    // A new node starts with image 1 and becomes the selected one.
    Nodes.append({card->Name, 1});
    Selected = int(Nodes.size()) - 1;
}

void HeadlessHost::SetCardNodeImage(const QString &name, int image)
{
    // Compares the untrimmed text and changes every node that matches.
    for (Node &node : Nodes)
        if (node.Text == name)
            node.Image = image;
}

int HeadlessHost::CardNodeImage(const QString &name) const
{
    const int node = NodeOf(name);
    return node >= 0 ? Nodes.at(node).Image : 0;
}

void HeadlessHost::ShowTip(const QString &text)
{
    if (OnTip && !text.isEmpty())
        OnTip(text);
}

void HeadlessHost::SetProgressMaximum(int maximum)
{
    m_max = maximum;
    Progress();
}

void HeadlessHost::SetProgressPosition(int position)
{
    m_pos = position;
    Progress();
}

void HeadlessHost::SetProgressVisible(bool visible)
{
    m_visible = visible;
    Progress();
}

void HeadlessHost::SetCardNodeImage(int node, int image)
{
    if (node >= 0 && node < Nodes.size())
        Nodes[node].Image = image;
}

void HeadlessHost::Progress()
{
    // Each progress setter reports all three current values together.
    if (OnProgress)
        OnProgress(m_pos, m_max, m_visible);
}
