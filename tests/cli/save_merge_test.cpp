// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's save and korvane-rules on the same rule files, in the orders a user may run them:
// neither undoes what the other wrote, and every byte of the nine files is accounted for.

#include <gmock/gmock.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <optional>

#include "cli_fixture.h"
#include "lock_holder.h"
#include "memory_data.h"
#include "platform/folder_lock.h"
#include "store/backup.h"

namespace kvn::test {
namespace {

using namespace std::chrono_literals;
using Files = std::map<std::string, std::string>;

// A word of a rule file. Entry 0 stands for the header, read as four words.
struct Word {
  std::string file;
  int entry, word;
  std::uint32_t value;
};

std::size_t offsetOf(const RuleFileShape& shape, const Word& w) {
  const std::size_t entry = w.entry == 0 ? 0 : kHeaderSize + (w.entry - 1) * shape.entrySize();
  return entry + 4 * static_cast<std::size_t>(w.word);
}

std::uint32_t wordIn(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = v << 8 | bytes.at(at + static_cast<std::size_t>(b));
  return v;
}

std::size_t indexOf(const std::string& file) {
  for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
    if (kCatalogue[i].name == file) return i;
  }
  throw std::invalid_argument(file);
}

// What a store in an editor window does: the word into the entry of the image.
void store(RuleDataSet& data, const Word& w) {
  RuleFile& f = data.file(kCatalogue[indexOf(w.file)].id);
  std::vector<std::uint32_t> words(static_cast<std::size_t>(f.shape().wordsPerEntry));
  f.readEntry(w.entry, words);
  words[static_cast<std::size_t>(w.word)] = w.value;
  f.writeEntry(w.entry, words);
  f.setModified(true);
}

// Reports the first byte at which each file differs: the files are binary, and several kilobytes
// long.
void expectSameFiles(const Files& actual, const Files& expected) {
  for (const auto& [name, bytes] : expected) {
    const auto it = actual.find(name);
    if (it == actual.end()) {
      ADD_FAILURE() << name << " is gone";
      continue;
    }
    if (it->second.size() != bytes.size()) {
      ADD_FAILURE() << name << " is " << it->second.size() << " bytes long, not " << bytes.size();
      continue;
    }
    const auto [a, e] = std::mismatch(it->second.begin(), it->second.end(), bytes.begin());
    if (a != it->second.end()) {
      ADD_FAILURE() << name << " differs first at byte " << (a - it->second.begin());
    }
  }
  EXPECT_EQ(actual.size(), expected.size());
}

class SaveMerge : public RulesTest {
 public:
  void SetUp() override {
    RulesTest::SetUp();
    files_ = folderFileAccess(data());
    editor_ = std::make_unique<RuleDataSet>(registry_, *files_);
    editor_->keepBackupsIn(userBackupFolder());
    initial_ = folderBytes(data());
  }

  RuleDataSet& editor() { return *editor_; }

