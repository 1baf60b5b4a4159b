/*
 * Connects the main window to the communication layer and passes calls in both directions. Attach
 * builds the link objects in dependency order around the window's card list: links first, then the
 * upload conversation and card operations, then the send service, discovery, search and serial
 * registration. It then wires the parameter and remote-text windows and the timer signals. Calls
 * from the window are forwarded to these objects; calls from the comm layer read or change the
 * window's settings, status bar and object tree. Release tears everything down and runs before
 * every Attach, from CloseSerial and from the destructor. Every forwarder therefore checks for a
 * missing object and does nothing in that case.
 */
#include "signstudio/app/commlinkadapter.h"

#include "signstudio/app/frmmain.h"
#include "signstudio/app/mainwindowsendhost.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/comm/cardlinks.h"
#include "signstudio/comm/cardoperations.h"
#include "signstudio/comm/codec/commandframes.h"
#include "signstudio/model/cardlink.h"
#include "signstudio/comm/cardsearch.h"
#include "signstudio/comm/netdiscovery.h"
#include "signstudio/comm/send/sendwiring.h"
#include "signstudio/comm/serialcardregistration.h"
#include "signstudio/comm/serialreplydispatch.h"
#include "signstudio/comm/uploadconversation.h"
#include "signstudio/tools/frmsearch.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/objectcontroller.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"

#include "common/base/inifile.h"
#include "common/net/adapterinfo.h"
#include "common/widgets/frmmulnetcardchoice.h"
#include "signstudio/comm/innercodelist.h"

#include <QHash>

namespace {

// Linear scan of the top-level nodes, so the first card node whose caption matches wins. When
// trimmed is set, both sides are compared without surrounding blanks, so " Card1 " matches
// "Card1". A null tree or no match gives null.
QTreeWidgetItem *RootNode(TObjectTree *tree, const QString &name, bool trimmed)
{
    if (!tree)
        return nullptr;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        const QString text = trimmed ? item->text(0).trimmed() : item->text(0);
        if (text == name)
            return item;
    }
    return nullptr;
}

} // namespace

TCommLinkAdapter::TCommLinkAdapter() = default;

TCommLinkAdapter::~TCommLinkAdapter()
{
    // Release runs here too, so an adapter destroyed while attached unhooks itself from the object
    // views before its members go.
    Release();
}

void TCommLinkAdapter::Release()
{
    // Unhooked first, so the object views stop forwarding CardRemoving to an adapter that is being
    // emptied.
    if (TObjectController *views = m_window ? m_window->ObjectViews() : nullptr)
        views->SetNextObserver(nullptr);
    // The forms are parented to the window. If the window has already destroyed one, its QPointer
    // reads null and the delete is skipped.
    if (m_frmSearch) {
        delete m_frmSearch;
        m_frmSearch = nullptr;
    }
    if (m_frmParamCfgSet) {
        delete m_frmParamCfgSet;
        m_frmParamCfgSet = nullptr;
    }
    if (m_frmSendContent) {
        delete m_frmSendContent;
        m_frmSendContent = nullptr;
    }
    // The resets run in reverse order of construction, each holder before what it refers to.
    // Registration holds search, search holds discovery, and every object holds the links. So
    // nothing is left pointing at a destroyed member.
    m_registration.reset();
    m_search.reset();
    m_discovery.reset();
    m_send.reset();
    m_sendHost.reset();
    m_operations.reset();
    m_conversation.reset();
    m_links.reset();
}

