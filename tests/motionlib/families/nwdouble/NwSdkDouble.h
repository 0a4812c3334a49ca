#pragma once
// Test API of the networked SDK stand-in (libnwSDKDLL.so in its own folder).
extern "C" {
int nwdoubleJournalCount();
const char* nwdoubleJournalLine(int index);
void nwdoubleSetResult(const char* name, int result);
// The output at that position (0 for the first pointer output) of the
// function called with that first argument; LLONG_MIN as lead: any call.
void nwdoubleSetOutput(const char* name, long long lead, int position, double value);
// The output at that position of one exact call, written as the journal
// writes it ("nwGnGlobalAxis_Get(5,0,2,ptr)"); it comes before the above.
void nwdoubleSetCallOutput(const char* call, int position, double value);
// What nwmAdvGetAllNodeInformation copies out (bytes of the node table).
void nwdoubleSetNodeTable(const void* table, int bytes);
void nwdoubleReset();
}
