#pragma once
// The device calls the pages make alike on every platform, each to the
// library of the bound platform: the RTEX board, the MECHATROLINK board,
// else the SDK (PCI or NWIO). Results are the library's own.

// A single axis's done state: 1 done.
int AxisDoneQuery(int platform, int axis, int* done);
// An interpolation map's done state: 1 done.
int MapDoneQuery(int platform, int map, int* done);
// Stops one axis: decelerating, or at once when emergency.
void AxisStop(int platform, int axis, bool emergency);
// Stops an interpolation map: decelerating, or at once when emergency.
void MapStop(int platform, int map, bool emergency);
