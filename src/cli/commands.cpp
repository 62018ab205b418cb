// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "cli/backup_commands.h"
#include "cli/check.h"
#include "cli/csv_format.h"
#include "cli/export_format.h"
#include "cli/field_access.h"
#include "cli/field_list.h"
#include "cli/mod.h"
#include "cli/mod_commands.h"
#include "cli/records.h"
#include "cli/source.h"
#include "cli/subcommand.h"
#include "platform/plain_files.h"
#include "platform/platform.h"
#include "platform/prefix_search.h"
#include "rules/field_guide.h"
#include "version.h"

namespace kvn::cli {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> givenPrefix(const GlobalOptions& o) {
  if (o.prefix.empty()) return std::nullopt;
  return o.prefix;
}

// An export holds some hundred kilobytes; far more is no export.
constexpr std::size_t kMaxExportBytes = std::size_t{64} << 20;

std::string readText(const std::string& file, std::istream& in) {
  if (file == "-") return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const auto bytes = readRegularFile(pathFromUtf8(file), kMaxExportBytes);
  return {bytes.begin(), bytes.end()};
}

std::vector<UnitId> unitIds(const std::vector<std::string>& keys) {
  if (keys.empty()) return {allUnits().begin(), allUnits().end()};
  std::vector<UnitId> ids;
  for (const auto& key : keys) ids.push_back(unitByKey(key)->id);
  return ids;
}

// The installation record and the rule files' folder, below the line that names the prefix or
// folder; false when that folder is missing.
bool showLocation(const Source& source, std::ostream& out) {
  const fs::path folder = source.hostFolder();
  if (source.origin().kind == Origin::Kind::Prefix) {
    const auto where = source.locate();
    out << "registry key:    " << where->registryKey << "\n"
        << "install folder:  " << where->installFolder << "\n"
        << "data folder:     " << where->dataFolder << "\n";
  }
  std::error_code ec;
  const bool there = fs::is_directory(folder, ec);
  out << "host folder:     " << folder.string() << (there ? "" : " (missing)") << "\n";
  return there;
}

int locate(Source& source, std::ostream& out, std::ostream& err) {
  try {
    source.hostFolder();
  } catch (const InputError& e) {
    err << "korvane-rules: " << e.what() << "\n";
    return kNegative;
  }
  if (source.origin().kind == Origin::Kind::Prefix && kWinePrefixes) {
    out << "prefix:          " << source.origin().path.string() << "\n";
  }
  return showLocation(source, out) ? kDone : kNegative;
}

// A moment as "2026-12-16 12:51:59 UTC".
std::string utcText(std::chrono::system_clock::time_point when) {
  using namespace std::chrono;
  const auto day = floor<days>(when);
  const year_month_day date(day);
  const hh_mm_ss time(floor<seconds>(when - day));
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u %02lld:%02lld:%02lld UTC",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long long>(time.hours().count()),
                static_cast<long long>(time.minutes().count()),
                static_cast<long long>(time.seconds().count()));
  return text;
}

// "Steam, Lutris and Heroic": the launchers whose places the search looked at, each once.
std::string launchersOf(const std::vector<LauncherPlace>& places) {
  std::vector<std::string> names;
  for (const LauncherPlace& place : places) {
    if (std::find(names.begin(), names.end(), place.launcher) == names.end()) {
      names.push_back(place.launcher);
    }
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
  }
  return text;
}

// A message said in full on the error stream: the command ends with this status.
struct Reported {
  int status;
};

// Why a search found no record: the prefixes that could not be read, and where it looked.
int noRecord(const PrefixSearch& search, std::ostream& err) {
  for (const PrefixFinding& finding : search.findings) {
    if (!finding.problem.empty()) err << "korvane-rules: " << finding.problem << "\n";
  }
  const std::size_t launchers = search.findings.size() - 1;
  err << "korvane-rules: no installation record in "
      << search.findings.front().candidate.path.string();
  if (search.findings.front().candidate.foundBy == "Wine") {
    err << " nor in any of the " << launchers << (launchers == 1 ? " prefix" : " prefixes")
        << " of " << launchersOf(search.places);
  }
  err << ": " << missingRecordText(kInstallKey, kInstallValue) << "\n";
  if (!search.places.empty()) {
    err << "korvane-rules: looked for the launchers' prefixes in:\n";
    for (const LauncherPlace& place : search.places) {
      err << "  " << place.launcher << " " << place.path.string() << ": ";
      if (!place.found) {
        err << "not found\n";
      } else {
        err << "found, " << place.prefixes << (place.prefixes == 1 ? " prefix\n" : " prefixes\n");
      }
    }
    const std::size_t looked = search.findings.size();
    err << "korvane-rules: looked at " << looked << (looked == 1 ? " prefix: " : " prefixes: ")
        << search.registriesRead << " registries read, " << search.registriesKnown
        << " known unchanged since an earlier search\n";
  }
  err << "korvane-rules: " << nextStepWithoutRecord() << "\n";
  return kNegative;
}

