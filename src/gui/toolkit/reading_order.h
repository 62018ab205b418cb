// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Tab in the order the eye reads a window: its columns from left to right, each from top to
// bottom, and within a group box its rows from top to bottom, each from left to right.

#include <QWidget>
#include <vector>

namespace kvn::ui {

// The controls of `window` that Tab reaches, in reading order.
std::vector<QWidget*> readingOrder(QWidget* window);
// Makes Tab follow readingOrder(window), and Shift+Tab the reverse.
void tabAsRead(QWidget* window);

}  // namespace kvn::ui
