// The SDK's debug log: one line per call of the kinds its level takes, in
// a file of bounded size.
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>

namespace pmxsim {

class DebugLog {
 public:
  // At this size the file becomes "<file>.1" (the one before is dropped)
  // and a new one starts: the log never holds more than twice this.
  static constexpr long kLimit = 4L << 20;

  DebugLog() = default;
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  int level() const noexcept { return level_.load(std::memory_order_relaxed); }
  // Appends to file at level 1..4 (the same file stays open). False, with
  // nothing changed, when it cannot be opened.
  bool open(int level, const std::string& file);
  void close();
  // One line, time-stamped; nothing while the log is off.
  void write(std::string_view text);

 private:
  void rotate();

  std::mutex mu_;
  std::FILE* file_ = nullptr;
  std::string path_;
  long size_ = 0;
  std::atomic<int> level_{0};
};

DebugLog& debugLog();

// The level from which a call is logged: 1 a failed call, 2 a command,
// 3 a query, 4 a status poll (the calls a program makes over and over);
// 0 for a call never logged as a call. name is the export's name.
int debugLogClass(std::string_view name, long long result);

// The file a path as a program gives it names: backslashes become
// slashes; a drive path ("C:\...\DebugLog.txt") is its file name in the
// data folder, a relative path is taken from the data folder.
std::string debugLogFile(std::string_view given, const std::string& dataFolder);

}  // namespace pmxsim