// The rule files' folder named directly, or the prefix that holds the record. Without either,
// says where the search looked and what to do, and ends the command.
Origin originOf(const GlobalOptions& o, std::ostream& err) {
  if (!o.data.empty()) return {Origin::Kind::Folder, pathFromUtf8(o.data)};
  const PrefixSearch search = findGamePrefix(givenPrefix(o), SearchDepth::UntilFound);
  if (!search.findings.empty() && !search.taken) {
    noRecord(search, err);
    throw Reported{kFailed};
  }
  return {Origin::Kind::Prefix, search.prefix};
}

// The source of a command, which tells on stderr of an interrupted save it put right.
Source sourceOf(const GlobalOptions& o, std::ostream& err, OpenFor mode = OpenFor::Reading) {
  return Source(originOf(o, err), mode, &err);
}

// Every prefix that holds the record or whose system.reg cannot be read, when each was used
// last, and which one is taken and why.
int locateAll(const PrefixSearch& search, std::ostream& out, std::ostream& err) {
  for (const std::string& skipped : search.skipped) {
    err << "korvane-rules: skipped " << skipped << "\n";
  }
  if (!search.taken) return noRecord(search, err);
  bool first = true;
  for (std::size_t i = 0; i < search.findings.size(); ++i) {
    const PrefixFinding& finding = search.findings[i];
    if (!finding.record && finding.problem.empty()) continue;
    out << (first ? "" : "\n") << "prefix:          " << finding.candidate.path.string() << " ("
        << finding.candidate.foundBy << (search.taken == i ? ", taken: " + search.reason : "")
        << ")\n";
    if (!finding.usedBy.empty()) {
      out << "used last:       " << utcText(finding.used) << " (its " << finding.usedBy << ")\n";
    }
    first = false;
    try {
      if (!finding.problem.empty()) throw Error(finding.problem);
      showLocation(Source({Origin::Kind::Prefix, finding.candidate.path}), out);
    } catch (const Error& e) {
      out << "problem:         " << e.what() << "\n";
    }
  }
  return kDone;
}

int check(Source& source, std::ostream& out) {
  const auto findings = cli::check(source);
  if (findings.empty()) {
    out << "no findings in " << source.hostFolder().string() << "\n";
    return kDone;
  }
  out << findingsTable(findings) << findings.size() << " finding"
      << (findings.size() == 1 ? "" : "s") << "\n";
  return kNegative;
}

// Applies the records and writes the files when an entry changed; shows what changed. A dry run
// shows the same and writes nothing.
int change(Source& source, const Records& records, const std::string& command, bool dryRun,
           std::ostream& out, std::ostream& err) {
  source.lockFolder(err);
  RuleDataSet& data = source.load();
  const auto ids = unitIds({});
  const Records before = snapshot(data, ids);
  const int changed = apply(data, records);
  if (changed == 0) {
    out << "no change; nothing written\n";
    return kDone;
  }
  // Shown once written: a save that is refused must not have told of changes as if made.
  const auto lines = differences(before, snapshot(data, ids));
  const std::string count = std::to_string(changed) + (changed == 1 ? " entry" : " entries");
  if (!dryRun) {
    source.describeSave("korvane-rules " + command + ": " + count + " changed");
    source.save();
  }
  for (const auto& line : lines) out << line << "\n";
  out << (dryRun ? "dry run: " + count + " would change; nothing written\n"
                 : count + " changed; rule files written\n");
  return kDone;
}

Records assignments(const std::string& unitKey, const std::string& entry,
                    const std::vector<std::string>& fields) {
  const Unit& unit = *unitByKey(unitKey);
  EntryRecord record{itemOf(unit, entry), {}, {}};
  for (const auto& assignment : fields) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) {
      throw InputError("expected FIELD=VALUE, not '" + assignment + "'");
    }
    takeField(unit, record.item, std::string_view(assignment).substr(0, eq),
              std::string_view(assignment).substr(eq + 1), record.fields);
  }
  return {UnitRecord{&unit, {record}}};
}

