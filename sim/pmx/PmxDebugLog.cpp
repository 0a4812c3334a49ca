// The debug log file.
#include "PmxDebugLog.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace pmxsim {

DebugLog& debugLog() {
  // A function-local static, built on the first call and shared by every caller.
  static DebugLog log;
  return log;
}

DebugLog::~DebugLog() { close(); }

bool DebugLog::open(int level, const std::string& file) {
  std::lock_guard lk(mu_);
  // The same path with a file already open only changes the level.
  if (file_ == nullptr || file != path_) {
    std::FILE* f = std::fopen(file.c_str(), "a");
    if (f == nullptr) return false;
    // The old file is closed only after the new one opened, so a failed open leaves the log as it
    // was.
    if (file_ != nullptr) std::fclose(file_);
    file_ = f;
    path_ = file;
    std::fseek(file_, 0, SEEK_END);
    // ftell gives the existing size to count toward kLimit; its -1 on failure is clamped to 0.
    size_ = std::max(0L, std::ftell(file_));
  }
  level_.store(level, std::memory_order_relaxed);
  return true;
}

void DebugLog::close() {
  std::lock_guard lk(mu_);
  level_.store(0, std::memory_order_relaxed);
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  path_.clear();
  size_ = 0;
}

void DebugLog::write(std::string_view text) {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t secs = system_clock::to_time_t(now);
  // Milliseconds within the current second, from the epoch count mod 1000.
  const int ms = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&secs, &tm);
  char stamp[32];
  // The stamp is built before taking the lock; n bounds it through %.*s.
  const std::size_t n = std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
  std::lock_guard lk(mu_);
  if (file_ == nullptr) return;
  if (size_ >= kLimit) rotate();
  // rotate may end the log, so the file is checked again.
  if (file_ == nullptr) return;
  // A line break inside a text argument or comment would start a line of its own.
  std::string line(text);
  std::replace_if(line.begin(), line.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  const int w = std::fprintf(file_, "%.*s.%03d %s\n", static_cast<int>(n), stamp, ms, line.c_str());
  std::fflush(file_);
  // A failed fprintf returns a negative count, which is not added to the size.
  if (w > 0) size_ += w;
}

// The full file moves aside; a file that cannot be started again ends the log.
void DebugLog::rotate() {
  std::fclose(file_);
  file_ = nullptr;
  const std::string aside = path_ + ".1";
  std::rename(path_.c_str(), aside.c_str());
  // "w" starts the new file empty.
  file_ = std::fopen(path_.c_str(), "w");
  size_ = 0;
  // Setting the level to 0 turns the log off for callers that test level().
  if (file_ == nullptr) {
    level_.store(0, std::memory_order_relaxed);
    path_.clear();
  }
}

int debugLogClass(std::string_view name, long long result) {
  // With "pmx" stripped, both forms of an export's name classify alike.
  if (name.substr(0, 3) == "pmx") name.remove_prefix(3);
  if (name == "DlogAddComment") return 0;  // its comment is its line
  // Any failed call is level 1, whatever its name.
  if (result < 0) return 1;
  auto starts = [&](std::string_view p) { return name.substr(0, p.size()) == p; };
  auto has = [&](std::string_view p) { return name.find(p) != std::string_view::npos; };
  // The poll lists are checked before the "Get" substring, so "ErrGetLastCode" is 4 while
  // "ErrGetString" is 3.
  for (std::string_view p : {"StGet", "StRead", "IntRead", "AdvRead", "UtlProcessWndMsg", "UtlDelayMicroSec",
                             "ErrGetLastCode", "MstAll_AutoGet", "LmxGetSts"})
    if (starts(p)) return 4;
  for (std::string_view p : {"IsDone", "IsBusy", "IsActive", "IsLatched", "IsLoaded", "CurSequence", "CurData",
                             "MsCheck", "High_Check"})
    if (has(p)) return 4;
  for (std::string_view p : {"Get", "Read", "Enum", "Parse"})
    if (has(p)) return 3;
  return 2;
}

std::string debugLogFile(std::string_view given, const std::string& dataFolder) {
  std::string p(given);
  for (char& c : p)
    if (c == '\\') c = '/';
  // Without a path or a data folder, only an absolute slash path is kept; anything else gives an
  // empty name.
  if (p.empty() || dataFolder.empty()) return p.empty() || p.front() != '/' ? std::string() : p;
  const bool drive = p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'));
  if (drive) {
    const std::size_t slash = p.find_last_of('/');
    // Only the part after the last slash is kept; "C:x.txt" with no slash becomes "x.txt".
    p = slash == std::string::npos ? p.substr(2) : p.substr(slash + 1);
    // A drive path ending in a slash names no file and gives an empty name.
    return p.empty() ? p : dataFolder + "/" + p;
  }
  if (p.front() == '/') return p;
  return dataFolder + "/" + p;
}

}  // namespace pmxsim
