#pragma once
// Test API of the networked SDK stand-in (libnwSDKDLL.so in its own folder).
extern "C" {
int nwdoubleJournalCount();
const char* nwdoubleJournalLine(int index);
void nwdoubleSetResult(const char* name, int result);
void nwdoubleReset();
}
