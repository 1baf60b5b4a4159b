/*
 * Saves, loads and tracks the playbill file of each card by wrapping ProgramFile's reading and
 * writing with dialogs and messages shown through the UI object. SaveAll, SaveAs, Open, OpenRecent
 * and NewPlaybill start from a selection or from the card list, and WritePlaybill and LoadPlaybill
 * do the file work and report the result. After a successful write, the card's file path is
 * recorded and its modified mark cleared. After a load, CurrentProgramFile holds the path, and
 * Open also adds it to the recent list.
 */
#include "signstudio/model/playbillfiles.h"

#include "common/base/codepage.h"

#include "signstudio/model/modelui.h"

#include <QDir>
#include <QFileInfo>

// Appends even a path already in the list. Returns true when the list went past kMax and its
// oldest entry was dropped.
bool TRecentFiles::Add(const QString &path)
{
    Paths.append(path);
    if (Paths.size() > kMax) {
        Paths.removeFirst();
        return true;
    }
    return false;
}

TPlaybillFiles::TPlaybillFiles(TProject &project, TModelUi &ui) : m_project(project), m_ui(ui) {}

QString TPlaybillFiles::PrgFolder() const
{
    // The folder name is appended to ProgramFolderPath with no separator added between them.
    return m_project.ProgramFolderPath() + QStringLiteral("prgFiles");
}

QString TPlaybillFiles::SaveDialogTitle(const QString &cardName) const
{
    return m_project.Text(QStringLiteral("object_card")) + QLatin1Char('[') + cardName + QStringLiteral("] ")
        + m_project.Text(QStringLiteral("object_playbill")) + m_project.Text(QStringLiteral("action_save"));
}

// Returns false only when the write fails, after showing the native path and the error. The quiet
// flag suppresses only the success message.
bool TPlaybillFiles::WritePlaybill(const QString &cardName, const QString &path, bool quiet)
{
    // The file is written even when no card has any material, so pages and
    // regions are not lost and an older file does not come back.
    const QString error = ProgramFile::WriteFile(m_project, cardName, path);
    if (!error.isEmpty()) {
        m_ui.ShowMessage(QDir::toNativeSeparators(path) + QStringLiteral(": ") + error);
        return false;
    }
    if (!quiet) {
        m_ui.ShowMessage(m_project.Text(QStringLiteral("object_card")) + QLatin1Char('[') + cardName
                         + QLatin1Char(']') + m_project.Text(QStringLiteral("object_playbill")) + QLatin1Char('[')
                         + path + QLatin1Char(']') + m_project.Text(QStringLiteral("action_saved")));
    }
    // When no card of that name exists, the file is still written and nothing else changes.
    if (TFIXModem *card = m_project.FindCard(cardName)) {
        card->ProgramFile = path;
        card->Modified = false;
    }
    return true;
}

// A file that is not found returns at once, with nothing shown and CurrentProgramFile unchanged. A
// failed load still sets CurrentProgramFile and reports the missing files gathered before the
// failure.
ProgramFile::TLoadResult TPlaybillFiles::LoadPlaybill(const QString &cardName, const QString &path)
{
    ProgramFile::TLoadResult result = ProgramFile::LoadFile(m_project, cardName, path);
    if (result.status == ProgramFile::TLoadResult::NotFound)
        return result;
    CurrentProgramFile = path;
    for (const QString &name : result.missingFiles) {
        m_ui.ShowMessage(m_project.Text(QStringLiteral("object_file")) + QLatin1Char('[') + name + QLatin1Char(']')
                         + m_project.Text(QStringLiteral("action_not_exist"))
                         + m_project.Text(QStringLiteral("action_confirm")));
    }
    // The decode warning is shown only for a load that did not fail. It gives the path, the first
    // undecodable line and the code page's name.
    if (result.status == ProgramFile::TLoadResult::Failed)
        m_ui.ShowMessage(m_project.Text(result.error));
    else if (result.undecodableLine > 0)
        m_ui.ShowMessage(m_project.Text(QStringLiteral("warn_file_not_decoded"))
                             .arg(QDir::toNativeSeparators(path))
                             .arg(result.undecodableLine)
                             .arg(QString::fromLatin1(CodePage::SystemName())));
    return result;
}

namespace {

bool samePath(const QString &a, const QString &b)
{
    // Equal strings match at once. Otherwise both paths are made absolute, so a relative name
    // matches the absolute path it resolves to from the working folder.
    return a == b || QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

QString withDefaultSuffix(const QString &path)
{
    // Only a name with no suffix gets ".prg": "show" becomes "show.prg", while "show.txt" stays as
    // it is.
    return QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".prg") : path;
}

} // namespace

