// The main window's actions, main menu and context menus, and what binds each control
// and menu entry to its handler.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "mainwindow/main_window.h"
#include "mainwindow/tree_icons.h"
#include "mainwindow/wave_list_widget.h"

namespace {

// Creates the actions and menus and ties each control to its handler, in two steps.
// BuildActionsAndMenus runs as part of BuildLayout and connects the entries that exist in one menu
// only; ConnectHandlers runs afterwards, when every control exists, and connects the shared
// actions, buttons, tree, list and scroll bar. A shared action is connected once, so all its menu
// entries run the same handler and are enabled or disabled together. The list is bound through
// callbacks instead of signals, because some of them must return an answer to it.
QAction* NamedAction(QObject* parent, const char* name, const QString& caption) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// The shared actions come first, since the menus below take them in. They belong to the window and
// not to a menu, so ActionShowFileProperties can stand both in the file menu and in the list's
// popup menu.
void TMainWindow::BuildActionsAndMenus() {
  ActionDeleteFile = NamedAction(this, "ActionDeleteFile", QStringLiteral("Löschen"));
  ActionPlayAll = NamedAction(this, "ActionPlayAll", QStringLiteral("PlayAll"));
  ActionPlayStop = NamedAction(this, "ActionPlayStop", QStringLiteral("Stop"));
  ActionShowFileList =
      NamedAction(this, "ActionShowFileList", QStringLiteral("Dateiliste anzeigen"));
  ActionShowFileProperties =
      NamedAction(this, "ActionShowFileProperties", QStringLiteral("Eigenschaften"));
  ActionSendMail = NamedAction(this, "ActionSendMail", QStringLiteral("als Email versenden"));
  ActionOpenRecordWindow = NamedAction(this, "ActionOpenRecordWindow", QStringLiteral("Aufnahme"));

  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* file = bar->addMenu(QStringLiteral("&Datei"));
  QAction* open = file->addAction(QStringLiteral("Ö&ffnen..."));
  open->setObjectName(QStringLiteral("MenuOpen"));
  open->setEnabled(false);
  file->addAction(ActionOpenRecordWindow);
  file->addSeparator();
  file->addAction(ActionSendMail);
  file->addSeparator();
  file->addAction(ActionShowFileProperties);
  file->addAction(ActionShowFileList);
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("&Beenden"));
  quit->setObjectName(QStringLiteral("MenuBeenden"));
  // The signal carries a checked state that the handler has no use for; the lambda drops it.
  // Naming the window as context ends the connection when the window is destroyed.
  connect(quit, &QAction::triggered, this, [this] { MenuBeendenClick(); });

  QMenu* edit = bar->addMenu(QStringLiteral("&Bearbeiten"));
  QMenu* audio = edit->addMenu(QStringLiteral("Audio"));
  QAction* strip = audio->addAction(QStringLiteral("strip Silence vorne/hinten"));
  strip->setObjectName(QStringLiteral("stripSilencevornehinten1"));
  // The shortcut belongs to the action, so it works while the menu is closed.
  strip->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
  connect(strip, &QAction::triggered, this, [this] { stripSilencevornehinten1Click(); });

  // An entry directly on the bar, without a submenu: a click switches the debug mode and changes
  // the caption. It is kept in a member because FormShow hides it and Ctrl+D shows or hides it
  // again.
  MenuDebug = bar->addAction(QStringLiteral("no Debug"));
  MenuDebug->setObjectName(QStringLiteral("MenuDebug"));
  connect(MenuDebug, &QAction::triggered, this, [this] { MenuDebugClick(); });

  QMenu* help = bar->addMenu(QStringLiteral("&Hilfe"));
  QAction* helpEntry = help->addAction(QStringLiteral("Hilfe"));
  helpEntry->setObjectName(QStringLiteral("SubMenuHelp"));
  connect(helpEntry, &QAction::triggered, this, [this] { SubMenuHelpClick(); });
  QAction* info = help->addAction(QStringLiteral("Info"));
  info->setObjectName(QStringLiteral("SubMenuInfo"));
  connect(info, &QAction::triggered, this, [this] { SubMenuInfoClick(); });

  ListViewPopupMenu = new QMenu(this);
  ListViewPopupMenu->setObjectName(QStringLiteral("ListViewPopupMenu"));
  ListViewPopupMenu->addAction(ActionDeleteFile);
  QAction* rename = ListViewPopupMenu->addAction(QStringLiteral("Umbenennen"));
  rename->setObjectName(QStringLiteral("Rename"));
  connect(rename, &QAction::triggered, this, [this] { RenameClick(); });
  ListViewPopupMenu->addSeparator();
  ListViewPopupMenu->addAction(ActionShowFileProperties);

  // The tree's menu has two entries that do nothing; they are kept so the tree behaves as
  // users of the program know it.
  TreeViewPopupMenu = new QMenu(this);
  TreeViewPopupMenu->setObjectName(QStringLiteral("TreeViewPopupMenu"));
  TreeViewPopupMenu->addAction(QStringLiteral("gdgdg"));
  TreeViewPopupMenu->addAction(QStringLiteral("hdhdh"));
}

