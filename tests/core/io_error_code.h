// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The code of the IoError that a file step throws, for tables of expected codes.

#include "base/errors.h"

namespace kvn::test {

// The code of the IoError that `step` throws, or 0 when it throws none.
template <typename Step>
int ioErrorCode(Step step) {
  try {
    step();
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

}  // namespace kvn::test
