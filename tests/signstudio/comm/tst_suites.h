/*
 * Declares the QtTest suites for the card communication code. QtTest runs each private slot as one
 * test function. A slot ending in _data fills a table of rows, and the slot with the same name
 * minus the suffix runs once for each row. The five classes split the tests by area: transports,
 * conversation, card operations, link start and serial dispatch. Each class is a plain QObject
 * that holds only test slots.
 */
#pragma once

#include <QObject>

/* The slot bodies for this class are in tst_transports.cpp. moc makes calls to every slot declared
   here, so each name needs a definition there or linking fails. */
class TestTransports : public QObject
{
    Q_OBJECT
private slots:
    void serialBurstIsGatheredUntilSilence();
    void serialOversizedBurstIsDropped();
    void serialWriteReachesPeer();
    void serialMissingPortFailsToOpen();
    void serverGreetsBeforeClientSpeaks();
    void serverDeliversReadsAndDisconnects();
    void peerThatNeverReadsIsDropped();
    void serverDiscardsOversizedRead();
    void serverLimitsUnregisteredConnections();
    void serverClosesGarbageSender();
    void serverSweepsSilentUnregistered();
    void registeredConnectionIsNotSwept();
    void serverPausesAtItsConnectionCap();
    void openFileLimitRaised();
    void findFreePortSkipsTakenPort();
    /* QtTest pairs this slot with macFromArpTable by name, so the two names must change together. */
    void macFromArpTable_data();
    void macFromArpTable();
    void flushArpRejectsUnsafeText_data();
    void flushArpRejectsUnsafeText();
    void udpBindSendReceive();
};

/* QtTest runs the slots of a class in the order they are declared. The _data slots only supply
   rows and are not run as tests of their own. */
class TestConversation : public QObject
{
    Q_OBJECT
private slots:
    void identifyArrivesFirstThenClock_data();
    void identifyArrivesFirstThenClock();
    void heartbeatRegistersWithoutClock_data();
    void heartbeatRegistersWithoutClock();
    void refusedIdentityIsAskedAgain_data();
    void refusedIdentityIsAskedAgain();
    void unreadableSizeDropsTheRead_data();
    void unreadableSizeDropsTheRead();
    void knownCardTwoFramesInOneRead_data();
    void knownCardTwoFramesInOneRead();
    void severalCardsShareOneCode();
    void disconnectTakesCardOffline();
    void registrationLimits();
    void registrationPolicyText_data();
    void registrationPolicyText();
    void silenceShowsOfflineAtTick_data();
    void silenceShowsOfflineAtTick();
    void onlineTimerGates_data();
    void onlineTimerGates();
    void replyHandling_data();
    void replyHandling();
    void paramReplyIsWrittenBack();
    void writeErrorTakesCardOffline();
    void offlineCardClosesItsConnection();
};

class TestCardOperations : public QObject
{
    Q_OBJECT
private slots:
    void playCommands_data();
    void playCommands();
    void nothingSelectedWritesNothing();
    void failuresLeaveSameStatus();
    void clockIsSerialVariant();
    void screenParamsAlwaysOnSerial_data();
    void screenParamsAlwaysOnSerial();
    void paramWindowChecks_data();
    void paramWindowChecks();
    void paramWindowWithoutSelection();
};

class TestLinkStart : public QObject
{
    Q_OBJECT
private slots:
    void openSerialWaitsAndShows_data();
    void openSerialWaitsAndShows();
    void openSerialFailureShowsOpenFailed();
    void missingDeviceShowsOpenFailed();
    void openServerStoresPortAndStartsTimer();
    void openServerOnTakenPortFails();
    void startLinkByMode();
};

class TestSerialDispatch : public QObject
{
    Q_OBJECT
private slots:
    void bareFrames_data();
    void bareFrames();
    void bareFrameWithoutCards();
    void envelopes_data();
    void envelopes();
    void secondEnvelopeFollowsLater();
};
