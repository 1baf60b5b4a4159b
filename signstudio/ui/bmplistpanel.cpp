/*
 * Edits the ordered picture list of one picture-group material. A folder list and a file list
 * browse the disk; the buttons turn selected or all listed files, or files from a dialog, into
 * full paths for AddFiles and InsertFiles. Each change copies the material's PictureFiles, edits
 * the copy and writes it back through commitFiles, via the project when one is set. The tree view
 * mirrors PictureFiles row for row and is renumbered after each change. Clicking a row, or adding
 * or inserting a file, shows that picture in the attached material image.
 */
#include "signstudio/ui/bmplistpanel.h"

#include "signstudio/model/project.h"

#include "signstudio/lang/langtext.h"
#include "signstudio/model/fodder.h"
#include "signstudio/ui/canvaspanel.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QStringList kPictureMasks = {QStringLiteral("*.bmp"), QStringLiteral("*.png"),
                                   QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")};

// Looks the key up in the current language for the given kind and falls back to the built-in
// English text when the lookup is empty.
QString textOr(int kind, const char *key, const char *fallback)
{
    const QString t = LangText(kind, QLatin1String(key));
    return t.isEmpty() ? QLatin1String(fallback) : t;
}
} // namespace

TBmpListPanel::TBmpListPanel(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnBmpList"));
    auto *layout = new QHBoxLayout(this);

    auto *dirBox = new QGroupBox(this);
    dirBox->setObjectName(QStringLiteral("gbDirPath"));
    auto *dirLayout = new QVBoxLayout(dirBox);
    m_cmbDri = new QComboBox(dirBox);
    m_cmbDri->setObjectName(QStringLiteral("cmbDri"));
    m_cmbDri->addItem(QDir::rootPath(), QDir::rootPath());
    m_cmbDri->addItem(QDir::homePath(), QDir::homePath());
    m_lbDir = new QListWidget(dirBox);
    m_lbDir->setObjectName(QStringLiteral("lbDir"));
    dirLayout->addWidget(m_cmbDri);
    dirLayout->addWidget(m_lbDir);
    layout->addWidget(dirBox);

    auto *fileBox = new QGroupBox(this);
    fileBox->setObjectName(QStringLiteral("gbDirFile"));
    auto *fileLayout = new QVBoxLayout(fileBox);
    m_lbFileList = new QListWidget(fileBox);
    m_lbFileList->setObjectName(QStringLiteral("lbFileList"));
    m_lbFileList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    fileLayout->addWidget(m_lbFileList);
    layout->addWidget(fileBox);

    auto *options = new QGroupBox(this);
    options->setObjectName(QStringLiteral("gbOptions"));
    auto *optLayout = new QVBoxLayout(options);
    // Buttons are found again only by these object names through button(), so the names must match
    // those in the connects below and in ApplyTexts.
    const char *names[] = {"bBtnBrowse", "bBtnAddSel", "bBtnAllAdd", "bBtnInsert", "bBtnDel", "bBtnClear"};
    for (const char *n : names) {
        auto *b = new QPushButton(options);
        b->setObjectName(QLatin1String(n));
        optLayout->addWidget(b);
    }
    optLayout->addStretch();
    layout->addWidget(options);

    auto *listBox = new QGroupBox(this);
    listBox->setObjectName(QStringLiteral("gbImageFileList"));
    auto *listLayout = new QVBoxLayout(listBox);
    m_lvBmpList = new QTreeWidget(listBox);
    m_lvBmpList->setObjectName(QStringLiteral("lvBmpList"));
    m_lvBmpList->setColumnCount(2);
    m_lvBmpList->setRootIsDecorated(false);
    m_lvBmpList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lvBmpList->setStyleSheet(QStringLiteral(
        "QTreeWidget::item:selected { color: white; background: palette(highlight); }"));
    listLayout->addWidget(m_lvBmpList);
    layout->addWidget(listBox, 1);

    connect(button(QStringLiteral("bBtnAddSel")), &QPushButton::clicked, this,
            &TBmpListPanel::bBtnAddSelClick);
    connect(button(QStringLiteral("bBtnAllAdd")), &QPushButton::clicked, this,
            &TBmpListPanel::bBtnAllAddClick);
    connect(button(QStringLiteral("bBtnInsert")), &QPushButton::clicked, this,
            &TBmpListPanel::bBtnInsertClick);
    connect(button(QStringLiteral("bBtnDel")), &QPushButton::clicked, this,
            &TBmpListPanel::bBtnDelClick);
    connect(button(QStringLiteral("bBtnClear")), &QPushButton::clicked, this,
            &TBmpListPanel::bBtnClearClick);
    connect(button(QStringLiteral("bBtnBrowse")), &QPushButton::clicked, this,
            &TBmpListPanel::bBtnBrowseClick);
    // Activated: a double click or Return, as the platform has it.
    connect(m_lbFileList, &QListWidget::itemActivated, this, &TBmpListPanel::bBtnAddSelClick);
    connect(m_cmbDri, &QComboBox::activated, this,
            [this](int i) { SetFolder(m_cmbDri->itemData(i).toString()); });
    connect(m_lbDir, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        SetFolder(QDir(m_folder).absoluteFilePath(item->text()));
    });
    connect(m_lvBmpList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { showFile(item->text(1)); });

    // Defaults for the two seams; a caller or test may replace them after construction.
    ShowMessage = [this](const QString &text) { QMessageBox::information(this, QString(), text); };
    ChooseFiles = [this](const QString &folder) {
        // The dialog title is the Browse button's caption, so ApplyTexts must run before the
        // dialog first opens.
        return QFileDialog::getOpenFileNames(this, button(QStringLiteral("bBtnBrowse"))->text(), folder,
                                             QStringLiteral("*.bmp *.png *.jpg *.jpeg"));
    };
    ApplyTexts();
    SetFolder(QDir::homePath());
}