bool TPlaybillFiles::SaveAll(SaveMode mode)
{
    // On exit, success messages are suppressed, but errors are still shown.
    const bool quiet = mode == smOnExit;
    QList<TFIXModem *> cards;
    for (const auto &card : m_project.Cards)
        cards.append(card.get());
    for (TFIXModem *card : cards) {
        const QString name = card->Name;
        QString file = card->ProgramFile;
        const bool fileExists = !file.isEmpty() && QFileInfo::exists(file);
        // A card without pages is left alone, unless its pages were deleted
        // since its file was written: then the emptied playbill is saved.
        if (m_project.PagesOfCard(name).isEmpty() && !(card->Modified && fileExists))
            continue;
        // A file must be asked for when the card's recorded file does not exist. It must also be
        // asked for when the card is modified and another card records the same path, since saving
        // there would overwrite that card's playbill.
        bool unset = !fileExists;
        if (!unset && card->Modified) {
            for (const auto &other : m_project.Cards)
                if (other.get() != card && !other->ProgramFile.isEmpty() && samePath(other->ProgramFile, file))
                    unset = true;
        }
        if (unset) {
            QString path = m_ui.AskSaveFileName(SaveDialogTitle(name), PrgFolder());
            // Cancelling the dialog skips only this card; the loop goes on to the next.
            if (path.isEmpty())
                continue;
            path = withDefaultSuffix(path);
            // Declining to overwrite stops the whole save and returns false, so cards not yet
            // reached stay unsaved.
            if (QFileInfo::exists(path) && !m_ui.AskYesNo(QStringLiteral("dlg_overwrite_exist_program_file")))
                return false;
            // Any write error is shown by WritePlaybill, and the loop continues either way.
            WritePlaybill(name, path, quiet);
        } else if (card->Modified) {
            // An existing file that no other card records is rewritten only when the card is
            // modified.
            WritePlaybill(name, file, quiet);
        }
    }
    return true;
}

void TPlaybillFiles::SaveAs(const TSelection &selection)
{
    // With nothing selected, a fixed message is shown and nothing is saved.
    if (selection.level == TSelection::None) {
        m_ui.ShowMessage(QStringLiteral("请选择要另存的控制卡！"));
        return;
    }
    QString card = selection.cardName;
    // Page, region and material selections are traced to the owning object's CardName when that
    // object is set. Otherwise the selection's own card name is used.
    if (selection.level == TSelection::Page && selection.page)
        card = selection.page->CardName;
    else if (selection.level == TSelection::Region && selection.region)
        card = selection.region->CardName;
    else if (selection.level == TSelection::Material && selection.fodder)
        card = selection.fodder->CardName;
    QString path = m_ui.AskSaveFileName(SaveDialogTitle(card), PrgFolder());
    if (path.isEmpty())
        return;
    path = withDefaultSuffix(path);
    if (QFileInfo::exists(path) && !m_ui.AskYesNo(QStringLiteral("dlg_overwrite_exist_program_file")))
        return;
    WritePlaybill(card, path, false);
}

bool TPlaybillFiles::Open(const TSelection &selection)
{
    if (selection.level == TSelection::None)
        return false;
    if (selection.level != TSelection::Card) {
        m_ui.ShowMessage(m_project.Text(QStringLiteral("warn_card_select_open")));
        return false;
    }
    const QString path = m_ui.AskOpenFileName(PrgFolder());
    if (path.isEmpty())
        return false;
    // The path goes into the recent list whatever the load result. Open returns true once a file
    // was chosen.
    LoadPlaybill(selection.cardName, path);
    Recent.Add(path);
    return true;
}

void TPlaybillFiles::OpenRecent(const TSelection &selection, const QString &path)
{
    if (selection.level == TSelection::None)
        return;
    if (selection.level != TSelection::Card) {
        m_ui.ShowMessage(m_project.Text(QStringLiteral("warn_card_select_open")));
        return;
    }
    // Loads without adding the path to the recent list.
    LoadPlaybill(selection.cardName, path);
}

TAddResult TPlaybillFiles::NewPlaybill(const TSelection &selection)
{
    if (selection.level != TSelection::Card)
        return TAddResult();
    // The card is cleared through ClearCard before one new page is added. Selection levels other
    // than Card add nothing and return an empty result.
    m_project.ClearCard(selection.cardName);
    return m_project.AddPage(selection);
}
