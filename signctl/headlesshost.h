#pragma once

#include "signstudio/comm/linkhost.h"
#include "signstudio/comm/send/sendhost.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The window as the links and the send see it, without a window: the
// settings of the run, the card nodes as a plain list, and the status texts
// and progress handed to the caller.
class HeadlessHost : public LinkHost, public SendHost
{
public:
    struct Node
    {
        QString Text;
        int Image = 1;
    };

    // Settings of the run.
    LinkKind Mode = LinkNetwork;
    int Poll = 30;
    int Delay = 100;
    QList<Node> Nodes;
    int Selected = -1;
    // The latest link events and message texts, at most MaxKept of each (a
    // service runs for months).
    static constexpr int MaxKept = 100;
    QList<LinkEvent> Events;
    QStringList Messages;

    // Status texts and progress, as they happen.
    std::function<void(const QString &text)> OnTip;
    std::function<void(int position, int maximum, bool visible)> OnProgress;

    int NodeOf(const QString &name) const;
    void SelectCard(const QString &name);

    // LinkHost
    LinkKind CommMode() const override { return Mode; }
    int PollTime() const override { return Poll; }
    int NetDelayTime() const override { return Delay; }
    bool IsShowMulNetCard() const override { return false; }
    void StoreServerPort(int) override {}
    void LinkChanged(const LinkEvent &event) override;
    void ShowStatus(int panel, const QString &text) override;
    void ShowMessageBox(const QString &text) override;
    QString SelectedCardName() const override;
    bool SelectCardNode(const QString &name) override;
    void AddCardNode(TFIXModem *card) override;
    void SetCardNodeImage(const QString &name, int image) override;
    int CardNodeImage(const QString &name) const override;
    void ShowCardSelected(TFIXModem *) override {}
    void ResizeCardScreen(TFIXModem *) override {}
    bool SearchRunning() const override { return false; }
    bool GroupSendRunning() const override { return false; }

    // SendHost
    bool IsSendAll() const override { return false; }
    QString GroupName() const override { return QString(); }
    bool Rs485Mode() const override { return Mode == LinkRs485; }
    void ShowTip(const QString &text) override;
    void SetProgressMaximum(int maximum) override;
    void SetProgressPosition(int position) override;
    void SetProgressVisible(bool visible) override;
    int CardNodeCount() const override { return int(Nodes.size()); }
    QString CardNodeText(int node) const override { return Nodes.value(node).Text; }
    int CardNodeImage(int node) const override { return Nodes.value(node).Image; }
    void SetCardNodeImage(int node, int image) override;
    int SelectedCardNode() const override { return Selected; }

private:
    void Progress();

    int m_max = 0;
    int m_pos = 0;
    bool m_visible = false;
};
