#pragma once
// The entry list of an editor window. Its click runs when the user picks an item with the mouse
// (the same item too) or moves the selection with the keyboard, never for a selection made by the
// program.

#include <QListWidget>

namespace kvn::ui {

class EntryList : public QListWidget {
  Q_OBJECT
 public:
  EntryList(QWidget* parent, const QString& objectName);
  void addEntry(const QString& text);

 signals:
  void entryClicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace kvn::ui
