/*
 * Connects the object tree, property grid, canvas and picture list to the project model. Selecting
 * a tree node decides which grid rows and canvas panels are shown. Grid edits, dialog results and
 * sizer moves become model edits that are pushed onto the undo stack. The controller registers as
 * the project's observer, so model additions, removals and loads rebuild tree nodes and canvas
 * panels; each notification is handled here first and then passed on to m_next. The m_guard flag,
 * set through GuardScope, keeps grid signals raised while rows are being rewritten from being
 * handled as new edits.
 */
#include "signstudio/ui/objectcontroller.h"

#include "signstudio/editors/frmplaydate.h"
#include "signstudio/lang/langtext.h"
#include "signstudio/model/fodderkind.h"
#include "signstudio/model/modelui.h"
#include "signstudio/ui/bmplistpanel.h"
#include "signstudio/ui/canvas.h"
#include "signstudio/ui/editundo.h"
#include "signstudio/ui/objectundo.h"
#include "signstudio/ui/materialpreview.h"
#include "signstudio/ui/objecttree.h"
#include "signstudio/ui/propertygrid.h"
#include "signstudio/ui/regioncolour.h"
#include "signstudio/ui/sizercontrol.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>

namespace {
// The item data role under which each card node stores its screen panel's name; ScreenPanelOf
// reads it back.
constexpr int kScreenPanelRole = Qt::UserRole + 3;

// Sets a flag for the lifetime of the object and restores it afterwards.
class GuardScope
{
public:
    // The old value is saved and put back, so a nested scope leaves the flag set for the outer
    // one. For example, renameTo's own guard still holds after SelectNode's scope ends.
    explicit GuardScope(bool &flag)
        : m_flag(flag)
        , m_old(flag)
    {
        m_flag = true;
    }
    ~GuardScope() { m_flag = m_old; }
    GuardScope(const GuardScope &) = delete;
    GuardScope &operator=(const GuardScope &) = delete;

private:
    bool &m_flag;
    bool m_old;
};
} // namespace