QPushButton *TBmpListPanel::button(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

void TBmpListPanel::ApplyTexts()
{
    const QList<QPair<const char *, const char *>> captions = {
        {"gbDirPath", "Path"},          {"gbDirFile", "Files"},         {"bBtnBrowse", "Browse..."},
        {"gbOptions", "Options"},       {"bBtnAddSel", "Add selected"},
        {"bBtnAllAdd", "Add all"},      {"bBtnInsert", "Insert"},
        {"gbImageFileList", "Pictures"}, {"bBtnDel", "Delete selected"},
        {"bBtnClear", "Delete all"}};
    // Each key names either a button or a group box; buttons are tried first, and a key that
    // matches neither is skipped.
    for (const auto &c : captions) {
        const QString text = textOr(4, c.first, c.second);
        if (auto *b = findChild<QPushButton *>(QLatin1String(c.first)))
            b->setText(text);
        else if (auto *g = findChild<QGroupBox *>(QLatin1String(c.first)))
            g->setTitle(text);
    }
    m_lvBmpList->setHeaderLabels({textOr(4, "colOrderNum", "No."), textOr(4, "colFile", "File")});
}

void TBmpListPanel::SetFolder(const QString &folder)
{
    QDir dir(folder);
    // A missing folder leaves the current folder and both lists as they were.
    if (!dir.exists())
        return;
    m_folder = dir.absolutePath();
    m_lbDir->clear();
    // Every folder except the root gets a ".." entry; activating it resolves to the parent, and
    // the path is stored absolute again.
    if (!dir.isRoot())
        m_lbDir->addItem(QStringLiteral(".."));
    m_lbDir->addItems(dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase));
    m_lbFileList->clear();
    // Only files matching kPictureMasks are listed, sorted by name without regard to case.
    m_lbFileList->addItems(dir.entryList(kPictureMasks, QDir::Files, QDir::Name | QDir::IgnoreCase));
}

QStringList TBmpListPanel::SelectedFilePaths() const
{
    QStringList out;
    const QDir dir(m_folder);
    // The paths come out in list order, not in the order the rows were selected.
    for (int i = 0; i < m_lbFileList->count(); ++i) {
        if (m_lbFileList->item(i)->isSelected())
            out << dir.absoluteFilePath(m_lbFileList->item(i)->text());
    }
    return out;
}

QStringList TBmpListPanel::AllFilePaths() const
{
    QStringList out;
    const QDir dir(m_folder);
    for (int i = 0; i < m_lbFileList->count(); ++i)
        out << dir.absoluteFilePath(m_lbFileList->item(i)->text());
    return out;
}

void TBmpListPanel::SetMaterial(TFodder *fodder, TMaterialImage *image)
{
    m_fodder = fodder;
    m_image = image;
    refill();
}

void TBmpListPanel::refill()
{
    m_lvBmpList->clear();
    if (!m_fodder)
        return;
    for (const TFileInfo &f : m_fodder->PictureFiles)
        m_lvBmpList->addTopLevelItem(new QTreeWidgetItem({QString(), f.FileName}));
    renumber();
}

// Callers must check m_fodder first. Without a project the material's list is overwritten in
// place; with one, an edited copy goes to UpdateFodder together with the original pointer.
void TBmpListPanel::commitFiles(const QList<TFileInfo> &files)
{
    if (!m_project) {
        m_fodder->PictureFiles = files;
        return;
    }
    TFodder edited = *m_fodder;
    edited.PictureFiles = files;
    m_project->UpdateFodder(m_fodder, edited);
}

void TBmpListPanel::renumber()
{
    for (int i = 0; i < m_lvBmpList->topLevelItemCount(); ++i)
        m_lvBmpList->topLevelItem(i)->setText(0, QString::number(i + 1));
}

bool TBmpListPanel::listed(const QString &path) const
{
    for (int i = 0; i < m_lvBmpList->topLevelItemCount(); ++i) {
        // An exact string match on the full path, so the same file can appear only once.
        if (m_lvBmpList->topLevelItem(i)->text(1) == path)
            return true;
    }
    return false;
}