struct Named {
  Records records;
  bool file;  // an export or a mod, which may name a part of the entries only
};

// An export or a mod (what it changes, as its values to), or the rule files of a data folder or
// of a prefix (a folder with system.reg).
Named recordsOf(const std::string& path, std::istream& in, std::ostream& err) {
  std::error_code ec;
  const fs::path folder = pathFromUtf8(path);
  if (path == "-" || !fs::is_directory(folder, ec)) {
    const std::string text = readText(path, in);
    return {looksLikeMod(text) ? appliedRecords(modFromJson(text)) : fromJson(text), true};
  }
  const auto kind = kWinePrefixes && fs::exists(folder / "system.reg", ec) ? Origin::Kind::Prefix
                                                                           : Origin::Kind::Folder;
  Source source({kind, folder}, OpenFor::Reading, &err);
  return {snapshot(source.load(), unitIds({})), false};
}

void addDryRun(CLI::App& cmd, bool& dryRun) {
  cmd.add_flag("--dry-run", dryRun,
               "Show what would change and the exit status it would have; write nothing");
}

std::vector<std::string> unitKeys() {
  std::vector<std::string> keys;
  for (auto id : allUnits()) keys.emplace_back(unitOf(id).key);
  return keys;
}

Action declareLocate(CLI::App& cmd) {
  auto all = std::make_shared<bool>(false);
  if (kWinePrefixes) {
    cmd.add_flag("--all", *all,
                 "List every prefix with the record (~/.wine and those of the game "
                 "launchers), with the launcher each came from, and say which one is taken");
  }
  return [all](const GlobalOptions& g, Streams s) {
    if (!g.data.empty()) {
      if (*all) throw InputError("locate --all looks for prefixes; --data names none");
      Source source = sourceOf(g, s.err);
      return locate(source, s.out, s.err);
    }
    const PrefixSearch search =
        findGamePrefix(givenPrefix(g), *all ? SearchDepth::Everywhere : SearchDepth::UntilFound);
    if (*all) return locateAll(search, s.out, s.err);
    // Without a prefix named, say where the search looked; a named one says what it lacks.
    if (!search.findings.empty() && !search.taken) return noRecord(search, s.err);
    Source source({Origin::Kind::Prefix, search.prefix});
    return locate(source, s.out, s.err);
  };
}

Action declareCheck(CLI::App&) {
  return [](const GlobalOptions& g, Streams s) {
    Source source = sourceOf(g, s.err);
    return check(source, s.out);
  };
}

Action declareExport(CLI::App& cmd) {
  struct Args {
    std::string format = "json";
    std::vector<std::string> units;
  };
  auto args = std::make_shared<Args>();
  cmd.add_option("--format", args->format, "json (default; import reads it) or csv")
      ->check(CLI::IsMember({"json", "csv"}));
  cmd.add_option("units", args->units, "units to export (default: all)")
      ->check(CLI::IsMember(unitKeys()));
  return [args](const GlobalOptions& g, Streams s) {
    Source source = sourceOf(g, s.err);
    const Records records = snapshot(source.load(), unitIds(args->units));
    s.out << (args->format == "csv" ? toCsv(records) : toJson(records));
    return kDone;
  };
}

Action declareImport(CLI::App& cmd) {
  struct Args {
    std::string file;
    bool dryRun = false;
  };
  auto args = std::make_shared<Args>();
  cmd.add_option("file", args->file, "the JSON or CSV export; - reads standard input")->required();
  addDryRun(cmd, args->dryRun);
  return [args](const GlobalOptions& g, Streams s) {
    Source source = sourceOf(g, s.err, OpenFor::ReadingAndWriting);
    const std::string text = readText(args->file, s.in);
    if (!looksLikeCsv(text)) {
      return change(source, fromJson(text), "import", args->dryRun, s.out, s.err);
    }
    // A sheet holds fields only: each field it changes is written in its own words, as a mod
    // from the installation as it stands to the sheet's values would write it.
    const Records sheet = fromCsv(text);
    const Mod mod = makeMod(restrictedTo(snapshot(source.load(), unitIds({})), sheet), sheet, {});
    return applyMods(source, {{args->file, mod}}, {.command = "import", .dryRun = args->dryRun},
                     s.out, s.err);
  };
}

