/*
 * Assembles the program's side of a card search from real components over real sockets and serial
 * ports, with only the host faked. Each member is built from the members declared before it. The
 * constructor gives the search an empty port list, hands the dispatcher to the search, gives the
 * dispatcher the registration, and starts a button search whenever an RS-485 link opens. Tests
 * read the results through two counters.
 */
#pragma once

#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardsearch.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/serialcardregistration.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/model/cardlist.h"
#include "tests/signstudio/comm/fakehost.h"

// signstudio's side of a search, wired as the main window wires it, over
// real sockets and serial ports, with the window faked.
struct SearchSide
{
    SearchSide()
    {
        // Returns no ports unless a test replaces it, as the serial scan test does with its pty
        // path.
        Search.SerialPorts = [] { return QStringList(); };
        Search.ListenTo(Dispatch);
        Dispatch.SetRegistration(&Registration);
        // The RS-485 test never calls StartSearch itself; opening the link does it through this
        // connection.
        QObject::connect(&Links, &CardLinks::Rs485Opened, &Search,
                         [this] { Search.StartSearch(CardSearch::Entry::Button); });
    }
    // Members are constructed in declaration order, so each may take references to the ones above
    // it; reordering them would hand a member an unbuilt neighbour.
    TCardList Cards;
    FakeHost Host{Cards};
    CardLinks Links{Cards, Host};
    UploadConversation Conversation{Cards, Host, Links};
    SerialReplyDispatch Dispatch{Cards, Links, Conversation};
    NetDiscovery Discovery{Cards, Host, Links};
    CardSearch Search{Cards, Host, Links, Discovery};
    SerialCardRegistration Registration{Cards, Host, Links, &Search};

    int OnlineCards() const
    {
        int n = 0;
        for (const auto &card : Cards)
            n += card->Online;
        return n;
    }
    // Counts host nodes whose image number equals image; the tests check for 2 after a search.
    int NodesWithImage(int image) const
    {
        int n = 0;
        for (const auto &node : Host.Nodes)
            n += node.second == image;
        return n;
    }
};