void TCommLinkAdapter::Attach(TfrmMain *window)
{
    // Re-attaching first drops everything bound to the previous window. An Attach(nullptr)
    // therefore leaves the adapter empty, with every forwarder a no-op.
    Release();
    TCommLinkSeam::Attach(window);
    if (!window)
        return;
    TCardList &cards = window->Project().Cards;
    // The construction order matters: each later object receives references to the earlier ones,
    // so the links come first and the registration last.
    m_links = std::make_unique<CardLinks>(cards, *this);
    m_conversation = std::make_unique<UploadConversation>(cards, *this, *m_links);
    m_conversation->SetPolicy(RegistrationPolicy::FromSettings(window->Settings().RegistrationMaxCards,
                                                               window->Settings().RegistrationAddresses));
    m_operations = std::make_unique<CardOperations>(cards, *this, *m_links);

    // One serial dispatcher, owned by the send: identities go to the
    // registration, bare frames to the shared reply handling, bus replies
    // to the send.
    m_sendHost = std::make_unique<MainWindowSendHost>(*window);
    m_send = std::make_unique<SendService>(window->Project(), *m_links, *m_conversation, *m_sendHost);
    m_discovery = std::make_unique<NetDiscovery>(cards, *this, *m_links);
    m_search = std::make_unique<CardSearch>(cards, *this, *m_links, *m_discovery);
    m_registration = std::make_unique<SerialCardRegistration>(cards, *this, *m_links, m_search.get());
    // The send's dispatcher hands serial identities to the registration. The registration must
    // therefore exist before any serial traffic is dispatched.
    m_send->Dispatch.SetRegistration(m_registration.get());
    m_frmSearch = new TfrmSearch(*m_search, window);
    WireParamWindow();
    WireRemoteTextWindow();

    SendProcedure *send = &m_send->Send;
    CardSearch *search = m_search.get();
    search->ListenTo(m_send->Dispatch);
    // The registration's base interval becomes the auto-send period. With send as the context
    // object, the connection ends when the send procedure is destroyed.
    QObject::connect(m_registration.get(), &SerialCardRegistration::BaseIntervalReported, send,
                     [send](int ms) { send->tAutoSend.setInterval(ms); });
    // When a UDP card registers, the auto-send timer is stopped and reset to the fixed network
    // interval. A later start then uses that interval.
    QObject::connect(m_discovery.get(), &NetDiscovery::UdpCardRegistered, send, [send](TFIXModem *) {
        send->tAutoSend.stop();
        send->tAutoSend.setInterval(NetDiscovery::AutoSendIntervalMs);
    });
    // The adapter becomes the next observer after the object views, so CardRemoving reaches it
    // when a card is deleted from the project.
    if (TObjectController *views = window->ObjectViews())
        views->SetNextObserver(this);
    // An RS-485 link that opens starts the bus probe.
    QObject::connect(m_links.get(), &CardLinks::Rs485Opened, search,
                     [search] { search->StartSearch(CardSearch::Entry::Button); });
}

void TCommLinkAdapter::WireParamWindow()
{
    TfrmMain *window = m_window;
    // The parameter window gets the card list, the links, the operations and discovery. Its
    // callbacks below close over the window and the send procedure.
    auto *frm = new TfrmParamCfgSet(window->Project().Cards, *this, *m_links, *m_operations, m_discovery.get(), window);
    m_frmParamCfgSet = frm;
    // The card operations open the parameter window only through this hook, so the modal run and
    // its follow-up search stay in OpenParamWindow.
    m_operations->OpenParamWindow = [this](const CardOperations::ParamWindowRequest &request) {
        OpenParamWindow(request);
    };
    SendProcedure *send = &m_send->Send;
    // A new delay is stored in the settings and also applied to the running send at once.
    frm->SendDelaySet = [window, send](int delay) {
        window->Settings().NetDelayTime = delay;
        send->ApplySendDelay(delay);
    };
    frm->Message = [window](const QString &text) { window->ShowMessage(text); };
    // The codes are written to the settings file and saved, then read back, so the settings hold
    // exactly what the file holds. A failed save is only logged.
    frm->InnerCodesClosed = [window](const QStringList &codes) {
        InnerCodeList(codes).WriteSection(window->SettingsFile());
        const QString error = window->SettingsFile().Save();
        if (!error.isEmpty())
            qWarning("SetCfg.ini not written: %s", qPrintable(error));
        window->Settings().InnerCodes = InnerCodeList::ReadSection(window->SettingsFile());
    };
    // The choice is offered only when the adapter list has no error, more than one adapter and a
    // choice dialog exists. In every case the UDP socket is rebound to the resulting server
    // address, which is returned.
    frm->ChooseNetworkCard = [this, window]() {
        const AdapterListResult adapters = window->Env().adapters();
        if (adapters.error.isEmpty() && adapters.adapters.size() > 1 && window->NetCardChoice()) {
            TfrmMulNetCardChoice *dlg = window->NetCardChoice();
            dlg->Fill(adapters.adapters, window->Settings().ServerIP);
            window->Env().execDialog(dlg);
            window->Settings().IsShowMulNetCard = !dlg->NotShowChecked();
            if (!dlg->ChosenAddress().isEmpty())
                window->Settings().ServerIP = dlg->ChosenAddress();
        }
        if (m_links)
            m_links->BindUdp(window->Settings().ServerIP);
        return window->Settings().ServerIP;
    };
    frm->ListenTo(*m_conversation);
}

