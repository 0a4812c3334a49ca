/*
 * Gives each common motion state from 0 to 16 a display name. MotionStateName indexes the table
 * and returns null for any other value, such as an error code of the library.
 */
#include "MotionStateText.h"

const char* const MotionStateText[MotionStateCount] = {
    "Stop",          "Wait DR",         "Wait STA",     "Wait INSYNC",     "Wait OTHER", "Wait ERC",
    "Wait DIR",      "Reserved1",       "Wait PLSR",    "In RVSSPD",       "In IniSpeed", "In Acceleration",
    "In Workspeed",  "In Deceleration", "Wait INP",     "Reserved2",       "In Homming",
};

const char* MotionStateName(int state) {
    return state >= 0 && state < MotionStateCount ? MotionStateText[state] : nullptr;
}