TObjectController::TObjectController(TProject &project, TObjectTree *tree, TPropertyGrid *grid,
                                     TCanvas *canvas, TBmpListPanel *bmpList, QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_rows(project)
    , m_tree(tree)
    , m_grid(grid)
    , m_canvas(canvas)
    , m_bmpList(bmpList)
{
    // The destructor hands the observer slot to m_next only while this controller still holds it.
    m_project.SetObserver(this);
    connect(m_tree, &TObjectTree::nodeSelected, this, &TObjectController::SelectNode);
    connect(m_tree, &TObjectTree::fodderDoubleClicked, this,
            [this](QTreeWidgetItem *item) { OpenEditor(TObjectTree::FodderOf(item)); });
    connect(m_grid, &TPropertyGrid::rowEdited, this, &TObjectController::onRowEdited);
    connect(m_grid, &TPropertyGrid::ellipsisPressed, this, &TObjectController::EditButton);
    connect(m_canvas, &TCanvas::regionPressed, this,
            [this](const QString &name) { onRegionPressed(name); });
    connect(m_canvas, &TCanvas::materialPressed, this,
            [this](const QString &name) { onMaterialPressed(name); });
    connect(m_canvas, &TCanvas::materialDoubleClicked, this,
            &TObjectController::onMaterialDoubleClicked);
    connect(m_canvas, &TCanvas::sizerReported, this, &TObjectController::onSizerReported);
    connect(m_canvas, &TCanvas::deleteRequested, this, [this] { DeleteSelected(); });
    // The picture list stays hidden until a picture group material is selected in showFodderRows.
    if (m_bmpList) {
        m_bmpList->SetProject(&project);
        m_bmpList->hide();
    }

    // Plain actions (the window captions them in the chosen language and
    // puts them in its Edit menu).
    QAction *undo = m_undoAction = new QAction(QStringLiteral("Undo"), this);
    QAction *redo = m_redoAction = new QAction(QStringLiteral("Redo"), this);
    undo->setEnabled(false);
    redo->setEnabled(false);
    // The actions run the stack, and their enabled state follows the stack's canUndo and canRedo
    // signals.
    connect(undo, &QAction::triggered, &m_undo, &QUndoStack::undo);
    connect(redo, &QAction::triggered, &m_undo, &QUndoStack::redo);
    connect(&m_undo, &QUndoStack::canUndoChanged, undo, &QAction::setEnabled);
    connect(&m_undo, &QUndoStack::canRedoChanged, redo, &QAction::setEnabled);
    undo->setShortcut(QKeySequence::Undo);
    // The platform's redo key and the Ctrl+Y operators know from elsewhere.
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Ctrl+Y is appended only when the platform list lacks it, so it is never listed twice.
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.append(QKeySequence(Qt::CTRL | Qt::Key_Y));
    redo->setShortcuts(redoKeys);
    for (QAction *a : {undo, redo}) {
        // With this context, the keys fire only while focus is in the tree, grid or canvas, each
        // of which carries the actions; key presses in other widgets are left to those widgets.
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        m_tree->addAction(a);
        m_grid->addAction(a);
        m_canvas->addAction(a);
    }
    // Delete on the tree or the canvas (the sizer included) deletes the
    // selected object, after its confirmation.
    auto *del = new QAction(this);
    del->setShortcut(QKeySequence::Delete);
    del->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(del, &QAction::triggered, this, [this] { DeleteSelected(); });
    m_tree->addAction(del);
    // Delete is not added to the grid, so the Delete key pressed there stays with the grid.
    m_canvas->addAction(del);

    // Dialogs and previews run through these function members. Every caller checks the member
    // before calling it, so an empty one turns that step into a no-op or a cancel.
    RunPlayDate = [](TfrmPlayDate &dialog) { return dialog.exec() == QDialog::Accepted; };
    RunDateTime = [this](const DateTimeRequest &request) {
        return ChooseDateTime(m_dialogParent, request);
    };
    RunTextEditor = [this](const TFodder &f, int width) { return EditTextMaterial(m_dialogParent, f, width); };
    RunTableEditor = [this](const TFodder &f, const QSize &region, const QString &folder) {
        return EditTableMaterial(m_dialogParent, f, region.width(), region.height(), folder);
    };
    RunInnerEditor = [this](const TFodder &f) { return EditInnerMaterial(m_dialogParent, f); };
    AskGifFile = [this](const QString &current) {
        // The file dialog starts at the current file only if that file exists.
        const QString start = QFileInfo::exists(current) ? current : QString();
        return QFileDialog::getOpenFileName(m_dialogParent, QString(), start,
                                            QStringLiteral("gif(*.gif)"));
    };
    RenderPreview = [](const TFodder &f, const QSize &size) { return MaterialPreview(f, size); };
}

TObjectController::~TObjectController()
{
    if (m_project.Observer() == this)
        m_project.SetObserver(m_next);
}

// --- selection ---

TSelection TObjectController::SelectionOf(const QTreeWidgetItem *item)
{
    // Maps a tree node's level to a selection of the matching object; the card level is identified
    // by the node's text.
    switch (TObjectTree::Level(item)) {
    case TSelection::Card: return TSelection::ForCard(item->text(0));
    case TSelection::Page: return TSelection::ForPage(TObjectTree::PageOf(item));
    case TSelection::Region: return TSelection::ForRegion(TObjectTree::RegionOf(item));
    case TSelection::Material: return TSelection::ForFodder(TObjectTree::FodderOf(item));
    case TSelection::None: break;
    }
    return TSelection();
}

TSelection TObjectController::Selection() const
{
    return SelectionOf(m_tree ? m_tree->currentItem() : nullptr);
}

void TObjectController::setCurrentNode(QTreeWidgetItem *item)
{
    // Signals are blocked so that moving the tree's current item does not fire nodeSelected and
    // re-enter SelectNode.
    const QSignalBlocker block(m_tree);
    m_tree->setCurrentItem(item);
    if (item)
        item->setSelected(true);
    else
        m_tree->clearSelection();
}

QString TObjectController::ScreenPanelOf(const QTreeWidgetItem *cardNode) const
{
    return cardNode ? cardNode->data(0, kScreenPanelRole).toString() : QString();
}

QString TObjectController::screenPanelOfCard(const QString &cardName) const
{
    // The card's own PanelName is preferred. A card node with no card object falls back to the
    // name stored on the node.
    if (const TFIXModem *card = m_project.FindCard(cardName); card && !card->PanelName.isEmpty())
        return card->PanelName;
    return ScreenPanelOf(m_tree->CardNode(cardName));
}

void TObjectController::forgetSelection()
{
    // Only the indices and the queue flag are reset; the panel names are kept, so clearHandles can
    // still find the previous material.
    m_curPage = m_curRegion = m_curMaterial = -1;
    m_queueAllowed = false;
    if (m_bmpList) {
        m_bmpList->SetMaterial(nullptr, nullptr);
        m_bmpList->hide();
    }
}

void TObjectController::clearHandles()
{
    // m_materialPanel still names the last selected material, so this removes the grips that
    // selection drew.
    if (TMaterialImage *image = m_canvas->ImageOf(m_materialPanel))
        image->ClearHandles();
}

void TObjectController::showRows()
{
    m_grid->ShowRows(m_rows.Rows());
}

void TObjectController::SelectNode(QTreeWidgetItem *item)
{
    // The guard covers the whole selection, so grid signals raised while rows are cleared or shown
    // are not taken as edits.
    GuardScope guard(m_guard);
    forgetSelection();
    clearHandles();
    if (item && m_tree->currentItem() != item)
        setCurrentNode(item);
    const TSelection::Level level = TObjectTree::Level(item);
    if (level == TSelection::None) {
        m_rows.Clear();
        m_grid->ClearRows();
        emit selectionChanged(TSelection::None);
        return;
    }
    QTreeWidgetItem *cardNode = item;
    // Climbs to the top-level node, which is always the card node at any level.
    while (cardNode->parent())
        cardNode = cardNode->parent();
    const QString cardName = cardNode->text(0);
    m_curCard = m_project.Cards.IndexOfName(cardName);
    m_screenPanel = ScreenPanelOf(cardNode);
    m_canvas->ShowCardScreen(m_screenPanel);
    // The sizer only belongs to a region selection; the region case below creates a new one for
    // the chosen region.
    if (level != TSelection::Region)
        m_canvas->RemoveSizer();

    switch (level) {
    case TSelection::Card:
        m_rows.ShowCard(cardName);
        showRows();
        emit statusText(1, cardName);
        emit selectionChanged(TSelection::Card);
        return;
    case TSelection::Page: {
        TProgram *page = TObjectTree::PageOf(item);
        m_curPage = m_project.IndexOfPage(page);
        m_pagePanel = page ? page->PanelName : QString();
        showPage(page);
        m_rows.ShowPage(page);
        showRows();
        emit selectionChanged(TSelection::Page);
        return;
    }
    case TSelection::Region: {
        TRegion *region = TObjectTree::RegionOf(item);
        TProgram *page = region ? m_project.PageOfRegion(region) : nullptr;
        m_curPage = m_project.IndexOfPage(page);
        m_curRegion = m_project.IndexOfRegion(region);
        m_pagePanel = page ? page->PanelName : QString();
        m_regionPanel = region ? region->PanelName : QString();
        showPage(page);
        // The region's materials are hidden, so the region panel itself, with its caption and
        // colour, is visible under the sizer.
        m_canvas->HideMaterials(m_regionPanel);
        m_rows.ShowRegion(region);
        showRows();
        if (region)
            m_canvas->CreateSizer(m_regionPanel);
        // Recomputed on every region selection; forgetSelection cleared it above.
        m_queueAllowed = region && m_project.QueueAllowed(region);
        emit selectionChanged(TSelection::Region);
        return;
    }
    case TSelection::Material:
    case TSelection::None: {
        TFodder *fodder = TObjectTree::FodderOf(item);
        // showFodderRows sets the page, region and material indices and panel names that
        // forgetSelection reset.
        showFodderRows(fodder);
        TRegion *region = fodder ? m_project.RegionOfFodder(fodder) : nullptr;
        m_queueAllowed = region && m_project.QueueAllowed(region);
        emit selectionChanged(TSelection::Material);
        return;
    }
    }
}

void TObjectController::showFodderRows(TFodder *fodder)
{
    // The rows are shown before the null check, so a null material still leaves the grid with the
    // rows for no object.
    m_rows.ShowFodder(fodder);
    showRows();
    if (!fodder)
        return;
    TRegion *region = m_project.RegionOfFodder(fodder);
    TProgram *page = region ? m_project.PageOfRegion(region) : nullptr;
    m_curPage = m_project.IndexOfPage(page);
    m_curRegion = m_project.IndexOfRegion(region);
    m_curMaterial = m_project.IndexOfFodder(fodder);
    m_screenPanel = screenPanelOfCard(fodder->CardName);
    m_pagePanel = fodder->PagePanelName;
    m_regionPanel = fodder->RegionPanelName;
    m_materialPanel = fodder->PanelName;
    m_canvas->ShowCardScreen(m_screenPanel);
    showPage(page);
    m_canvas->ShowMaterial(m_materialPanel);
    if (m_bmpList) {
        // Only picture groups get the picture list, tied to the material's image widget; any other
        // kind detaches and hides it.
        if (fodder->Kind == fkPictureGroup) {
            m_bmpList->SetMaterial(fodder, m_canvas->ImageOf(m_materialPanel));
            m_bmpList->show();
        } else {
            m_bmpList->SetMaterial(nullptr, nullptr);
            m_bmpList->hide();
        }
    }
    UpdatePreview(fodder);
    // The grips are drawn after the preview so they sit on the new picture.
    if (TMaterialImage *image = m_canvas->ImageOf(m_materialPanel))
        image->PaintHandles();
    if (fodder->TypeCode == tcPicture)
        m_project.MarkModified(fodder->CardName);
}

void TObjectController::SelectPage(TProgram *page)
{
    if (QTreeWidgetItem *node = m_tree->NodeOf(page))
        SelectNode(node);
}

void TObjectController::SelectRegion(TRegion *region)
{
    if (QTreeWidgetItem *node = m_tree->NodeOf(region))
        SelectNode(node);
}

void TObjectController::SelectFodder(TFodder *fodder)
{
    if (QTreeWidgetItem *node = m_tree->NodeOf(fodder))
        SelectNode(node);
}

void TObjectController::RefreshSelection()
{
    // Selecting the current node again rebuilds the rows, so their texts follow the current
    // language.
    SelectNode(m_tree->currentItem());
    // Pictures drawn with words of the language (units, weekdays) follow it.
    for (const auto &f : m_project.Fodders) {
        if (f->Kind == fkTime || f->Kind == fkCountUp || f->Kind == fkCountDown || f->Kind == fkRealTime)
            UpdatePreview(f.get());
    }
    if (m_bmpList)
        m_bmpList->ApplyTexts();
}

void TObjectController::UpdatePreview(TFodder *fodder)
{
    if (!fodder)
        return;
    // Materials without an image widget (their page panels are not built) are skipped.
    TMaterialImage *image = m_canvas->ImageOf(fodder->PanelName);
    if (!image)
        return;
    QImage picture;
    if (RenderPreview)
        picture = RenderPreview(*fodder, image->CardSize());
    if (picture.isNull()) {
        image->Clear();
        image->SetCaption(fodder->FodderName);
    } else {
        image->SetImage(picture);
    }
}

// --- cards ---

QTreeWidgetItem *TObjectController::AddCardNode(const QString &name, int stateImage,
                                                const QString &panelName, int width, int height)
{
    // A new name comes from the project's generator only when none is given. An existing canvas
    // panel of that name is reused instead of created again.
    const QString panel = panelName.isEmpty() ? m_project.NextPanelName(QStringLiteral("pnCard"))
                                              : panelName;
    if (!m_canvas->Panel(panel))
        m_canvas->CreateScreenPanel(panel, width, height);
    QTreeWidgetItem *node = m_tree->AddCardNode(name, stateImage);
    node->setData(0, kScreenPanelRole, panel);
    return node;
}

QTreeWidgetItem *TObjectController::AddCard(TFIXModem *card)
{
    if (!card)
        return nullptr;
    // The generated name is stored in the card before the node is made, so screenPanelOfCard later
    // finds it on the card itself.
    if (card->PanelName.isEmpty())
        card->PanelName = m_project.NextPanelName(QStringLiteral("pnCard"));
    return AddCardNode(card->Name, 1, card->PanelName, card->ScreenWidth, card->ScreenHeight);
}

QTreeWidgetItem *TObjectController::NewCard()
{
    // Falls back to a fixed name when the language has no text for the new card.
    QString name = LangText(TextKind::Messages, QStringLiteral("object_card"));
    if (name.isEmpty())
        name = QStringLiteral("card");
    return AddCardNode(name, 0, QString(), TProject::NewCardScreenWidth, TProject::NewCardScreenHeight);
}

void TObjectController::SetCardImage(const QString &cardName, int image)
{
    m_tree->SetCardImage(cardName, image);
}

void TObjectController::SetAllCardImages(int image)
{
    m_tree->SetAllCardImages(image);
}

// --- adding and deleting ---

TObjectHistoryHooks TObjectController::historyHooks()
{
    // Gives object undo commands the flag the Removing handlers read to tell removals made by the
    // history from other removals, and a callback that emits cardModified.
    return {&m_historyRunning, [this](const QString &cardName) { emit cardModified(cardName); }};
}

void TObjectController::pushAdded(const TAddResult &result)
{
    // A page takes precedence over a region, and a region over a material; a result holding none
    // of them pushes nothing.
    TSelection object;
    if (result.page)
        object = TSelection::ForPage(result.page);
    else if (result.region)
        object = TSelection::ForRegion(result.region);
    else if (result.fodder)
        object = TSelection::ForFodder(result.fodder);
    else
        return;
    m_undo.push(new TObjectUndoCommand(m_project, TObjectUndoCommand::Added, object, historyHooks()));
}

QString TObjectController::AddPage()
{
    // With no screen shown and nothing selected there is no card to add to, so an empty string
    // comes back and nothing is done.
    if (m_screenPanel.isEmpty() && Selection().level == TSelection::None)
        return QString();
    const TAddResult result = m_project.AddPage(Selection());
    pushAdded(result);
    return result.error;
}

QString TObjectController::AddRegion()
{
    const TSelection s = Selection();
    QSize fallback;
    // The fallback size is the page's card bounds, or the page widget's size when the bounds are
    // unset. Example: bounds 0,0,128,64 give 128x64.
    if (s.level == TSelection::Page || s.level == TSelection::Region) {
        if (TCanvasPanel *page = m_canvas->Panel(m_pagePanel))
            fallback = page->CardBounds().isNull() ? page->size() : page->CardBounds().size();
    }
    const TAddResult result = m_project.AddRegion(s, fallback);
    pushAdded(result);
    return result.error;
}

QString TObjectController::AddFodder(int kind)
{
    // The node is captured before the model adds the material, so the node that was selected is
    // the one expanded.
    QTreeWidgetItem *selected = m_tree->currentItem();
    const TAddResult result = m_project.AddFodder(Selection(), kind);
    if (result.fodder) {
        if (selected)
            selected->setExpanded(true);
        // After a queue material is added, the flag stays false until the next region or material
        // selection recomputes it.
        if (kind == fkQueue)
            m_queueAllowed = false;
        pushAdded(result);
        emit cardModified(result.fodder->CardName);
    }
    return result.error;
}

bool TObjectController::DeleteSelected()
{
    // Without a model UI no confirmation can be asked, so nothing is deleted.
    if (!m_modelUi)
        return false;
    QTreeWidgetItem *item = m_tree->currentItem();
    const TSelection s = SelectionOf(item);
    bool done = false;
    switch (s.level) {
    case TSelection::Card:
        if (m_project.FindCard(s.cardName)) {
            // A real card is deleted by the project, which asks through the model UI. That path is
            // not undoable, and the removal notifications clear the history.
            done = m_project.DeleteCard(s.cardName, *m_modelUi);
        } else if (m_modelUi->AskYesNo(QStringLiteral("dlg_del_card"))) {
            // A card node without card object: only the node and its panels.
            m_project.ClearCard(s.cardName);
            m_canvas->DestroyPanel(ScreenPanelOf(item));
            m_tree->RemoveNode(item);
            done = true;
        }
        break;
    case TSelection::Page:
    case TSelection::Region:
    case TSelection::Material: {
        // The level's question, then a delete that can be undone.
        static const char *const questions[] = {"dlg_del_page", "dlg_del_area", "dlg_del_material"};
        // The index assumes Page, Region and Material follow one another in the level enum: Page
        // gives 0, Region 1 and Material 2.
        const QString question = QString::fromLatin1(questions[s.level - TSelection::Page]);
        if ((s.page || s.region || s.fodder) && m_modelUi->AskYesNo(question)) {
            m_undo.push(new TObjectUndoCommand(m_project, TObjectUndoCommand::Deleted, s, historyHooks()));
            done = true;
        }
        break;
    }
    default: break;
    }
    if (done)
        SelectNode(m_tree->currentItem());
    return done;
}

// --- moving ---

bool TObjectController::move(int delta)
{
    QTreeWidgetItem *item = m_tree->currentItem();
    const TSelection::Level level = TObjectTree::Level(item);
    if (level == TSelection::Material) {
        TFodder *fodder = TObjectTree::FodderOf(item);
        // The tree node moves only if the model accepted the move, so the two orders never part.
        if (!m_project.MoveFodder(fodder, delta))
            return false;
        m_tree->MoveNode(item, delta);
        m_curMaterial = m_project.IndexOfFodder(fodder);
        emit cardModified(fodder->CardName);
        return true;
    }
    if (level != TSelection::Card)
        return false;
    const int index = m_tree->indexOfTopLevelItem(item);
    QTreeWidgetItem *sibling = m_tree->topLevelItem(index + delta);
    if (!sibling)
        return false;
    const int a = m_project.Cards.IndexOfName(item->text(0));
    const int b = m_project.Cards.IndexOfName(sibling->text(0));
    // Taking Move(from, to), moving hi to lo shifts the old lo item to lo+1, and the second move
    // takes it to hi. With lo 1 and hi 4, A B C D E becomes A E B C D and then A E C D B. For
    // neighbours the second move does nothing.
    if (a >= 0 && b >= 0 && a != b) {
        // Exchange the two cards in the card list.
        const int lo = qMin(a, b);
        const int hi = qMax(a, b);
        m_project.Cards.Move(hi, lo);
        m_project.Cards.Move(lo + 1, hi);
    }
    m_tree->MoveNode(item, delta);
    m_tree->expandAll();
    // The card index is looked up again because the swap changed positions.
    m_curCard = m_project.Cards.IndexOfName(item->text(0));
    return true;
}

bool TObjectController::MoveUp()
{
    return move(-1);
}

bool TObjectController::MoveDown()
{
    return move(1);
}

// --- editing ---

void TObjectController::applyOutcome(const TEditOutcome &outcome)
{
    // An outcome that was not applied changes nothing on screen and marks no card.
    if (!outcome.applied)
        return;
    // Only the rows the edit rewrote are written again, not the whole grid.
    m_grid->RewriteRows(m_rows.Rows(), outcome.rewritten);
    if (outcome.renamed) {
        if (QTreeWidgetItem *node = m_tree->currentItem())
            node->setText(0, outcome.newName);
        if (m_rows.Level() == TSelection::Card)
            emit statusText(1, outcome.newName);
        // A renamed region also changes its canvas caption.
        if (m_rows.Level() == TSelection::Region && m_rows.Region()) {
            if (TCanvasPanel *panel = m_canvas->Panel(m_rows.Region()->PanelName))
                panel->SetCaption(outcome.newName);
        }
    }
    // The bounds are read back from the model after the edit, and the panel and a sizer on that
    // panel follow them.
    if (outcome.boundsChanged && m_rows.Region()) {
        TRegion *r = m_rows.Region();
        const QRect bounds(r->Left, r->Top, r->Width, r->Height);
        if (TCanvasPanel *panel = m_canvas->Panel(r->PanelName))
            m_canvas->PlaceRegion(panel, bounds);
        if (TSizerControl *sizer = m_canvas->Sizer(); sizer && sizer->TargetName() == r->PanelName)
            sizer->SetBounds(bounds);
    }
    if (outcome.previewChanged && m_rows.Fodder()) {
        UpdatePreview(m_rows.Fodder());
        if (TMaterialImage *image = m_canvas->ImageOf(m_rows.Fodder()->PanelName))
            image->PaintHandles();
    }
    // Any applied edit reports the card of the rows shown.
    const QString card = m_rows.CardName();
    if (!card.isEmpty())
        emit cardModified(card);
}

void TObjectController::onRowEdited(int row, const QString &text)
{
    // Edits raised while the controller itself rewrites rows, or with no rows shown, are ignored.
    if (m_guard || m_rows.IsEmpty())
        return;
    GuardScope guard(m_guard);
    const TSelection object = Selection();
    // The snapshot is taken before the edit. pushEdit compares it with the object afterwards and
    // pushes only real changes.
    const TEditSnapshot before = currentSnapshot();
    const TEditOutcome outcome = m_rows.Edit(row, text);
    applyOutcome(outcome);
    pushEdit(before);
    // Names are not among the snapshot fields, so a rename gets its own command after the field
    // edit.
    if (outcome.renamed)
        m_undo.push(new TRenameUndoCommand(object, outcome.oldName, outcome.newName,
                                           [this](const TSelection &o, const QString &name) {
                                               return renameTo(o, name);
                                           }));
}

QString TObjectController::renameTo(const TSelection &object, const QString &name)
{
    // The node is found again from the object, since the tree and selection may have changed since
    // the rename.
    QTreeWidgetItem *node = nullptr;
    switch (object.level) {
    case TSelection::Card: node = m_tree->CardNode(object.cardName); break;
    case TSelection::Page: node = m_tree->NodeOf(object.page); break;
    case TSelection::Region: node = m_tree->NodeOf(object.region); break;
    case TSelection::Material: node = m_tree->NodeOf(object.fodder); break;
    case TSelection::None: break;
    }
    if (!node)
        return QString();
    // The renamed object is shown, as when it was renamed.
    SelectNode(node);
    GuardScope guard(m_guard);
    // Row 1 is used as the name row at every level. The guard is taken after SelectNode, which
    // sets and restores its own.
    applyOutcome(m_rows.Edit(1, name));
    // Returns the name the row shows after the edit, not the name that was asked for.
    return m_rows.Rows().value(1).value;
}

TEditSnapshot TObjectController::currentSnapshot() const
{
    // Card rows give a None snapshot, so card field edits are not put on the undo stack.
    switch (m_rows.Level()) {
    case TSelection::Page: return TEditSnapshot::Of(m_rows.Page());
    case TSelection::Region: return TEditSnapshot::Of(m_rows.Region());
    case TSelection::Material: return TEditSnapshot::Of(m_rows.Fodder());
    default: return TEditSnapshot();
    }
}

void TObjectController::pushEdit(const TEditSnapshot &before, int gesture)
{
    if (before.kind == TEditSnapshot::None)
        return;
    // The after snapshot is read from the same live object, now that the edit is in.
    TEditSnapshot after = before;
    switch (before.kind) {
    case TEditSnapshot::Page: after = TEditSnapshot::Of(static_cast<TProgram *>(before.object)); break;
    case TEditSnapshot::Region: after = TEditSnapshot::Of(static_cast<TRegion *>(before.object)); break;
    case TEditSnapshot::Fodder: after = TEditSnapshot::Of(static_cast<TFodder *>(before.object)); break;
    case TEditSnapshot::None: break;
    }
    auto *command = new TEditUndoCommand(m_project, before, after,
                                         [this](const TEditSnapshot &s) { afterUndo(s); });
    // An edit that changed no snapshot field is dropped instead of pushed, so it neither adds a
    // step nor clears the redo history.
    if (command->Empty()) {
        delete command;
        return;
    }
    // A gesture of 0 leaves the command's id at -1, so it never merges.
    command->SetGesture(gesture);
    m_undo.push(command);
}

void TObjectController::afterUndo(const TEditSnapshot &s)
{
    // The guard stops grid signals from the refresh below from being taken as new edits.
    GuardScope guard(m_guard);
    QString card;
    if (s.kind == TEditSnapshot::Region) {
        auto *r = static_cast<TRegion *>(s.object);
        card = r->CardName;
        const QRect bounds(r->Left, r->Top, r->Width, r->Height);
        if (TCanvasPanel *panel = m_canvas->Panel(r->PanelName))
            m_canvas->PlaceRegion(panel, bounds);
        if (TSizerControl *sizer = m_canvas->Sizer(); sizer && sizer->TargetName() == r->PanelName)
            sizer->SetBounds(bounds);
    } else if (s.kind == TEditSnapshot::Fodder) {
        auto *f = static_cast<TFodder *>(s.object);
        card = f->CardName;
        UpdatePreview(f);
    } else if (s.kind == TEditSnapshot::Page) {
        card = static_cast<TProgram *>(s.object)->CardName;
    }
    // The rows are rebuilt only if they still show the object that was undone or redone. Otherwise
    // only the canvas and the card mark follow.
    const bool shown = (s.kind == TEditSnapshot::Page && m_rows.Page() == s.object
                        && m_rows.Level() == TSelection::Page)
                       || (s.kind == TEditSnapshot::Region && m_rows.Region() == s.object
                           && m_rows.Level() == TSelection::Region)
                       || (s.kind == TEditSnapshot::Fodder && m_rows.Fodder() == s.object);
    if (shown) {
        m_rows.Refresh();
        showRows();
    }
    m_project.MarkModified(card);
    emit cardModified(card);
}

void TObjectController::EditButton(int row)
{
    if (m_guard)
        return;
    const TSelection::Level level = m_rows.Level();
    if (level == TSelection::Page && m_rows.Page()) {
        TProgram *page = m_rows.Page();
        // On the page level, row 4 opens the weekday dialog and row 5 the play date dialog.
        if (row == 4) {
            TfrmPlayDate dialog(m_dialogParent);
            dialog.SetValue(m_rows.Rows().value(4).value);
            dialog.SetNote(m_rows.NoteText());
            if (RunPlayDate && RunPlayDate(dialog)) {
                GuardScope guard(m_guard);
                const TEditSnapshot before = currentSnapshot();
                // The dialog's weekday value and play span go through the rows, and pushEdit
                // records the change.
                applyOutcome(m_rows.SetPageWeekDays(dialog.Value(), dialog.PlaySpan() == 1));
                pushEdit(before);
            }
        } else if (row == 5) {
            DateTimeRequest request;
            request.withPosition = true;
            request.positions = m_rows.DatePositionTexts();
            request.note = m_rows.NoteText();
            // The current date is preset only for the before-date and after-date modes, with the
            // dialog position set to the mode plus one.
            if (page->DateMode == dmBeforeDate || page->DateMode == dmAfterDate) {
                request.value = page->PlayDate;
                request.position = page->DateMode + 1;
            }
            const DateTimeAnswer answer = RunDateTime ? RunDateTime(request) : DateTimeAnswer();
            if (answer.accepted) {
                GuardScope guard(m_guard);
                const TEditSnapshot before = currentSnapshot();
                applyOutcome(m_rows.SetPagePlayDate(answer.position, answer.value));
                pushEdit(before);
            }
        }
        return;
    }
    if (level != TSelection::Material || !m_rows.Fodder())
        return;
    TFodder *fodder = m_rows.Fodder();
    const QList<TPropertyRows::Field> fields = TPropertyRows::FodderFields(fodder->Kind);
    // Material rows are mapped to fields by kind, and rows outside that list do nothing.
    if (row < 0 || row >= fields.size())
        return;
    if (fields.at(row) == TPropertyRows::fCountTime) {
        DateTimeRequest request;
        request.value = m_rows.Rows().value(row).value;
        request.height = 220;
        const DateTimeAnswer answer = RunDateTime ? RunDateTime(request) : DateTimeAnswer();
        if (answer.accepted)
            m_grid->SetValue(row, answer.value);
    } else if (fields.at(row) == TPropertyRows::fAnimationFile) {
        const QString file = AskGifFile ? AskGifFile(fodder->Content) : QString();
        // Cancelling keeps the file the material has.
        if (!file.isEmpty())
            m_grid->SetValue(row, file);
    }
}

void TObjectController::OpenEditor(TFodder *fodder)
{
    if (!fodder)
        return;
    switch (fodder->Kind) {
    case fkAnimation: {
        // Animations have no editor of their own; choosing a new GIF file is their edit.
        const QString file = AskGifFile ? AskGifFile(fodder->Content) : QString();
        if (file.isEmpty())
            return; // cancelled: the material keeps its file
        const TEditSnapshot before = TEditSnapshot::Of(fodder);
        // The change goes through the project's Update call on a copy, with the snapshot taken
        // before it, so it can be undone.
        TFodder edited = *fodder;
        edited.Content = file;
        m_project.UpdateFodder(fodder, edited);
        pushEdit(before);
        if (m_rows.Fodder() == fodder) {
            GuardScope guard(m_guard);
            m_rows.Refresh();
            showRows();
        }
        UpdatePreview(fodder);
        emit cardModified(fodder->CardName);
        return;
    }
    case fkSingleText:
    case fkMultiText: {
        const TRegion *region = m_project.RegionOfFodder(fodder);
        if (RunTextEditor)
            applyMaterialEdit(fodder, RunTextEditor(*fodder, region ? region->Width : 256));
        return;
    }
    case fkInnerCode:
        if (RunInnerEditor)
            applyMaterialEdit(fodder, RunInnerEditor(*fodder));
        return;
    case fkTable: {
        const TRegion *region = m_project.RegionOfFodder(fodder);
        // The table editor gets the region's size, or 64x32 when the material has no region.
        const QSize size = region ? QSize(region->Width, region->Height) : QSize(64, 32);
        if (RunTableEditor)
            applyTableEdit(fodder, RunTableEditor(*fodder, size, m_project.ProgramFolderPath() + QStringLiteral("tblFiles")));
        return;
    }
    case fkRemoteText:
        emit editorRequested(fodder);
        return;
    default:
        return;
    }
}

// The editor's values go into the material as one undoable step.
void TObjectController::applyMaterialEdit(TFodder *fodder, const TMaterialEdit &edit)
{
    // The snapshot comes first. If nothing differs, the model is left alone and pushEdit drops the
    // empty command.
    const TEditSnapshot before = TEditSnapshot::Of(fodder);
    TFodder edited = *fodder;
    edited.Content = edit.Content;
    edited.RowSpan = edit.RowSpan;
    edited.VerAlign = edit.VerAlign;
    edited.YAxisPos = edit.YAxisPos;
    const bool changed = edited.Content != fodder->Content || edited.RowSpan != fodder->RowSpan
                         || edited.VerAlign != fodder->VerAlign || edited.YAxisPos != fodder->YAxisPos;
    if (changed)
        m_project.UpdateFodder(fodder, edited);
    pushEdit(before);
    // The card is still marked when the editor reports Modified, even if none of the four fields
    // changed.
    afterMaterialChange(fodder, changed, edit.Modified);
}

// The table editor's values and pictures go into the material as one
// undoable step; the card is marked as changed.
void TObjectController::applyTableEdit(TFodder *fodder, const TTableEdit &edit)
{
    const TEditSnapshot before = TEditSnapshot::Of(fodder);
    TFodder edited = *fodder;
    edited.LineColor = edit.LineColor;
    edited.LineWidth = edit.LineWidth;
    edited.DisplayMode = edit.DisplayMode;
    edited.StayTime = edit.StayTime;
    // An empty picture list from the editor keeps the material's current files.
    if (!edit.PictureFiles.isEmpty())
        edited.SetFileNames(edit.PictureFiles);
    const bool changed = edited.LineColor != fodder->LineColor || edited.LineWidth != fodder->LineWidth
                         || edited.DisplayMode != fodder->DisplayMode || edited.StayTime != fodder->StayTime
                         || edited.PictureFiles != fodder->PictureFiles;
    if (changed)
        m_project.UpdateFodder(fodder, edited);
    pushEdit(before);
    // The pictures are rewritten in place, so the canvas and the card
    // need them again even when the names stayed the same.
    afterMaterialChange(fodder, changed, true);
}

void TObjectController::afterMaterialChange(TFodder *fodder, bool changed, bool modified)
{
    // Marking and reporting the card happen only on a change or a reported modification, but the
    // rows and preview are refreshed either way.
    if (changed || modified) {
        m_project.MarkModified(fodder->CardName);
        emit cardModified(fodder->CardName);
    }
    if (m_rows.Fodder() == fodder) {
        GuardScope guard(m_guard);
        m_rows.Refresh();
        showRows();
    }
    UpdatePreview(fodder);
}

// --- canvas ---

void TObjectController::onRegionPressed(const QString &panelName)
{
    // Grips are cleared before the lookup, so a press on an unknown panel still removes them.
    clearHandles();
    TRegion *region = m_project.FindRegionByPanel(panelName);
    if (!region)
        return;
    SelectRegion(region);
}

void TObjectController::onMaterialPressed(const QString &panelName)
{
    clearHandles();
    TFodder *fodder = m_project.FindFodderByPanel(panelName);
    if (!fodder)
        return;
    SelectFodder(fodder);
    // After selecting, a status message is sent with the language's text.
    emit statusText(4, LangText(TextKind::Messages, QStringLiteral("warn_material_layer_drag")));
}

void TObjectController::onMaterialDoubleClicked(const QString &panelName)
{
    OpenEditor(m_project.FindFodderByPanel(panelName));
}

void TObjectController::onSizerReported(int mode, const QString &regionPanel, const QRect &bounds)
{
    TRegion *region = m_project.FindRegionByPanel(regionPanel);
    if (!region)
        return;
    // In create mode the sizer has only attached to a region. The selection and rows follow it,
    // the model is not touched, and rows 2 to 5 are the bounds rows rewritten.
    if (mode == TSizerControl::CreateMode) {
        m_regionPanel = regionPanel;
        m_curRegion = m_project.IndexOfRegion(region);
        if (QTreeWidgetItem *node = m_tree->NodeOf(region); node && m_tree->currentItem() != node)
            setCurrentNode(node);
        if (m_rows.Level() == TSelection::Region && m_rows.Region() == region) {
            GuardScope guard(m_guard);
            m_rows.Refresh();
            m_grid->RewriteRows(m_rows.Rows(), {2, 3, 4, 5});
        }
        return;
    }
    const bool changed = region->Left != bounds.left() || region->Top != bounds.top()
                         || region->Width != bounds.width() || region->Height != bounds.height();
    // The snapshot is taken before UpdateRegion, so undo returns to the bounds before this report.
    const TEditSnapshot before = TEditSnapshot::Of(region);
    if (changed) {
        TRegion edited = *region;
        edited.SetBounds(bounds);
        m_project.UpdateRegion(region, edited);
    }
    // The panel is placed even when nothing changed, so it snaps to the reported bounds.
    if (TCanvasPanel *panel = m_canvas->Panel(regionPanel))
        m_canvas->PlaceRegion(panel, bounds);
    if (m_rows.Level() == TSelection::Region && m_rows.Region() == region) {
        GuardScope guard(m_guard);
        m_rows.Refresh();
        m_grid->RewriteRows(m_rows.Rows(), {2, 3, 4, 5});
    }
    if (changed) {
        // The sizer's gesture number lets every report of one drag merge into a single undo step.
        pushEdit(before, m_canvas->Sizer() ? m_canvas->Sizer()->Gesture() : 0);
        emit cardModified(region->CardName);
    }
}

// --- model notifications ---

void TObjectController::addPageViews(TProgram *page)
{
    QTreeWidgetItem *cardNode = m_tree->CardNode(page->CardName);
    if (!cardNode)
        return;
    // A page without a screen panel name takes its card node's.
    if (page->ScreenPanelName.isEmpty())
        page->ScreenPanelName = ScreenPanelOf(cardNode);
    QTreeWidgetItem *node = m_tree->AddPageNode(cardNode, page);
    node->setText(0, page->PageName);
    // A new page comes to the front.
    showPage(page);
}

namespace {

// Objects made by the file reader or the model learn their panels' names
// from their owner.
void inheritPanelNames(TRegion *region, const TProgram *page)
{
    // Only empty names are filled, so names already read from a file are kept. A material takes
    // its page and screen names from its region, so the region must inherit first.
    if (region->PagePanelName.isEmpty())
        region->PagePanelName = page->PanelName;
    if (region->ScreenPanelName.isEmpty())
        region->ScreenPanelName = page->ScreenPanelName;
}

void inheritPanelNames(TFodder *fodder, const TRegion *region)
{
    if (fodder->RegionPanelName.isEmpty())
        fodder->RegionPanelName = region->PanelName;
    if (fodder->PagePanelName.isEmpty())
        fodder->PagePanelName = region->PagePanelName;
    if (fodder->ScreenPanelName.isEmpty())
        fodder->ScreenPanelName = region->ScreenPanelName;
}

} // namespace

void TObjectController::addRegionViews(TRegion *region)
{
    TProgram *page = m_project.PageOfRegion(region);
    QTreeWidgetItem *pageNode = m_tree->NodeOf(page);
    if (!pageNode)
        return;
    // The names are inherited before the panel is built, because addRegionPanel places the panel
    // by PagePanelName.
    inheritPanelNames(region, page);
    addRegionPanel(region);
    QTreeWidgetItem *node = m_tree->AddRegionNode(pageNode, region);
    node->setText(0, region->RegionName);
}

void TObjectController::addFodderViews(TFodder *fodder)
{
    TRegion *region = m_project.RegionOfFodder(fodder);
    QTreeWidgetItem *regionNode = m_tree->NodeOf(region);
    if (!regionNode)
        return;
    inheritPanelNames(fodder, region);
    addMaterialPanel(fodder);
    // The node is inserted at the material's place in its region's list, so the tree shows play
    // order.
    const int index = int(m_project.FoddersOfRegion(region).indexOf(fodder));
    QTreeWidgetItem *node = m_tree->InsertFodderNode(regionNode, index, fodder);
    node->setText(0, fodder->FodderName);
}

void TObjectController::addRegionPanel(TRegion *region)
{
    // Nothing when its page is not the one shown.
    const QString area = LangText(TextKind::Messages, QStringLiteral("object_area"));
    // The colour is chosen from the number found in the region's name, read with the language's
    // word for area.
    const QColor colour = RegionColourOfNumber(RegionNumberOfName(region->RegionName, area));
    m_canvas->CreateRegionPanel(region->PagePanelName, region->PanelName,
                                QRect(region->Left, region->Top, region->Width, region->Height),
                                region->RegionName, colour);
}

void TObjectController::addMaterialPanel(TFodder *fodder)
{
    // Without a region panel (the page is not built) nothing is made; buildPagePanels makes the
    // panel when the page is shown.
    if (!m_canvas->Panel(fodder->RegionPanelName))
        return;
    // Each image widget gets a fresh name from the project's generator.
    const QString imageName = m_project.NextPanelName(QStringLiteral("img"));
    m_canvas->CreateMaterialPanel(fodder->RegionPanelName, fodder->PanelName, imageName);
    UpdatePreview(fodder);
}

void TObjectController::showPage(TProgram *page)
{
    if (!page)
        return;
    // Page panels are built lazily, the first time the page is shown.
    if (!m_canvas->Panel(page->PanelName))
        buildPagePanels(page);
    m_canvas->ShowPage(page->PanelName);
}

void TObjectController::buildPagePanels(TProgram *page)
{
    TCanvasPanel *screen = m_canvas->Panel(page->ScreenPanelName);
    if (!screen)
        return;
    // Every other page panel on this screen is destroyed, so only one page's panels exist per
    // screen at a time.
    const auto shown = screen->findChildren<TCanvasPanel *>(QString(), Qt::FindDirectChildrenOnly);
    for (TCanvasPanel *other : shown) {
        if (other->PanelKind() == TCanvasPanel::PagePanel && !other->Name().isEmpty())
            m_canvas->DestroyPanel(other->Name());
    }
    // Built hidden and shown by the caller: widgets made inside a hidden
    // panel post no events, which keeps a large page linear to build.
    m_canvas->CreatePagePanel(page->ScreenPanelName, page->PanelName)->hide();
    const QList<TRegion *> regions = m_project.RegionsOfPage(page);
    if (regions.isEmpty())
        return;
    // One pass over the materials, in play order within each region.
    QHash<QString, QList<TFodder *>> byRegion;
    // The map is seeded with this page's region UIDs, so materials of other regions find no entry
    // and are skipped, as are text page materials.
    for (TRegion *region : regions)
        byRegion.insert(region->RegionUID, {});
    for (const auto &f : m_project.Fodders) {
        if (f->CardName != page->CardName || !f->TextPageUID.isEmpty())
            continue;
        if (auto it = byRegion.find(f->RegionUID); it != byRegion.end())
            it->append(f.get());
    }
    for (TRegion *region : regions) {
        addRegionPanel(region);
        const QList<TFodder *> fodders = byRegion.value(region->RegionUID);
        for (TFodder *fodder : fodders)
            addMaterialPanel(fodder);
        // Each material covers its region: only the front one is shown.
        for (qsizetype i = 0; i + 1 < fodders.size(); ++i)
            if (TCanvasPanel *panel = m_canvas->Panel(fodders.at(i)->PanelName))
                panel->hide();
    }
}

void TObjectController::PageAdded(TProgram *page)
{
    addPageViews(page);
    // A new page or region becomes the selection, whoever added it.
    SelectPage(page);
    if (m_next)
        m_next->PageAdded(page);
}

void TObjectController::RegionAdded(TRegion *region)
{
    addRegionViews(region);
    SelectRegion(region);
    if (m_next)
        m_next->RegionAdded(region);
}

void TObjectController::FodderAdded(TFodder *fodder)
{
    // A new material gets its node and panel but does not change the selection.
    addFodderViews(fodder);
    if (m_next)
        m_next->FodderAdded(fodder);
}

void TObjectController::ObjectsRestored(const QList<TProgram *> &pages, const QList<TRegion *> &regions,
                                        const QList<TFodder *> &fodders)
{
    // The restored object gets its node at its place; what it holds comes
    // in list order under the new nodes.
    TProgram *front = nullptr;
    QHash<QString, QTreeWidgetItem *> pageNodes;
    // Restored pages are put at their own place in their card's list, and their nodes are kept by
    // UID for the regions below.
    for (TProgram *page : pages) {
        QTreeWidgetItem *cardNode = m_tree->CardNode(page->CardName);
        if (!cardNode)
            continue;
        const int index = int(m_project.PagesOfCard(page->CardName).indexOf(page));
        QTreeWidgetItem *node = m_tree->AddPageNode(cardNode, page, index);
        node->setText(0, page->PageName);
        pageNodes.insert(page->PageUID, node);
        front = page;
    }
    QHash<QString, QTreeWidgetItem *> regionNodes;
    for (TRegion *region : regions) {
        QTreeWidgetItem *pageNode = pageNodes.value(region->PageUID);
        int index = -1;
        // A region whose page was not restored goes into the existing page node at its list
        // position; regions of restored pages are appended (index -1).
        if (!pageNode) {
            TProgram *page = m_project.PageOfRegion(region);
            pageNode = m_tree->NodeOf(page);
            index = int(m_project.RegionsOfPage(page).indexOf(region));
            front = page;
        }
        if (!pageNode)
            continue;
        QTreeWidgetItem *node = m_tree->AddRegionNode(pageNode, region, index);
        node->setText(0, region->RegionName);
        regionNodes.insert(region->RegionUID, node);
    }
    for (TFodder *fodder : fodders) {
        QTreeWidgetItem *regionNode = regionNodes.value(fodder->RegionUID);
        int index = -1;
        if (!regionNode) {
            TRegion *region = m_project.RegionOfFodder(fodder);
            regionNode = m_tree->NodeOf(region);
            index = int(m_project.FoddersOfRegion(region).indexOf(fodder));
            front = m_project.PageOfRegion(region);
        }
        if (!regionNode)
            continue;
        // Materials follow the same rule, using the nodes of restored regions when there are any.
        QTreeWidgetItem *node = m_tree->InsertFodderNode(regionNode, index, fodder);
        node->setText(0, fodder->FodderName);
    }
    // Their page comes to the front, built afresh so that the panels stack
    // in list order.
    if (front) {
        // The page of the last object placed is destroyed and rebuilt, so its panels stack in list
        // order with the restored ones.
        m_canvas->DestroyPanel(front->PanelName);
        showPage(front);
    }
    // The first restored page is selected, otherwise the first region, otherwise the first
    // material.
    if (!pages.isEmpty())
        SelectPage(pages.first());
    else if (!regions.isEmpty())
        SelectRegion(regions.first());
    else if (!fodders.isEmpty())
        SelectFodder(fodders.first());
    if (m_next)
        m_next->ObjectsRestored(pages, regions, fodders);
}

void TObjectController::reselectLater()
{
    // The model is still removing; once it is done, the grid and the canvas
    // follow the node the tree shows, unless they show it already.
    QMetaObject::invokeMethod(this, [this] {
        // The queued call runs after the removal has finished. It does nothing while the
        // controller is in one of its own guarded steps, and it reselects only when the rows do
        // not already show the tree's node.
        if (!m_tree || m_guard)
            return;
        QTreeWidgetItem *item = m_tree->currentItem();
        const TSelection s = SelectionOf(item);
        const bool shown = s.level == m_rows.Level()
                           && (s.level == TSelection::None
                               || (s.level == TSelection::Card && s.cardName == m_rows.CardName())
                               || (s.level == TSelection::Page && s.page == m_rows.Page())
                               || (s.level == TSelection::Region && s.region == m_rows.Region())
                               || (s.level == TSelection::Material && s.fodder == m_rows.Fodder()));
        // Nothing left to select: the window still hears of it, so that its
        // commands follow the empty selection.
        if (!shown || !item)
            SelectNode(item);
    }, Qt::QueuedConnection);
}

void TObjectController::PageRemoving(TProgram *page)
{
    // A removal the history does not hold ends it.
    if (!m_historyRunning)
        m_undo.clear();
    reselectLater();
    // Rows of the page being removed are cleared now, before the page object goes.
    if (m_rows.Page() == page)
        m_rows.Clear(), m_grid->ClearRows();
    // The panel is destroyed first, then the node, and only then is the next observer told.
    m_canvas->DestroyPanel(page->PanelName);
    m_tree->RemoveNode(m_tree->NodeOf(page));
    if (m_next)
        m_next->PageRemoving(page);
}

void TObjectController::RegionRemoving(TRegion *region)
{
    // A removal the history does not hold ends it.
    if (!m_historyRunning)
        m_undo.clear();
    reselectLater();
    if (m_rows.Region() == region)
        m_rows.Clear(), m_grid->ClearRows();
    m_canvas->DestroyPanel(region->PanelName);
    m_tree->RemoveNode(m_tree->NodeOf(region));
    if (m_next)
        m_next->RegionRemoving(region);
}

void TObjectController::FodderRemoving(TFodder *fodder)
{
    // A removal the history does not hold ends it.
    if (!m_historyRunning)
        m_undo.clear();
    reselectLater();
    if (m_rows.Fodder() == fodder)
        m_rows.Clear(), m_grid->ClearRows();
    // The picture list lets go of the material before it is removed.
    if (m_bmpList && m_bmpList->Material() == fodder)
        m_bmpList->SetMaterial(nullptr, nullptr);
    m_canvas->DestroyPanel(fodder->PanelName);
    m_tree->RemoveNode(m_tree->NodeOf(fodder));
    if (m_next)
        m_next->FodderRemoving(fodder);
}

void TObjectController::dropRowsOf(const QString &cardName)
{
    // The card's objects may be gone already: only names are compared. The
    // picture list always edits the material whose rows are shown.
    if (!m_rows.IsEmpty() && m_rows.CardName() == cardName && m_rows.Level() != TSelection::Card) {
        // The rows are dropped only if they show an object inside that card; the card's own rows
        // are kept.
        m_rows.Clear();
        m_grid->ClearRows();
        if (m_bmpList) {
            m_bmpList->SetMaterial(nullptr, nullptr);
            m_bmpList->hide();
        }
    }
}

void TObjectController::CardRemoving(const QString &cardName, TFIXModem *card)
{
    // Removing a card always empties the undo history.
    m_undo.clear();
    reselectLater();
    if (!m_rows.IsEmpty() && m_rows.CardName() == cardName)
        m_rows.Clear(), m_grid->ClearRows();
    dropRowsOf(cardName);
    QTreeWidgetItem *node = m_tree->CardNode(cardName);
    // The card's own panel name is preferred over the one stored on the node.
    const QString panel = card && !card->PanelName.isEmpty() ? card->PanelName : ScreenPanelOf(node);
    m_canvas->DestroyPanel(panel);
    m_tree->RemoveNode(node);
    if (m_next)
        m_next->CardRemoving(cardName, card);
}

void TObjectController::CardCleared(const QString &cardName)
{
    reselectLater();
    m_undo.clear();
    dropRowsOf(cardName);
    QTreeWidgetItem *node = m_tree->CardNode(cardName);
    if (node) {
        // If the selection sat inside the card, the card node itself is made current before the
        // children go.
        const bool wasInside = m_tree->currentItem() && m_tree->currentItem() != node
                               && TObjectTree::Level(m_tree->currentItem()) > TSelection::Card;
        m_tree->RemoveChildren(node);
        if (wasInside)
            setCurrentNode(node);
        if (TCanvasPanel *screen = m_canvas->Panel(ScreenPanelOf(node))) {
            // Every direct child of the screen panel is destroyed; the pages are rebuilt on demand
            // by showPage.
            for (auto *page : screen->findChildren<TCanvasPanel *>(QString(), Qt::FindDirectChildrenOnly))
                m_canvas->DestroyPanel(page->Name());
        }
    }
    if (m_next)
        m_next->CardCleared(cardName);
}

void TObjectController::CardLoaded(const QString &cardName)
{
    // Loading a card empties the undo history.
    m_undo.clear();
    QTreeWidgetItem *cardNode = m_tree->CardNode(cardName);
    if (!cardNode) {
        if (m_next)
            m_next->CardLoaded(cardName);
        return;
    }
    // The nodes of every object in one pass over each list, so that a large
    // playbill loads in time linear in its size; the panels only for the
    // page in front (the last one, as when they are added one by one).
    const QString screenPanel = ScreenPanelOf(cardNode);
    QHash<QString, QTreeWidgetItem *> pageNodes;
    TProgram *last = nullptr;
    for (const auto &p : m_project.Pages) {
        TProgram *page = p.get();
        // Remote pages get no nodes.
        if (page->RemotePage != 0 || page->CardName != cardName)
            continue;
        if (page->ScreenPanelName.isEmpty())
            page->ScreenPanelName = screenPanel;
        QTreeWidgetItem *node = m_tree->AddPageNode(cardNode, page);
        node->setText(0, page->PageName);
        pageNodes.insert(page->PageUID, node);
        last = page;
    }
    QHash<QString, QTreeWidgetItem *> regionNodes;
    for (const auto &r : m_project.Regions) {
        TRegion *region = r.get();
        // Regions marked as not in the tree get no nodes, and neither do regions whose page has no
        // node.
        if (!region->InTree || region->CardName != cardName)
            continue;
        QTreeWidgetItem *pageNode = pageNodes.value(region->PageUID);
        if (!pageNode)
            continue;
        inheritPanelNames(region, TObjectTree::PageOf(pageNode));
        QTreeWidgetItem *node = m_tree->AddRegionNode(pageNode, region);
        node->setText(0, region->RegionName);
        regionNodes.insert(region->RegionUID, node);
    }
    for (const auto &f : m_project.Fodders) {
        TFodder *fodder = f.get();
        if (fodder->CardName != cardName || !fodder->TextPageUID.isEmpty())
            continue;
        QTreeWidgetItem *regionNode = regionNodes.value(fodder->RegionUID);
        if (!regionNode)
            continue;
        inheritPanelNames(fodder, TObjectTree::RegionOf(regionNode));
        // Materials are appended in list order, so each region shows them in play order.
        QTreeWidgetItem *node = m_tree->InsertFodderNode(regionNode, regionNode->childCount(), fodder);
        node->setText(0, fodder->FodderName);
    }
    // Only the last page gets its panels, and a card with no pages builds nothing, since showPage
    // returns on null.
    showPage(last);
    cardNode->setExpanded(true);
    if (m_next)
        m_next->CardLoaded(cardName);
}

void TObjectController::AllCleared()
{
    m_undo.clear();
    m_rows.Clear();
    m_grid->ClearRows();
    if (m_bmpList)
        m_bmpList->SetMaterial(nullptr, nullptr);
    m_canvas->RemoveSizer();
    // Screen panels are destroyed from the last card node to the first, before the nodes
    // themselves are removed.
    for (int i = m_tree->topLevelItemCount() - 1; i >= 0; --i)
        m_canvas->DestroyPanel(ScreenPanelOf(m_tree->topLevelItem(i)));
    m_tree->RemoveAll();
    // All indices and panel names are reset, since no card is left to select.
    m_curCard = m_curPage = m_curRegion = m_curMaterial = -1;
    m_screenPanel = m_pagePanel = m_regionPanel = m_materialPanel = QString();
    if (m_next)
        m_next->AllCleared();
}

void TObjectController::CardResized(TFIXModem *card)
{
    // A null card only passes the notice on.
    if (card)
        m_canvas->ResizeScreenPanel(card->PanelName, card->ScreenWidth, card->ScreenHeight);
    if (m_next)
        m_next->CardResized(card);
}

void TObjectController::Renamed(TSelection::Level level, const QString &oldName,
                                const QString &newName)
{
    // The tree and rows are renamed in applyOutcome, so this only passes the notice on.
    if (m_next)
        m_next->Renamed(level, oldName, newName);
}
