#pragma once

#include <QString>
#include <QTreeView>

class QStandardItem;
class QStandardItemModel;

namespace korvalo {

// A folder list: the folders of one drive as a tree, read from the disk when a
// folder is opened (on this thread, a folder at a time). The open folder is the one
// the list stands in; the highlighted one is the row the operator clicked. A double
// click (or Enter) opens the highlighted folder.
class FolderList : public QTreeView {
    Q_OBJECT
public:
    explicit FolderList(QWidget* parent = nullptr);

    // The drive shown: a root folder ("/", a mount point, "C:/").
    void setDrive(const QString& drive);
    QString drive() const { return m_drive; }

    // Opens folder: its drive is the longest drive that holds it, the tree is opened
    // down to it and it is highlighted. A folder that does not exist is kept as the
    // open folder all the same (the stored setting), the tree stays at its drive.
    void setPath(const QString& folder);
    // The open folder, as set or opened.
    QString path() const { return m_path; }
    // The highlighted folder, or empty when none is.
    QString highlighted() const;

    // The drives to choose from: the root folders of the mounted file systems.
    static QStringList drives();

Q_SIGNALS:
    void pathChanged(const QString& folder);

protected:
    // The open folder is scrolled into view when the list is shown (it may have been
    // opened while the list had no size).
    void showEvent(QShowEvent* event) override;

private:
    QStandardItem* itemFor(const QString& folder, const QString& caption);
    void fill(QStandardItem* item);
    void openRow(const QModelIndex& index);

    QStandardItemModel* m_model;
    QString m_drive;
    QString m_path;
};

} // namespace korvalo
