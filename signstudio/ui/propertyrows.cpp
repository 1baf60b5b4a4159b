/*
 * Builds the rows of a property grid (key, value, read-only flag, ellipsis flag and optional pick
 * list) for the selected card, page, region or material, and writes grid edits back into the
 * project. Show and Refresh dispatch on the selection level. Each Show* method first clears all
 * state, then records the level and the selected objects in m_level, m_cardName, m_page, m_region
 * and m_fodder, and fills m_rows. Edit sends row 1 to rename and other rows to the per-level
 * editors, which change a copy of the object, pass it to the project's Update* call and return a
 * TEditOutcome naming the rows they rewrote. For materials, the FodderFields order must line up
 * with both the row-name lists and the row indices in the pick-list specs.
 */
#include "signstudio/ui/propertyrows.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/ui/editrules.h"
#include "signstudio/ui/picklists.h"

using namespace EditRules;

namespace {

// English row names, used when the language tables lack a list.
QStringList englishRowNames(int index)
{
    // Splits a '|'-separated list, so case 11 yields the two names Server_Port and Card_IP.
    auto l = [](const char *text) { return QString::fromLatin1(text).split(QLatin1Char('|')); };
    switch (index) {
    // Index 1 is the card, 11 and 12 are network and serial link rows, 2 is the page, 3 is the
    // region, and 4 to 10 and 15 are material lists chosen by rowNameIndexOfKind.
    case 1: return l("Type|Name|Width|Height|Screen_Color|Comm_Mode|Card_Internal_Code|Card_Version|Program_File");
    case 11: return l("Server_Port|Card_IP");
    case 12: return l("Serial|Baud_Rate");
    // Beyond the six row names, entries 6 and 7 feed DatePositionTexts, 8 and 9 are the suffixes
    // ShowPage appends to a play date, 10 is the everyday text and 11 the note text.
    case 2: return l("Type|Name|Play_Start_Time|Play_Stop_Time|Play_By_Week|Play_By_Date|Play Before Date|Play After Date| Before| After|everyday|Note: Two or more display pages fit the setting");
    case 3: return l("Type|Name|X_Coordinate|Y_Coordinate|Pixels_Width|Pixels_Height");
    case 4: return l("Type|Name|Material_UID|Play_Times|Display_Mode|Display_Speed(0-Fastest)|Remain_Time(*5s)");
    case 5: return l("Type|Name|Digital_Color|Charactor_Color|Font_Name|Font_Size|Year_Digit|Time_Format|Display_Format|Time_Difference|Hour|Minute|Remain_Time(*5s)");
    case 6: return l("Type|Name|Material_UID|Digital_Color|Charactor_Color|Font_Name|Font_Size|Time_Format|Time_Is_Accumulative|Begin_Time|End_Time|Remain_Time(*5s)");
    case 7: return l("Type|Name|Frame_Speed|Remain_Time(*5s)|Animation_File");
    case 8: return l("Type|Name|Window_Address|Font_Name|Font_Size|Double-color_Match|Flash_Times|Remain_Time(*5s)");
    case 9: return l("Type|Name|Data_Kinds|Kinds_Number|Suffix_Unit|Refresh_Time(s)|Color|Font_Name|Font_Size|Right_column_number|Left_column_number|Remain_Time(*5s)");
    case 10: return l("Type|Name|Material_UID|Digital_Color|Font_Name|Font_Size|Play_Times|Display_Mode|Display_Speed(0-Fastest)|Remain_Time(*5s)");
    case 15: return l("Type|Name|Material_UID|Play_Times|Display_Speed(0-Fastest)");
    default: return {};
    }
}

// Maps a material kind to its row-name list; every kind not listed shares list 4, including single
// text, multi text, picture group and remote text.
int rowNameIndexOfKind(int kind)
{
    switch (kind) {
    case fkTable: return 15;
    case fkTime: return 5;
    case fkQueue: return 8;
    case fkCountUp:
    case fkCountDown: return 6;
    case fkInnerCode: return 10;
    case fkRealTime: return 9;
    case fkAnimation: return 7;
    default: return 4;
    }
}

// Any out-of-range index, including the -1 a failed lookup gives, yields an empty string.
QString entry(const QStringList &list, int i)
{
    return i >= 0 && i < list.size() ? list.at(i) : QString();
}

QString spaceToFullWidth(QString s)
{
    // Puts U+3000 in place of each ordinary blank; the fCountTime edit turns them back.
    return s.replace(QLatin1Char(' '), QChar(0x3000));
}

} // namespace

