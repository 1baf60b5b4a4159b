/*
 * Declares the Qt Test suites for cards, naming, schedules, the project model, program files and
 * playbill files. Each private slot is one test function, and QTest runs them in the order they
 * are declared. A slot ending in _data builds the row table that QTest feeds, row by row, to the
 * slot of the same name without the suffix.
 */
#pragma once

#include <QObject>

/* Card-object tests: four data slots, so timeout, onlineTick, pollTimeClamp and capabilityBytes
   each run once per row. */
class TestCardObject : public QObject
{
    Q_OBJECT
private slots:
    void createDefaults();
    void onlineAndOffline();
    void timeout_data();
    void timeout();
    void onlineTick_data();
    void onlineTick();
    void repeatedNamesTakeLastCard();
    void pollTimeClamp_data();
    void pollTimeClamp();
    void capabilityBytes_data();
    void capabilityBytes();
    void applyIdentity();
    void failedWriteGoesOffline();
    void cardListLookups();
};

/* Naming tests; only nextFreeName is table-driven. */
class TestNaming : public QObject
{
    Q_OBJECT
private slots:
    void uidFormat();
    void uidsInARowDiffer();
    void uidSameMillisecondMovesOn();
    void nextFreeName_data();
    void nextFreeName();
};

/* Schedule tests; scheduleBytes runs once per row of scheduleBytes_data. */
class TestSchedule : public QObject
{
    Q_OBJECT
private slots:
    void scheduleBytes_data();
    void scheduleBytes();
    void unparsedDateUsesNow();
};

/* Project-model tests; addPageLevels, addRegionSize, addFodderDefaults and
   takeAndPutBackRestoreLists are table-driven, and the rest run once each. */
class TestProjectModel : public QObject
{
    Q_OBJECT
private slots:
    void fieldEditsGoThroughTheProject();
    void addPageLevels_data();
    void addPageLevels();
    void addPageFillsNamingGap();
    void addRegionSize_data();
    void addRegionSize();
    void addFodderDefaults_data();
    void addFodderDefaults();
    void addFodderWrongLevel();
    void fodderNameSkipsTakenNumbers();
    void queueComesFirst();
    void insertBeforeSelectedMaterial();
    void addableKinds();
    void remoteTextOncePerCard();
    void renameRegionThenDeleteMaterial();
    void samNamesOnTwoPages();
    void deleteCascadesWithinCard();
    void deleteAnsweredNo();
    void takeAndPutBackRestoreLists_data();
    void takeAndPutBackRestoreLists();
    void playbillOfCardAsTheListsGiveIt();
    void renameCollisions();
    void renameCardFollows();
    void resizeEmptiesPlaybill();
    void clearAllResetsCounters();
    void moveMaterial();
    void remoteTextItemsBelongToNoCard();
};

/* Program-file tests; eight of the slots are data tables, each feeding the slot of the same name. */
class TestProgramFile : public QObject
{
    Q_OBJECT
private slots:
    void specialFilesRefused();
    void fullDiskKeepsOldFile();
    void undecodableLineReported_data();
    void undecodableLineReported();
    void writesHandWrittenLayout();
    void readsHandWrittenChineseFile();
    void roundTripEveryKindAndField();
    void roundTripContent_data();
    void roundTripContent();
    void markersInContentAndFiles();
    void awkwardNamesReadBack_data();
    void awkwardNamesReadBack();
    void materialFieldCounts_data();
    void materialFieldCounts();
    void pageFieldCounts_data();
    void pageFieldCounts();
    void regionFit_data();
    void regionFit();
    void writerClipsAtTheEdge_data();
    void writerClipsAtTheEdge();
    void failureEmptiesCard();
    void nonNumericMaterialFields();
    void smallTypeCodeNotWritten();
    void tableFilesRelativeToProgramFolder();
    void twoCardsShareOneFile();
    void garbageNeverCrashes_data();
    void garbageNeverCrashes();
    void hugeFileRefused();
    void largePlaybillLoads();
};

/* Playbill-file tests; no slot has a data table, so each test runs exactly once. */
class TestPlaybillFiles : public QObject
{
    Q_OBJECT
private slots:
    void saveAllAsksForUnsetFile();
    void saveAllCancelAndNo();
    void saveAllOnExitIsQuiet();
    void saveAllSharedFileAsksAgain();
    void saveWithoutMaterialsStillWrites();
    void saveAllKeepsDeletionOfAllPages();
    void writeFailureKeepsModifiedFlag();
    void failedWriteKeepsOldFile();
    void saveAsNeedsSelection();
    void openNeedsCardAndKeepsThreeRecent();
    void missingFileMessages();
    void loadOfMissingFileChangesNothing();
    void newPlaybillHasOnePage();
};
