// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One row of korvane-rules' table of subcommands: its name and help, how it declares its
// arguments and what it runs once parsed. A new command is a new row in `run`'s table, with its
// arguments kept by the action it returns rather than in a struct shared by all.

#include <functional>
#include <iosfwd>
#include <span>
#include <string>

namespace CLI {
class App;
}

namespace kvn::cli {

// The options given before the subcommand.
struct GlobalOptions {
  std::string prefix;
  std::string data;
};

struct Streams {
  std::istream& in;  // serves "import -"
  std::ostream& out;
  std::ostream& err;
};

// Runs the parsed command; returns its exit status.
using Action = std::function<int(const GlobalOptions&, Streams)>;

struct Subcommand {
  const char* name;
  const char* help;
  // Declares the arguments on the command's own CLI::App and returns what runs it. Empty for a
  // command that only groups the rows of `children`, one of which must be given.
  std::function<Action(CLI::App&)> declare;
  std::span<const Subcommand> children = {};
};

}  // namespace kvn::cli
