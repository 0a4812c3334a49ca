/*
 * Each override appends one text line to the vector behind `log`, so a test can check both which
 * library calls were made and in what order. The answers come from public fields that the test
 * sets before the code runs. The search calls also keep their count and time-out arguments, and
 * the status-poller calls count themselves. The two per-axis and per-node queries answer without
 * writing a log line. The log vector belongs to the caller and must outlive this object.
 */
#pragma once
// A recording stand-in for the library calls of the platform binding: each
// call is written to `log`; the answers are set by the test.
#include "PlatformLibraryCalls.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

struct FakePlatformCalls : PlatformLibraryCalls {
    // Not owned. Every note pushes into it, so call order is preserved.
    std::vector<std::string>* log;
    explicit FakePlatformCalls(std::vector<std::string>* l) : log(l) {}

    // Which SdkKinds load (index = kind).
    bool loads[4] = {true, true, true, true};
    // The axis count that each library kind's load or count call hands back.
    int pciAxes = 8, nwAxes = 6, rtexAxes = 4, mechAxes = 3;
    // nwLoad is what eGnLoad returns, nwSearch what both search calls return, and nwNodes the node
    // count they write.
    int nwLoad = 0, nwSearch = 0, nwNodes = 2;
    int searched = 0;
    // Written as the table's leading count whatever the size of nodeIds, so a test can make the
    // two disagree.
    int nodeInfoCount = 2;
    // Counts of the three poller calls, letting a test check that holds and releases balance.
    int holds = 0, releases = 0, stops = 0;
    // Activity per node id (a node not listed answers nothing).
    std::map<int, int> nodeActive;
    // The node table the SDK hands out: ids of nodes 0..n-1 unless records are set.
    std::vector<int> nodeIds{10, 11};
    // A record is copied only when it has exactly 760 bytes; otherwise that slot of the caller's
    // table keeps its earlier bytes.
    std::vector<std::vector<unsigned char>> nodeRecords;  // 760 bytes each, when set
    // The axis map: node id and channel per axis (default: 10 + axis % 2, axis).
    std::vector<std::pair<int, int>> axisNodes;
    // Arguments of the last search (count, time-out).
    int searchCount = -1, searchTimeout = -1;

