/*
 * Defines the binding's values at their start state: nothing loaded, no axes and no load result
 * yet.
 */
#include "PlatformValues.h"

std::atomic<int> LibraryLoaded{0};
std::atomic<int> AxesPresent{0};
int NwioLoadResult = 777;
int NodeSearchCount = 254;
int NodeSearchTimeout = 1000;
int ExpertMode = 0;
AxisNodeEntry AxisNodeMap[64] = {};
int LocalAxisNodeId = 0;