  // Another program that writes the file in place and takes no lock.
  void write(const Word& w) {
    std::fstream f(data() / w.file, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(static_cast<std::streamoff>(offsetOf(shapeOf(w.file), w)));
    for (int b = 0; b < 4; ++b) f.put(static_cast<char>(w.value >> (8 * b)));
    ASSERT_TRUE(f.flush()) << w.file;
  }

  void rules(std::vector<std::string> args, const std::string& input = {}) {
    args.insert(args.begin(), dataArg());
    const auto result = runRules(args, input);
    ASSERT_EQ(result.status, 0) << result.err;
  }

  // The files as the fixture wrote them, with `changes`.
  Files filesWith(const std::vector<Word>& changes) const {
    Files files = initial_;
    for (const auto& w : changes) {
      std::string& bytes = files.at(w.file);
      const std::size_t at = offsetOf(shapeOf(w.file), w);
      for (std::size_t b = 0; b < 4; ++b) bytes.at(at + b) = static_cast<char>(w.value >> (8 * b));
    }
    return files;
  }

  std::vector<BackupInfo> backups() const { return Backups(userBackupFolder()).all(); }

 protected:
  NoRegistry registry_;
  std::unique_ptr<FileAccess> files_;
  std::unique_ptr<RuleDataSet> editor_;
  Files initial_;
};

using Step = std::function<void(SaveMerge&)>;

Step load() {
  return [](SaveMerge& t) { t.editor().LoadAll(); };
}
Step save() {
  return [](SaveMerge& t) { t.editor().SaveAll(); };
}
Step edit(Word w) {
  return [w](SaveMerge& t) { store(t.editor(), w); };
}
Step other(Word w) {
  return [w](SaveMerge& t) { t.write(w); };
}
Step rules(std::vector<std::string> args, std::string input = {}) {
  return [args, input](SaveMerge& t) { t.rules(args, input); };
}

struct Interleaving {
  const char* name;
  std::vector<Step> steps;
  // Where the files end up differing from what the fixture wrote.
  std::vector<Word> changed;
  // Backups taken by all the runs together: every save takes one, but for a save whose run has a
  // backup of the very bytes it replaces.
  std::size_t backups;
  // Words that the newest backup holds: what the editor's save replaced.
  std::vector<Word> newestBackupHolds;
};

const std::string kImport =
    R"({"format": "korvane-rules", "version": 1, "units": {)"
    R"("capships": [{"number": 6, "fields": {"Cost": 7001}}, {"number": 7, "fields": {"Cost": 7002}}],)"
    R"("specops": [{"number": 3, "fields": {"Cost": 7003}}]}})";

const Interleaving kInterleavings[] = {
    {"NothingElseWrote",
     {load(), edit({"capshpsd.dat", 3, 9, 9001}), edit({"mncharsd.dat", 54, 9, 9002}), save()},
     {{"capshpsd.dat", 3, 9, 9001}, {"mncharsd.dat", 54, 9, 9002}},
     1,
     {}},
    {"SetOfAnotherEntryBetweenLoadAndSave",
     {load(), edit({"capshpsd.dat", 3, 9, 9001}), rules({"set", "capships", "4", "Cost=7001"}),
      save()},
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 4, 8, 7001}},
     2,
     {{"capshpsd.dat", 4, 8, 7001}}},
    {"SetInAnotherFileBetweenLoadAndSave",
     {load(), edit({"troopsd.dat", 2, 9, 9001}), rules({"set", "fighters", "4", "Cost=7001"}),
      save()},
     {{"troopsd.dat", 2, 9, 9001}, {"fightsd.dat", 4, 8, 7001}},
     2,
     {}},
    {"BothChangeOneEntry",
     {load(), edit({"capshpsd.dat", 5, 9, 9001}), rules({"set", "capships", "5", "Cost=7001"}),
      save()},
     {{"capshpsd.dat", 5, 9, 9001}},
     2,
     {{"capshpsd.dat", 5, 8, 7001}}},
    {"BothChangeOneEntryAfterTheFirstSave",
     {load(), edit({"capshpsd.dat", 3, 9, 9001}), save(),
      rules({"set", "capships", "5", "Cost=7001"}), edit({"capshpsd.dat", 5, 9, 9002}), save()},
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 5, 9, 9002}},
     3,
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 5, 8, 7001}}},
    {"SetBetweenTwoSavesOfOneRun",
     {load(), edit({"capshpsd.dat", 3, 9, 9001}), rules({"set", "capships", "4", "Cost=7001"}),
      save(), edit({"troopsd.dat", 2, 9, 9002}), save()},
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 4, 8, 7001}, {"troopsd.dat", 2, 9, 9002}},
     3,
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 4, 8, 7001}}},
    {"SetOfAnEntryTheEditorSavedBefore",
     {load(), edit({"capshpsd.dat", 3, 9, 9001}), save(),
      rules({"set", "capships", "3", "Cost=7001"}), edit({"troopsd.dat", 2, 9, 9002}), save()},
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 3, 8, 7001}, {"troopsd.dat", 2, 9, 9002}},
     3,
     {{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 3, 8, 7001}}},
    {"ImportBetweenLoadAndSave",
     {load(), edit({"capshpsd.dat", 6, 9, 9001}), edit({"fightsd.dat", 3, 9, 9002}),
      rules({"import", "-"}, kImport), save()},
     {{"capshpsd.dat", 6, 9, 9001},
      {"capshpsd.dat", 7, 8, 7002},
      {"specfcsd.dat", 3, 8, 7003},
      {"fightsd.dat", 3, 9, 9002}},
     2,
     {{"capshpsd.dat", 6, 8, 7001}, {"capshpsd.dat", 7, 8, 7002}}},
    // The restore puts the original back, the editor's first save included; the editor's next
    // save keeps it so and adds only what it changed since.
    {"RestoreBetweenTwoSavesOfOneRun",
     {load(), edit({"capshpsd.dat", 3, 9, 9001}), save(),
      rules({"set", "fighters", "4", "Cost=7001"}), rules({"backup", "restore"}),
      edit({"troopsd.dat", 2, 9, 9002}), save()},
     {{"troopsd.dat", 2, 9, 9002}},
     3,
     {}},
    {"AnotherProgramWritesTheHeader",
     {load(), edit({"fightsd.dat", 3, 9, 9001}), other({"fightsd.dat", 0, 1, 0x5a5a5a5a}),
      other({"profacsd.dat", 0, 3, 0xa5a5a5a5}), save()},
     {{"fightsd.dat", 3, 9, 9001},
      {"fightsd.dat", 0, 1, 0x5a5a5a5a},
      {"profacsd.dat", 0, 3, 0xa5a5a5a5}},
     1,
     {{"fightsd.dat", 0, 1, 0x5a5a5a5a}}},
};

