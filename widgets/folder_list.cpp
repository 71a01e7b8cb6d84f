/*
 * Shows one drive's folders as a tree over a QStandardItemModel, read lazily from disk. Each row
 * keeps its folder path (forward slashes, trailing slash) and a filled flag, and starts with an
 * empty placeholder child so it can be expanded. Expanding a row calls fill, which swaps the
 * placeholder for the real subfolders. setDrive rebuilds the model around one root row; setPath
 * chooses the drive, then fills and expands level by level down to the wanted folder. pathChanged
 * goes out from setPath, and from openRow when a row is activated or double-clicked.
 */
#include "widgets/folder_list.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QStorageInfo>

namespace korvalo {

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kFilledRole = Qt::UserRole + 2;

// Normalises to forward slashes with one trailing slash, so the prefix tests in setPath match
// whole folder names: "/home/ab/" does not start with "/home/a/".
QString withSlash(QString folder) {
    folder = QDir::fromNativeSeparators(folder);
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

} // namespace

FolderList::FolderList(QWidget* parent) : QTreeView(parent), m_model(new QStandardItemModel(this)) {
    setModel(m_model);
    setHeaderHidden(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(this, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { fill(m_model->itemFromIndex(index)); });
    connect(this, &QTreeView::activated, this, &FolderList::openRow);
    connect(this, &QTreeView::doubleClicked, this, &FolderList::openRow);
}

// Volumes that are not valid, not ready or not a folder are skipped, and a repeated root is kept
// once. With none left, the file system root stands in, so the list is never empty, which
// setPath's constFirst relies on.
QStringList FolderList::drives() {
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        const QString root = withSlash(volume.rootPath());
        if (volume.isValid() && volume.isReady() && QFileInfo(root).isDir() && !roots.contains(root))
            roots << root;
    }
    if (roots.isEmpty())
        roots << QDir::rootPath();
    roots.sort();
    return roots;
}

QStandardItem* FolderList::itemFor(const QString& folder, const QString& caption) {
    auto* item = new QStandardItem(caption);
    item->setData(folder, kPathRole);
    item->setData(false, kFilledRole);
    item->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    // A placeholder child makes the folder openable until it is read.
    item->appendRow(new QStandardItem());
    return item;
}

// The filled flag is set before reading, so expanding a row again never reads it twice. Removing
// all rows drops the placeholder, and a folder that cannot be read is left without children.
void FolderList::fill(QStandardItem* item) {
    if (!item || item->data(kFilledRole).toBool())
        return;
    item->setData(true, kFilledRole);
    item->removeRows(0, item->rowCount());
    const QString folder = item->data(kPathRole).toString();
    const QFileInfoList subfolders =
        QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& sub : subfolders)
        item->appendRow(itemFor(withSlash(sub.absoluteFilePath()), sub.fileName()));
}

void FolderList::setDrive(const QString& drive) {
    m_drive = withSlash(drive);
    m_model->clear();
    QStandardItem* root = itemFor(m_drive, QDir::toNativeSeparators(m_drive));
    m_model->appendRow(root);
    fill(root);
    expand(root->index());
    setCurrentIndex(root->index());
}

void FolderList::setPath(const QString& folder) {
    m_path = folder;
    const QString wanted = withSlash(folder);
    QString drive;
    for (const QString& candidate : drives()) {
        // The longest matching drive wins: for "/mnt/data/x/" with drives "/" and "/mnt/data/",
        // the drive is "/mnt/data/".
        if (wanted.startsWith(candidate) && candidate.size() > drive.size())
            drive = candidate;
    }
    if (!QFileInfo(wanted).isDir() || drive.isEmpty()) {
        if (m_drive.isEmpty())
            setDrive(drives().constFirst());
        clearSelection();
        Q_EMIT pathChanged(m_path);
        return;
    }
    if (drive != m_drive)
        setDrive(drive);
    QStandardItem* item = m_model->item(0);
    // Each step fills and expands one level, then goes down into the first child whose path is a
    // prefix of the target; placeholders have no path and are skipped. If no child matches, item
    // becomes null and nothing is selected.
    while (item && item->data(kPathRole).toString() != wanted) {
        fill(item);
        expand(item->index());
        QStandardItem* next = nullptr;
        for (int r = 0; r < item->rowCount(); ++r) {
            QStandardItem* child = item->child(r);
            const QString childPath = child->data(kPathRole).toString();
            if (!childPath.isEmpty() && wanted.startsWith(childPath)) {
                next = child;
                break;
            }
        }
        item = next;
    }
    if (item) {
        // The open folder shows its subfolders.
        fill(item);
        expand(item->index());
        setCurrentIndex(item->index());
        scrollTo(item->index());
    }
    Q_EMIT pathChanged(m_path);
}

void FolderList::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

QString FolderList::highlighted() const {
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? QString() : rows.first().data(kPathRole).toString();
}

void FolderList::openRow(const QModelIndex& index) {
    const QString folder = index.data(kPathRole).toString();
    if (folder.isEmpty())
        return;
    m_path = folder;
    expand(index);
    Q_EMIT pathChanged(folder);
}

} // namespace korvalo
