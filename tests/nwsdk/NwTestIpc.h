#pragma once
// Every networked-SDK test program runs with an IPC suffix of its own, so
// its shared memory and named mutexes never meet another process's; the
// objects are removed when the program ends.
#include <string>

namespace nwtest {
// The suffix of this process (".t<pid>").
const std::string& ipcSuffix();
// Removes one named object of this process ("/" + base + suffix).
void unlinkIpc(const std::string& base);
} // namespace nwtest
