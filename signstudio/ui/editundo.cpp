/*
 * Records the edited fields of a page, region or material as an ordered list of QVariants, and
 * turns two such records into an undo command that writes back only the positions that differ.
 * Apply copies the live object, overwrites the chosen positions and hands the copy to the
 * project's Update call. The undo command skips its first redo, because the edit is already in the
 * model when it is pushed. Commands that carry the same non-zero gesture and the same object merge
 * into one step.
 */
#include "signstudio/ui/editundo.h"

#include <optional>

namespace {

// The edited fields of each object, in a fixed order.
QList<QVariant> pageValues(const TProgram *p)
{
    // Positions 0 to 4 here are the positions Apply's page switch uses; changing the order here
    // needs the same change there.
    return {p->StartTime, p->EndTime, p->WeekDays, p->PlayDate, p->DateMode};
}

QList<QVariant> regionValues(const TRegion *r)
{
    // Positions 0 to 3 are Left, Top, Width and Height, matching the pointer array in Apply.
    return {r->Left, r->Top, r->Width, r->Height};
}

QList<QVariant> fodderValues(const TFodder *f)
{
    // Holds 21 values: 0 is FodderUID, 1 is Content, 2 to 19 are the integers in the order of
    // Apply's pointer array, and 20 is the file name list.
    return {f->FodderUID, f->Content,   f->PlayTimes,  f->DisplayMode, f->DisplaySpeed,
            f->StayTime,  f->VerAlign,  f->DigitColor, f->CharColor,   f->FontCode,
            f->FontSizeCode, f->FormatCode, f->FormatCode2, f->OptionCode, f->Number1,
            f->Number2,   f->RowSpan,   f->YAxisPos,   f->LineColor,   f->LineWidth,
            f->FileNames()};
}

} // namespace

TEditSnapshot TEditSnapshot::Of(TProgram *page)
{
    TEditSnapshot s;
    // A null object gives a None snapshot, which Apply ignores and for which Differences returns
    // nothing.
    if (page) {
        s.kind = Page;
        s.object = page;
        s.values = pageValues(page);
    }
    return s;
}

TEditSnapshot TEditSnapshot::Of(TRegion *region)
{
    TEditSnapshot s;
    if (region) {
        s.kind = Region;
        s.object = region;
        s.values = regionValues(region);
    }
    return s;
}

TEditSnapshot TEditSnapshot::Of(TFodder *fodder)
{
    TEditSnapshot s;
    if (fodder) {
        s.kind = Fodder;
        s.object = fodder;
        s.values = fodderValues(fodder);
    }
    return s;
}

QList<int> TEditSnapshot::Differences(const TEditSnapshot &other) const
{
    QList<int> out;
    // Snapshots of different objects give no differences. Example: region values {10,20,64,32}
    // against {12,20,64,40} give positions {0,3}.
    if (kind != other.kind || object != other.object || values.size() != other.values.size())
        return out;
    for (int i = 0; i < values.size(); ++i) {
        if (values.at(i) != other.values.at(i))
            out << i;
    }
    return out;
}

void TEditSnapshot::Apply(const QList<int> &fields, TProject &project) const
{
    auto str = [this](int i) { return values.value(i).toString(); };
    auto num = [this](int i) { return values.value(i).toInt(); };
    // The work is done on a copy, so only the listed fields change. The rest of the copy holds the
    // object's current values, which keeps later edits to other fields.
    std::optional<TProgram> page;
    std::optional<TRegion> region;
    std::optional<TFodder> fodder;
    switch (kind) {
    case Page: page = *static_cast<TProgram *>(object); break;
    case Region: region = *static_cast<TRegion *>(object); break;
    case Fodder: fodder = *static_cast<TFodder *>(object); break;
    case None: return;
    }
    for (int i : fields) {
        switch (kind) {
        case Page: {
            TProgram *p = &*page;
            switch (i) {
            case 0: p->StartTime = str(i); break;
            case 1: p->EndTime = str(i); break;
            case 2: p->WeekDays = str(i); break;
            case 3: p->PlayDate = str(i); break;
            case 4: p->DateMode = num(i); break;
            default: break;
            }
            break;
        }
        case Region: {
            TRegion *r = &*region;
            int *ints[] = {&r->Left, &r->Top, &r->Width, &r->Height};
            if (i >= 0 && i < 4)
                *ints[i] = num(i);
            break;
        }
        case Fodder: {
            TFodder *f = &*fodder;
            if (i == 0) {
                f->FodderUID = str(i);
            } else if (i == 1) {
                f->Content = str(i);
            } else {
                int *ints[] = {&f->PlayTimes,  &f->DisplayMode, &f->DisplaySpeed, &f->StayTime,
                               &f->VerAlign,   &f->DigitColor,  &f->CharColor,    &f->FontCode,
                               &f->FontSizeCode, &f->FormatCode, &f->FormatCode2, &f->OptionCode,
                               &f->Number1,    &f->Number2,     &f->RowSpan,      &f->YAxisPos,
                               &f->LineColor,  &f->LineWidth};
                // Position i reads ints[i - 2]. Example: position 7 writes DigitColor, and
                // position 20 falls through to the file name list.
                if (i - 2 < 18)
                    *ints[i - 2] = num(i);
                else if (i == 20)
                    f->SetFileNames(values.value(i).toStringList());
            }
            break;
        }
        case None:
            break;
        }
    }
    // The copy goes back through the project's Update call for its kind rather than being written
    // into the object directly.
    if (page)
        project.UpdatePage(static_cast<TProgram *>(object), *page);
    if (region)
        project.UpdateRegion(static_cast<TRegion *>(object), *region);
    if (fodder)
        project.UpdateFodder(static_cast<TFodder *>(object), *fodder);
}

TEditUndoCommand::TEditUndoCommand(TProject &project, const TEditSnapshot &before, const TEditSnapshot &after,
                                   std::function<void(const TEditSnapshot &)> changed)
    : m_project(project)
    , m_before(before)
    , m_after(after)
    , m_fields(before.Differences(after))
    , m_changed(std::move(changed))
{
}

void TEditUndoCommand::undo()
{
    m_before.Apply(m_fields, m_project);
    if (m_changed)
        m_changed(m_before);
}

void TEditUndoCommand::redo()
{
    // QUndoStack::push calls redo at once, but the edit is already in the model, so that first
    // call does nothing.
    if (m_first) {
        m_first = false;
        return;
    }
    m_after.Apply(m_fields, m_project);
    if (m_changed)
        m_changed(m_after);
}

bool TEditUndoCommand::mergeWith(const QUndoCommand *other)
{
    const auto *next = dynamic_cast<const TEditUndoCommand *>(other);
    // Merging needs a non-zero gesture (id() is -1 otherwise, so Qt never offers a merge), the
    // same gesture number, and the same object. The first command keeps its own before and takes
    // the newer after, so a drag from Left 10 through 12 to 15 undoes straight back to 10.
    if (!next || next->m_gesture != m_gesture || next->m_before.object != m_before.object
        || next->m_before.kind != m_before.kind)
        return false;
    m_after = next->m_after;
    m_fields = m_before.Differences(m_after);
    return true;
}
