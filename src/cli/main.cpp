// SPDX-License-Identifier: GPL-3.0-or-later
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  kvn::setUpStandardStreams();
  const std::vector<std::string> args = kvn::commandLine(argc, argv);
  std::vector<const char*> words;
  for (const auto& arg : args) words.push_back(arg.c_str());
  return kvn::cli::run(static_cast<int>(words.size()), words.data(), std::cin, std::cout,
                       std::cerr);
}