Action declareSet(CLI::App& cmd) {
  struct Args {
    std::string unit;
    std::string entry;
    std::vector<std::string> assignments;
    bool dryRun = false;
  };
  auto args = std::make_shared<Args>();
  cmd.add_option("unit", args->unit, "the unit")->required()->check(CLI::IsMember(unitKeys()));
  cmd.add_option("entry", args->entry, "list number (7, 007, 101) or display name")->required();
  cmd.add_option("assignments", args->assignments,
                 "FIELD=VALUE, flags true or false; a field is named as `fields` lists it, "
                 "in any letter case, or by its caption")
      ->required();
  addDryRun(cmd, args->dryRun);
  return [args](const GlobalOptions& g, Streams s) {
    Source source = sourceOf(g, s.err, OpenFor::ReadingAndWriting);
    return change(source, assignments(args->unit, args->entry, args->assignments), "set",
                  args->dryRun, s.out, s.err);
  };
}

Action declareFields(CLI::App& cmd) {
  struct Args {
    std::string unit;
    std::string format = "text";
    std::string list;
  };
  auto args = std::make_shared<Args>();
  cmd.add_option("unit", args->unit, "the unit (default: all)")->check(CLI::IsMember(unitKeys()));
  // The manual page and the README are made from the same list.
  cmd.add_option("--format", args->format, "text (default), man or markdown")
      ->check(CLI::IsMember({"text", "man", "markdown"}));
  // What the bash completion offers after `set UNIT` and `set UNIT N`.
  cmd.add_option("--list", args->list,
                 "only the field names (names) or the entries' list numbers (entries), one a line")
      ->check(CLI::IsMember({"names", "entries"}));
  return [args](const GlobalOptions&, Streams s) {
    std::vector<const Unit*> units;
    for (const UnitId id : unitIds(args->unit.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{args->unit})) {
      units.push_back(&unitOf(id));
    }
    const FieldListFormat format = args->format == "man"        ? FieldListFormat::Roff
                                   : args->format == "markdown" ? FieldListFormat::Markdown
                                                                : FieldListFormat::Text;
    for (const Unit* unit : units) {
      if (args->list == "names") {
        for (std::size_t f = 0; f < unit->fields().size(); ++f) {
          if (guideOf(*unit, static_cast<int>(f)) != nullptr)
            s.out << unit->fields()[f].name << "\n";
        }
      } else if (args->list == "entries") {
        for (int item = 1; item <= unit->itemCount(); ++item) {
          s.out << listNumberText(unit->listNumber(item)) << "\n";
        }
      }
    }
    if (args->list.empty()) s.out << listFields(units, format);
    return kDone;
  };
}

Action declareDiff(CLI::App& cmd) {
  auto sides = std::make_shared<std::array<std::string, 2>>();
  cmd.add_option("a", (*sides)[0], "first folder, prefix, export or mod")->required();
  cmd.add_option("b", (*sides)[1], "second folder, prefix, export or mod")->required();
  return [sides](const GlobalOptions&, Streams s) {
    Named a = recordsOf((*sides)[0], s.in, s.err);
    Named b = recordsOf((*sides)[1], s.in, s.err);
    // Against an export or a mod, an installation shows only what that file names.
    if (a.file && !b.file) b.records = restrictedTo(b.records, a.records);
    if (b.file && !a.file) a.records = restrictedTo(a.records, b.records);
    const auto lines = differences(a.records, b.records);
    for (const auto& line : lines) s.out << line << "\n";
    return lines.empty() ? kDone : kNegative;
  };
}

Action declareBackupList(CLI::App&) {
  return [](const GlobalOptions&, Streams s) {
    listBackups(Backups(userBackupFolder()), s.out);
    return kDone;
  };
}

Action declareRestore(CLI::App& cmd) {
  struct Args {
    std::string id;
    bool dryRun = false;
  };
  auto args = std::make_shared<Args>();
  CLI::Option* given =
      cmd.add_option("id", args->id, "the backup's number (default: the original)");
  addDryRun(cmd, args->dryRun);
  return [args, given](const GlobalOptions& g, Streams s) {
    Source source = sourceOf(g, s.err, OpenFor::ReadingAndWriting);
    // Like import, from its read to its write.
    source.lockFolder(s.err);
    restoreBackup(source, given->count() == 0 ? std::nullopt : std::optional<std::string>(args->id),
                  args->dryRun, s.out);
    return kDone;
  };
}