TPropertyRows::TPropertyRows(TProject &project)
    : m_project(project)
{
}

QStringList TPropertyRows::rowNames(int index) const
{
    const QStringList english = englishRowNames(index);
    const QStringList names = LangList(TextKind::PropertyRows, index);
    // A language list is used only if it has at least as many entries as the English one. A
    // shorter table falls back to English as a whole, so positional lookups such as value(10) stay
    // consistent.
    return names.size() >= english.size() ? names : english;
}

QStringList TPropertyRows::optionList(int n) const
{
    // List 0 is the font list, cut down to the card's shown font count.
    if (n == 0)
        return fontList();
    return LangList(TextKind::OptionLists, n);
}

TFIXModem *TPropertyRows::card() const
{
    // Looked up by name on each call; the result is null when the project has no card object of
    // that name.
    return m_project.FindCard(m_cardName);
}

QStringList TPropertyRows::fontList() const
{
    const TFIXModem *c = card();
    // Without a card, five fonts are offered; a negative count is clamped to 0, which gives an
    // empty list.
    const int count = c ? c->FontCountShown : 5;
    return LangList(TextKind::OptionLists, 0).mid(0, qMax(0, count));
}

int TPropertyRows::matrixCount() const
{
    const TFIXModem *c = card();
    // Without a card, eight sizes are assumed; FodderPickSpec feeds this to SizeList.
    return c ? c->FontCount : 8;
}

QString TPropertyRows::EveryDayText() const
{
    return rowNames(2).value(10);
}

QString TPropertyRows::NoteText() const
{
    return rowNames(2).value(11);
}

QStringList TPropertyRows::DatePositionTexts() const
{
    const QStringList n = rowNames(2);
    // The order matches SetPagePlayDate positions: 0 everyday, 1 before, 2 after.
    return {n.value(10), n.value(6), n.value(7)};
}

// Resets every pointer so that no object from the previous selection survives into the next one.
void TPropertyRows::Clear()
{
    m_level = TSelection::None;
    m_cardName.clear();
    m_page = nullptr;
    m_region = nullptr;
    m_fodder = nullptr;
    m_rows.clear();
}

void TPropertyRows::Show(const TSelection &s)
{
    switch (s.level) {
    case TSelection::Card: ShowCard(s.cardName); break;
    case TSelection::Page: ShowPage(s.page); break;
    case TSelection::Region: ShowRegion(s.region); break;
    case TSelection::Material: ShowFodder(s.fodder); break;
    default: Clear(); break;
    }
}

// Rebuilds from the stored selection, so the stored page, region or material pointer must still be
// alive.
void TPropertyRows::Refresh()
{
    switch (m_level) {
    case TSelection::Card: ShowCard(m_cardName); break;
    case TSelection::Page: ShowPage(m_page); break;
    case TSelection::Region: ShowRegion(m_region); break;
    case TSelection::Material: ShowFodder(m_fodder); break;
    default: Clear(); break;
    }
}

