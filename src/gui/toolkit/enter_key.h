// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Enter in any control of a Form but a push button goes to the Form, which presses its default
// button. Under GNOME's platform theme Qt takes Enter as a key that presses a check box and a
// group box, and the key would never reach the window.

namespace kvn::ui {

// Installs the rule for every Form of the program; once is enough, more calls do nothing.
void sendEnterToForms();

}  // namespace kvn::ui
