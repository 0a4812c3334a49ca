#pragma once
// One table for the map speed modes of every simulated device that runs
// interpolation maps: a line on map axes 0 (the master, configured 10000,
// 100000, 100000 unless its row says otherwise) and 1 (configured 2000,
// 20000, 20000), trapezoidal, from rest to rest.
//
// Vector mode: the map's speeds are those along the path. Master speed mode:
// percentages of the master's configured speeds, at which the axis with the
// longer travel runs (the other in proportion); above 100 % they run at 100 %.

namespace simtest {

struct AxisSpeeds {
    double work, acc, dec;
};
inline constexpr AxisSpeeds kMasterSpeeds{10000, 100000, 100000};
inline constexpr AxisSpeeds kOtherSpeeds{2000, 20000, 20000};

struct MapSpeedCase {
    const char* name;
    int isVector;
    double vel, acc, dec;
    double dist0, dist1;
    double peak0, peak1; // the highest speed of each axis
    double seconds;      // until the map is done
    AxisSpeeds master = kMasterSpeeds;  // the master's configured speeds
};

inline constexpr MapSpeedCase kMapSpeedCases[] = {
    {"vector", 1, 5000, 50000, 50000, 3000, 4000, 3000, 4000, 1.1},
    {"masterFull", 0, 100, 100, 100, 3000, 3000, 10000, 10000, 0.4},
    {"masterHalf", 0, 50, 100, 100, 3000, 3000, 5000, 5000, 0.65},
    {"masterRamps", 0, 100, 50, 25, 4000, -4000, 10000, 10000, 0.7},
    {"leadIsNotTheMaster", 0, 100, 100, 100, 600, -3000, 2000, 10000, 0.4},
    {"rampsAboveFullRunAtFull", 0, 50, 1000, 400, 3000, 3000, 5000, 5000, 0.65},
    // The circular page's board values in master mode: its ratios (100 %)
    // times its speed fields times 0.01, at the fields' defaults and with the
    // work data's.
    {"circularPageDefaults", 0, 10000, 100000, 100000, 3000, 3000, 10000, 10000, 0.4},
    {"circularPageWorkData", 0, 400000, 800000, 800000, -3000, -3000, 10000, 10000, 0.4},
    // 50 % of a work speed of 400000 sent as 200000.
    {"ratio200000MasterAt400000", 0, 200000, 800000, 800000, 400000, -400000, 400000, 400000, 1.5,
     {400000, 800000, 800000}},
    {"ratio200000MasterAt1000", 0, 200000, 800000, 800000, -3000, 3000, 1000, 1000, 3.1, {1000, 10000, 10000}},
};

} // namespace simtest