// Must run exactly once, after BuildLayout: it dereferences the controls, and a second call would
// make each handler run twice per event.
void TMainWindow::ConnectHandlers() {
  connect(ActionDeleteFile, &QAction::triggered, this, [this] { ActionDeleteFileExecute(); });
  connect(ActionPlayAll, &QAction::triggered, this, [this] { ActionPlayAllExecute(); });
  connect(ActionPlayStop, &QAction::triggered, this, [this] { ActionPlayStopExecute(); });
  connect(ActionShowFileList, &QAction::triggered, this, [this] { ActionShowFileListExecute(); });
  connect(ActionShowFileProperties, &QAction::triggered, this,
          [this] { ActionShowFilePropertiesExecute(); });
  connect(ActionSendMail, &QAction::triggered, this, [this] { ActionSendMailExecute(); });
  connect(ActionOpenRecordWindow, &QAction::triggered, this,
          [this] { ActionOpenRecordWindowExecute(); });

  // Calls the handler directly, so the state of ActionPlayAll has no influence on the button. The
  // button is disabled on its own while a sequence runs.
  connect(PlayAllButton, &QToolButton::clicked, this, [this] { ActionPlayAllExecute(); });
  connect(StopButton, &QToolButton::clicked, this, [this] { ActionPlayStopExecute(); });
  // Goes through the action, so a disabled action also blocks the button; SpeedButton2 below works
  // the same way.
  connect(BitBtn1, &QPushButton::clicked, ActionOpenRecordWindow, &QAction::trigger);
  connect(GeneratorButton, &QToolButton::clicked, this, [this] { GeneratorButtonClick(); });
  connect(SpeedButton2, &QToolButton::clicked, ActionShowFileProperties, &QAction::trigger);
  // The two toggles form a group where at most one is down; pressing one raises the
  // other without running the other's handler, so its flag keeps its value.
  connect(SQButton, &QToolButton::clicked, this, [this] {
    // The button has already changed its state when clicked arrives, and setChecked on the other
    // one emits no clicked. With EDIT down, pressing the root button raises EDIT and sets
    // SquareRootView, while EditMode stays true. Releasing a button leaves the other alone.
    if (SQButton->isChecked()) SpeedButton1->setChecked(false);
    SQButtonClick();
  });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] {
    if (SpeedButton1->isChecked()) SQButton->setChecked(false);
    SpeedButton1Click();
  });
  connect(BEXTbutton, &QPushButton::clicked, this, [this] { BEXTbuttonClick(); });
  connect(BEXTmemo, &QPlainTextEdit::textChanged, this, [this] {
    // Saving is offered only for a selected file with a description chunk whose text has changed;
    // typing a character and deleting it disables the button again. Text set by the program runs
    // this check too, with the values the fields hold at that moment.
    BEXTbutton->setEnabled(fileHasBext_ && !Selected.Empty() &&
                           BEXTmemo->toPlainText() != savedDescription_);
  });

  connect(TreeView1, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
            // The node being left gets back the normal icon whose number is stored in its
            // kImageRole data. There is no previous node on the first selection, and no current
            // one when the tree loses its current item.
            if (previous)
              previous->setIcon(0,
                                mainwindow::TreeImageIcon(previous->data(0, kImageRole).toInt()));
            if (!current) return;
            TreeView1GetSelectedIndex(current);
            TreeView1Change(current);
          });
  // The signal comes after the node has opened, not before.
  connect(TreeView1, &QTreeWidget::itemExpanded, this,
          [this](QTreeWidgetItem* node) { TreeView1Expanding(node); });
  connect(TreeView1, &QTreeWidget::customContextMenuRequested, this, [this](QPoint pos) {
    // The position is relative to the viewport, not to the tree widget, so it has to be mapped
    // from there. popup returns at once and does not wait for a choice.
    TreeViewPopupMenu->popup(TreeView1->viewport()->mapToGlobal(pos));
  });

  // Deselected rows are reported first, so moving from row 2 to row 5 calls the handler with row 2
  // and false, then with row 5 and true. Changes made by the program, such as setCurrentRow or
  // clearSelection, arrive here as well.
  connect(ListView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this](const QItemSelection& selected, const QItemSelection& deselected) {
            for (const QModelIndex& index : deselected.indexes())
              ListViewSelectItem(ListView->item(index.row()), false);
            for (const QModelIndex& index : selected.indexes())
              ListViewSelectItem(ListView->item(index.row()), true);
          });
  ListView->onMouseDown = [this](Qt::MouseButton button, QPoint pos) {
    ListViewMouseDown(button, pos);
  };
  // The result goes back to the list widget, as does that of onKeyDown below.
  ListView->onEditing = [this] { return ListViewEditing(); };
  ListView->onEdited = [this](QListWidgetItem* item, const QString& value) {
    ListViewEdited(item, value);
  };
  ListView->onKeyDown = [this](int key) { return ListViewKeyDown(key); };
  ListView->nativePathOf = [this](const QListWidgetItem* item) { return NativePathOf(item); };

  // This signal reports slider actions, not plain value changes: setValue does not emit it, but
  // setSliderPosition does when it moves the thumb, which is how ShowPageAtFrame reaches the same
  // handler. It arrives before the bar's value is updated; the new place is in sliderPosition.
  connect(ScrollBar1, &QScrollBar::actionTriggered, this,
          [this](int action) { ScrollBar1Scroll(action); });
}