void TPropertyRows::ShowCard(const QString &cardName)
{
    Clear();
    m_level = TSelection::Card;
    m_cardName = cardName;
    const QStringList names = rowNames(1);
    const TFIXModem *c = card();
    // CommInfo is an optional callback; when it is unset, a default-constructed TCommInfo is used.
    const TCommInfo comm = CommInfo ? CommInfo() : TCommInfo();
    // Serial links use list 12 (Serial, Baud_Rate) and network links use list 11 (Server_Port,
    // Card_IP).
    const QStringList link = rowNames(comm.rs232 ? 12 : 11);
    const QSize size = m_project.ScreenSizeOf(cardName);
    // Rows default to read-only; only the name row passes false, so a card edit can only reach
    // rename.
    auto add = [this](const QString &key, const QString &value, bool ro = true) {
        TGridRow r;
        r.key = key;
        r.value = value;
        r.readOnly = ro;
        m_rows.append(r);
    };
    add(names.value(0), LangText(TextKind::Messages, QStringLiteral("object_card")));
    add(names.value(1), cardName, false);
    add(names.value(2), QString::number(c ? c->ScreenWidth : size.width()));
    add(names.value(3), QString::number(c ? c->ScreenHeight : size.height()));
    // Colour code 56 maps to the single-colour text and 57 to dual; every other code shows as
    // tricolor. Without a card, 56 is assumed.
    const int colour = c ? c->ColourCode : 56;
    add(names.value(4), LangText(TextKind::Messages, colour == 56   ? QStringLiteral("color_single")
                                    : colour == 57 ? QStringLiteral("color_dual")
                                                   : QStringLiteral("color_tricolor")));
    add(names.value(5), comm.commMode);
    const QString code = c ? c->InnerCode : QString();
    const QString version = c ? QString::number(c->FirmwareVersion) : QString();
    // The row order differs by link. Serial shows param01, param02, code and version. Network
    // shows port (param02), code, card IP and version.
    if (comm.rs232) {
        add(link.value(0), comm.param01);
        add(link.value(1), comm.param02);
        add(names.value(6), code);
        add(names.value(7), version);
    } else {
        add(link.value(0), comm.param02);
        add(names.value(6), code);
        add(link.value(1), c ? c->IpAddress : QString());
        add(names.value(7), version);
    }
    // The program file is shown with full-width blanks, like the count time.
    add(names.value(8), spaceToFullWidth(c ? c->ProgramFile : QString()));
}

void TPropertyRows::ShowPage(TProgram *page)
{
    Clear();
    if (!page)
        return;
    m_level = TSelection::Page;
    m_page = page;
    m_cardName = page->CardName;
    const QStringList names = rowNames(2);
    QString dateValue;
    // A before or after date shows the date followed by the suffix name 8 or 9. Any other mode
    // shows the everyday text.
    if (page->DateMode == dmBeforeDate)
        dateValue = page->PlayDate + names.value(8);
    else if (page->DateMode == dmAfterDate)
        dateValue = page->PlayDate + names.value(9);
    else
        dateValue = names.value(10);
    const QStringList values = {LangText(TextKind::Messages, QStringLiteral("object_page")), page->PageName,
                                page->StartTime, page->EndTime, page->WeekDays, dateValue};
    // Exactly six rows are built; editPage, SetPageWeekDays and SetPagePlayDate check
    // m_rows.size() == 6.
    for (int i = 0; i < 6; ++i) {
        TGridRow r;
        r.key = names.value(i);
        r.value = values.at(i);
        // Week days and play date are chosen through their dialogs only.
        r.readOnly = i == 0 || i == 4 || i == 5;
        // The ellipsis marks the two rows edited through dialogs, which SetPageWeekDays and
        // SetPagePlayDate fill.
        r.ellipsis = i == 4 || i == 5;
        m_rows.append(r);
    }
}

