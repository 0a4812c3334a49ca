#pragma once
// Program-axis motion: program and device coordinates, the runner's record
// of commanded positions, done tests and the moves that G00 and G01 start.
#include <cstdint>

namespace kadrun {

class Runner;
struct ExecContext;

// Coordinate transforms, in single precision.
float AddWorkOffset(const ExecContext* c, int axis, float value);
float ApplyToolLength(Runner& r, int axis, float value);
float RemoveToolLength(Runner& r, int axis, float value);
float ProgramToMachine(Runner& r, const ExecContext* c, int axis, float value);
float MachineToProgram(Runner& r, const ExecContext* c, int axis, float value);

// The device axis of a program axis, or -1 when it lies outside the
// runner's 32 commanded axes.
int DeviceAxisOf(const ExecContext& c, int axis);

double ProgramPosition(Runner& r, const ExecContext& c, int axis);
double GetAxisPosition(Runner& r, const ExecContext* c, int axis, int source, int inProgram);
double GetAxisSpeedSetting(Runner& r, int deviceAxis, int which);
bool AxesDone(Runner& r, const ExecContext& c, uint32_t mask, int useRegister);
bool MotionDone(Runner& r, const ExecContext& c, uint32_t mask);
bool ApplyRapidSpeeds(Runner& r, const ExecContext& c, int axis);
bool RapidMove(Runner& r, ExecContext* c, uint32_t mask, const double values[9], bool isAbsolute);
bool LineMove(Runner& r, ExecContext* c, int map, uint32_t mask, const double values[9], bool isAbsolute);
// Circular move on the context's plane, centre and end in program coordinates.
bool ArcMove(Runner& r, ExecContext* c, int map, double xCent, double yCent, double xEnd, double yEnd, int direction);
void FitArcEndPoint(Runner& r, int first, int second, double xCent, double yCent, double* endX, double* endY);
// One program axis alone; nothing in the runner calls it.
bool MoveProgramAxis(Runner& r, ExecContext* c, int axis, double value, bool isAbsolute);
// The vector speed set from a move to the targets at the feed; nothing in
// the runner calls it.
bool ComputeVectorSpeed(Runner& r, ExecContext& c, const double targets[9], bool isAbsolute);
// The program axes of a plane: XY, XZ, YZ.
void PlaneAxes(int plane, int* first, int* second);

} // namespace kadrun
