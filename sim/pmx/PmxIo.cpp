// Digital inputs and outputs.
#include "PmxSdkParts.h"

namespace pmxsim {

// ---- Digital I/O ----------------------------------------------------------------------

int Sdk::ioRange(int iniChan, int numChan) const {
  // Checked before the range, so an SDK that is not loaded reports NotLoaded whatever channels
  // were asked for.
  if (!loaded_) return errorCode(Reason::NotLoaded);
  // A run is at most 32 channels because it is packed into one 32-bit value, and its last channel,
  // iniChan + numChan - 1, must lie below kDioChannels. Comparing iniChan with kDioChannels -
  // numChan keeps the sum from overflowing for a huge iniChan.
  if (iniChan < 0 || numChan < 1 || numChan > 32 || iniChan > kDioChannels - numChan)
    return errorCode(Reason::InvalidArgument);
  return 0;
}

int Sdk::DiGetOne(int Channel, int* State) {
  Lock lk = enter();
  if (int rc = ioRange(Channel, 1)) return rc;
  // The channel is checked first, so a bad channel is reported even when State is also null.
  if (State == nullptr) return errorCode(Reason::NullPointer);
  *State = input(Channel) ? 1 : 0;
  return 0;
}

int Sdk::DiGetMulti(int IniChan, int NumChan, int* States) {
  Lock lk = enter();
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  if (States == nullptr) return errorCode(Reason::NullPointer);
  // Bit i of the result is channel IniChan + i. For example, IniChan 4 and NumChan 3 with inputs 4
  // and 6 on give 0b101, that is 5.
  uint32_t bits = 0;
  for (int i = 0; i < NumChan; ++i)
    if (input(IniChan + i)) bits |= 1u << i;
  *States = static_cast<int>(bits);
  return 0;
}

// These variants drop their extra argument and read the inputs the same way as the plain calls.
int Sdk::DiGetOneF(int Channel, int, int* State) { return DiGetOne(Channel, State); }
int Sdk::DiGetMultiF(int IniChan, int NumChan, int, int* States) { return DiGetMulti(IniChan, NumChan, States); }

int Sdk::DoPutOne(int Channel, int OutState) {
  Lock lk = enter();
  if (int rc = ioRange(Channel, 1)) return rc;
  // Any nonzero OutState turns the output on.
  doState_.set(std::size_t(Channel), OutState != 0);
  return 0;
}

int Sdk::DoGetOne(int Channel, int* OutState) {
  Lock lk = enter();
  if (int rc = ioRange(Channel, 1)) return rc;
  if (OutState == nullptr) return errorCode(Reason::NullPointer);
  *OutState = doState_[std::size_t(Channel)] ? 1 : 0;
  return 0;
}

int Sdk::DoPutMulti(int IniChan, int NumChan, int OutStates) {
  Lock lk = enter();
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  // Bit i of OutStates drives channel IniChan + i; bits at NumChan and above are ignored.
  for (int i = 0; i < NumChan; ++i)
    doState_.set(std::size_t(IniChan + i), (static_cast<uint32_t>(OutStates) & (1u << i)) != 0);
  return 0;
}

int Sdk::DoGetMulti(int IniChan, int NumChan, int* OutStates) {
  Lock lk = enter();
  if (int rc = ioRange(IniChan, NumChan)) return rc;
  if (OutStates == nullptr) return errorCode(Reason::NullPointer);
  uint32_t bits = 0;
  for (int i = 0; i < NumChan; ++i)
    if (doState_[std::size_t(IniChan + i)]) bits |= 1u << i;
  *OutStates = static_cast<int>(bits);
  return 0;
}

int Sdk::DoPulseOne(int Channel, int IsOnPulse, int Duration, int IsWaitPulseEnd) {
  return DoPulseMulti(Channel, 1, IsOnPulse != 0 ? 1 : 0, Duration, IsWaitPulseEnd);
}

// The outputs take OutStates for Duration ms, then return to the opposite.
int Sdk::DoPulseMulti(int IniChan, int NumChan, int OutStates, int Duration, int IsWaitPulseEnd) {
  {
    // The lock is held only inside this block, so it is released before the wait below.
    Lock lk = enter();
    if (int rc = ioRange(IniChan, NumChan)) return rc;
    if (Duration < 1) return errorCode(Reason::InvalidArgument);
    // The due time is in engine seconds. A Duration of 250 at engine time 1.5 gives 1.75.
    const double at = eng_->time() + Duration / 1000.0;
    for (int i = 0; i < NumChan; ++i) {
      const int ch = IniChan + i;
      const bool on = (static_cast<uint32_t>(OutStates) & (1u << i)) != 0;
      doState_.set(std::size_t(ch), on);
      // A new pulse on a channel replaces any pulse still pending there, so the earlier return to
      // the opposite state never happens.
      std::erase_if(pulses_, [&](const Pulse& p) { return p.channel == ch; });
      // The pulse records the state the channel goes back to, the opposite of the one just set,
      // and when that happens.
      pulses_.push_back({ch, !on, at});
    }
  }
  if (IsWaitPulseEnd == 0) return 0;
  return waitFor(1, [&](bool& done) {
    // The wait is done once no pending pulse is left on any channel from IniChan to IniChan +
    // NumChan - 1.
    done = std::none_of(pulses_.begin(), pulses_.end(),
                        [&](const Pulse& p) { return p.channel >= IniChan && p.channel < IniChan + NumChan; });
    return 0;
  });
}

}  // namespace pmxsim
