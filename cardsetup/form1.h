/*
 * Declares the main window, which owns the UDP endpoint, setup engine, settings and INI file by
 * value and keeps plain pointers to the widgets it builds so that commands and tests can reach
 * them by their design names. Widget pointers and array slots stay null until the Build methods
 * set them. Operator messages go through a replaceable function object instead of straight to a
 * dialog. The search window is held through a QPointer, so it reads as null once that window is
 * destroyed.
 */
#pragma once

#include "cardsetup/core/enablerules.h"
#include "cardsetup/core/settingsform.h"
#include "cardsetup/core/setupengine.h"
#include "cardsetup/core/setupsettings.h"
#include "cardsetup/core/udpsocketendpoint.h"
#include "cardsetup/form3.h"

#include "common/base/inifile.h"

#include <QMainWindow>
#include <QPointer>

#include <array>
#include <functional>

// These are only held by pointer here, so forward declarations are enough and the full Qt headers
// stay out of this header.
class QAction;
class QActionGroup;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QWidget;

// This is only stored as a pointer, so its declaration is not needed here.
class TfrmMulNetCardChoice;

// The main window of the card configuration tool: one card's settings on
// the left, the cards found on the right. Decisions live in SetupEngine,
// SettingsForm and EnableRules; this class wires widgets to them.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    // Window height with the DHCP controls; PlainHeight is the same layout 90 pixels shorter (740
    // - 650).
    static constexpr int DesignHeight = 740;
    static constexpr int PlainHeight = 650;   // without the DHCP feature

    explicit TForm1(QWidget *parent = nullptr);
    ~TForm1() override;

    SetupEngine &Engine() { return m_engine; }
    SetupSettings &Settings() { return m_settings; }
    UdpSocketEndpoint &Endpoint() { return m_endpoint; }

    // How messages reach the operator; a message box unless replaced (tests).
    void SetMessageSink(std::function<void(const QString &)> sink) { m_message = std::move(sink); }

    // First show: settings, DHCP layout, language, adapter choice, binding.
    void FirstShow();
    // Writes SysCfg.ini (also done when the window goes away).
    void SaveSettings();
    void SetLanguage(bool build, int language);
    void BindEndpoint(const QString &ip);

    // Commands.
    void StartSearch();
    void SubmitChanges();
    void RefreshCard();
    void ClearDeviceList();
    void ChooseNetworkCard();
    void ShowAbout();

    // Widgets by their design names.
    QLineEdit *Edit(SettingsForm::Edit e) const { return m_edits[e]; }
    QComboBox *Combo(SettingsForm::Combo c) const { return m_combos[c]; }
    QLabel *Label(SettingsForm::Label l) const { return m_labels[l]; }
    QPushButton *btSModm() const { return m_btSModm; }
    QPushButton *btSend() const { return m_btSend; }
    QPushButton *btRefresh() const { return m_btRefresh; }
    QTreeWidget *lvModList() const { return m_lvModList; }
    QWidget *rGCfg() const { return m_rGCfg; }
    // i must be 0, 1 or 2, the size of m_cfgChoices.
    QRadioButton *rGCfgChoice(int i) const { return m_cfgChoices[i]; }
    QCheckBox *cbDNSAddr() const { return m_cbDNSAddr; }
    QRadioButton *rBtnServerIP() const { return m_rBtnServerIP; }
    QRadioButton *rBtnServerDomain() const { return m_rBtnServerDomain; }
    QWidget *pnDnsServer() const { return m_pnDnsServer; }
    QWidget *pnDnsMode() const { return m_pnDnsMode; }
    // Returns null both before a search window exists and after it has been destroyed, because the
    // QPointer clears itself.
    TForm3 *SearchWindow() const { return m_form3; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildWidgets();
    void BuildMenus();
    QWidget *BuildSizeGroup();
    QWidget *BuildCommGroup();
    QWidget *BuildIpGroup();
    QWidget *BuildCfgBlock();
    QWidget *BuildRightColumn();
    QLineEdit *NewEdit(SettingsForm::Edit e, QWidget *parent);
    QWidget *AddressRow(SettingsForm::Edit first, QWidget *parent);
    void FillCombos();

    void ReadForm();
    void ShowForm();
    void ApplyEnabled();
    void OnCommChanged();
    void OnServerChoice();
    void OnCfgChanged();
    void OnDnsChanged();
    void OnBusy(bool busy);
    void OnSearchFinished();
    void ShowDevices();
    void Message(const QString &text);
    void RefuseWrite(const SettingsForm::WriteResult &result);

    // Members are constructed in declaration order and destroyed in reverse, so m_endpoint is
    // built before m_engine and m_settings and outlives them both.
    UdpSocketEndpoint m_endpoint;
    SetupEngine m_engine;
    SetupSettings m_settings;
    IniFile m_ini;
    EnableRules m_rules{false};
    bool m_shown = false;
    bool m_saved = false;
    bool m_filling = false;
    std::function<void(const QString &)> m_message;

    // The empty braces value-initialise every slot to null, so an enum entry that no Build method
    // filled reads as nullptr, not garbage.
    std::array<QLineEdit *, SettingsForm::EditCount> m_edits{};
    std::array<QComboBox *, SettingsForm::ComboCount> m_combos{};
    std::array<QLabel *, SettingsForm::LabelCount> m_labels{};
    QList<QLabel *> m_groupHeaders;             // kind 0, positions 0-8
    QList<QLabel *> m_sizeLabels, m_commLabels, m_ipLabels; // kinds 3, 4, 5
    QPushButton *m_btSModm = nullptr;
    QPushButton *m_btSend = nullptr;
    QPushButton *m_btRefresh = nullptr;
    QTreeWidget *m_lvModList = nullptr;
    QWidget *m_rGCfg = nullptr;
    QButtonGroup *m_cfgGroup = nullptr;
    QButtonGroup *m_serverGroup = nullptr;
    std::array<QRadioButton *, 3> m_cfgChoices{};
    QCheckBox *m_cbDNSAddr = nullptr;
    QRadioButton *m_rBtnServerIP = nullptr;
    QRadioButton *m_rBtnServerDomain = nullptr;
    QWidget *m_pnDnsServer = nullptr;
    QWidget *m_pnDnsMode = nullptr;
    QMenu *m_pMenuItem = nullptr;
    QActionGroup *m_languages = nullptr;
    QList<QAction *> m_menuActions;             // captioned by their names
    QAction *m_pmiSModm = nullptr;
    QAction *m_pmiClearList = nullptr;
    QAction *m_pmiExit = nullptr;
    QAction *m_searchAction = nullptr;
    TfrmMulNetCardChoice *m_netCardChoice = nullptr;
    // A QPointer rather than a raw pointer, so that code reaching the search window after it is
    // deleted sees null instead of a dangling address.
    QPointer<TForm3> m_form3;
};