void TCommLinkAdapter::OpenParamWindow(const CardOperations::ParamWindowRequest &request)
{
    if (!m_window || !m_frmParamCfgSet)
        return;
    TfrmParamCfgSet *frm = m_frmParamCfgSet;
    // The window is refilled from the request and the current inner codes on every opening,
    // because the same instance is reused.
    frm->Prepare(request, m_window->Settings().InnerCodes);
    m_window->Env().execDialog(frm);
    // After the modal run, the net-card box is read back into the settings. A SearchAgain close
    // starts the button search.
    m_window->Settings().IsShowMulNetCard = frm->ShowNetCardChecked();
    if (frm->AfterCloseAction() == TfrmParamCfgSet::AfterClose::SearchAgain)
        SearchFromButton();
}

void TCommLinkAdapter::CardRemoving(const QString &, TFIXModem *card)
{
    if (!m_links || !card)
        return;
    // A network card receives the identify frame on its own socket, if it has one. Any other card
    // gets it through the links on the line of its link kind.
    if (card->LinkKind == LinkNetwork) {
        if (card->Socket)
            card->Socket->WriteBytes(BuildIdentifyFrame());
    } else {
        m_links->SendIdentify(LinkKind(card->LinkKind));
    }
}

bool TCommLinkAdapter::GroupSendRunning() const
{
    return m_send && m_send->Send.GroupSendRunning();
}

void TCommLinkAdapter::BindUdp(const QString &serverIp)
{
    if (m_links)
        m_links->BindUdp(serverIp);
}

bool TCommLinkAdapter::CheckCardSegment(const QString &cardIp, const QString &cardMac)
{
    // With no discovery object every card counts as fitting, which matches the null link.
    return !m_discovery || m_discovery->CheckStoredCard(cardIp, cardMac);
}

void TCommLinkAdapter::SendNetConfig(const QString &cardIp, const QString &cardMac)
{
    if (m_discovery)
        m_discovery->SendNetConfig(cardIp, cardMac);
}

void TCommLinkAdapter::StartLink(LinkKind kind, const QString &port, int number)
{
    if (m_links)
        m_links->StartLink(kind, port, number);
}

void TCommLinkAdapter::SendCloseNotices()
{
    if (m_discovery)
        m_discovery->SendCloseNotices();
}

void TCommLinkAdapter::CloseSerial()
{
    // Called as the window goes away: the links hold references to its
    // card list, so they go too.
    if (m_links)
        m_links->CloseSerial();
    // Release follows at once. A later Attach(nullptr) from the window's destructor then finds
    // nothing left to release.
    Release();
}

void TCommLinkAdapter::NotAvailable()
{
    if (m_window)
        m_window->ShowTip(LangText(TextKind::Messages, QStringLiteral("warn_no_card_link")));
}

