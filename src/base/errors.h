// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Errors are raised, never returned: every failing step throws one of these, and the
// application's error report shows its message.

#include <stdexcept>
#include <string>

namespace kvn {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A failing file step. The code is the operating system's error in Windows terms (on a POSIX host
// the code Wine gives for the host's error), or 100 for a short read and 101 for a short write.
class IoError : public Error {
 public:
  explicit IoError(int code);
  // The same code with a message that says more than the table's: what a failed save touched.
  IoError(int code, const std::string& message) : Error(message), code_(code) {}
  int code() const { return code_; }
  static std::string messageFor(int code);

 private:
  int code_;
};

// A number or index outside the range its variable can hold.
class RangeError : public Error {
 public:
  RangeError() : Error("Range check error") {}
};

}  // namespace kvn
