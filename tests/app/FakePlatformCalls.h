#pragma once
// A recording stand-in for the library calls of the platform binding: each
// call is written to `log`; the answers are set by the test.
#include "PlatformLibraryCalls.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

struct FakePlatformCalls : PlatformLibraryCalls {
    std::vector<std::string>* log;
    explicit FakePlatformCalls(std::vector<std::string>* l) : log(l) {}

    // Which SdkKinds load (index = kind).
    bool loads[4] = {true, true, true, true};
    int pciAxes = 8, nwAxes = 6, rtexAxes = 4, mechAxes = 3;
    int nwLoad = 0, nwSearch = 0, nwNodes = 2;
    int searched = 0;
    int nodeInfoCount = 2;
    int holds = 0, releases = 0, stops = 0;

    void note(const std::string& s) { log->push_back(s); }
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
    int eGnSearchDevice(int, int, int, int* n) override { *n = nwNodes; note("eGnSearchDevice"); return nwSearch; }
    int eGnReSearchDevice(int, int, int, int* n) override { *n = nwNodes; note("eGnReSearchDevice"); return nwSearch; }
    void eGnTotalMotionChannel(int* n) override { *n = nwAxes; note("eGnTotalMotionChannel"); }
    void emAdvGetAllNodeInformation(void* table) override {
        auto* b = static_cast<unsigned char*>(table);
        std::memcpy(b, &nodeInfoCount, 4);
        for (int k = 0; k < 2; ++k) {
            const int id = 10 + k;
            std::memcpy(b + 4 + 760 * k, &id, 4);
        }
        note("emAdvGetAllNodeInformation");
    }
    void eGnLocalAxis_Get(int axis, int*, int* node, int* ch, int* mod, int*) override {
        *node = 10 + axis % 2;
        *ch = axis;
        *mod = 1;
    }
    void xGnLoadDevice(int, int* n) override { *n = rtexAxes; note("xGnLoadDevice"); }
    void cGnLoadDevice(int, int* n) override { *n = mechAxes; note("cGnLoadDevice"); }
    // The main window's commands, recorded as "name(a, b)".
    std::string errorText = "Unknown error";
    std::string startText;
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