void TPropertyRows::ShowRegion(TRegion *region)
{
    Clear();
    if (!region)
        return;
    m_level = TSelection::Region;
    m_region = region;
    m_cardName = region->CardName;
    // The owning page is recorded too, so region selections keep their page context.
    m_page = m_project.PageOfRegion(region);
    const QStringList names = rowNames(3);
    const QStringList values = {LangText(TextKind::Messages, QStringLiteral("object_area")), region->RegionName,
                                QString::number(region->Left), QString::number(region->Top),
                                QString::number(region->Width), QString::number(region->Height)};
    // Only the type row is read-only; rows 2 to 5 go through editRegion.
    for (int i = 0; i < 6; ++i) {
        TGridRow r;
        r.key = names.value(i);
        r.value = values.at(i);
        r.readOnly = i == 0;
        m_rows.append(r);
    }
}

// The order of each list is the row order. It must match the names from rowNameIndexOfKind
// (count-up and count-down are remapped in ShowFodder) and the row indices in FodderPickSpec. For
// example, the table's five fields line up with list 15's five names.
QList<TPropertyRows::Field> TPropertyRows::FodderFields(int kind)
{
    switch (kind) {
    case fkSingleText:
    case fkMultiText:
    case fkPictureGroup:
        return {fType, fName, fUID, fPlayTimes, fDisplayMode, fSpeed, fStay};
    case fkTable:
        return {fType, fName, fUID, fPlayTimes, fSpeed};
    case fkTime:
        return {fType, fName, fDigitColor, fCharColor, fFont, fSize, fYearDigit, fTimeFormat,
                fDisplayFormat, fTimeDiff, fHour, fMinute, fStay};
    case fkQueue:
        return {fType, fName, fWindowAddress, fFont, fSize, fDoubleColor, fFlashTimes, fStay};
    case fkCountUp:
    case fkCountDown:
        // These kinds have eleven fields against twelve names in list 6, so ShowFodder skips one
        // of Begin_Time and End_Time.
        return {fType, fName, fUID, fDigitColor, fCharColor, fFont, fSize, fCountFormat,
                fAccumulative, fCountTime, fStay};
    case fkInnerCode:
        return {fType, fName, fUID, fInnerColor, fFont, fSize, fPlayTimes, fDisplayMode, fSpeed,
                fStay};
    case fkRealTime:
        return {fType, fName, fDataKind, fKindsNumber, fSuffix, fRefresh, fRtColor, fFont, fSize,
                fRightColumn, fLeftColumn, fStay};
    case fkAnimation:
        return {fType, fName, fFrameSpeed, fStay, fAnimationFile};
    default: // remote text
        return {fType, fName};
    }
}

// Comma-separated groups each start with the row index they fill, counted in FodderFields order.
// For a time material, group 4;0 gives row 4, the font row, option list 0. The size group carries
// the size texts themselves. ResolvePickLists turns the text into lists.
QString TPropertyRows::FodderPickSpec(const TFodder *f) const
{
    // Joined with ';' so that all sizes sit in one group.
    const QString sizes = SizeList(matrixCount()).join(QLatin1Char(';'));
    switch (f->Kind) {
    case fkSingleText:
    case fkMultiText:
    case fkPictureGroup:
        return QStringLiteral("4;2,5;0;1;2;3;4;5;6;7;8");
    case fkTable:
        return QStringLiteral("4;0;1;2;3;4;5;6;7;8");
    case fkTime:
        return QStringLiteral("2;1,3;1,4;0,5;") + sizes + QStringLiteral(",6;10,7;3,8;5,9;6");
    case fkQueue:
        return QStringLiteral("3;0,4;") + sizes + QStringLiteral(",5;8");
    case fkCountUp:
    case fkCountDown:
        return QStringLiteral("3;1,4;1,5;0,6;") + sizes + QStringLiteral(",7;4,8;9");
    case fkInnerCode:
        return QStringLiteral("3;1,4;0,5;") + sizes + QStringLiteral(",7;2,8;0;1;2;3;4;5;6;7;8");
    case fkRealTime:
        // The kinds-number row's list depends on the current data kind, and FormatCode2 is
        // one-based. The fDataKind edit rebuilds this list when the kind changes.
        return QStringLiteral("2;7,3;") + KindsNumbers(f->FormatCode2 - 1).join(QLatin1Char(';'))
               + QStringLiteral(";,6;1,7;0,8;") + sizes
               + QStringLiteral(",9;0;1;2;3;4;5;6;7,10;0;1;2;3;4;5;6;7");
    default:
        return QString();
    }
}

