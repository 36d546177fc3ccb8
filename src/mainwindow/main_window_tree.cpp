// The drive and folder tree: one root per drive, folders read when a node expands, and
// the selection of a node makes it the current folder, whose wave files the list shows.
#include <QCollator>
#include <QTreeWidget>
#include <algorithm>

#include "mainwindow/drive_captions.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tree_icons.h"
#include "platform/bin_file.h"
#include "platform/dir_search.h"
#include "platform/io_status.h"
#include "platform/message_sink.h"

using mainwindow::TreeImageIcon;

namespace {

// Both image roles start with the same index, so a node looks alike selected or not until
// TreeView1GetSelectedIndex changes the second one. The node comes back without a parent, and the
// caller must attach it.
QTreeWidgetItem* NewNode(const QString& caption, int image) {
  auto* node = new QTreeWidgetItem(QStringList{caption});
  node->setData(0, TMainWindow::kImageRole, image);
  node->setData(0, TMainWindow::kSelectedImageRole, image);
  node->setIcon(0, TreeImageIcon(image));
  return node;
}

// Stands for folders not read yet: it makes its parent expandable and is deleted by
// TreeView1Expanding.
QTreeWidgetItem* NewPlaceholder() {
  return new QTreeWidgetItem(QStringList{QString::fromLatin1(mainwindow::kPlaceholderCaption)});
}

// The visible subfolders of a folder: hidden ones ("." names) are never shown.
std::vector<std::string> Subfolders(const std::string& folder) {
  std::vector<platform::DirEntry> entries;
  std::vector<std::string> names;
  // A failed search returns the empty list, so callers cannot tell an unreadable folder from one
  // without subfolders.
  if (platform::FindEntries(folder, "*.*", entries) != 0) return names;
  for (const platform::DirEntry& entry : entries)
    if (entry.isDirectory && !entry.isHidden) names.push_back(entry.name);
  return names;
}

// The nodes are detached, sorted and attached again, none is copied or deleted. The collator's
// numeric mode stays off, so "Take 10" comes before "Take 2".
void SortChildren(QTreeWidgetItem* node) {
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseSensitive);
  QList<QTreeWidgetItem*> children = node->takeChildren();
  std::stable_sort(children.begin(), children.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
    return collator.compare(a->text(0), b->text(0)) < 0;
  });
  node->addChildren(children);
}

}  // namespace

void TMainWindow::FillDriveList() {
  TreeView1->clear();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const auto drive = mainwindow::DriveNodeFor(letter, platform::GetDriveType(letter));
    if (!drive) continue;
    QTreeWidgetItem* node = NewNode(QString::fromStdString(drive->caption), drive->image);
    // Added without searching the drive, so a drive shows as expandable even if it turns out to
    // hold no folders.
    node->addChild(NewPlaceholder());
    TreeView1->addTopLevelItem(node);
  }
}

std::string TMainWindow::NodePath(const QTreeWidgetItem* node) const {
  std::vector<std::string> captions;
  // Climbs from the node to its root and inserts at the front, which puts the drive's caption
  // first. A node not yet attached would yield only its own caption.
  for (const QTreeWidgetItem* n = node; n; n = n->parent())
    captions.insert(captions.begin(), n->text(0).toStdString());
  return mainwindow::NodePathFromCaptions(captions);
}

void TMainWindow::MarkExpandable(QTreeWidgetItem* node) {
  for (std::size_t i = Subfolders(NodePath(node)).size(); i > 0; --i)
    node->addChild(NewPlaceholder());
}

void TMainWindow::AddSubfolders(QTreeWidgetItem* node) {
  for (const std::string& name : Subfolders(NodePath(node))) {
    QTreeWidgetItem* child = NewNode(QString::fromStdString(name), mainwindow::kImageFolder);
    // Attach first: MarkExpandable searches the child's path, which NodePath builds from its
    // parents.
    node->addChild(child);
    MarkExpandable(child);
  }
  // Only this level is new; every other level was sorted when it was read.
  SortChildren(node);
}

void TMainWindow::TreeView1Expanding(QTreeWidgetItem* node) {
  TreeView1->setUpdatesEnabled(false);
  // Folders from an earlier expansion go as well as placeholders, so each expansion reads the disk
  // again and pointers to the old nodes become invalid.
  const QList<QTreeWidgetItem*> old = node->takeChildren();
  qDeleteAll(old);
  AddSubfolders(node);
  TreeView1->setUpdatesEnabled(true);
}

void TMainWindow::TreeView1GetSelectedIndex(QTreeWidgetItem* node) {
  // Roots have no parent and keep their drive image.
  if (node->parent()) node->setData(0, kSelectedImageRole, mainwindow::kImageOpenFolder);
  node->setIcon(0, TreeImageIcon(node->data(0, kSelectedImageRole).toInt()));
}

void TMainWindow::TreeView1Change(QTreeWidgetItem* node) {
  ClearFileList();
  Selected.Forget();
  ShowOverview();
  RefreshFileState();
  PaintBox->repaint();
  // Set before the probe, so after the "not ready" return the drive is the current folder with an
  // empty list.
  CurrentFolder = NodePath(node);

  // A drive without a medium answers "not ready" to any open.
  platform::IOResult();
  platform::BinFile probe;
  probe.Assign(CurrentFolder);
  probe.Reset();
  const int code = platform::IOResult();
  // Other errors do not stop the listing; the probe only looks for a missing medium.
  if (code == platform::kErrNotReady) {
    platform::Messages().ShowMessage("Kein Medium eingelegt in Laufwerk " +
                                     node->text(0).toStdString() + " !");
    return;
  }
  if (code == 0) probe.Close();
  platform::IOResult();
  FillFileList();
}
