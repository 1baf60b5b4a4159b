#pragma once

#include "signstudio/app/commlinkseam.h"
#include "signstudio/comm/linkhost.h"
#include "signstudio/model/project.h"
#include "signstudio/tools/frmparamcfgset.h"
#include "signstudio/tools/frmsearch.h"
#include "signstudio/tools/frmsendcontent.h"

#include <QPointer>

#include <memory>

class CardLinks;
class CardOperations;
class CardSearch;
class MainWindowSendHost;
class NetDiscovery;
struct SendService;
class SerialCardRegistration;

class UploadConversation;

// Plugs the card links (serial port, TCP server, UDP socket, online timer,
// upload conversation and card commands) into the main window. All logic
// lives in the comm layer; this class only forwards between the two. It
// also hears the project's changes after the object views: a card that is
// deleted is told so on its link.
class TCommLinkAdapter : public TCommLinkSeam, public LinkHost, public TProjectObserver
{
public:
    TCommLinkAdapter();
    ~TCommLinkAdapter() override;

    CardLinks *Links() const { return m_links.get(); }
    UploadConversation *Conversation() const { return m_conversation.get(); }
    CardOperations *Operations() const { return m_operations.get(); }
    NetDiscovery *Discovery() const { return m_discovery.get(); }
    CardSearch *Search_() const { return m_search.get(); }
    TfrmSearch *SearchWindow() const { return m_frmSearch; }
    TfrmParamCfgSet *ParamWindow() const { return m_frmParamCfgSet; }

    // TProjectObserver: the bare identify frame goes to a card about to be
    // deleted (its serial line, or its own connection).
    void CardRemoving(const QString &cardName, TFIXModem *card) override;

    // TCommLinkSeam
    void Attach(TfrmMain *window) override;
    void BindUdp(const QString &serverIp) override;
    bool CheckCardSegment(const QString &cardIp, const QString &cardMac) override;
    void SendNetConfig(const QString &cardIp, const QString &cardMac) override;
    void StartLink(LinkKind kind, const QString &port, int number) override;
    void SendCloseNotices() override;
    void CloseSerial() override;
    void Search() override;
    void SearchFromButton() override;
    void Send() override;
    void StopPlay() override;
    void BeginPlay() override;
    void AdjustTime() override;
    void CommParamConfig() override;
    void SendTextProgram() override;
    QString RunRemoteTextWindow() override;

    // LinkHost
    LinkKind CommMode() const override;
    void LinkChanged(const LinkEvent &event) override;
    int PollTime() const override;
    int NetDelayTime() const override;
    bool IsShowMulNetCard() const override;
    void StoreServerPort(int port) override;
    void ShowStatus(int panel, const QString &text) override;
    void ShowMessageBox(const QString &text) override;
    QString SelectedCardName() const override;
    bool SelectCardNode(const QString &name) override;
    void AddCardNode(TFIXModem *card) override;
    void SetCardNodeImage(const QString &name, int image) override;
    void SetCardNodeImages(const QList<QPair<QString, int>> &images) override;
    int CardNodeImage(const QString &name) const override;
    void ShowCardSelected(TFIXModem *card) override;
    void ResizeCardScreen(TFIXModem *card) override;
    bool SearchRunning() const override;
    bool GroupSendRunning() const override;
    QString ServerIP() const override;
    void SetServerIP(const QString &ip) override;
    bool IsOpenSearch() const override;
    QStringList InnerCodes() const override;
    QString CommParam01() const override;
    QString CommParam02() const override;
    void SetCommSettings(LinkKind mode, const QString &param01, const QString &param02) override;
    void ClearProject() override;

private:
    void Release();
    void NotAvailable();
    void OpenParamWindow(const CardOperations::ParamWindowRequest &request);
    void WireParamWindow();
    void WireRemoteTextWindow();

    std::unique_ptr<CardLinks> m_links;
    std::unique_ptr<UploadConversation> m_conversation;
    std::unique_ptr<CardOperations> m_operations;
    std::unique_ptr<MainWindowSendHost> m_sendHost;
    std::unique_ptr<SendService> m_send;
    std::unique_ptr<NetDiscovery> m_discovery;
    std::unique_ptr<CardSearch> m_search;
    std::unique_ptr<SerialCardRegistration> m_registration;
    QPointer<TfrmSearch> m_frmSearch; // owned by the window
    QPointer<TfrmParamCfgSet> m_frmParamCfgSet; // owned by the window
    QPointer<TfrmSendContent> m_frmSendContent; // owned by the window
};