// pick is the row's resolved list. Stored codes become positions in it, and a code outside the
// list shows as empty through entry.
QString TPropertyRows::fieldText(const TFodder *f, Field field, const QStringList &pick) const
{
    switch (field) {
    case fType:
        return LangText(TextKind::Messages, QLatin1String(FodderKindInfo(f->Kind).TypeNameKey));
    case fName: return f->FodderName;
    case fUID: return f->FodderUID;
    case fPlayTimes: return QString::number(f->PlayTimes);
    case fDisplayMode: return entry(pick, f->DisplayMode);
    case fSpeed:
    case fFlashTimes:
    // Speed, flash times and frame speed all share DisplaySpeed.
    case fFrameSpeed: return QString::number(f->DisplaySpeed);
    case fStay: return QString::number(f->StayTime);
    case fDigitColor:
    // Colours are stored one-based, so DigitColor 1 shows the first list entry.
    case fRtColor: return entry(pick, f->DigitColor - 1);
    case fCharColor:
    case fInnerColor:
    case fDoubleColor: return entry(pick, f->CharColor - 1);
    case fFont: return entry(pick, FontIndexOfCode(f->FontCode));
    case fSize: return MatrixText(f->FontSizeCode);
    case fYearDigit: return entry(pick, f->VerAlign);
    case fTimeFormat: return entry(pick, f->FormatCode - 1);
    case fCountFormat: return entry(pick, CountFormatIndexOfCode(f->FormatCode));
    case fDisplayFormat:
    case fDataKind: return entry(pick, f->FormatCode2 - 1);
    case fTimeDiff:
    case fAccumulative: return entry(pick, f->OptionCode);
    case fHour:
    case fRightColumn: return QString::number(f->Number1);
    case fMinute:
    case fLeftColumn: return QString::number(f->Number2);
    case fWindowAddress: return QString::number(f->FormatCode2);
    case fCountTime: return spaceToFullWidth(f->Content);
    case fKindsNumber: return QString::number(f->FormatCode);
    case fSuffix: return f->Content;
    case fRefresh: return QString::number(f->OptionCode);
    case fAnimationFile: return f->Content;
    }
    return QString();
}

void TPropertyRows::applyPickLists(const QString &listText)
{
    // List numbers found in the spec are resolved through optionList, so list 0 is the
    // card-trimmed font list.
    const QMap<int, QStringList> lists =
        ResolvePickLists(listText, [this](int n) { return optionList(n); });
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) {
        // Groups aimed at rows beyond the current row count are dropped.
        if (it.key() < m_rows.size()) {
            m_rows[it.key()].pickList = it.value();
            m_rows[it.key()].hasPickList = true;
        }
    }
}

