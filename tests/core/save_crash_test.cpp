// SPDX-License-Identifier: GPL-3.0-or-later
// A save cut short at each of its steps, by the power failing or by a step that fails: after the
// next start the nine files are wholly as before the save or wholly as it wrote them, and what the
// program said matches.

#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "crash_files.h"
#include "memory_data.h"
#include "store/backup.h"
#include "store/save_record.h"
#include "temp_dir.h"

namespace kvn::test {
namespace {

// Core tests do without GoogleMock, which the Windows build lacks.
testing::AssertionResult holds(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "'" << text << "' does not say '" << part << "'";
}

// One machine: the rule files in the crash layer, the backups on the test's own disk.
struct Machine {
  TempDir dir;
  CrashFiles files{dir.path() / "GDATA"};
  NoRegistry registry;

  Machine() {
    std::mt19937 gen(7);
    for (const auto& desc : kCatalogue) {
      CrashFiles::Bytes bytes(desc.imageSize());
      for (auto& b : bytes) b = static_cast<std::uint8_t>(gen());
      files.put(std::string(desc.name), bytes);
    }
  }

  // A start of the program: a load, which puts right what an unfinished save left.
  std::unique_ptr<RuleDataSet> start() {
    auto data = std::make_unique<RuleDataSet>(registry, files);
    data->keepBackupsIn(dir.path() / "backups");
    data->LoadAll();
    return data;
  }

  FileImages disk() const {
    FileImages images;
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
      images[i] = files.bytes(std::string(kCatalogue[i].name));
    }
    return images;
  }

  bool recordLeft() const {
    return saveUnderWay(Backups(dir.path() / "backups"), files.hostPath("\\GDATA\\")).has_value();
  }
};

// A change in every file, as stored edits make them; returns the images the save is to write.
FileImages editEveryFile(RuleDataSet& data, std::uint8_t value) {
  FileImages images;
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    RuleFile& file = data.file(kCatalogue[i].id);
    file.image()[kHeaderSize + 5] = value;
    file.setModified(true);
    images[i].assign(file.image().begin(), file.image().end());
  }
  return images;
}

const struct RunCase {
  const char* name;
  int savesBefore;  // in the same run, before the save under test
} kRuns[] = {
    {"first save of a run", 0},
    // Its backup must hold what the first save wrote, which the run's first backup does not.
    {"second save of a run", 1},
};

// A run of the program with a change in every file stored, about to be saved: after the saves
// the run made before it, as the files are on the disk and as the save is to write them.
struct SaveUnderTest {
  SaveUnderTest(Machine& m, const RunCase& run) : data(m.start()) {
    for (int i = 0; i < run.savesBefore; ++i) {
      editEveryFile(*data, static_cast<std::uint8_t>(0x10 + i));
      data->SaveAll();
    }
    before = m.disk();
    after = editEveryFile(*data, 0x40);
    m.files.takeWritten();
  }

  std::unique_ptr<RuleDataSet> data;
  FileImages before;
  FileImages after;
};

// Until the first step number at which the save runs to its end.
template <class Try>
void forEveryStep(Try tryStep) {
  for (int k = 0; k < 1000; ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    if (tryStep(k)) return;
  }
  ADD_FAILURE() << "the save never ran to its end";
}

TEST(SaveCrash, APowerCutLeavesTheFilesAsBeforeUnlessTheSaveEnded) {
  for (const RunCase& run : kRuns) {
    for (const bool torn : {false, true}) {
      SCOPED_TRACE(std::string(run.name) + (torn ? ", first page of a write on the disk" : ""));
      forEveryStep([&](int k) {
        Machine m;
        SaveUnderTest save(m, run);
        auto& data = save.data;
        const FileImages& before = save.before;
        const FileImages& after = save.after;
        m.files.cutPowerAt(m.files.steps() + k, torn);
        bool saved = false;
        try {
          data->SaveAll();
          saved = true;
        } catch (const PowerCut&) {
        }
        const bool touched = !m.files.takeWritten().empty();
        m.files.restart();
        const auto next = m.start();
        const auto notice = next->takeNotice();
        EXPECT_FALSE(m.recordLeft());
        if (saved) {
          EXPECT_EQ(m.disk(), after) << "a save that ended is on the disk";
          EXPECT_FALSE(notice);
          return true;
        }
        EXPECT_EQ(m.disk(), before);
        // Files were touched: the player must hear that they were put back.
        if (touched) {
          EXPECT_TRUE(notice);
          EXPECT_TRUE(holds(notice.value_or(""), "did not finish"));
        }
        return false;
      });
    }
  }
}

// The power fails again while the next start puts the files back: the start after that does it.
TEST(SaveCrash, APowerCutWhileFilesArePutBackIsPutRightAtTheNextStart) {
  forEveryStep([&](int k) {
    Machine m;
    auto data = m.start();
    const FileImages before = m.disk();
    editEveryFile(*data, 0x40);
    // Four files written: the fifth one's write is cut.
    m.files.cutPowerAt(m.files.steps() + 9 * 4 + 5 * 4 - 3, false);
    EXPECT_THROW(data->SaveAll(), PowerCut);
    m.files.restart();
    m.files.cutPowerAt(k, true);
    bool started = false;
    try {
      m.start();
      started = true;
    } catch (const PowerCut&) {
    }
    m.files.restart();
    const auto next = m.start();
    EXPECT_EQ(m.disk(), before);
    EXPECT_FALSE(m.recordLeft());
    // Told at most once: a start that ended said it, if it was the one that put them back.
    if (started) {
      EXPECT_FALSE(next->takeNotice());
    }
    return started;
  });
}

TEST(SaveCrash, AFailedStepIsNamedAndPutRight) {
  const struct {
    const char* name;
    int code;
  } errors[] = {
      {"access denied", 5},
      {"I/O error", 21},
      {"disk full", 101},
  };
  for (const RunCase& run : kRuns) {
    for (const auto& error : errors) {
      for (const bool lasting : {false, true}) {
        SCOPED_TRACE(std::string(run.name) + ", " + error.name + (lasting ? ", lasting" : ""));
        forEveryStep([&](int k) {
          Machine m;
          SaveUnderTest save(m, run);
          auto& data = save.data;
          const FileImages& before = save.before;
          const FileImages& after = save.after;
          m.files.failAt(m.files.steps() + k, error.code, lasting);
          std::string message;
          try {
            data->SaveAll();
          } catch (const IoError& e) {
            message = e.what();
            EXPECT_EQ(e.code(), error.code);
          }
          const auto touched = m.files.takeWritten();
          if (message.empty()) {
            EXPECT_EQ(m.disk(), after);
            return true;
          }
          EXPECT_TRUE(data->anyModified());
          for (const auto& name : touched) EXPECT_TRUE(holds(message, name));
          if (touched.empty()) {
            EXPECT_TRUE(holds(message, "no rule file was written"));
            EXPECT_EQ(m.disk(), before);
          } else if (!lasting) {
            EXPECT_TRUE(holds(message, "all nine files hold what they held before the save"));
            EXPECT_EQ(m.disk(), before) << "put back at once";
          } else {
            EXPECT_TRUE(holds(message, "could not be put back"));
            EXPECT_TRUE(holds(message, "puts all nine back from backup"));
          }
          m.files.restart();
          const auto next = m.start();
          EXPECT_EQ(m.disk(), before) << message;
          EXPECT_FALSE(m.recordLeft());
          EXPECT_EQ(next->takeNotice().has_value(), lasting && !touched.empty());
          return false;
        });
      }
    }
  }
}

}  // namespace
}  // namespace kvn::test
