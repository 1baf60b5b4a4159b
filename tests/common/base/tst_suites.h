/*
 * Declares QObject test classes whose private slots QtTest runs as test functions in the order
 * they are declared. A slot ending in _data supplies the rows for the slot of the same name.
 * TestIniFile's slots are defined in tst_inifile.cpp.
 */
#pragma once

#include <QObject>

class TestCommaText : public QObject
{
    Q_OBJECT
private slots:
    void split_data();
    void split();
    void delimited_data();
    void delimited();
    void joinRoundTrip();
};

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void orderAndCaseKept();
    void defaultsAndNumbers();
    void eraseSectionAndEmptyValues();
    void roundTripThroughBuffer();
    void failedSaveKeepsOldFile();
    void chineseValuesInCodePage();
    void lineBreaksCannotInjectKeys_data();
    void lineBreaksCannotInjectKeys();
    void loadReportsWhatItCannotRead();
    void utf8FileWrittenBackAsUtf8_data();
    void utf8FileWrittenBackAsUtf8();
    void unreadableFileKeptBeforeSaving_data();
    void unreadableFileKeptBeforeSaving();
    void nonRegularFileNotReplaced();
    void fullDiskKeepsOldFile();
};

class TestCodePage : public QObject
{
    Q_OBJECT
private slots:
    void cut_data();
    void cut();
    void big5Override();
};