void TPropertyRows::ShowFodder(TFodder *fodder)
{
    Clear();
    if (!fodder)
        return;
    m_level = TSelection::Material;
    m_fodder = fodder;
    m_cardName = fodder->CardName;
    // The region and page are derived from the project; m_page stays null when no region is found.
    m_region = m_project.RegionOfFodder(fodder);
    m_page = m_region ? m_project.PageOfRegion(m_region) : nullptr;
    const QList<Field> fields = FodderFields(fodder->Kind);
    const QStringList names = rowNames(rowNameIndexOfKind(fodder->Kind));
    // The first pass creates the rows and their keys. Values come after the pick lists, because
    // fieldText reads each row's list.
    for (int i = 0; i < fields.size(); ++i) {
        TGridRow r;
        // Count-up and count-down: row 9 is Begin_Time or End_Time, row 10
        // the last entry.
        int nameIndex = i;
        // Count-down: field 9 (fCountTime) takes name 10, End_Time, and field 10 takes 11,
        // Remain_Time. Count-up: field 9 keeps Begin_Time and field 10 takes 11.
        if (fodder->Kind == fkCountDown && i >= 9)
            nameIndex = i + 1;
        else if (fodder->Kind == fkCountUp && i == 10)
            nameIndex = 11;
        r.key = names.value(nameIndex);
        r.readOnly = i == 0;
        r.ellipsis = fields.at(i) == fCountTime || fields.at(i) == fAnimationFile;
        m_rows.append(r);
    }
    applyPickLists(FodderPickSpec(fodder));
    for (int i = 0; i < fields.size(); ++i)
        m_rows[i].value = fieldText(fodder, fields.at(i), m_rows.at(i).pickList);
}

int TPropertyRows::indexIn(int row, const QString &text) const
{
    // Returns -1 when the row is out of range or the text is not in its pick list.
    if (row < 0 || row >= m_rows.size())
        return -1;
    return int(m_rows.at(row).pickList.indexOf(text));
}

TEditOutcome TPropertyRows::Edit(int row, const QString &text)
{
    TEditOutcome out;
    if (row < 0 || row >= m_rows.size())
        return out;
    // Edits to read-only rows are ignored and leave the stored value untouched.
    if (m_rows.at(row).readOnly)
        return out;
    // The typed text is stored first; handlers that normalise it overwrite the row and list it in
    // rewritten.
    m_rows[row].value = text;
    // Row 1 is the name row at every level, so renaming bypasses the per-level editors.
    if (row == 1)
        return rename(text);
    switch (m_level) {
    case TSelection::Page: return editPage(row, text);
    case TSelection::Region: return editRegion(row, text);
    case TSelection::Material: return editFodder(row, text);
    default: return out;
    }
}

TEditOutcome TPropertyRows::rename(const QString &text)
{
    TEditOutcome out;
    const QString name = text.trimmed();
    QString before;
    QString after;
    switch (m_level) {
    case TSelection::Card:
        before = m_cardName;
        // An empty or unchanged card name renames nothing, yet the outcome still reports applied.
        if (name.isEmpty() || name == before)
            break;
        // Also for a card node without card object (New Card): its pages,
        // regions and materials carry the card's name.
        after = m_project.RenameCard(before, name);
        // The project may return a different name than requested; the stored card name follows the
        // returned one.
        m_cardName = after;
        break;
    case TSelection::Page:
        before = m_page->PageName;
        after = m_project.RenamePage(m_page, name);
        break;
    case TSelection::Region:
        before = m_region->RegionName;
        after = m_project.RenameRegion(m_region, name);
        break;
    case TSelection::Material:
        before = m_fodder->FodderName;
        after = m_project.RenameFodder(m_fodder, name);
        break;
    default:
        return out;
    }
    out.applied = true;
    // A rename is reported only when the project returns a non-empty name that differs from the
    // old one. Row 1 then shows the project's name rather than the typed text.
    if (!after.isEmpty() && after != before) {
        out.renamed = true;
        out.oldName = before;
        out.newName = after;
        m_rows[1].value = after;
        out.rewritten << 1;
    }
    return out;
}

TEditOutcome TPropertyRows::editPage(int row, const QString &text)
{
    TEditOutcome out;
    if (m_rows.size() != 6 || !m_page)
        return out;
    if (row == 2 || row == 3) {
        // NormaliseTime gets "00:00" as the fallback for the start row and "24:00" for the end
        // row.
        const QString value = NormaliseTime(text, row == 2 ? QStringLiteral("00:00")
                                                           : QStringLiteral("24:00"));
        // Only the start and end rows are handled here; other rows return an outcome that is not
        // applied.
        TProgram edited = *m_page;
        (row == 2 ? edited.StartTime : edited.EndTime) = value;
        m_project.UpdatePage(m_page, edited);
        m_rows[row].value = value;
        out.rewritten << row;
        out.applied = true;
    }
    return out;
}

