/*
 * Carries out the history steps for adds, deletes and renames. An object step moves a page, region
 * or material out of the project into m_taken and back; while the model call runs, the shared
 * counter from the hooks stays raised, and afterwards the changed hook gets the card name. A
 * rename step asks its callback for a name and keeps the one actually given, so the next step
 * finds the object by it.
 */
#include "signstudio/ui/objectundo.h"

namespace {

// Raises the counter for its lifetime; a null counter is ignored.
struct Running
{
    explicit Running(int *counter)
        : m_counter(counter)
    {
        if (m_counter)
            ++*m_counter;
    }
    ~Running()
    {
        if (m_counter)
            --*m_counter;
    }
    Running(const Running &) = delete;
    Running &operator=(const Running &) = delete;
    int *m_counter;
};

} // namespace

TObjectUndoCommand::TObjectUndoCommand(TProject &project, Kind kind, const TSelection &object,
                                       TObjectHistoryHooks hooks)
    : m_project(project)
    , m_kind(kind)
    , m_object(object)
    , m_hooks(std::move(hooks))
{
}

QString TObjectUndoCommand::cardName() const
{
    switch (m_object.level) {
    case TSelection::Page: return m_object.page->CardName;
    case TSelection::Region: return m_object.region->CardName;
    case TSelection::Material: return m_object.fodder->CardName;
    default: return m_object.cardName;
    }
}

void TObjectUndoCommand::take()
{
    {
        Running running(m_hooks.running);
        switch (m_object.level) {
        case TSelection::Page: m_taken = m_project.TakePage(m_object.page); break;
        case TSelection::Region: m_taken = m_project.TakeRegion(m_object.region); break;
        case TSelection::Material: m_taken = m_project.TakeFodder(m_object.fodder); break;
        default: break;
        }
    }
    // Called after the inner block has lowered the counter again.
    if (m_hooks.changed)
        m_hooks.changed(cardName());
}

void TObjectUndoCommand::putBack()
{
    {
        Running running(m_hooks.running);
        m_project.PutBack(m_taken);
    }
    if (m_hooks.changed)
        m_hooks.changed(cardName());
}

void TObjectUndoCommand::undo()
{
    if (m_kind == Added)
        take();
    else
        putBack();
}

void TObjectUndoCommand::redo()
{
    // The first call comes from the push; later redos of an Added step put the object back.
    const bool first = m_first;
    m_first = false;
    if (m_kind == Deleted)
        take();
    else if (!first)
        putBack();
}

TRenameUndoCommand::TRenameUndoCommand(const TSelection &object, const QString &before, const QString &after,
                                       Rename rename)
    : m_object(object)
    , m_before(before)
    , m_after(after)
    , m_rename(std::move(rename))
{
}

// A card is found by its name, so the step follows the name it has; the
// name an object gets may differ from the one asked for when another object
// took it meanwhile.
void TRenameUndoCommand::undo()
{
    TSelection object = m_object;
    object.cardName = m_after;
    const QString got = m_rename(object, m_before);
    if (!got.isEmpty())
        m_before = got;
}

void TRenameUndoCommand::redo()
{
    // The first redo comes from the push, after the rename was already made.
    if (m_first) {
        m_first = false;
        return;
    }
    TSelection object = m_object;
    object.cardName = m_before;
    const QString got = m_rename(object, m_after);
    if (!got.isEmpty())
        m_after = got;
}
