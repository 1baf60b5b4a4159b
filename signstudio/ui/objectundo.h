#pragma once

#include "signstudio/model/project.h"

#include <QString>
#include <QUndoCommand>

#include <functional>

// What the history steps of adds, deletes and renames need from the views.
struct TObjectHistoryHooks
{
    // Raised while a step changes the model: removals it makes must not
    // clear the history.
    int *running = nullptr;
    // After each step, with the card it changed.
    std::function<void(const QString &cardName)> changed;
};

// Undo of an add or a delete of a page (with its regions and materials), a
// region (with its materials) or a material. The objects taken out are
// held here until they are put back, so pointers to them stay good for the
// other steps of the history.
class TObjectUndoCommand : public QUndoCommand
{
public:
    enum Kind { Added, Deleted };
    // object: the page, region or material (its selection). Pushing an
    // Added step does not add again; pushing a Deleted step deletes.
    TObjectUndoCommand(TProject &project, Kind kind, const TSelection &object, TObjectHistoryHooks hooks);

    void undo() override;
    void redo() override;

private:
    void take();
    void putBack();
    QString cardName() const;

    TProject &m_project;
    Kind m_kind;
    TSelection m_object;
    TObjectHistoryHooks m_hooks;
    TTakenObjects m_taken;
    bool m_first = true;
};

// Undo of a rename. rename gives the object (a card by its present name) a
// name and returns the name it got.
class TRenameUndoCommand : public QUndoCommand
{
public:
    using Rename = std::function<QString(const TSelection &object, const QString &name)>;
    TRenameUndoCommand(const TSelection &object, const QString &before, const QString &after, Rename rename);

    void undo() override;
    void redo() override;

private:
    TSelection m_object;
    QString m_before;
    QString m_after;
    Rename m_rename;
    bool m_first = true;
};