TEditOutcome TPropertyRows::editRegion(int row, const QString &text)
{
    TEditOutcome out;
    if (m_rows.size() != 6 || !m_region || row < 2 || row > 5)
        return out;
    // The region is clamped against the card's screen size, not the page's.
    const QSize page = m_project.ScreenSizeOf(m_region->CardName);
    const QRect r = ApplyRegionRow(row, text,
                                   QRect(m_region->Left, m_region->Top, m_region->Width,
                                         m_region->Height),
                                   page.width(), page.height());
    TRegion edited = *m_region;
    edited.SetBounds(r);
    m_project.UpdateRegion(m_region, edited);
    // All four bounds rows are rewritten, since ApplyRegionRow may adjust more than the edited
    // one.
    m_rows[2].value = QString::number(r.left());
    m_rows[3].value = QString::number(r.top());
    m_rows[4].value = QString::number(r.width());
    m_rows[5].value = QString::number(r.height());
    out.rewritten << 2 << 3 << 4 << 5;
    out.boundsChanged = true;
    out.applied = true;
    return out;
}

TEditOutcome TPropertyRows::editFodder(int row, const QString &text)
{
    TEditOutcome out;
    if (!m_fodder)
        return out;
    // The project receives both the original pointer and the changed copy; the original is never
    // written here.
    TFodder edited = *m_fodder;
    TFodder *f = &edited;
    const QList<Field> fields = FodderFields(f->Kind);
    // The rows must still match this kind's field list, or the edit is refused.
    if (m_rows.size() != fields.size() || row >= fields.size())
        return out;
    // For list-backed fields, this is the text's position in the row's pick list, or -1 when the
    // text is absent.
    const int index = indexIn(row, text);
    // Kinds ordered at or before fkPictureGroup default the stay time to 5, and later kinds to 1.
    const int stayDefault = f->Kind <= fkPictureGroup ? 5 : 1;
    // Stores ReadStay's value; when ReadStay supplies replacement text, the row shows it and is
    // reported as rewritten.
    auto stay = [&](int def, int &target) {
        const StayValue s = ReadStay(text, def);
        target = s.value;
        if (!s.written.isEmpty()) {
            m_rows[row].value = s.written;
            out.rewritten << row;
        }
    };
    switch (fields.at(row)) {
    case fType:
    case fName:
        // The name was already handled by rename, so these return without updating the project.
        return out;
    case fUID:
        f->FodderUID = FormatUid(text);
        break;
    case fPlayTimes: f->PlayTimes = ReadInt(text, 1); break;
    case fDisplayMode: f->DisplayMode = index; break;
    case fSpeed: f->DisplaySpeed = ReadInt(text, 3); break;
    case fStay: stay(stayDefault, f->StayTime); break;
    case fDigitColor: f->DigitColor = index + 1; break;
    case fCharColor:
    case fInnerColor:
    case fDoubleColor: f->CharColor = index + 1; break;
    case fFont: f->FontCode = FontCodeOfIndex(index); break;
    case fSize: {
        const int code = MatrixCodeOfText(text);
        // A negative code means the size text was not recognised, and the old size stays.
        if (code >= 0)
            f->FontSizeCode = code;
        break;
    }
    case fYearDigit: f->VerAlign = index; break;
    case fTimeFormat: f->FormatCode = index + 1; break;
    case fCountFormat: f->FormatCode = CountFormatCodeOfIndex(index); break;
    case fDisplayFormat: f->FormatCode2 = index + 1; break;
    case fTimeDiff:
    case fAccumulative: f->OptionCode = index; break;
    case fHour: f->Number1 = ReadInt(text, 0); break;
    case fMinute: f->Number2 = ReadInt(text, 0); break;
    case fWindowAddress: f->FormatCode2 = ReadInt(text, 1); break;
    case fFlashTimes: f->DisplaySpeed = ReadInt(text, 8); break;
    case fCountTime: {
        QString v = text;
        // Full-width blanks go back to ordinary spaces for storage.
        f->Content = v.replace(QChar(0x3000), QLatin1Char(' '));
        // The row shows its blanks full-width, however the value came in.
        m_rows[row].value = spaceToFullWidth(f->Content);
        out.rewritten << row;
        break;
    }
    case fDataKind: {
        f->FormatCode2 = index + 1;
        // Row 3 is fKindsNumber in the real-time field order. It gets the new kind's numbers, and
        // the first number is selected and stored.
        const int kindsRow = 3;
        const QStringList numbers = KindsNumbers(index);
        m_rows[kindsRow].pickList = numbers;
        m_rows[kindsRow].hasPickList = true;
        m_rows[kindsRow].value = numbers.value(0);
        f->FormatCode = ReadInt(numbers.value(0), 1);
        out.rewritten << kindsRow;
        break;
    }
    case fKindsNumber: f->FormatCode = ReadInt(text, 1); break;
    // The suffix is kept to at most eight characters.
    case fSuffix: f->Content = text.left(8); break;
    case fRefresh: f->OptionCode = ReadInt(text, 0); break;
    case fRtColor:
        // One colour choice sets both the digit and the character colour.
        f->DigitColor = index + 1;
        f->CharColor = index + 1;
        break;
    case fRightColumn: stay(0, f->Number1); break;
    case fLeftColumn: stay(0, f->Number2); break;
    case fFrameSpeed: f->DisplaySpeed = ReadInt(text, 1); break;
    case fAnimationFile: f->Content = text; break;
    }
    // Every handled field ends here, so each applied material edit also marks the preview as
    // changed.
    m_project.UpdateFodder(m_fodder, edited);
    out.applied = true;
    out.previewChanged = true;
    return out;
}

