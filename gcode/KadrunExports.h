#pragma once
// The runner's exported surface: one row per export, in the host's order.
// The declarations, the version script and the export bodies all come from
// this one list. Row: X(Result, Stem, (typed parameters), (argument names));
// the exported name is "gcd" followed by the stem.
//
// u16 arguments travel as int and are masked by the runner; the exports with
// no defined value return 0.
#define KADRUN_EXPORTS(X) \
  X(int, SetRunFilePath, (const char* Path), (Path)) \
  X(char*, GetRunFilePath, (char* Buffer), (Buffer)) \
  X(int, SetRunOpts, (kadrun::RunOptions Options), (Options)) \
  X(int, GetRunOpts, (kadrun::RunOptions* Options), (Options)) \
  X(int, SetRunSts, (int Command, int StartLine), (Command, StartLine)) \
  X(int, GetRunSts, (), ()) \
  X(int, GetRunStsEx, (kadrun::RunStatusEx* Status), (Status)) \
  X(double, GetRunProgress, (), ()) \
  X(int, SetOrigin, (int AxisMask), (AxisMask)) \
  X(double, GetPosition, (int Axis, int Source, int Coordinate), (Axis, Source, Coordinate)) \
  X(void, SetFeedRate, (double Percent), (Percent)) \
  X(double, GetFeedRate, (), ()) \
  X(void, SetSpindRate, (double Percent), (Percent)) \
  X(double, GetSpindRate, (), ()) \
  X(int, EnableSpindle, (int On), (On)) \
  X(double, GetSpinSpeed, (), ()) \
  X(double, GetFeedSpeed, (), ()) \
  X(void, SetUserToolOfs, (double Offset), (Offset)) \
  X(double, GetUserToolOfs, (), ()) \
  X(int, SetEnableM01, (int Flag), (Flag)) \
  X(int, GetEnableM01, (), ()) \
  X(int, SetEnableM30, (int Flag), (Flag)) \
  X(int, GetEnableM30, (), ()) \
  X(int, IsExitByM30, (), ()) \
  X(int, GetVar_i, (int Number), (Number)) \
  X(double, GetVar_f, (int Number), (Number)) \
  X(int, SetVar_i, (int Number, int Value), (Number, Value)) \
  X(int, SetVar_f, (int Number, float Value), (Number, Value)) \
  X(int, SetLastError_, (int Code), (Code)) \
  X(int, GetLastError, (), ()) \
  X(char*, ErrCodeToStr, (int Code, char* Buffer, int Size), (Code, Buffer, Size))

#ifdef __cplusplus
#include "AxioraExport.h"
#include "KadrunTypes.h"

#define KADRUN_DECLARE_(R, Stem, Params, Args) AXIORA_EXPORT R gcd##Stem Params noexcept;
extern "C" {
KADRUN_EXPORTS(KADRUN_DECLARE_)
}
#undef KADRUN_DECLARE_
#endif
