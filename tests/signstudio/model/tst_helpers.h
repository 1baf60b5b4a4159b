/*
 * Test doubles and setup helpers shared by the model tests: an English text table for the model's
 * message keys, a scripted user interface, a fake card link that records what it is asked to do,
 * and shortcuts to add a network card and to install the text source on a project. The fakes keep
 * their state in public fields, which a test sets before a call and inspects after it.
 */
#pragma once

#include "signstudio/model/cardlink.h"
#include "signstudio/model/modelui.h"
#include "signstudio/model/project.h"

#include <QHash>
#include <QStringList>

// English texts of the keys the model uses.
inline QString testText(const QString &key)
{
    // The table is built once, on the first call.
    static const QHash<QString, QString> texts = {
        {QStringLiteral("object_card"), QStringLiteral("card")},
        {QStringLiteral("object_playbill"), QStringLiteral("playbill")},
        {QStringLiteral("object_page"), QStringLiteral("show_page")},
        {QStringLiteral("object_area"), QStringLiteral("area")},
        {QStringLiteral("object_file"), QStringLiteral("file")},
        {QStringLiteral("cycle_everyday"), QStringLiteral("everyday")},
        {QStringLiteral("action_saved"), QStringLiteral("saved!")},
        {QStringLiteral("action_save"), QStringLiteral("save")},
        {QStringLiteral("action_not_exist"), QStringLiteral("dose not exist!")},
        {QStringLiteral("action_confirm"), QStringLiteral("Please confirm!")},
        {QStringLiteral("material_single_text"), QStringLiteral("single-text")},
        {QStringLiteral("material_multi_text"), QStringLiteral("multi_text")},
        {QStringLiteral("material_image_group"), QStringLiteral("image_group")},
        {QStringLiteral("material_table"), QStringLiteral("table")},
        {QStringLiteral("material_time"), QStringLiteral("time")},
        {QStringLiteral("material_remote_text"), QStringLiteral("remote_text")},
        {QStringLiteral("material_window_no"), QStringLiteral("window_no")},
        {QStringLiteral("material_is_time"), QStringLiteral("is_time")},
        {QStringLiteral("material_count_down"), QStringLiteral("count_down")},
        {QStringLiteral("material_code_text"), QStringLiteral("internal_code_word")},
        {QStringLiteral("material_real_time_acquisition"), QStringLiteral("real_time_acquisition")},
        {QStringLiteral("material_animation"), QStringLiteral("animation")},
    };
    // An unknown key comes back as the key itself, so tests can compare against the raw key, as
    // with the load error keys.
    return texts.value(key, key);
}

// Scripted TModelUi: each call records what it was asked and answers from values the test filled
// in beforehand.
class FakeUi : public TModelUi
{
public:
    bool defaultAnswer = true;
    QList<bool> answers;          // consumed first, then defaultAnswer
    // Every key passed to AskYesNo, in order, so a test can check which confirmations were
    // requested.
    QStringList asked;
    QStringList saveNames;        // consumed by the save dialog; empty = cancel
    QStringList saveTitles;
    // Returned unchanged on every open-file request.
    QString openName;
    // Every text passed to ShowMessage, in order.
    QStringList messages;

    bool AskYesNo(const QString &key) override
    {
        asked.append(key);
        return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
    }
    QString AskSaveFileName(const QString &title, const QString &) override
    {
        saveTitles.append(title);
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString AskOpenFileName(const QString &) override { return openName; }
    void ShowMessage(const QString &text) override { messages.append(text); }
};

// TCardLink replacement: writes are appended to written and report writeOk, and each Close is
// counted before it may throw.
class FakeLink : public TCardLink
{
public:
    // Set to false to make later writes report failure; the bytes are still appended to written.
    bool writeOk = true;
    bool throwOnClose = false;
    int closes = 0;
    QByteArray written;
    bool WriteBytes(const QByteArray &bytes) override
    {
        written += bytes;
        return writeOk;
    }
    void Close() override
    {
        // The close is counted before the throw, so a failing close still shows up in closes.
        ++closes;
        if (throwOnClose)
            throw 1;
    }
    QString PeerAddress() const override { return QStringLiteral("127.0.0.1"); }
};

// Adds a network card to the project's list and returns the stored pointer; the number after the
// texts is the current count plus one, so the first card gets 1.
inline TFIXModem *addCard(TProject &project, const QString &name, int width = 128, int height = 64,
                          int version = 60)
{
    return project.Cards.Append(TFIXModem::Create(LinkNetwork, name, QStringLiteral("pnCard1"), QString(),
                                                  QStringLiteral("1_2_3_4_5_6_7_8"), QString(), QString(),
                                                  project.Cards.Count() + 1, width, height, 56, version, 5, 8));
}

// Installs testText so that message keys resolve through the English table above.
inline void setupProject(TProject &project)
{
    project.SetTextSource(testText);
}
