#include "cli/commands.h"

#include <CLI/CLI.hpp>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "cli/check.h"
#include "cli/export_format.h"
#include "cli/field_access.h"
#include "cli/records.h"
#include "cli/source.h"
#include "data/platform.h"
#include "data/version.h"

namespace kvn::cli {

namespace fs = std::filesystem;

namespace {

struct Options {
  std::string prefix;
  std::string data;
  std::string format = "json";
  std::vector<std::string> units;
  std::string file;
  std::string unit;
  std::string entry;
  std::vector<std::string> assignments;
  std::string a;
  std::string b;
};

Origin originOf(const Options& o) {
  if (!o.data.empty()) return {Origin::Kind::Folder, pathFromUtf8(o.data)};
  return {Origin::Kind::Prefix, o.prefix.empty() ? defaultPrefix() : pathFromUtf8(o.prefix)};
}

std::string readText(const std::string& file, std::istream& in) {
  if (file == "-") return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::ifstream stream(pathFromUtf8(file), std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
  if (!stream.is_open() || stream.bad()) throw InputError("cannot read " + file);
  return text;
}

std::vector<UnitId> unitIds(const std::vector<std::string>& keys) {
  if (keys.empty()) return {allUnits().begin(), allUnits().end()};
  std::vector<UnitId> ids;
  for (const auto& key : keys) ids.push_back(unitByKey(key)->id);
  return ids;
}

int locate(Source& source, std::ostream& out, std::ostream& err) {
  fs::path folder;
  try {
    folder = source.hostFolder();
  } catch (const InputError& e) {
    err << "korvane-rules: " << e.what() << "\n";
    return kNegative;
  }
  if (source.origin().kind == Origin::Kind::Prefix) {
    const auto where = source.locate();
    if (kWinePrefixes) out << "prefix:          " << source.origin().path.string() << "\n";
    out << "registry key:    " << where->registryKey << "\n"
        << "install folder:  " << where->installFolder << "\n"
        << "data folder:     " << where->dataFolder << "\n";
  }
  std::error_code ec;
  const bool there = fs::is_directory(folder, ec);
  out << "host folder:     " << folder.string() << (there ? "" : " (missing)") << "\n";
  return there ? kDone : kNegative;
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

// Applies the records and writes the files when an entry changed; shows what changed.
int change(Source& source, const Records& records, std::ostream& out) {
  RuleDataSet& data = source.load();
  const auto ids = unitIds({});
  const Records before = snapshot(data, ids);
  const int changed = apply(data, records);
  if (changed == 0) {
    out << "no change; nothing written\n";
    return kDone;
  }
  for (const auto& line : differences(before, snapshot(data, ids))) out << line << "\n";
  source.save();
  out << changed << (changed == 1 ? " entry" : " entries") << " changed; rule files written\n";
  return kDone;
}

Records assignments(const Options& o) {
  const Unit& unit = *unitByKey(o.unit);
  EntryRecord record{itemOf(unit, o.entry), {}, {}};
  for (const auto& assignment : o.assignments) {
    const auto eq = assignment.find('=');
    if (eq == std::string::npos) {
      throw InputError("expected FIELD=VALUE, not '" + assignment + "'");
    }
    const int f = fieldOf(unit, record.item, assignment.substr(0, eq));
    record.fields.emplace_back(f, parseValue(unit, record.item, f, assignment.substr(eq + 1)));
  }
  return {UnitRecord{&unit, {record}}};
}

// An export file, or the rule files of a data folder or of a prefix (a folder with system.reg).
Records recordsOf(const std::string& path, std::istream& in) {
  std::error_code ec;
  const fs::path folder = pathFromUtf8(path);
  if (path == "-" || !fs::is_directory(folder, ec)) return fromJson(readText(path, in));
  const auto kind = kWinePrefixes && fs::exists(folder / "system.reg", ec) ? Origin::Kind::Prefix
                                                                           : Origin::Kind::Folder;
  Source source({kind, folder});
  return snapshot(source.load(), unitIds({}));
}

}  // namespace

int run(int argc, const char* const* argv, std::istream& in, std::ostream& out, std::ostream& err) {
  Options o;
  CLI::App app{"Reads, checks and changes the rule files of Korvane, as the editor does.",
               "korvane-rules"};
  app.fallthrough();
  app.set_version_flag("--version", kProgramVersion);
  app.require_subcommand(1);
  // On Windows the installation record is the system's own: there is no prefix to choose.
  CLI::Option* prefix = kWinePrefixes ? app.add_option("--prefix", o.prefix,
                                                       "Wine prefix with the installation "
                                                       "(default: $WINEPREFIX, else ~/.wine)")
                                      : nullptr;
  auto* data =
      app.add_option("--data", o.data, "folder that holds the nine rule files, taken as it is");
  if (prefix != nullptr) data->excludes(prefix);

  std::vector<std::string> keys;
  for (auto id : allUnits()) keys.emplace_back(unitOf(id).key);

  auto* locateCmd = app.add_subcommand(
      "locate", "Show where the installation record and the rule files are; exit 1 without.");
  auto* checkCmd = app.add_subcommand(
      "check",
      "Check that every rule file is there and long enough, flags are 0 or 1 and no cost or "
      "maintenance is 0; exit 1 on findings.");
  auto* exportCmd = app.add_subcommand(
      "export", "Print every entry with its number, name, fields and raw words.");
  exportCmd->add_option("--format", o.format, "json (default; import reads it) or csv")
      ->check(CLI::IsMember({"json", "csv"}));
  exportCmd->add_option("units", o.units, "units to export (default: all)")
      ->check(CLI::IsMember(keys));
  auto* importCmd = app.add_subcommand(
      "import",
      "Apply a JSON export, whole or in part, as the editor would; nothing is written unless "
      "all of it is allowed.");
  importCmd->add_option("file", o.file, "the export; - reads standard input")->required();
  auto* setCmd = app.add_subcommand("set", "Change fields of one entry, as the editor would.");
  setCmd->add_option("unit", o.unit, "the unit")->required()->check(CLI::IsMember(keys));
  setCmd->add_option("entry", o.entry, "list number (7, 007, 101) or display name")->required();
  setCmd->add_option("assignments", o.assignments, "FIELD=VALUE, flags true or false")->required();
  auto* diffCmd = app.add_subcommand(
      "diff",
      "Compare two data folders, prefixes or JSON exports field by field; exit 1 when they "
      "differ.");
  diffCmd->add_option("a", o.a, "first folder, prefix or export")->required();
  diffCmd->add_option("b", o.b, "second folder, prefix or export")->required();

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success))
      return app.exit(e, out, err);
    err << "korvane-rules: " << e.what() << " (see --help)\n";
    return kFailed;
  }

  try {
    if (diffCmd->parsed()) {
      const auto lines = differences(recordsOf(o.a, in), recordsOf(o.b, in));
      for (const auto& line : lines) out << line << "\n";
      return lines.empty() ? kDone : kNegative;
    }
    Source source(originOf(o));
    if (locateCmd->parsed()) return locate(source, out, err);
    if (checkCmd->parsed()) return check(source, out);
    if (exportCmd->parsed()) {
      const Records records = snapshot(source.load(), unitIds(o.units));
      out << (o.format == "csv" ? toCsv(records) : toJson(records));
      return kDone;
    }
    if (importCmd->parsed()) return change(source, fromJson(readText(o.file, in)), out);
    return change(source, assignments(o), out);
  } catch (const std::exception& e) {
    err << "korvane-rules: " << e.what() << "\n";
    return kFailed;
  }
}

}  // namespace kvn::cli
