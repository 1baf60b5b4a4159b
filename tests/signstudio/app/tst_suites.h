/*
 * Declares the QtTest classes for the application suites. Each private slot is one test function,
 * which QTest finds through the meta-object that Q_OBJECT provides and runs in declaration order.
 * So the order listed here, not the order of the definitions in the source files, is the run
 * order. A slot whose name ends in _data fills the data table for the slot with the same name
 * minus the suffix, and QTest runs that slot once for each row.
 */
#pragma once

#include <QObject>

class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWrittenInOrder();
    void roundTripKeepsEverything();
    void pollTimeClamped_data();
    void pollTimeClamped();
    void cardLine_data();
    void cardLine();
    void cardLineKeepsExistingRelativeFile();
    void cardLineWrittenRelative_data();
    void cardLineWrittenRelative();
    void commMode_data();
    void commMode();
    void folderKeepsItsCodePage();
};

/* The definitions in tst_startupsteps.cpp come in another order. This class runs
   workPortSkipsBusyPort first and debugLogSwitch last, exactly as listed here. */
class TestStartupSteps : public QObject
{
    Q_OBJECT
private slots:
    void workPortSkipsBusyPort();
    void workPortFreeStaysPut();
    void alreadyRunningTextFromTheTables();
    void firstStartGeometry_data();
    void firstStartGeometry();
    void windowGeometryKeptPerFolder();
    void titleFile_data();
    void titleFile();
    void dataFoldersCreated();
    void appIconLastIcoWins();
    void debugLogSwitch();
};

class TestActionEnabling : public QObject
{
    Q_OBJECT
private slots:
    void actions_data();
    void actions();
    void popup_data();
    void popup();
};

/* The workPortMovesUp and titleFile slots here are separate from the startup-step tests with
   similar names. QTest keeps each class's slots apart, so equal or close names do not clash. */
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void searchButtonAndItsSwitch();
    void startupReadsCardsAndWritesBack();
    void networkCardsChecked_data();
    void networkCardsChecked();
    void noCardsOffersOnlyNewCard();
    void choiceDialog_data();
    void choiceDialog();
    void failedAdapterListSkipsBinding();
    void tipsWindow_data();
    void tipsWindow();
    void exitQuestion_data();
    void exitQuestion();
    void newAsksBeforeEmptyingAPlaybill_data();
    void newAsksBeforeEmptyingAPlaybill();
    void editMenuUndoRedoAndDeleteKey();
    void nothingIsSilent();
    void qtTextsFollowTheLanguage();
    void workPortMovesUp();
    void titleFile();
    void languageSwitch();
    void keyboard();
    void menusInDesignedOrder();
    void recentFiles();
    void enablingFollowsSelection();
    void outsidePrograms();
    void cardCommandsReachTheLink();
    void previewOpening();
    void zoomKeptPerFolder();
    void settingsFileProblemsAreReported();
    void closedBeforeCardsLoadedKeepsThem();
    void terminationDuringStartDialog();
    void startupLanguage_data();
    void startupLanguage();
    void deletedCardLeavesTheSettings_data();
    void deletedCardLeavesTheSettings();
};
