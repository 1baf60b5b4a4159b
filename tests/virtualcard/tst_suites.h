/*
 * Declares the five Qt Test suites for the virtual card, one QObject class each, whose private
 * slots Qt Test runs as test functions in declaration order. Every slot named X_data builds a
 * table of rows for the slot X, which Qt Test then runs once per row; X reads the current row with
 * QFETCH. Slots without a _data partner run once. The classes hold no state of their own, so the
 * suites can be run in any order.
 */
#pragma once

#include <QObject>

class TestPlaneUnpacker : public QObject
{
    Q_OBJECT
private slots:
    /* handTables_data and handTables form one data-driven pair, so adding a row to the _data slot
       adds a case without touching handTables. */
    void handTables_data();
    void handTables();
    void roundTrip_data();
    void roundTrip();
    void paddingComesBackDark();
    void shortDataLeavesRestDark();
    void badSizes();
};

class TestProgramText : public QObject
{
    Q_OBJECT
private slots:
    void schedule_data();
    void schedule();
    void badSchedule_data();
    void badSchedule();
    void materialEntry();
    void everyTypeCharacter_data();
    void everyTypeCharacter();
    void substitutedRoundTrip();
    void badText_data();
    void badText();
    void playsAt_data();
    void playsAt();
};

class TestReceiver : public QObject
{
    Q_OBJECT
private slots:
    /* Qt Test pairs a _data slot with its partner by name alone, so renaming one of a pair without
       the other breaks the pairing. */
    void identityRoundTrip_data();
    void identityRoundTrip();
    void malformedIdentity();
    void clockText();
    void contentFrameFields();
    void pictureMaterialRoundTrip_data();
    void pictureMaterialRoundTrip();
    void parameterAndTextMaterials();
    void missingPacketIsAskedFor();
    void badCrcIsAskedFor();
    void lostLastFrameAskedAgainAtEnd();
    void remoteTextProgram();
    void refusals_data();
    void refusals();
    void badProgramTextRefused_data();
    void badProgramTextRefused();
    void garbageNeverCrashes();
    void streamAssembler();
    void noiseLengthDoesNotSwallowFrames();
    void nothingBeyondTheScreen();
};

class TestLinks : public QObject
{
    Q_OBJECT
private slots:
    void tcpConversation();
    void tcpProgramSend();
    void tcpFaults();
    void tcpRefusesOtherAddresses();
    void udpDiscoveryAndWrites();
    void udpBroadcastAndRestart();
    void udpIgnoredWrite();
    void serialLineOnPty();
    void rs485BusWithTwoCards();
    void rs485Parameters();
    void busProgramClosedByRepeatedLastSlice();
    void programSavesWhatItReceives();
    void programRefusesBadOptions_data();
    void programRefusesBadOptions();
};

class TestShow : public QObject
{
    Q_OBJECT
private slots:
    void parameters_data();
    void parameters();
    void saveWritesPngAndSummary();
    void saveKeepsNamesInsideTheFolder();
    void saveReportsFailure();
    void playerTurnsPagesAndObeysSchedules();
    void playerDrawsCardDrawnMaterials();
    void cardDrawnMaterialsFollowTheirParameters();
    void remoteTextProgramInItsRegion();
};