TEditOutcome TPropertyRows::SetPageWeekDays(const QString &value, bool byWeek)
{
    TEditOutcome out;
    if (m_level != TSelection::Page || !m_page || m_rows.size() != 6)
        return out;
    TProgram edited = *m_page;
    // Without byWeek, the mode becomes every day while the stored play date and row 5 stay as they
    // were.
    edited.DateMode = dmEveryDay;
    if (byWeek) {
        edited.DateMode = dmWeekDays;
        edited.PlayDate.clear();
        m_rows[5].value = EveryDayText();
        out.rewritten << 5;
    }
    edited.WeekDays = value;
    m_project.UpdatePage(m_page, edited);
    m_rows[4].value = value;
    out.rewritten << 4;
    out.applied = true;
    return out;
}

TEditOutcome TPropertyRows::SetPagePlayDate(int position, const QString &moment)
{
    TEditOutcome out;
    if (m_level != TSelection::Page || !m_page || m_rows.size() != 6 || position < 0
        || position > 2)
        return out;
    const QStringList names = rowNames(2);
    TProgram edited = *m_page;
    // DateMode is position minus one, so positions 0, 1 and 2 store -1, 0 and 1.
    edited.DateMode = position - 1;
    if (position == 0) {
        edited.PlayDate.clear();
        m_rows[5].value = EveryDayText();
    } else {
        edited.PlayDate = moment;
        // Position 1 appends suffix 8 and position 2 appends suffix 9, the same names ShowPage
        // uses.
        m_rows[5].value = moment + names.value(position == 1 ? 8 : 9);
    }
    // Choosing a play date resets the week days to the everyday text, both in the model and in row
    // 4.
    edited.WeekDays = EveryDayText();
    m_project.UpdatePage(m_page, edited);
    m_rows[4].value = EveryDayText();
    out.rewritten << 4 << 5;
    out.applied = true;
    return out;
}