    void note(const std::string& s) { log->push_back(s); }
    // Gives 1 only for kinds 0..3 whose loads entry is set; kind 4 gives 0, though the call is
    // still logged.
    int CreateDeviceLib(int k) override {
        note("CreateDeviceLib(" + std::to_string(k) + ")");
        return k >= 0 && k < 4 && loads[k];
    }
    int RecreateDeviceLib(int k) override {
        note("RecreateDeviceLib(" + std::to_string(k) + ")");
        return k >= 0 && k < 4 && loads[k];
    }
    void mmAdvGetNumAvailAxes(int* n) override { *n = pciAxes; note("mmAdvGetNumAvailAxes"); }
    void mmCfgSetActSpdCheck(int a, int b) override {
        note("mmCfgSetActSpdCheck(" + std::to_string(a) + ", " + std::to_string(b) + ")");
    }
    int eGnLoad() override { note("eGnLoad"); return nwLoad; }
    void eGnIsSearchedDevice(int* s) override { *s = searched; note("eGnIsSearchedDevice"); }
    // The third argument is ignored.
    int eGnSearchDevice(int c, int t, int, int* n) override {
        searchCount = c, searchTimeout = t;
        *n = nwNodes;
        note("eGnSearchDevice(" + std::to_string(c) + ", " + std::to_string(t) + ")");
        return nwSearch;
    }
    int eGnReSearchDevice(int c, int t, int, int* n) override {
        searchCount = c, searchTimeout = t;
        *n = nwNodes;
        note("eGnReSearchDevice(" + std::to_string(c) + ", " + std::to_string(t) + ")");
        return nwSearch;
    }
    void eGnTotalMotionChannel(int* n) override { *n = nwAxes; note("eGnTotalMotionChannel"); }
    // The table is a 4-byte count followed by 760-byte records from offset 4. Node k's id is
    // copied over the first 4 bytes of its record after the record itself, so the id wins. For
    // example, node 1's id lands at offset 764. At most 255 records are written, and the caller's
    // buffer must hold them all.
    void emAdvGetAllNodeInformation(void* table) override {
        auto* b = static_cast<unsigned char*>(table);
        std::memcpy(b, &nodeInfoCount, 4);
        for (size_t k = 0; k < nodeIds.size() && k < 255; ++k) {
            if (k < nodeRecords.size() && nodeRecords[k].size() == 760)
                std::memcpy(b + 4 + 760 * k, nodeRecords[k].data(), 760);
            std::memcpy(b + 4 + 760 * k, &nodeIds[k], 4);
        }
        note("emAdvGetAllNodeInformation");
    }
    // Writes no log line and leaves the second and sixth outputs untouched. Unmapped axis 3 gives
    // node 11, channel 3; the module is always 1.
    void eGnLocalAxis_Get(int axis, int*, int* node, int* ch, int* mod, int*) override {
        const bool set = axis >= 0 && size_t(axis) < axisNodes.size();
        *node = set ? axisNodes[size_t(axis)].first : 10 + axis % 2;
        *ch = set ? axisNodes[size_t(axis)].second : axis;
        *mod = 1;
    }
    // An unlisted id leaves *active as the caller set it; no log line is written.
    void eGnNodeIsActive(int id, int* active) override {
        auto it = nodeActive.find(id);
        if (it != nodeActive.end())
            *active = it->second;
    }
    void xGnLoadDevice(int, int* n) override { *n = rtexAxes; note("xGnLoadDevice"); }
    void cGnLoadDevice(int, int* n) override { *n = mechAxes; note("cGnLoadDevice"); }
    // The main window's commands, recorded as "name(a, b)".
    std::string errorText = "Unknown error";
    std::string startText;
    // Builds "name(a, b)": {1, 0} gives "cmGnServoOn_Set(1, 0)", and an empty list gives
    // "mmGnDeviceReset()". It always returns 0, so every recorded command reports success.
    int record(const char* name, std::initializer_list<int> args) {
        std::string s = std::string(name) + "(";
        bool first = true;
        for (int a : args) {
            s += (first ? "" : ", ") + std::to_string(a);
            first = false;
        }
        note(s + ")");
        return 0;
    }
    int cmGnServoOn_Set(int a, int l) override { return record("cmGnServoOn_Set", {a, l}); }
    int xGnSetServoOn(int a, int l) override { return record("xGnSetServoOn", {a, l}); }
    int cGnSetServoOn(int a, int l) override { return record("cGnSetServoOn", {a, l}); }
    int cmGnAlarmReset(int a, int l) override { return record("cmGnAlarmReset", {a, l}); }
    int xGnSetAlarmRes(int a, int l) override { return record("xGnSetAlarmRes", {a, l}); }
    int cGnSetAlarmRes(int a, int l) override { return record("cGnSetAlarmRes", {a, l}); }
    // snprintf cuts errorText to size-1 characters. The log line holds the code and size, not the
    // text.
    int mmErrGetString(int code, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", errorText.c_str());
        return record("mmErrGetString", {code, size});
    }
    int mmGnDeviceReset() override { return record("mmGnDeviceReset", {}); }
    int xGnSetSimulMode(int a, int m) override { return record("xGnSetSimulMode", {a, m}); }
    int cGnSetSimulMode(int a, int m) override { return record("cGnSetSimulMode", {a, m}); }
    int xGnResetDevice(int m) override { return record("xGnResetDevice", {m}); }
    int cGnResetDevice(int m) override { return record("cGnResetDevice", {m}); }
    int xGnSetCommStates(int a, int i, int v) override { return record("xGnSetCommStates", {a, i, v}); }
    int cGnSetCommStates(int a, int i, int v) override { return record("cGnSetCommStates", {a, i, v}); }
    void SetLanguageMode(int m) override { record("SetLanguageMode", {m}); }
    int StringLoad(int id, char* buffer, int size) override {
        std::snprintf(buffer, static_cast<size_t>(size), "%s", startText.c_str());
        return record("StringLoad", {id, size});
    }
    void HoldStatusPoller() override { ++holds; note("HoldStatusPoller"); }
    void ReleaseStatusPoller() override { ++releases; note("ReleaseStatusPoller"); }
    void StopStatusPoller() override { ++stops; note("StopStatusPoller"); }
};