void PrintTo(const Interleaving& c, std::ostream* out) {
  *out << c.name;
}

class Interleavings : public SaveMerge, public testing::WithParamInterface<Interleaving> {};

TEST_P(Interleavings, KeepEveryByteEachSideWrote) {
  const Interleaving& c = GetParam();
  for (const auto& step : c.steps) {
    step(*this);
    if (HasFatalFailure()) return;
  }
  expectSameFiles(folderBytes(data()), filesWith(c.changed));
  EXPECT_FALSE(editor().anyModified());

  const auto all = backups();
  ASSERT_EQ(all.size(), c.backups);
  const FileImages newest = Backups(userBackupFolder()).read(all.back());
  for (const auto& w : c.newestBackupHolds) {
    EXPECT_EQ(wordIn(newest[indexOf(w.file)], offsetOf(shapeOf(w.file), w)), w.value)
        << w.file << " entry " << w.entry << " word " << w.word;
  }
}

INSTANTIATE_TEST_SUITE_P(EditorAndRules, Interleavings, testing::ValuesIn(kInterleavings),
                         [](const auto& info) { return std::string(info.param.name); });

// Another length is another file: its entries may no longer lie where the editor read them.
TEST_F(SaveMerge, AFileOfAnotherLengthIsNotWrittenOver) {
  const struct {
    const char* name;
    std::uintmax_t length;
    const char* message;
  } cases[] = {
      {"one byte more", 702, "troopsd.dat is 702 bytes long on disk, not 701"},
      {"cut to its image", shapeOf("troopsd.dat").imageSize(),
       "troopsd.dat is 696 bytes long on disk, not 702"},
      {"shorter than its image", 100, "Read beyond end of file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    editor().LoadAll();
    store(editor(), {"capshpsd.dat", 3, 9, 9001});
    std::filesystem::resize_file(data() / "troopsd.dat", c.length);
    const Files before = folderBytes(data());
    try {
      editor().SaveAll();
      ADD_FAILURE() << "saved";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), testing::HasSubstr(c.message));
    }
    expectSameFiles(folderBytes(data()), before);
    EXPECT_TRUE(editor().anyModified());
  }
}

// Holds each write of the editor's save at the door until the test lets it through, after
// `free` writes.
class WriteGate : public FileAccess {
 public:
  WriteGate(FileAccess& files, int free) : files_(files), free_(free) {}

  // Waits until the save stands at the door; false when it never comes.
  bool waitForWriter() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 60s, [this] { return waiting_; });
  }
  void open() {
    const std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

  Handle open(const std::string& path) override { return files_.open(path); }
  void read(Handle h, std::span<std::uint8_t> buffer) override { files_.read(h, buffer); }
  void write(Handle h, std::span<const std::uint8_t> buffer) override {
    {
      std::unique_lock lock(mutex_);
      if (free_ > 0) {
        --free_;
      } else {
        waiting_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
      }
    }
    files_.write(h, buffer);
  }
  void flush(Handle h) override { files_.flush(h); }
  std::uint64_t size(Handle h) override { return files_.size(h); }
  void close(Handle h) override { files_.close(h); }
  std::string hostPath(const std::string& path) const override { return files_.hostPath(path); }
  void beginBatch() override { files_.beginBatch(); }
  void endBatch() noexcept override { files_.endBatch(); }

 private:
  FileAccess& files_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int free_;
  bool waiting_ = false;
  bool open_ = false;
};

