/*
 * Declares FakeHost, a LinkHost with two kinds of overrides. One kind returns a public field that
 * tests set beforehand: mode, poll time, the search and group-send flags, server IP, inner codes
 * and the comm parameters. The other kind appends to or overwrites a public field that tests
 * inspect afterwards: events, messages, status text, node images, and the selection and resize
 * calls. NetDelayTime is the only answer fixed in code, with no field behind it. The host keeps a
 * reference to the card list it is given, so that list must outlive it.
 */
#pragma once

#include "signstudio/comm/linkhost.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QStringList>

// Only a reference to the list is held, so a declaration is enough here.
class TCardList;

// The main window as the card links see it, recording what they show.
class FakeHost : public LinkHost
{
public:
    // Binds cards by reference and never copies it. ClearProject clears this same list.
    explicit FakeHost(TCardList &cards) : m_cards(cards) {}

    LinkKind CommMode() const override { return Mode; }
    void LinkChanged(const LinkEvent &event) override { Events.append(event); }
    int PollTime() const override { return Poll; }
    int NetDelayTime() const override { return 100; }
    bool IsShowMulNetCard() const override { return ShowNetCards; }
    void StoreServerPort(int port) override { StoredPort = port; }
    // Keeps only the latest text for each panel; a new text for the same panel replaces the old
    // one.
    void ShowStatus(int panel, const QString &text) override { Status[panel] = text; }
    void ShowMessageBox(const QString &text) override { Messages.append(text); }
    QString SelectedCardName() const override { return Selected; }
    bool SelectCardNode(const QString &name) override;
    void AddCardNode(TFIXModem *card) override;
    void SetCardNodeImage(const QString &name, int image) override;
    void SetCardNodeImages(const QList<QPair<QString, int>> &images) override;
    int CardNodeImage(const QString &name) const override;
    void ShowCardSelected(TFIXModem *card) override;
    void ResizeCardScreen(TFIXModem *card) override;
    bool SearchRunning() const override { return Searching; }
    bool GroupSendRunning() const override { return GroupSending; }
    QString ServerIP() const override { return ServerIp; }
    void SetServerIP(const QString &ip) override { ServerIp = ip; }
    bool IsOpenSearch() const override { return OpenSearch; }
    QStringList InnerCodes() const override { return Codes; }
    QString CommParam01() const override { return Param01; }
    QString CommParam02() const override { return Param02; }
    void SetCommSettings(LinkKind mode, const QString &param01, const QString &param02) override;
    void ClearProject() override;

    // The defaults describe a running network setup. Because the poll time is 30, tests that leave
    // it unchanged expect the clock digits "030".
    LinkKind Mode = LinkNetwork;
    QList<LinkEvent> Events;
    int Poll = 30;
    bool ShowNetCards = false;
    int StoredPort = 0;
    QHash<int, QString> Status;
    QStringList Messages;
    // The name last added or selected. AddCardNode and SelectCardNode both write it, and
    // SelectedCardName returns it.
    QString Selected;
    // Top-level nodes: text and state image, in tree order.
    QList<QPair<QString, int>> Nodes;
    QStringList CardSelectedCalls;
    QStringList Resized;
    bool Searching = false;
    bool GroupSending = false;
    // Loopback by default; SetServerIP overwrites it.
    QString ServerIp = QStringLiteral("127.0.0.1");
    bool OpenSearch = true;
    QStringList Codes;
    QString Param01;
    QString Param02;
    // Every SetCommSettings call: "mode|param01|param02".
    QStringList CommSettings;
    // Number of ClearProject calls.
    int Cleared = 0;

private:
    // Must refer to a list that lives at least as long as this host.
    TCardList &m_cards;
};
