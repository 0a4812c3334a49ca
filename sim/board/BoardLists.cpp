// Motion lists on the simulated board: listed items copied into a list's
// queue during their request, started one after the other while the list is
// started and not suspended, each doing what its direct command does.
//
// Start, suspend, resume and end modes are taken and not used. Suspending
// lets the running item finish and holds the rest; ending drops the waiting
// items (the running one finishes). A second start of a started list adds
// its axes. Items queued in an ended list wait for the next start.
//
// State ids of 0x905: 0 list state (0 ended, 1 started, 2 suspended), 1 the
// list's axis mask, 2 an item running (1) or not (0), 3 items started since
// the list was started, 4 the board-side error of the last refused item
// (0 for none), 5 items waiting (not counting the running one).
#include "BoardFamilies.h"

#include "BoardCommandTable.h"
#include "SimBoard.h"

#include <cstddef>
#include <cstring>

namespace simboard {
namespace {

using axiora::sim::ListItem;
using axiora::sim::ListState;
using axiora::sim::MotionError;

constexpr uint32_t kErrorInvalidParameter = 87;

// The item a listed request points at lives only until the request returns,
// so the board copies it whole.
using ListedItem = AxListedItem;
constexpr int kItemWords = AX_LISTED_ITEM_WORDS;

// Words an item carries beyond its fixed ones.
enum class Inline { None, GroupPulses, MapPulses };

struct ListedShape {
    uint32_t listed;
    uint32_t direct;
    int fixedWords;
    Inline extra;
};

constexpr ListedShape kListed[] = {
    {0x302, 0x302, 7, Inline::None},        // axis speed pattern
    {0x400, 0x401, 2, Inline::None},        // relative move
    {0x402, 0x403, 2, Inline::None},        // absolute move
    {0x500, 0x501, 2, Inline::GroupPulses}, // group move: count, mask, pulses
    {0x502, 0x503, 2, Inline::GroupPulses}, // group move to positions
    {0x600, 0x600, 3, Inline::None},        // map axes
    {0x601, 0x601, 1, Inline::None},        // unmap
    {0x602, 0x602, 8, Inline::None},        // map speed pattern
    {0x604, 0x605, 1, Inline::MapPulses},   // line: map, one value per map axis
    {0x606, 0x607, 1, Inline::MapPulses},   // line to positions
    {0x608, 0x609, 4, Inline::None},        // arcs
    {0x60A, 0x60B, 4, Inline::None},
    {0x60C, 0x60D, 6, Inline::None},
    {0x60E, 0x60F, 6, Inline::None},
};

const ListedShape* findListed(uint32_t code) {
    for (const auto& s : kListed)
        if (s.listed == code)
            return &s;
    return nullptr;
}

int clampWords(int n) { return n < 0 ? 0 : (n > kItemWords ? kItemWords : n); }

bool validList(int32_t list) { return list >= 0 && list < kBoardLists; }

int32_t stateOf(ListState s) {
    switch (s) {
    case ListState::Started: return 1;
    case ListState::Suspended: return 2;
    default: return 0;
    }
}

// A forced answer while its polls last, else the simulated one.
int32_t takeForced(int32_t& value, int32_t& polls, int32_t simulated) {
    if (polls == 0)
        return simulated;
    if (polls > 0)
        --polls;
    return value;
}

} // namespace

axiora::sim::EngineOptions BoardEngineOptions() {
    axiora::sim::EngineOptions o;
    o.lists = kBoardLists;
    o.listCapacity = kBoardListCapacity;
    o.travel = axiora::sim::travelFromEnvironment();
    return o;
}

uint32_t RunLists(FamilyContext& c, uint32_t code, const int32_t* v, int32_t** p) {
    const int list = v[0];
    if (!validList(list)) {
        if (code == 0x905 || code == 0x907)
            *p[code == 0x905 ? 2 : 1] = 0;
        return 0;
    }
    auto& e = c.engine;
    ListWords& w = c.state.lists[list];
    switch (code) {
    case 0x901: {
        const bool fresh = e.listState(list) == ListState::Ended;
        const uint64_t mask = static_cast<uint32_t>(v[2]) | (fresh ? 0 : e.listAxes(list));
        if (fresh) {
            w.started = 0;
            w.lastError = 0;
        }
        e.listStart(list, mask);
        e.advance(0); // waiting items start now
        return 0;
    }
    case 0x902:
        e.listSuspend(list);
        return 0;
    case 0x903:
        e.listResume(list);
        e.advance(0);
        return 0;
    case 0x904:
        e.listEnd(list);
        return 0;
    case 0x905: {
        int32_t value = 0;
        switch (v[1]) {
        case 0: value = stateOf(e.listState(list)); break;
        case 1: value = static_cast<int32_t>(e.listAxes(list)); break;
        case 2: value = e.listRunning(list) ? 1 : 0; break;
        case 3: value = w.started; break;
        case 4: value = w.lastError; break;
        case 5:
            value = takeForced(w.forcedCount, w.forcedCountPolls, static_cast<int32_t>(e.listQueued(list)));
            break;
        default: break;
        }
        *p[2] = value;
        return 0;
    }
    case 0x906:
        e.setListRunningSeqId(list, static_cast<uint32_t>(v[1]));
        return 0;
    case 0x907:
        *p[1] = takeForced(w.forcedId, w.forcedIdPolls, static_cast<int32_t>(e.listRunningSeqId(list)));
        return 0;
    default:
        return kErrorInvalidFunction;
    }
}

int SimBoard::listedWordCount(int list, uint32_t listedCode, const int32_t* words) const {
    const ListedShape* s = findListed(listedCode);
    if (!s)
        return 0;
    int n = s->fixedWords;
    if (s->extra == Inline::GroupPulses) {
        n += words[0] < 0 ? 0 : (words[0] > 32 ? 32 : words[0]);
    } else if (s->extra == Inline::MapPulses && words[0] >= 0 && words[0] < kBoardMaps) {
        // The map as it stands, or as a map item queued in the same list
        // will make it.
        uint64_t mask = engine_.mapMask(words[0]);
        if (!mask && validList(list))
            mask = families_.lists[list].queuedMaps[words[0]];
        n += __builtin_popcountll(mask);
    }
    return clampWords(n);
}

uint32_t SimBoard::executeListed(const AxBoardCommandPacket* pk, uint32_t inSize, uint32_t outSize,
                                 uint32_t failWith) {
    const uint32_t word = pk->code;
    const int list = static_cast<int>(word >> 24 & 0xF);
    const uint32_t listedCode = word & 0xFFFFFF;
    const auto* src = reinterpret_cast<const ListedItem*>(static_cast<intptr_t>(pk->words[0]));
    const ListedShape* shape = findListed(listedCode);
    ListedItem item{};
    if (src)
        std::memcpy(&item, src, sizeof item);
    uint32_t status = !src ? kErrorInvalidParameter : (!shape ? kErrorInvalidFunction : failWith);
    if (!status) {
        ListItem li;
        li.seqId = static_cast<uint32_t>(item.SeqId);
        li.code = listedCode;
        li.words.assign(item.Words, item.Words + kItemWords);
        // Behind other waiting items the new one cannot start now: only the
        // next clock step can run the queue on.
        const bool first = engine_.listQueued(list) == 0;
        if (engine_.listPush(list, std::move(li)) == MotionError::ListFull) {
            // Dropped: the list and its axes report it.
            const int32_t err = BoardErrorOf(MotionError::ListFull);
            families_.lists[list].lastError = err;
            for (int axis = 0; axis < AX_SIM_BOARD_AXES; ++axis)
                if (engine_.listAxes(list) >> axis & 1)
                    engine_.setLastError(axis, err);
        } else {
            if ((listedCode == 0x600 || listedCode == 0x601) && item.Words[0] >= 0 && item.Words[0] < kBoardMaps)
                families_.lists[list].queuedMaps[item.Words[0]] =
                    listedCode == 0x600 ? static_cast<uint32_t>(item.Words[1]) : 0;
            if (first)
                engine_.advance(0); // an idle started list starts it now
        }
    }
    if (journalOn_) {
        AxSimBoardRequest r{};
        r.code = word;
        r.inSize = inSize;
        r.outSize = outSize;
        r.wordCount = 1;
        r.pointerMask = 1;
        r.words[0] = pk->words[0];
        r.pointee[0] = item.SeqId;
        if (!status) {
            const int count = listedWordCount(list, listedCode, item.Words);
            r.data[0] = item.SeqId;
            for (int i = 0; i < count && i + 1 < AX_SIM_BOARD_MAX_DATA; ++i)
                r.data[i + 1] = item.Words[i];
            r.dataCount = count + 1;
        }
        r.status = status;
        r.time = clock_.now();
        journalAdd(r);
    }
    return status;
}

MotionError SimBoard::startListItem(int list, const ListItem& item) {
    const ListedShape* s = findListed(item.code);
    if (!s)
        return MotionError::InvalidArgument;
    ++families_.lists[list].started;
    int32_t words[kItemWords] = {};
    for (size_t i = 0; i < item.words.size() && i < kItemWords; ++i)
        words[i] = static_cast<int32_t>(item.words[i]);
    // The direct command's words: values in place, an array inline from its
    // word on.
    int32_t v[AX_BOARD_PACKET_WORDS] = {};
    int32_t* p[AX_BOARD_PACKET_WORDS] = {};
    const GenericShape* direct = findGeneric(s->direct);
    const int n = direct ? direct->count : s->fixedWords;
    for (int i = 0; i < n; ++i) {
        const char kind = direct ? direct->words[i] : 'v';
        if (kind == 'v')
            v[i] = words[i];
        else if (kind == 'a')
            p[i] = &words[i];
        else
            return MotionError::InvalidArgument;
    }
    return runGeneric(s->direct, v, p) ? MotionError::InvalidArgument : MotionError::None;
}

void SimBoard::installListStarter() {
    engine_.setListStarter(
        [this](axiora::sim::MotionEngine&, int list, const ListItem& item) { return startListItem(list, item); });
}

} // namespace simboard
