// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  // The C++ streams on their own descriptors: they retry a write or read that a signal
  // interrupted, where the C library's streams would report a failed write of standard output.
  std::ios::sync_with_stdio(false);
  kvn::setUpStandardStreams();
  const std::vector<std::string> args = kvn::commandLine(argc, argv);
  std::vector<const char*> words;
  for (const auto& arg : args) words.push_back(arg.c_str());
  return kvn::cli::run(static_cast<int>(words.size()), words.data(), std::cin, std::cout,
                       std::cerr);
}
