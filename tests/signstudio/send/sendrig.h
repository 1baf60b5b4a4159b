/*
 * Test doubles and builders for driving a send procedure without a window, serial port or socket.
 * FakeSendHost answers settings from public fields and records tips, message boxes, progress and
 * card node images. FakeSendLink records each write as a card name and byte pair, or refuses all
 * writes when Fail is set. DeferQueue takes over a procedure's Defer hook so that waits run at
 * once in order or are kept until the test runs them. PlaybillBuilder appends cards, pages,
 * regions and materials to a TProject and copies names and UIDs from parent to child so that they
 * point at each other.
 */
#pragma once

#include "signstudio/comm/send/sendhost.h"
#include "signstudio/comm/send/sendprocedure.h"
#include "signstudio/model/cardlink.h"
#include "signstudio/model/project.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>

// The main window as the send sees it: settings, status texts, progress
// bar and card nodes, all recorded.
class FakeSendHost : public SendHost
{
public:
    struct Node
    {
        QString Text;
        int Image = 2;
    };

    int NetDelayTime() const override { return Delay; }
    bool IsSendAll() const override { return SendAll; }
    QString GroupName() const override { return Group; }
    bool Rs485Mode() const override { return Rs485; }
    void ShowTip(const QString &text) override { Tips.append(text); }
    void ShowMessageBox(const QString &text) override { Boxes.append(text); }
    void SetProgressMaximum(int maximum) override { ProgressMax = maximum; }
    void SetProgressPosition(int position) override { ProgressPos = position; }
    void SetProgressVisible(bool visible) override { ProgressShown = visible; }
    int CardNodeCount() const override { return int(Nodes.size()); }
    // QList::value returns a default Node for an index out of range, so node 5 in a two-node list
    // gives empty text and image 2.
    QString CardNodeText(int node) const override { return Nodes.value(node).Text; }
    int CardNodeImage(int node) const override { return Nodes.value(node).Image; }
    void SetCardNodeImage(int node, int image) override
    {
        // Indices out of range are ignored, so the node list never grows.
        if (node >= 0 && node < Nodes.size())
            Nodes[node].Image = image;
    }
    int SelectedCardNode() const override { return Selected; }

    // Gives an empty string, not an error, when no tip was shown.
    QString LastTip() const { return Tips.isEmpty() ? QString() : Tips.constLast(); }

    int Delay = 100;
    bool SendAll = false;
    QString Group;
    bool Rs485 = false;
    QStringList Tips;
    QStringList Boxes;
    int ProgressMax = 0;
    int ProgressPos = 0;
    bool ProgressShown = false;
    QList<Node> Nodes;
    int Selected = -1;
};

// Records what the send writes, per card.
class FakeSendLink : public SendLink
{
public:
    bool WriteToCard(TFIXModem *card, const QByteArray &bytes) override
    {
        // Nothing is recorded when Fail is set, so Writes holds only the writes that were
        // accepted.
        if (Fail)
            return false;
        // A null card is recorded with an empty name.
        Writes.append({card ? card->Name : QString(), bytes});
        return true;
    }
    int BaudRate() const override { return Baud; }

    QList<QPair<QString, QByteArray>> Writes;
    bool Fail = false;
    int Baud = 9600;
};

// A connection handle that accepts every write (no socket behind it).
class NullCardLink : public TCardLink
{
public:
    bool WriteBytes(const QByteArray &) override { return true; }
    void Close() override {}
    QString PeerAddress() const override { return QStringLiteral("127.0.0.1"); }
};

