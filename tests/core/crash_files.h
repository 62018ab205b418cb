// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A file layer for tests of what a save leaves behind when the power fails or a step fails.
//
// It holds each rule file twice: as the system shows it (what was written) and as it is on the
// disk (what was flushed). Every step (open, read, write, flush, size, close) is counted. The
// layer can cut the power before step k: that step and every later one throws PowerCut, and
// restart() then keeps only what was on the disk, and, when asked, the first page of the last
// write that was not flushed yet, as a disk that had written part of it would. Or it fails step k
// (or every step from k on) with an IoError of a given code.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/file_access.h"

namespace kvn::test {

// Not an Error: nothing in the program may take the power failing for a step that failed.
struct PowerCut {};

class CrashFiles : public FileAccess {
 public:
  using Bytes = std::vector<std::uint8_t>;
  static constexpr std::size_t kPage = 4096;

  // Paths name files by their last component; the host folder is where the folder's lock is
  // taken and what tells this data folder from others.
  explicit CrashFiles(std::filesystem::path hostFolder) : hostFolder_(std::move(hostFolder)) {
    std::filesystem::create_directories(hostFolder_);
  }

  void put(const std::string& name, const Bytes& bytes) { files_[name] = {bytes, bytes, false}; }
  // The file as the system shows it.
  const Bytes& bytes(const std::string& name) const { return files_.at(name).shown; }

  void cutPowerAt(int step, bool tornPage) {
    cutAt_ = step;
    tornPage_ = tornPage;
  }
  void failAt(int step, int code, bool fromThereOn) {
    failAt_ = step;
    failCode_ = code;
    failOn_ = fromThereOn;
  }
  bool powerCut() const { return off_; }
  // The steps so far.
  int steps() const { return steps_; }
  // The files a write was tried on since the last call.
  std::set<std::string> takeWritten() { return std::exchange(written_, {}); }

  // The machine comes back: only what reached the disk is there, and every fault is gone.
  void restart() {
    for (auto& [name, file] : files_) {
      if (name == lastUnflushed_ && tornPage_ && file.unflushed) {
        const std::size_t page = std::min(kPage, file.shown.size());
        std::copy(file.shown.begin(), file.shown.begin() + static_cast<std::ptrdiff_t>(page),
                  file.disk.begin());
      }
      file.shown = file.disk;
      file.unflushed = false;
    }
    handles_.clear();
    off_ = false;
    cutAt_.reset();
    failAt_.reset();
    steps_ = 0;
    lastUnflushed_.clear();
  }

  Handle open(const std::string& path) override {
    step();
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    if (!files_.contains(name)) throw IoError(2);
    handles_[++lastHandle_] = name;
    return lastHandle_;
  }
  void read(Handle h, std::span<std::uint8_t> buffer) override {
    step();
    const Bytes& shown = file(h).shown;
    const std::size_t n = std::min(buffer.size(), shown.size());
    std::copy(shown.begin(), shown.begin() + static_cast<std::ptrdiff_t>(n), buffer.begin());
    if (n < buffer.size()) throw IoError(100);
  }
  void write(Handle h, std::span<const std::uint8_t> buffer) override {
    written_.insert(handles_.at(h));
    step();
    File& f = file(h);
    if (buffer.size() > f.shown.size()) f.shown.resize(buffer.size());
    std::copy(buffer.begin(), buffer.end(), f.shown.begin());
    f.unflushed = true;
    lastUnflushed_ = handles_.at(h);
  }
  void flush(Handle h) override {
    step();
    File& f = file(h);
    f.disk = f.shown;
    f.unflushed = false;
  }
  std::uint64_t size(Handle h) override {
    step();
    return file(h).shown.size();
  }
  // With the power gone, a close has nothing left to do: it must not throw from the cleanup of
  // a save that the cut stopped.
  void close(Handle h) override {
    if (off_) return;
    step();
    handles_.erase(h);
  }
  std::string hostPath(const std::string& path) const override {
    const std::string name = path.substr(path.find_last_of("\\/") + 1);
    return (name.empty() ? hostFolder_ : hostFolder_ / name).string();
  }

 private:
  struct File {
    Bytes shown;
    Bytes disk;
    bool unflushed = false;
  };

  File& file(Handle h) { return files_.at(handles_.at(h)); }

  void step() {
    const int k = steps_++;
    if (off_ || (cutAt_ && k >= *cutAt_)) {
      off_ = true;
      throw PowerCut{};
    }
    if (failAt_ && (k == *failAt_ || (failOn_ && k > *failAt_))) throw IoError(failCode_);
  }

  std::filesystem::path hostFolder_;
  std::map<std::string, File> files_;
  std::map<Handle, std::string> handles_;
  Handle lastHandle_ = 0;
  int steps_ = 0;
  std::optional<int> cutAt_;
  bool tornPage_ = false;
  bool off_ = false;
  std::optional<int> failAt_;
  int failCode_ = 0;
  bool failOn_ = false;
  std::set<std::string> written_;
  std::string lastUnflushed_;
};

// The same files for an owner that holds its file layer itself (a command's Source), so that they
// outlive it, as the disk outlives a run.
class SharedFiles : public FileAccess {
 public:
  explicit SharedFiles(FileAccess& files) : files_(files) {}
  Handle open(const std::string& path) override { return files_.open(path); }
  void read(Handle h, std::span<std::uint8_t> buffer) override { files_.read(h, buffer); }
  void write(Handle h, std::span<const std::uint8_t> buffer) override { files_.write(h, buffer); }
  void flush(Handle h) override { files_.flush(h); }
  std::uint64_t size(Handle h) override { return files_.size(h); }
  void close(Handle h) override { files_.close(h); }
  std::string hostPath(const std::string& path) const override { return files_.hostPath(path); }

 private:
  FileAccess& files_;
};

}  // namespace kvn::test
