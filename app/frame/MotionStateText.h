#pragma once
// Names of the common motion states 0..16. A state outside that range is an
// error code of the library, not a state.
inline constexpr int MotionStateCount = 17;
extern const char* const MotionStateText[MotionStateCount];

// The name of a state, or null for a value outside 0..16.
const char* MotionStateName(int state);