void TCommLinkAdapter::Search()
{
    // The menu and the button start the search with different entry kinds. With no search object,
    // the operator gets the no-link tip instead.
    if (m_search)
        m_search->StartSearch(CardSearch::Entry::Menu);
    else
        NotAvailable();
}

void TCommLinkAdapter::SearchFromButton()
{
    if (m_search)
        m_search->StartSearch(CardSearch::Entry::Button);
    else
        NotAvailable();
}

bool TCommLinkAdapter::SearchRunning() const
{
    return m_search && m_search->SearchRunning();
}

QString TCommLinkAdapter::ServerIP() const
{
    return m_window ? m_window->Settings().ServerIP : QString();
}

void TCommLinkAdapter::SetServerIP(const QString &ip)
{
    if (m_window)
        m_window->Settings().ServerIP = ip;
}

bool TCommLinkAdapter::IsOpenSearch() const
{
    return m_window && m_window->Settings().IsOpenSearch;
}

QStringList TCommLinkAdapter::InnerCodes() const
{
    return m_window ? m_window->Settings().InnerCodes : QStringList();
}

QString TCommLinkAdapter::CommParam02() const
{
    return m_window ? m_window->Settings().CommParam02 : QString();
}

QString TCommLinkAdapter::CommParam01() const
{
    return m_window ? m_window->Settings().CommParam01 : QString();
}

void TCommLinkAdapter::SetCommSettings(LinkKind mode, const QString &param01, const QString &param02)
{
    if (!m_window)
        return;
    m_window->Settings().CommMode = mode;
    m_window->Settings().CommParam01 = param01;
    m_window->Settings().CommParam02 = param02;
}

void TCommLinkAdapter::ClearProject()
{
    if (m_window)
        m_window->Project().ClearAll();
}

void TCommLinkAdapter::Send()
{
    if (m_send)
        m_send->Send.actSend();
    else
        NotAvailable();
}

void TCommLinkAdapter::WireRemoteTextWindow()
{
    TfrmMain *window = m_window;
    auto *frm = new TfrmSendContent(window->Project(), window);
    m_frmSendContent = frm;
    frm->Rs485Mode = [this] { return CommMode() == LinkRs485; };
    frm->CurrentCardName = [this] { return SelectedCardName(); };
    SendProcedure *send = &m_send->Send;
    frm->SendProgram = [send](const QString &card, const RemoteProgramPlan &plan) { send->SendRemoteText(card, plan); };
    frm->ShowMessage = [window](const QString &text) { window->ShowMessage(text); };
}

void TCommLinkAdapter::SendTextProgram()
{
    RunRemoteTextWindow();
}

QString TCommLinkAdapter::RunRemoteTextWindow()
{
    if (!m_window || !m_frmSendContent)
        return QString();
    m_window->Env().execDialog(m_frmSendContent);
    return m_frmSendContent->ResultPath();
}

void TCommLinkAdapter::StopPlay()
{
    if (m_operations)
        m_operations->actStopPlay();
}

void TCommLinkAdapter::BeginPlay()
{
    if (m_operations)
        m_operations->actBeginPlay();
}

void TCommLinkAdapter::AdjustTime()
{
    if (m_operations)
        m_operations->actAdjTime();
}

void TCommLinkAdapter::CommParamConfig()
{
    if (m_operations)
        m_operations->actCmmParaSet();
}

LinkKind TCommLinkAdapter::CommMode() const
{
    return m_window ? m_window->Settings().CommMode : LinkNetwork;
}

void TCommLinkAdapter::LinkChanged(const LinkEvent &event)
{
    if (m_window)
        m_window->ShowLinkEvent(event);
}

int TCommLinkAdapter::PollTime() const
{
    // The stored poll time is clamped before use. With no window the default is 30.
    return m_window ? TAppSettings::ClampPollTime(m_window->Settings().PollTime) : 30;
}