Action declareModMake(CLI::App& cmd) {
  struct Args {
    std::string since = "original";
    std::string name;
  };
  auto args = std::make_shared<Args>();
  cmd.add_option("--since", args->since,
                 "the base: original (default: the data folder's original backup), a backup's "
                 "number, or a folder, prefix or export");
  cmd.add_option("--name", args->name, "the mod's name, for those who apply it");
  return [args](const GlobalOptions& g, Streams s) {
    Source source = sourceOf(g, s.err);
    const Records now = snapshot(source.load(), unitIds({}));
    const std::string& since = args->since;
    const bool number = !since.empty() && std::all_of(since.begin(), since.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    const Records base = since == "original" ? backupRecords(source, std::nullopt)
                         : number            ? backupRecords(source, since)
                                             : recordsOf(since, s.in, s.err).records;
    s.out << modToJson(makeMod(base, now, args->name));
    return kDone;
  };
}

std::function<Action(CLI::App&)> declareModChange(bool revert) {
  return [revert](CLI::App& cmd) {
    struct Args {
      std::vector<std::string> files;
      ModRun how;
    };
    auto args = std::make_shared<Args>();
    args->how.command = revert ? "mod revert" : "mod apply";
    args->how.revert = revert;
    auto* files = cmd.add_option("files", args->files,
                                 revert ? "the mod; - reads standard input"
                                        : "the mods, checked against each other first; - reads "
                                          "standard input")
                      ->required();
    if (revert) files->expected(1);
    addDryRun(cmd, args->how.dryRun);
    cmd.add_flag("--force", args->how.force, "Let the mod win every conflict");
    return [args](const GlobalOptions& g, Streams s) {
      std::vector<ModFile> mods;
      for (const auto& file : args->files) {
        try {
          mods.push_back({file, modFromJson(readText(file, s.in))});
        } catch (const InputError& e) {
          throw InputError(file + ": " + e.what());
        }
      }
      Source source = sourceOf(g, s.err, OpenFor::ReadingAndWriting);
      return applyMods(source, mods, args->how, s.out, s.err);
    };
  };
}

const Subcommand kModCommands[] = {
    {"make",
     "Print a mod: every field and word that differs between the installation and a base, "
     "with the base's value and the installation's.",
     declareModMake},
    {"apply",
     "Apply mods: where the installation holds a change's base value it takes the mod's; where "
     "it holds neither, a conflict. With conflicts nothing is written (exit 1) unless forced.",
     declareModChange(false)},
    {"revert",
     "Undo a mod: where the installation holds the mod's value it takes the base's again; "
     "conflicts as for apply.",
     declareModChange(true)},
};

const Subcommand kBackupCommands[] = {
    {"list", "Show every backup: its data folder, number, time, and which is the original.",
     declareBackupList},
    {"restore",
     "Write a backup of the data folder back over its rule files, all nine or none; the files "
     "it replaces are kept first.",
     declareRestore},
};

const Subcommand kCommands[] = {
    {"locate", "Show where the installation record and the rule files are; exit 1 without.",
     declareLocate},
    {"check",
     "Check that every rule file is there and long enough, flags are 0 or 1 and no cost or "
     "maintenance is 0; exit 1 on findings.",
     declareCheck},
    {"export", "Print every entry with its number, name, fields and raw words.", declareExport},
    {"import",
     "Apply a JSON or CSV export, whole or in part, as the editor would; nothing is written "
     "unless all of it is allowed.",
     declareImport},
    {"set", "Change fields of one entry, as the editor would.", declareSet},
    {"fields",
     "List every field of a unit: the caption its window shows, the range of its spinner, its "
     "words and which kinds of entry may change it.",
     declareFields},
    {"diff",
     "Compare two data folders, prefixes, JSON exports or mods field by field, an export or a "
     "mod only where it names; exit 1 when they differ.",
     declareDiff},
    {"backup",
     "The copies of the rule files that saves keep: list them, or restore one.",
     {},
     kBackupCommands},
    {"mod",
     "Make, apply and revert mods: files of changes that another installation can take.",
     {},
     kModCommands},
};

struct Declared {
  const CLI::App* app;
  Action action;
};

void declare(CLI::App& parent, std::span<const Subcommand> rows, std::vector<Declared>& declared) {
  for (const Subcommand& row : rows) {
    CLI::App* cmd = parent.add_subcommand(row.name, row.help);
    if (row.declare) declared.push_back({cmd, row.declare(*cmd)});
    if (!row.children.empty()) {
      cmd->require_subcommand(1);
      declare(*cmd, row.children, declared);
    }
  }
}

// A parse error with what to do next: a command missing or unknown at some level names the
// commands there are.
std::string parseProblem(CLI::App& app, const CLI::ParseError& e) {
  CLI::App* level = &app;
  for (bool deeper = true; deeper;) {
    deeper = false;
    for (CLI::App* sub : level->get_subcommands([](const CLI::App*) { return true; })) {
      if (sub->parsed()) level = sub, deeper = true;
    }
  }
  const auto subs = level->get_subcommands([](const CLI::App*) { return true; });
  const bool commandMissing =
      dynamic_cast<const CLI::RequiredError*>(&e) != nullptr && !subs.empty() &&
      std::none_of(subs.begin(), subs.end(), [](const CLI::App* s) { return s->parsed(); });
  const std::string command =
      level == &app ? "korvane-rules" : "korvane-rules " + level->get_name();
  const std::string help = " (see " + command + " --help)";
  if (!commandMissing) return e.what() + help;
  std::string names;
  for (const CLI::App* sub : subs) names += (names.empty() ? "" : ", ") + sub->get_name();
  // The word that named no command is left over, at its level or, passed up, at the top.
  auto rest = level->remaining();
  if (rest.empty()) rest = app.remaining();
  if (rest.empty()) return command + " needs a command: " + names + help;
  return "unknown command '" + rest.front() + "'; " + command + " takes " + names + help;
}

int runCommand(int argc, const char* const* argv, std::istream& in, std::ostream& out,
               std::ostream& err) {
  GlobalOptions o;
  CLI::App app{"Reads, checks and changes the rule files of Korvane, as the editor does.",
               "korvane-rules"};
  app.fallthrough();
  // The same command line on every system: on Windows CLI11 would take an argument that starts
  // with a slash, such as a path written with slashes, for an option.
  app.allow_windows_style_options(false);
  app.set_version_flag("--version", kProgramVersion);
  app.require_subcommand(1);
  // On Windows the installation record is the system's own: there is no prefix to choose.
  CLI::Option* prefix =
      kWinePrefixes ? app.add_option("--prefix", o.prefix,
                                     "Wine prefix with the installation (default: $WINEPREFIX, "
                                     "else ~/.wine, else the prefix of a game launcher that holds "
                                     "it)")
                    : nullptr;
  auto* data =
      app.add_option("--data", o.data, "folder that holds the nine rule files, taken as it is");
  if (prefix != nullptr) data->excludes(prefix);
  std::vector<Declared> declared;
  declare(app, kCommands, declared);
  // Set after the subcommands, which would each take it on otherwise.
  app.footer(
      "Making and sharing a mod:\n"
      "  korvane-rules mod make --name NAME > mod.json   the fields changed since the original\n"
      "                                                  backup (--since N|PATH: another base)\n"
      "  korvane-rules mod apply mod.json --dry-run      what it would change, nothing written\n"
      "  korvane-rules mod apply mod.json                where a field holds the mod's base\n"
      "                                                  value it takes the mod's; any other\n"
      "                                                  value is a conflict: listed, nothing\n"
      "                                                  written, exit 1 (--force: the mod wins)\n"
      "  korvane-rules diff mod.json ~/.wine             no difference once applied\n"
      "  korvane-rules mod revert mod.json               the base's values again, byte for byte");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
      return app.exit(e, out, err);
    err << "korvane-rules: " << parseProblem(app, e) << "\n";
    return kFailed;
  }

  try {
    for (const Declared& command : declared) {
      if (command.app->parsed()) return command.action(o, {in, out, err});
    }
    return kFailed;  // require_subcommand lets no parse through without one
  } catch (const Reported& reported) {
    return reported.status;
  } catch (const std::exception& e) {
    err << "korvane-rules: " << e.what() << "\n";
    return kFailed;
  }
}

}  // namespace

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  const int status = runCommand(argc, argv, in, out, err);
  // A full disk under `export > rules.json`, or /dev/full: a script must not take a cut export,
  // or a missing report, for the whole.
  if (!out.flush()) {
    err << "korvane-rules: cannot write to standard output: what the command printed there is "
           "incomplete\n";
    return kFailed;
  }
  return status;
}

}  // namespace kvn::cli