// An import that starts while the editor's save has written four of the nine files reads the
// files only once that save is done, and so applies whole: its capital ship (file one) and its
// production facility (file nine) both stand, beside the editor's two changes.
TEST_F(SaveMerge, AnImportDuringAnEditorSaveWaitsForIt) {
  WriteGate gate(*files_, 4);
  RuleDataSet gated(registry_, gate);
  gated.LoadAll();
  const Word editorChanges[] = {{"capshpsd.dat", 3, 9, 9001}, {"profacsd.dat", 1, 9, 9002}};
  for (const auto& w : editorChanges) store(gated, w);
  auto editorSave = std::async(std::launch::async, [&] { gated.SaveAll(); });
  if (!gate.waitForWriter()) {
    gate.open();
    editorSave.get();
    FAIL() << "the save wrote fewer than five files";
  }

  const std::string import = R"({"format": "korvane-rules", "version": 1, "units": {)"
                             R"("capships": [{"number": 4, "fields": {"Cost": 7001}}],)"
                             R"("structures": [{"number": 301, "fields": {"Cost": 7002}}]}})";
  auto rulesImport = std::async(std::launch::async, [&] {
    return runRules({dataArg(), "import", "-"}, import);
  });
  EXPECT_EQ(rulesImport.wait_for(500ms), std::future_status::timeout)
      << "the import ran while the editor was writing";
  gate.open();
  editorSave.get();
  const Result imported = rulesImport.get();
  ASSERT_EQ(imported.status, 0) << imported.err;

  expectSameFiles(folderBytes(data()), filesWith({editorChanges[0],
                                                  editorChanges[1],
                                                  {"capshpsd.dat", 4, 8, 7001},
                                                  {"profacsd.dat", 1, 8, 7002}}));
}

// The other way round: an editor save waits while another holds the lock (as an import does
// from its read to its write), then keeps what that one wrote.
TEST_F(SaveMerge, AnEditorSaveWaitsForTheLockHolder) {
  editor().LoadAll();
  store(editor(), {"capshpsd.dat", 3, 9, 9001});
  std::future<void> editorSave;
  {
    const FolderLock held(data());
    editorSave = std::async(std::launch::async, [&] { editor().SaveAll(); });
    EXPECT_EQ(editorSave.wait_for(500ms), std::future_status::timeout)
        << "the editor saved while another held the lock";
    write({"capshpsd.dat", 4, 8, 7001});
  }
  editorSave.get();
  expectSameFiles(folderBytes(data()),
                  filesWith({{"capshpsd.dat", 3, 9, 9001}, {"capshpsd.dat", 4, 8, 7001}}));
}

// korvane-rules waits for the lock without end, as scripts rely on; a wait that lasts says once
// why the command does not return.
TEST_F(SaveMerge, ACommandThatWaitsForTheLockSaysSoOnce) {
  const std::string notice =
      "korvane-rules: waiting for another program that is changing the rule files in " +
      data().string() + "\n";
  const std::string import = R"({"format": "korvane-rules", "version": 1, "units": {)"
                             R"("capships": [{"number": 4, "fields": {"Cost": 7001}}]}})";
  const struct {
    const char* name;
    std::optional<std::chrono::milliseconds> heldFor;  // by another, from before the command
    int notices;
  } cases[] = {
      {"free", std::nullopt, 0},
      // Well past the second after which the command speaks up.
      {"held for three seconds", 3s, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<LockHolder> other;
    if (c.heldFor) other.emplace(data(), *c.heldFor);
    const Result result = runRules({dataArg(), "import", "-"}, import);
    ASSERT_EQ(result.status, 0) << result.err;
    int notices = 0;
    for (auto at = result.err.find(notice); at != std::string::npos;
         at = result.err.find(notice, at + 1)) {
      ++notices;
    }
    EXPECT_EQ(notices, c.notices) << result.err;
    EXPECT_EQ(result.err.size(), notice.size() * static_cast<std::size_t>(c.notices))
        << "more on stderr than the notice: " << result.err;
  }
  expectSameFiles(folderBytes(data()), filesWith({{"capshpsd.dat", 4, 8, 7001}}));
}

}  // namespace
}  // namespace kvn::test
