// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Rules for every window of the program are event filters on the application.

#include <QApplication>

namespace kvn::ui {

// Installs one filter of kind T on the application, however often it is asked for.
template <class T>
void filterApplicationWith() {
  static T* const filter = [] {
    auto* f = new T;
    qApp->installEventFilter(f);
    return f;
  }();
  (void)filter;
}

}  // namespace kvn::ui
