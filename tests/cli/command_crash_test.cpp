// SPDX-License-Identifier: GPL-3.0-or-later
// korvane-rules' import and backup restore over a file layer that cuts the power before each of
// their steps: after the next command the nine files are as before unless the command got as far
// as to say they were written, and then as it wrote them.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "cli/backup_commands.h"
#include "cli/export_format.h"
#include "cli/records.h"
#include "cli/source.h"
#include "crash_files.h"
#include "demo_prefix.h"
#include "memory_data.h"
#include "scoped_env.h"
#include "temp_dir.h"

namespace kvn::test {
namespace {

// One machine: the demo's rule files in the crash layer, the backups on the test's own disk.
struct Machine {
  TempDir dir;
  CrashFiles files{dir.path() / "GDATA"};

  Machine() {
    setUserDataFolder(dir.path() / "home");
    const auto demo = demo::writeDemoRuleFiles(dir.path() / "demo", {});
    for (const auto& shape : kCatalogue) {
      std::ifstream in(demo / shape.name, std::ios::binary);
      files.put(std::string(shape.name),
                {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    }
  }

  // A command's start: its Source over the machine's files.
  std::unique_ptr<cli::Source> source(std::ostream& notices) {
    auto source = std::make_unique<cli::Source>(
        cli::Origin{cli::Origin::Kind::Folder, dir.path() / "GDATA"},
        SystemAccess{std::make_unique<NoRegistry>(), std::make_unique<SharedFiles>(files)},
        OpenFor::ReadingAndWriting, &notices);
    source->lockFolder(notices);
    return source;
  }

  std::vector<CrashFiles::Bytes> disk() const {
    std::vector<CrashFiles::Bytes> all;
    for (const auto& shape : kCatalogue) all.push_back(files.bytes(std::string(shape.name)));
    return all;
  }
};

const std::string kImport = R"({"format": "korvane-rules", "version": 1, "units": {)"
                            R"("capships": [{"number": 2, "fields": {"Cost": 7001}}],)"
                            R"("troops": [{"number": 3, "fields": {"Cost": 7002}}],)"
                            R"("structures": [{"number": 205, "fields": {"Cost": 7003}}]}})";

void importChanges(cli::Source& source) {
  cli::apply(source.load(), cli::fromJson(kImport));
  source.save();
}

const struct {
  const char* name;
  std::function<void(cli::Source&)> setUp;    // a command that ran to its end before
  std::function<void(cli::Source&)> command;  // the command cut short
} kCommands[] = {
    {"import", [](cli::Source&) {}, importChanges},
    {"backup restore", importChanges,
     [](cli::Source& source) {
       std::ostringstream out;
       cli::restoreBackup(source, std::nullopt, false, out);
     }},
};

TEST(CommandCrash, APowerCutLeavesTheFilesAsBeforeUnlessTheCommandSaidWritten) {
  for (const auto& c : kCommands) {
    SCOPED_TRACE(c.name);
    std::vector<CrashFiles::Bytes> after;
    {
      Machine m;
      std::ostringstream notices;
      c.setUp(*m.source(notices));
      c.command(*m.source(notices));
      after = m.disk();
    }
    for (int k = 0;; ++k) {
      SCOPED_TRACE("step " + std::to_string(k));
      Machine m;
      std::ostringstream notices;
      c.setUp(*m.source(notices));
      const auto before = m.disk();
      m.files.takeWritten();
      m.files.cutPowerAt(m.files.steps() + k, true);
      bool written = false;
      try {
        c.command(*m.source(notices));
        written = true;
      } catch (const PowerCut&) {
      }
      const auto cutAt = m.files.steps();
      const bool touched = !m.files.takeWritten().empty();
      m.files.restart();
      std::ostringstream next;
      m.source(next)->load();
      if (written) {
        EXPECT_EQ(m.disk(), after);
        EXPECT_EQ(next.str(), "");
        break;
      }
      EXPECT_EQ(m.disk(), before) << "cut at step " << cutAt;
      // Files were touched: the next command says that they were put back.
      if (touched) {
        EXPECT_NE(next.str().find("did not finish"), std::string::npos) << next.str();
      }
      ASSERT_LT(k, 1000) << "the command never ran to its end";
    }
  }
}

}  // namespace
}  // namespace kvn::test
