// The yardstick for the editor's start-up: a Qt Widgets program that shows one empty window and
// does nothing else, built in the same tree with the same settings.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.resize(226, 29);
  window.show();
  return QApplication::exec();
}
