#pragma once
// One simulated network controller board: 32 axes, the commands of the
// device library's channel, a journal of decoded requests, fault injection
// and a clock. All state is guarded by the board's own mutex.
#include "BoardDriver.h"
#include "BoardFamilies.h"
#include "MotionEngine.h"
#include "SimBoardTest.h"
#include "SimClock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

namespace simboard {

// DevMioStatus bits the board reports.
constexpr uint32_t kMioInPosition = 1u << 8;
constexpr uint32_t kMioIndex = 1u << 9; // EZ: on an index pulse
constexpr uint32_t kMioAlarm = 1u << 13;
constexpr uint32_t kMioReady = 1u << 14;
constexpr uint32_t kMioMinusLimit = 1u << 16;
constexpr uint32_t kMioPlusLimit = 1u << 17;
constexpr uint32_t kMioOrigin = 1u << 18;

// Board-side last errors (positive, the board's own numbers).
constexpr int32_t kBoardErrorNotReady = 1;

// What the board keeps per axis beside the motion engine's state.
struct BoardAxis {
    int32_t simulMode = 0;
    int32_t commStates[4] = {};
    uint32_t forceSet = 0;
    uint32_t forceClear = 0;
};

class SimBoard {
public:
    explicit SimBoard(int kind);

    // Driver side.
    int interfaceCountLocked() const { return interfaces_; }
    int control(const void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t* returned,
                AxBoardOverlapped* overlapped, uint32_t* error);

    // Test side (each takes the lock).
    void reset();
    void setInterfaces(int count, uint32_t unreadable, uint32_t setError);
    void setOpenError(uint32_t e);
    void failNext(uint32_t e, bool onCompletion);
    void failNextOf(uint32_t code, const int64_t* words, int count, uint32_t e);
    void setPendingMode(int mode);
    int releasePending();
    int heldRequests();
    void forceMioBits(int axis, uint32_t set, uint32_t clear);
    uint32_t mioStatus(int axis);
    void setLastError(int axis, int32_t e);
    void reportNext(int axis, int32_t e);
    void setServoCount(int n);
    int servoOn(int axis);
    void setAlarm(int axis, bool on);
    void setJournal(bool on);
    int journalCount();
    bool journalEntry(int index, AxSimBoardRequest* out);
    void journalClear();
    void useVirtualClock(double step);
    void advance(double seconds);
    double time();
    void withFamilies(const std::function<void(BoardFamilyState&, axiora::sim::MotionEngine&)>& f);

    std::mutex lock;
    // Enumeration and open state (guarded by lock).
    int interfaces_ = 1;
    uint32_t unreadable_ = 0;
    uint32_t setError_ = 0;
    uint32_t openError_ = 0;
    int enumerations_ = 0;
    int opens_ = 0;
    int closes_ = 0;
    int openedInterface_ = -1;

private:
    struct Held {
        const void* in;
        uint32_t inSize;
        void* out;
        uint32_t outSize;
        AxBoardOverlapped* overlapped;
        uint32_t status;
    };

    void resetLocked();
    void tick();
    bool validAxis(int32_t axis) const { return axis >= 0 && axis < AX_SIM_BOARD_AXES; }
    uint32_t mioLocked(int axis) const;
    BoardAxis* axisAt(int32_t axis);
    // Runs one request; returns its status (0 or an error) and journals it.
    uint32_t execute(const void* in, uint32_t inSize, void* out, uint32_t outSize, uint32_t failWith);
    uint32_t executeTyped(const int32_t* request, uint32_t inSize, void* out, uint32_t outSize, uint32_t failWith);
    uint32_t runGeneric(uint32_t code, const int32_t* v, int32_t** p);
    uint32_t runTyped(uint32_t code, const int32_t* req, int32_t* reply);
    // Group moves, maps, home, override and firmware (BoardFamilies.cpp).
    uint32_t runFamilies(uint32_t code, const int32_t* v, int32_t** p);
    uint32_t runFamiliesTyped(uint32_t code, const int32_t* req, int32_t* reply);
    int32_t familyData(uint32_t code, const int32_t* v, int32_t** p, int32_t* data, int32_t max);
    // Listed items and the list starter (BoardLists.cpp).
    uint32_t executeListed(const AxBoardCommandPacket* pk, uint32_t inSize, uint32_t outSize, uint32_t failWith);
    int listedWordCount(int list, uint32_t listedCode, const int32_t* words) const;
    axiora::sim::MotionError startListItem(int list, const axiora::sim::ListItem& item);
    void installListStarter();

    const int kind_;
    BoardAxis axes_[AX_SIM_BOARD_AXES];
    axiora::sim::MotionEngine engine_{AX_SIM_BOARD_AXES};
    axiora::sim::SimClock clock_;
    int servoCount_ = AX_SIM_BOARD_AXES;
    std::map<uint64_t, uint32_t> memory_;
    uint32_t resources_[5] = {};
    uint32_t failNext_ = 0;
    bool failOnCompletion_ = false;
    // A fault waiting for one command code with these leading words.
    struct FailOf {
        uint32_t code = 0;
        int count = 0;
        int64_t words[8] = {};
        uint32_t error = 0;
    } failOf_;
    bool matchesFailOf(const void* in, uint32_t inSize) const;
    int pendingMode_ = AX_SIM_PENDING_OFF;
    std::vector<Held> held_;
    // Tests turn the journal on; even then it keeps only the newest entries.
    static constexpr std::size_t kJournalLimit = 100000;
    void journalAdd(const AxSimBoardRequest& r) {
        if (journal_.size() >= kJournalLimit)
            journal_.pop_front();
        journal_.push_back(r);
    }
    bool journalOn_ = false;
    std::deque<AxSimBoardRequest> journal_;
    BoardFamilyState families_;
};

// The board of a kind, or nullptr for an unknown kind.
SimBoard* boardOf(int kind);

} // namespace simboard