bool TBmpListPanel::checkExists(const QString &path)
{
    if (QFileInfo(path).isFile())
        return true;
    // file[...]dose not exist!Please confirm!
    if (ShowMessage)
        ShowMessage(LangText(TextKind::Messages, QStringLiteral("object_file")) + QLatin1Char('[') + path
                    + QLatin1Char(']') + LangText(TextKind::Messages, QStringLiteral("action_not_exist"))
                    + LangText(TextKind::Messages, QStringLiteral("action_confirm")));
    return false;
}

void TBmpListPanel::showFile(const QString &path)
{
    if (!m_image)
        return;
    QImageReader reader(path);
    const QImage img = reader.read();
    // A file that cannot be decoded leaves the previous picture showing; m_image is a QPointer, so
    // a deleted image reads as null.
    if (!img.isNull())
        m_image->SetImage(img);
}

void TBmpListPanel::AddFiles(const QStringList &paths)
{
    if (!m_fodder)
        return;
    for (const QString &path : paths) {
        if (listed(path) || !checkExists(path))
            continue;
        // A missing file is left out of both the list and PictureFiles, so
        // row positions and file positions stay the same.
        QList<TFileInfo> files = m_fodder->PictureFiles;
        // The new entry's index is its 1-based position: with two files already there it gets 3.
        // Each accepted path is committed separately.
        files.append(TFileInfo{int(files.size()) + 1, path});
        commitFiles(files);
        m_lvBmpList->addTopLevelItem(new QTreeWidgetItem({QString(), path}));
        // Every added file is shown in turn, so the last one added ends up in the image.
        showFile(path);
    }
    renumber();
}

void TBmpListPanel::InsertFiles(const QStringList &paths)
{
    if (!m_fodder)
        return;
    QTreeWidgetItem *current = m_lvBmpList->currentItem();
    // The current row counts only if it is selected; otherwise the first selected row is used.
    if (!current || !current->isSelected()) {
        const QList<QTreeWidgetItem *> sel = m_lvBmpList->selectedItems();
        current = sel.isEmpty() ? nullptr : sel.first();
    }
    if (!current)
        return;
    for (const QString &path : paths) {
        if (listed(path) || !checkExists(path))
            continue;
        // The row is looked up again on each pass, because the previous insertion made the new
        // item current. Later paths therefore land in front of earlier ones: with [x, y, z] and y
        // selected, inserting [a, b] gives [x, b, a, y, z].
        const int row = m_lvBmpList->indexOfTopLevelItem(current);
        QList<TFileInfo> files = m_fodder->PictureFiles;
        files.insert(row, TFileInfo{row + 1, path});
        commitFiles(files);
        auto *item = new QTreeWidgetItem({QString(), path});
        m_lvBmpList->insertTopLevelItem(row, item);
        m_lvBmpList->clearSelection();
        m_lvBmpList->setCurrentItem(item);
        item->setSelected(true);
        current = item;
        showFile(path);
    }
    renumber();
}

void TBmpListPanel::DeleteSelected()
{
    if (!m_fodder)
        return;
    QList<TFileInfo> files = m_fodder->PictureFiles;
    // The loop walks backwards so that removing a row does not shift the rows still to be visited.
    // The same index is removed from the copy of PictureFiles, which is committed once at the end.
    for (int i = m_lvBmpList->topLevelItemCount() - 1; i >= 0; --i) {
        if (!m_lvBmpList->topLevelItem(i)->isSelected())
            continue;
        delete m_lvBmpList->takeTopLevelItem(i);
        if (i < files.size())
            files.removeAt(i);
    }
    commitFiles(files);
    // The image is cleared even when no row was selected.
    if (m_image)
        m_image->Clear();
    renumber();
}

void TBmpListPanel::DeleteAll()
{
    if (!m_fodder)
        return;
    m_lvBmpList->clear();
    commitFiles({});
    renumber();
}

void TBmpListPanel::bBtnBrowseClick()
{
    if (!ChooseFiles)
        return;
    const QStringList paths = ChooseFiles(m_folder);
    if (paths.isEmpty())
        return;
    // The folder lists move to the folder of the first chosen file before every chosen file is
    // added.
    SetFolder(QFileInfo(paths.first()).absolutePath());
    AddFiles(paths);
}

void TBmpListPanel::bBtnAddSelClick()
{
    AddFiles(SelectedFilePaths());
}

void TBmpListPanel::bBtnAllAddClick()
{
    AddFiles(AllFilePaths());
}

void TBmpListPanel::bBtnInsertClick()
{
    InsertFiles(SelectedFilePaths());
}

void TBmpListPanel::bBtnDelClick()
{
    DeleteSelected();
}

void TBmpListPanel::bBtnClearClick()
{
    DeleteAll();
}
