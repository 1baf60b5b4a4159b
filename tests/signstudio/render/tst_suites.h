/*
 * Declares the Qt Test suites for the render code: rich and plain text runs and layout, time and
 * counter texts, pixel packing, content frames, and conversion for sending. Each suite is a
 * QObject whose private slots QTest runs one after another. A slot whose name ends in _data only
 * fills a table of named rows, and QTest then runs the slot of the same name once for each row.
 */
#pragma once

#include <QObject>

class TestRunText : public QObject
{
    Q_OBJECT
private slots:
    void richRuns_data();
    void richRuns();
    void richRunFields();
    void plainRuns_data();
    void plainRuns();
    void colourTable_data();
    void colourTable();
    void fontVocabulary();
    void fontSizeItems_data();
    void fontSizeItems();
    void styleFlags_data();
    void styleFlags();
    void xCorrection_data();
    void xCorrection();
    void fontCatalogue_data();
    void fontCatalogue();
    void faceWithBlanks_data();
    void faceWithBlanks();
};

/* Only declarations appear here. QTest finds each slot through the meta-object that Q_OBJECT has
   moc generate, so the moc output of each suite must be built with it. */
class TestRichLayout : public QObject
{
    Q_OBJECT
private slots:
    void emptyGivesNoPages_data();
    void emptyGivesNoPages();
    void singleLineEditorLinesArePages();
    void heightRuleKeepsMatrixCells();
    void multiLineFit_data();
    void multiLineFit();
    void verAlignCentresWhatStays();
    void movedLastLineKeepsTheOffsetOfThePage();
    void alignment_data();
    void alignment();
    void stripSplitsRun();
    void stripRunEndingAtWidthStartsBlankPage();
    void stripRunWiderThanPages();
    void mirroredStrip();
    void verticalStrip();
    void firstOnly();
    void pageLimit();
    void yAxisPosShifts();
    void layoutChoice_data();
    void layoutChoice();
    void renderToImage();
    void faceWithBlanksIsUsed();
};

class TestPlainLayout : public QObject
{
    Q_OBJECT
private slots:
    void centredLine_data();
    void centredLine();
    void tooTallGivesNoPages();
    void pagedWraps_data();
    void pagedWraps();
    void lowRegionKeepsStrip();
    void coloursPerRun();
    void faceWithBlanksIsUsed();
};

class TestTimeText : public QObject
{
    Q_OBJECT
private slots:
    /* QTest calls init before and cleanup after each test function of the suite, and does so once
       per data row for data-driven functions, so state left by one case does not reach the next. */
    void init();
    void cleanup();
    void timeTexts_data();
    void timeTexts();
    void englishSeparatorsInCharColour();
    void counters_data();
    void counters();
    void dataTexts_data();
    void dataTexts();
    void parseMoment_data();
    void parseMoment();
    void layoutOfTimeText();
};

class TestPackPixels : public QObject
{
    Q_OBJECT
private slots:
    void pack_data();
    void pack();
    void unpaddedGroups();
    void formatsAgree();
    void fitToRegion_data();
    void fitToRegion();
    void badInput();
};

class TestContentFrames : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void packetCounts_data();
    void packetCounts();
    void parameterFrames_data();
    void parameterFrames();
    void pictureFrame();
    void innerTextFrames();
    void picturePackets_data();
    void picturePackets();
    void rs485Slices();
    void endMarkOnlyOnce();
    void remoteTextFrame();
    void remoteTextFrameSlicedOnBus();
    void cardQueue();
    void refusesBadMaterial_data();
    void refusesBadMaterial();
};

class TestConvertForSend : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textPages();
    void picturesFitted();
    void animationFramesInOrder();
    void animationLimitedByWhatOneMaterialCarries_data();
    void animationLimitedByWhatOneMaterialCarries();
    void failures_data();
    void failures();
    void cardDrawnKinds_data();
    void cardDrawnKinds();
    void textOverPageLimit();
};