// Waits the procedure asked for, run at once in order (or kept for later).
struct DeferQueue
{
    QList<int> Waits;
    std::deque<std::function<void()>> Pending;
    bool RunAtOnce = true;
    void Install(SendProcedure &p)
    {
        // A wait runs at once only when RunAtOnce is set and nothing is kept; otherwise it queues
        // behind the kept ones so order is preserved.
        p.Defer = [this](int ms, std::function<void()> fn) {
            // Every requested delay is recorded, even those run at once, so two Defer(100) calls
            // leave Waits as {100, 100}.
            Waits.append(ms);
            if (RunAtOnce && Pending.empty()) {
                fn();
                // Drains anything queued while fn ran before returning to the caller.
                while (!Pending.empty()) {
                    // The callback is taken off the queue before it runs, so a callback that
                    // defers again cannot run itself twice.
                    auto next = std::move(Pending.front());
                    Pending.pop_front();
                    next();
                }
            } else {
                Pending.push_back(std::move(fn));
            }
        };
    }
    // Runs the oldest wait that was kept; false when none is left.
    bool RunNext()
    {
        if (Pending.empty())
            return false;
        auto next = std::move(Pending.front());
        Pending.pop_front();
        next();
        return true;
    }
    // Runs what was kept.
    void Flush()
    {
        while (!Pending.empty()) {
            auto next = std::move(Pending.front());
            Pending.pop_front();
            next();
        }
    }
};

// Builds playbills in a project.
struct PlaybillBuilder
{
    // Held by reference, so the builder must not outlive the project.
    TProject &Project;

    TFIXModem *AddCard(const QString &name, int linkKind, int width = 128, int height = 64, int version = 60,
                       const QString &innerCode = QStringLiteral("1_2_3_4_5_6_7_8"), int colourCode = 58)
    {
        // The code name and card number come from the card count, so the first card gets "pnCard1"
        // and number 1.
        auto card = TFIXModem::Create(linkKind, name, QStringLiteral("pnCard%1").arg(Project.Cards.Count() + 1),
                                      QStringLiteral("127.0.0.2"), innerCode, QString(), QString(),
                                      Project.Cards.Count() + 1, width, height, colourCode, version, 5, 8);
        // A card of the rig has answered on its link.
        card->Online = true;
        // The returned pointer comes from the project's card list.
        return Project.Cards.Append(std::move(card));
    }
    TProgram *AddPage(const QString &card, const QString &uid, const QString &start = QStringLiteral("08:00"),
                      const QString &end = QStringLiteral("18:00"))
    {
        auto page = std::make_unique<TProgram>();
        page->CardName = card;
        // Names are built from the UID, so UID "7" gives "Page7".
        page->PageName = QStringLiteral("Page") + uid;
        page->PageUID = uid;
        page->StartTime = start;
        page->EndTime = end;
        Project.Pages.push_back(std::move(page));
        // The object stays where it is while its unique_ptr is in the vector, so this pointer
        // stays valid as more pages are pushed.
        return Project.Pages.back().get();
    }
    TRegion *AddRegion(TProgram *page, const QString &uid, int x, int y, int w, int h)
    {
        auto region = std::make_unique<TRegion>();
        // The region takes its card name, page name and page UID from the page, which must not be
        // null.
        region->CardName = page->CardName;
        region->PageName = page->PageName;
        region->RegionName = QStringLiteral("Region") + uid;
        region->RegionUID = uid;
        region->PageUID = page->PageUID;
        region->Left = x;
        region->Top = y;
        region->Width = w;
        region->Height = h;
        Project.Regions.push_back(std::move(region));
        return Project.Regions.back().get();
    }
    // A time material (drawn by the card: one parameter frame).
    TFodder *AddTime(TRegion *region, const QString &uid, int playTimes = 1)
    {
        // A fixed timestamp keeps the material's content independent of the clock.
        auto f = std::make_unique<TFodder>(TFodder::NewOfKind(fkTime, QDateTime(QDate(2026, 1, 1), QTime(8, 0))));
        f->CardName = region->CardName;
        f->PageName = region->PageName;
        f->RegionName = region->RegionName;
        f->RegionUID = region->RegionUID;
        f->FodderUID = uid;
        f->FodderName = QStringLiteral("Time") + uid;
        f->PlayTimes = playTimes;
        Project.Fodders.push_back(std::move(f));
        return Project.Fodders.back().get();
    }
    TFodder *AddKind(TRegion *region, const QString &uid, int kind)
    {
        // Builds a time material first so that names, UIDs and a PlayTimes of 1 are set, then
        // overwrites only Kind, TypeCode and Content from a fresh material of the wanted kind.
        TFodder *f = AddTime(region, uid);
        const TFodder fresh = TFodder::NewOfKind(kind, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        f->Kind = fresh.Kind;
        f->TypeCode = fresh.TypeCode;
        f->Content = fresh.Content;
        return f;
    }
};