int TCommLinkAdapter::NetDelayTime() const
{
    return m_window ? m_window->Settings().NetDelayTime : 100;
}

bool TCommLinkAdapter::IsShowMulNetCard() const
{
    return m_window && m_window->Settings().IsShowMulNetCard;
}

void TCommLinkAdapter::StoreServerPort(int port)
{
    if (m_window)
        m_window->Settings().CommParam02 = QString::number(port);
}

void TCommLinkAdapter::ShowStatus(int panel, const QString &text)
{
    if (m_window)
        m_window->SetStatusText(panel, text);
}

void TCommLinkAdapter::ShowMessageBox(const QString &text)
{
    if (m_window)
        m_window->ShowMessage(text);
}

QString TCommLinkAdapter::SelectedCardName() const
{
    // Only a selected current item counts. Its root ancestor is the card node, so a page, region
    // or material selection still yields its card's trimmed name.
    TObjectController *views = m_window ? m_window->ObjectViews() : nullptr;
    QTreeWidgetItem *item = views && views->Tree() ? views->Tree()->currentItem() : nullptr;
    if (!item || !item->isSelected())
        return QString();
    while (item->parent())
        item = item->parent();
    return item->text(0).trimmed();
}

bool TCommLinkAdapter::SelectCardNode(const QString &name)
{
    TObjectController *views = m_window ? m_window->ObjectViews() : nullptr;
    // The name is compared trimmed here, while CardNodeImage compares it untrimmed.
    QTreeWidgetItem *item = views ? RootNode(views->Tree(), name, true) : nullptr;
    if (!item)
        return false;
    views->SelectNode(item);
    return true;
}

void TCommLinkAdapter::AddCardNode(TFIXModem *card)
{
    TObjectController *views = m_window ? m_window->ObjectViews() : nullptr;
    if (!views || !card)
        return;
    // The card is added to the tree, and the new node is selected when one was made.
    if (QTreeWidgetItem *item = views->AddCard(card))
        views->SelectNode(item);
}

void TCommLinkAdapter::SetCardNodeImage(const QString &name, int image)
{
    if (TObjectController *views = m_window ? m_window->ObjectViews() : nullptr)
        views->SetCardImage(name, image);
}

void TCommLinkAdapter::SetCardNodeImages(const QList<QPair<QString, int>> &images)
{
    TObjectController *views = m_window ? m_window->ObjectViews() : nullptr;
    TObjectTree *tree = views ? views->Tree() : nullptr;
    if (!tree)
        return;
    // For a name that appears more than once, the last entry wins. Nodes are matched on untrimmed
    // captions, and only a node whose image differs is touched.
    QHash<QString, int> byName;
    for (const auto &entry : images)
        byName.insert(entry.first, entry.second);
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = tree->topLevelItem(i);
        const auto it = byName.constFind(item->text(0));
        if (it != byName.constEnd() && TObjectTree::StateImage(item) != it.value())
            TObjectTree::SetStateImage(item, it.value());
    }
}

int TCommLinkAdapter::CardNodeImage(const QString &name) const
{
    TObjectController *views = m_window ? m_window->ObjectViews() : nullptr;
    QTreeWidgetItem *item = views ? RootNode(views->Tree(), name, false) : nullptr;
    // A card node that is not found reads as image 0.
    return item ? TObjectTree::StateImage(item) : 0;
}

void TCommLinkAdapter::ShowCardSelected(TFIXModem *card)
{
    if (card)
        SelectCardNode(card->Name.trimmed());
}

void TCommLinkAdapter::ResizeCardScreen(TFIXModem *card)
{
    // The project's screen for the named card is resized to the card's reported width and height.
    if (m_window && card)
        m_window->Project().ResizeCardScreen(card->Name, card->ScreenWidth, card->ScreenHeight);
}
