// The simulated nodes: one motion engine per node, the status area they
// publish each tick, and what each command does to them.
#include "NwDaemonFamily.h"
#include "NwSdkVersion.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace nwdaemon {

using axiora::sim::Direction;
using axiora::sim::MotionEngine;
using axiora::sim::MotionError;
using axiora::sim::MotionPhase;
using axiora::sim::ProfileShape;
using axiora::sim::SpeedProfile;

namespace {

int32_t readI32(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The request's fields as text for the journal.
std::string describe(const nwsdk::CommandInfo& info, const uint8_t* payload) {
    std::string out;
    // Byte offset of the current field in the payload; each field's size from FieldBytes is added
    // after it is printed, so the fields are read in the order the command lists them.
    int at = 0;
    char b[64];
    // The field list ends at an End entry, and fields are joined by single spaces as name=value,
    // for example "Axis=3 Enable=1".
    for (const nwsdk::FieldInfo* f = info.request; f->type != nwsdk::FieldType::End; ++f) {
        if (!out.empty()) out += ' ';
        out += f->name;
        out += '=';
        const uint8_t* p = payload + at;
        switch (f->type) {
        case nwsdk::FieldType::I32: std::snprintf(b, sizeof b, "%d", readI32(p)); out += b; break;
        case nwsdk::FieldType::U32: {
            uint32_t v;
            std::memcpy(&v, p, 4);
            std::snprintf(b, sizeof b, "%u", v);
            out += b;
            break;
        }
        case nwsdk::FieldType::F64: {
            double v;
            std::memcpy(&v, p, 8);
            // %.17g prints enough digits that the journal text reads back to the same double.
            std::snprintf(b, sizeof b, "%.17g", v);
            out += b;
            break;
        }
        case nwsdk::FieldType::I32A:
        case nwsdk::FieldType::F64A: {
            out += '[';
            // A list always prints kListElements entries, including those past any count field
            // that goes with it.
            for (int i = 0; i < nwsdk::kListElements; ++i) {
                if (f->type == nwsdk::FieldType::I32A) {
                    std::snprintf(b, sizeof b, "%s%d", i ? "," : "", readI32(p + 4 * i));
                } else {
                    double v;
                    std::memcpy(&v, p + 8 * i, 8);
                    std::snprintf(b, sizeof b, "%s%.17g", i ? "," : "", v);
                }
                out += b;
            }
            out += ']';
            break;
        }
        case nwsdk::FieldType::TXT: {
            out += '"';
            // Text stops at the first zero byte or after kTextBytes; quotes, backslashes and bytes
            // outside printable ASCII are written as \xNN, so the entry stays on one printable
            // line.
            for (int i = 0; i < nwsdk::kTextBytes && p[i]; ++i) {
                const unsigned char c = p[i];
                if (c >= 32 && c < 127 && c != '"' && c != '\\') {
                    out += char(c);
                } else {
                    std::snprintf(b, sizeof b, "\\x%02x", c);
                    out += b;
                }
            }
            out += '"';
            break;
        }
        case nwsdk::FieldType::NODE: out += "<node record>"; break;
        case nwsdk::FieldType::End: break;
        }
        at += nwsdk::FieldBytes(f->type);
    }
    return out;
}

} // namespace

// Gives the journal text for a request: a placeholder for an unknown id or for a payload whose
// size differs from the command's request size, otherwise the decoded fields.
std::string DescribeRequest(uint32_t id, const uint8_t* payload, uint32_t payloadBytes) {
    const nwsdk::CommandInfo* info = nwsdk::FindCommand(id);
    if (!info) return "(no such command)";
    // These are the same size checks Handle makes; describe reads the payload at the listed
    // offsets, so only a payload of exactly requestBytes is walked.
    if (payloadBytes != uint32_t(info->requestBytes) || info->requestRecordSize > 1024 || info->replyRecordSize > 1024)
        return "(payload of " + std::to_string(payloadBytes) + " bytes)";
    return describe(*info, payload);
}

NodeSystem::NodeSystem(const Topology& topology, nwsdk::_SHARED_STATUS* status, uint32_t flags,
                       const std::string& versionText)
    : status_(status), flags_(flags), versionText_(versionText.empty() ? std::string(NWSDK_VERSION_TEXT) : versionText) {
    // Running start index per module kind across the nodes in topology order gives every channel a
    // global number: with a first node of 4 motion channels and a second of 2, the second node's
    // firstAxis is 4 and the motion total ends at 6.
    int bases[kKindCount] = {};
    for (const auto& nodeDef : topology.nodes) {
        auto n = std::make_unique<NodeState>();
        n->nodeDef = nodeDef;
        n->record.NodeId = nodeDef.id;
        // The module counts are indexed by kind from DioModuleCount onward, in the same order as
        // the slot arrays below.
        int32_t* counts = &n->record.DioModuleCount;
        nwsdk::_MODULE_SLOT* slots[kKindCount] = {n->record.DioModules, n->record.MotionModules, n->record.AiModules,
                                                  n->record.AoModules, n->record.MdioModules, n->record.CntModules};
        int perKind[kKindCount] = {};
        for (std::size_t i = 0; i < nodeDef.modules.size(); ++i) {
            const Module& m = nodeDef.modules[i];
            const int k = int(m.kind);
            if (counts[k] >= nwsdk::kModuleSlots) continue; // the topology check keeps us from here
            // Each slot records the module's channels, its type and its index in the node's module
            // list.
            slots[k][counts[k]++] = {m.channels, m.type, int32_t(i)};
            perKind[k] += m.channels;
        }
        n->firstAxis = bases[int(Kind::Motion)];
        n->axisCount = perKind[int(Kind::Motion)];
        n->dioBase = bases[int(Kind::Dio)], n->dioCount = perKind[int(Kind::Dio)];
        n->aiBase = bases[int(Kind::Ai)], n->aiCount = perKind[int(Kind::Ai)];
        n->aoBase = bases[int(Kind::Ao)], n->aoCount = perKind[int(Kind::Ao)];
        n->mdioBase = bases[int(Kind::Mdio)], n->mdioCount = perKind[int(Kind::Mdio)];
        n->cntBase = bases[int(Kind::Cnt)], n->cntCount = perKind[int(Kind::Cnt)];
        // The bases move on only after this node's ranges are taken from them.
        for (int k = 0; k < kKindCount; ++k) bases[k] += perKind[k];

        axiora::sim::EngineOptions eo;
        eo.travel = axiora::sim::travelFromEnvironment();
        eo.maps = axiora::sim::kMaxMaps;
        // A node without motion channels still gets an engine with one axis, but no profile is set
        // for it and it adds nothing to axes_.
        n->engine = std::make_unique<MotionEngine>(std::max(1, n->axisCount), eo);
        SpeedProfile p;
        p.shape = ProfileShape::SCurve;
        p.workSpeed = kDefaultVelocity;
        p.accel = kDefaultAccel;
        p.decel = kDefaultDecel;
        for (int a = 0; a < n->axisCount; ++a) {
            n->engine->setProfile(a, p);
            n->engine->setServo(a, false); // drives come up with the servo off
            // axes_ maps a global axis number to its node and local index; the per-axis vectors
            // below are sized from it and indexed by the same number.
            axes_.push_back({n.get(), a});
        }
        nodes_.push_back(std::move(n));
    }
    // totals_ ends up holding the channel count per kind over all nodes.
    std::copy(std::begin(bases), std::end(bases), std::begin(totals_));
    dirBits_.assign(axes_.size(), 0);
    staged_.assign(axes_.size(), {});
    unstored_.assign(axes_.size(), 0);
    unstoredAxes_.reserve(axes_.size());
    mioOverride_.assign(axes_.size(), {});
    config_.assign(axes_.size(), {});
    motion_.assign(axes_.size(), {});
    initIo();
}

// Linear search by topology id; returns null for an id that no node has.
NodeState* NodeSystem::FindNode(int id) {
    for (auto& n : nodes_)
        if (n->nodeDef.id == id) return n.get();
    return nullptr;
}

// An out-of-range number gives an empty AxisRef, which callers test through its node.
AxisRef NodeSystem::Axis(int global) const {
    if (global < 0 || global >= int(axes_.size())) return {};
    return axes_[std::size_t(global)];
}

// Puts the status area into its starting state and stores every axis record once.
void NodeSystem::InitStatus() {
    auto* s = status_;
    std::memset(s->AxisStatus, 0, sizeof s->AxisStatus);
    std::memset(s->DioWords, 0, sizeof s->DioWords);
    std::memset(s->AiValues, 0, sizeof s->AiValues);
    std::memset(s->CounterValues, 0, sizeof s->CounterValues);
    // Unit factors start at 1.0 for every global axis slot, including slots that no node uses.
    for (int a = 0; a < nwsdk::kMaxGlobalAxes; ++a) {
        put(s->UnitDist[a], 1.0);
        put(s->UnitSpeed[a], 1.0);
    }
    // Every slot's sync count and target start at 1 and every slot starts inactive; only the
    // topology's nodes are then marked active.
    for (int i = 0; i < nwsdk::kNodeSlots; ++i) {
        put(s->NodeSyncCount[i], uint8_t(1));
        put(s->NodeSyncTarget[i], uint8_t(1));
        put(s->NodeActive[i], uint8_t(0));
    }
    for (auto& n : nodes_) put(s->NodeActive[n->nodeDef.id], uint8_t(1));
    put(s->DaemonFlags, flags_);
    // The version text is cut to one byte less than the field and zero-padded, so the field always
    // ends in a zero byte.
    char text[sizeof s->DaemonVersion] = {};
    std::memcpy(text, versionText_.data(), std::min(versionText_.size(), sizeof text - 1));
    std::memcpy(s->DaemonVersion, text, sizeof text);
    Publish();
}

void NodeSystem::SetFlags(uint32_t flags) {
    flags_ = flags;
    put(status_->DaemonFlags, flags);
}

// Maps one axis's engine state to the status code: a running home search takes precedence, and an
// axis in a map reports the map's phase rather than its own.
int16_t NodeSystem::motionState(const NodeState& node, int local) const {
    const MotionEngine& e = *node.engine;
    if (e.homeState(local) == axiora::sim::HomeState::Searching) return kStateHoming;
    const auto mode = e.mode(local);
    const MotionPhase ph = mode.kind == axiora::sim::AxisModeKind::InMap ? e.mapPhase(mode.map) : e.phase(local);
    switch (ph) {
    case MotionPhase::Stopped: return kStateStop;
    // Without an initial speed the start is already the acceleration.
    case MotionPhase::InitSpeed: return e.profile(local).initSpeed > 0 ? kStateIniSpeed : kStateAccel;
    case MotionPhase::Accel: return kStateAccel;
    case MotionPhase::Constant: return kStateWork;
    case MotionPhase::Decel: return kStateDecel;
    }
    return kStateStop;
}

// Builds an axis's status record into staged_ and, when it differs from what was staged before,
// queues the axis for the next store; nothing is written to the shared area here.
void NodeSystem::stageAxis(const NodeState& node, int local) {
    const int g = node.firstAxis + local;
    const MotionEngine& e = *node.engine;
    const auto st = e.status(local);
    const double v = e.velocity(local);
    uint32_t& dir = dirBits_[std::size_t(g)];
    // At zero speed the direction bit keeps its last value, so an axis that has stopped still
    // shows the way it moved.
    if (v < 0) dir = kMioDir;
    else if (v > 0) dir = 0;
    uint32_t mio = dir;
    if (st.present && !st.alarm) mio |= kMioRdy;
    if (st.alarm) mio |= kMioAlm;
    if (st.minusLimit) mio |= kMioMinusEl;
    if (st.plusLimit) mio |= kMioPlusEl;
    if (st.origin) mio |= kMioOrg;
    if (st.index) mio |= kMioEz;
    if (st.inPosition) mio |= kMioInp;
    if (node.emergency) mio |= kMioStp;
    if (st.servoOn) mio |= kMioServo;
    // Test overrides act last: bits in set are forced on and bits in clear are forced off, over
    // whatever the engine reports.
    const MioOverride& o = mioOverride_[std::size_t(g)];
    mio = (mio | o.set) & ~o.clear;

    nwsdk::_AXIS_STATUS r {};
    r.CommandCount = low32(e.commandPosition(local));
    r.FeedbackCount = low32(e.feedbackPosition(local));
    // The speed magnitude is capped at 2e9 so it fits an int32_t after rounding.
    r.Speed = int32_t(std::lround(std::min(std::fabs(v), 2.0e9)));
    r.MioStatus = mio;
    r.MotionState = motionState(node, local);
    r.HomeFlags = int16_t(e.homeSuccess(local) ? 1 : 0);
    r.Count5 = low32(e.generalCounter(local));
    // The record has no padding: equal bytes are equal fields.
    nwsdk::_AXIS_STATUS& staged = staged_[std::size_t(g)];
    if (std::memcmp(&r, &staged, sizeof r) == 0) return;
    staged = r;
    // unstored_ keeps an axis from being queued twice between stores.
    if (!unstored_[std::size_t(g)]) {
        unstored_[std::size_t(g)] = 1;
        unstoredAxes_.push_back(g);
    }
}

namespace {

// One record in three 8-byte stores: each holds whole fields (4 + 4, 4 + 4,
// 2 + 2 + 4 bytes), so a reader loading any one field sees it from one store
// or the other, never torn. The records are 24 bytes from an 8-byte aligned
// start (the area is page-aligned), so every word is aligned.
inline void storeRecord(const nwsdk::_AXIS_STATUS& from, nwsdk::_AXIS_STATUS& to) {
    static_assert(sizeof(nwsdk::_AXIS_STATUS) == 3 * sizeof(uint64_t));
    using Word = uint64_t __attribute__((may_alias));
    const Word* in = reinterpret_cast<const Word*>(&from);
    Word* out = reinterpret_cast<Word*>(&to);
    // Relaxed stores: each word reaches a reader whole, but the three words carry no ordering
    // between them.
    __atomic_store_n(out, in[0], __ATOMIC_RELAXED);
    __atomic_store_n(out + 1, in[1], __ATOMIC_RELAXED);
    __atomic_store_n(out + 2, in[2], __ATOMIC_RELAXED);
}

} // namespace

// Stores the staged record and clears its flag; the axis may stay listed in unstoredAxes_, and
// PublishTick skips it by the flag.
void NodeSystem::storeAxis(int g) {
    storeRecord(staged_[std::size_t(g)], status_->AxisStatus[g]);
    unstored_[std::size_t(g)] = 0;
}

// Stages and immediately stores one axis, so a change made by a request is visible before the next
// tick.
void NodeSystem::publishAxis(const NodeState& node, int local) {
    stageAxis(node, local);
    const int g = node.firstAxis + local;
    if (unstored_[std::size_t(g)]) storeAxis(g);
}

// Stages and stores every axis whether or not it changed, then empties the queue, since every
// record is now current.
void NodeSystem::Publish() {
    for (auto& n : nodes_)
        for (int a = 0; a < n->axisCount; ++a) stageAxis(*n, a);
    for (int g = 0; g < AxisCount(); ++g) storeAxis(g);
    unstoredAxes_.clear();
}

void NodeSystem::PublishTick(bool wrap) {
    // Only the records that changed since they were last stored; every one
    // of them before the sync counters move on.
    uint8_t* unstored = unstored_.data();
    const nwsdk::_AXIS_STATUS* staged = staged_.data();
    nwsdk::_AXIS_STATUS* area = status_->AxisStatus;
    for (const int g : unstoredAxes_) {
        // An axis already stored by publishAxis since it was queued has its flag cleared and is
        // skipped here.
        if (!unstored[g]) continue;
        storeRecord(staged[g], area[g]);
        unstored[g] = 0;
    }
    unstoredAxes_.clear();
    // Each active slot's count steps once per tick; without wrap a count at 255 stays there, and
    // with wrap it goes on to whatever nextSync gives.
    for (int i = 0; i < nwsdk::kNodeSlots; ++i) {
        if (get(status_->NodeActive[i]) == 0) continue;
        const uint8_t c = get(status_->NodeSyncCount[i]);
        if (wrap || c < 255) put(status_->NodeSyncCount[i], nextSync(c));
    }
}

// A node is resting when its engine rests and none of its axes has a tail pending in motion_.
bool NodeSystem::restingNode(const NodeState& node) const {
    if (!node.engine->resting()) return false;
    for (int a = 0; a < node.axisCount; ++a)
        if (motion_[std::size_t(node.firstAxis + a)].tailPending) return false;
    return true;
}

// One whole tick: the step of motion and I/O, then the stores and sync counts that make it
// visible.
void NodeSystem::Tick(double dt, bool wrap) {
    Step(dt);
    PublishTick(wrap);
}

// Resting nodes are not advanced; a request or test control wakes them through Stir, which sets
// recheck.
void NodeSystem::Step(double dt) {
    bool allResting = true;
    for (auto& n : nodes_) {
        // ticks counts every step, resting or not, so a NextTickOf wait on a resting node still
        // ends.
        ++n->ticks;
        if (n->recheck) {
            // A request may have changed what the node shows without a step.
            for (int a = 0; a < n->axisCount; ++a) stageAxis(*n, a);
            n->resting = restingNode(*n);
            n->recheck = false;
        }
        if (!n->resting) {
            n->engine->advance(dt);
            motionTick(*n);
            for (int a = 0; a < n->axisCount; ++a) stageAxis(*n, a);
            n->resting = restingNode(*n);
        }
        allResting = allResting && n->resting;
    }
    // I/O is ticked on every step, even when all nodes rest.
    tickIo(dt);
    ++ticks_;
    // quiet_ lets the server stop ticking each period; it holds only when every node rests and no
    // digital pulse is pending.
    quiet_ = allResting && dioPulses_.empty();
}

// Accounts for n ticks at once while nothing moves: the tick counts and the I/O clock go on
// without any engine being stepped, and each active node's sync count moves forward.
void NodeSystem::SkipTicks(uint64_t n, double dt) {
    if (n == 0) return;
    for (auto& node : nodes_) node->ticks += n;
    ticks_ += n;
    ioTime_ += double(n) * dt;
    ioTick_ = dt;
    for (int i = 0; i < nwsdk::kNodeSlots; ++i) {
        if (get(status_->NodeActive[i]) == 0) continue;
        // Counts run 1 to 255 and 1 follows 255 (0 goes to 1). A skip never
        // carries one past 255: it stops there and goes on from there at the
        // next skip, so that a wait for any count up to 255 sees it reached.
        const int c = get(status_->NodeSyncCount[i]);
        // A count of 0 first goes to 1, and that step is one of the n. For example, count 0 with n
        // 1 gives 1; count 250 with n 10 stops at 255; count 255 with n 3 gives 3 (through 1, 2,
        // 3).
        const uint64_t more = c == 0 ? n - 1 : n;
        const int from = std::max(c, 1);
        const int to = from < 255 && uint64_t(from) + more > 255 ? 255 : int((uint64_t(from) - 1 + more) % 255) + 1;
        put(status_->NodeSyncCount[i], uint8_t(to));
    }
}

// Makes the next Step look at every node again and keeps the server out of its quiet wake.
void NodeSystem::Stir() {
    quiet_ = false;
    for (auto& n : nodes_) n->recheck = true;
}

// Sets the node's sync target to the count that follows the current one, then stores the node's
// axes at once; a null node does nothing.
void NodeSystem::markChanged(NodeState* node) {
    if (!node) return;
    const int id = node->nodeDef.id;
    put(status_->NodeSyncTarget[id], nextSync(get(status_->NodeSyncCount[id])));
    // What the request changed shows at once; motion follows tick by tick.
    for (int a = 0; a < node->axisCount; ++a) publishAxis(*node, a);
}

// Emergency-stops every axis of the node and clears its outputs; the caller publishes the change.
void NodeSystem::stopNode(NodeState& node) {
    for (int a = 0; a < node.axisCount; ++a) node.engine->emergencyStop(a);
    clearOutputs(node);
}

// Decides whether a held reply may go out: NextTickOf once the node has stepped past the tick
// recorded at the request, AxesDone once every listed axis is done, and Until once the I/O clock
// reaches the time, within a nanosecond.
bool NodeSystem::WaitOver(const ReplyWait& wait) const {
    switch (wait.kind) {
    case ReplyWait::Now: return true;
    case ReplyWait::NextTickOf: return wait.node->ticks > wait.afterTick;
    case ReplyWait::AxesDone:
        for (const auto& a : wait.axes)
            if (!a.node->engine->isDone(a.local)) return false;
        return true;
    case ReplyWait::Until: return ioTime_ >= wait.until - 1e-9;
    }
    return true;
}

// ---- Test controls --------------------------------------------------------------

bool NodeSystem::SetMioBit(int axis, int bit, bool on) {
    const AxisRef a = Axis(axis);
    // Only bits 0 to 31 of the MIO word exist.
    if (!a.node || bit < 0 || bit > 31) return false;
    MotionEngine& e = *a.node->engine;
    const uint32_t mask = 1u << bit;
    // Signals the engine knows go through it, so motion reacts to them.
    if (mask == kMioAlm) {
        e.setAlarm(a.local, on);
    } else if (mask == kMioPlusEl || mask == kMioMinusEl) {
        e.forceLimit(a.local, mask == kMioPlusEl ? Direction::Plus : Direction::Minus, on);
    } else if (mask == kMioServo) {
        e.setServo(a.local, on);
    } else {
        // Any other bit changes only what is shown: it is added to one mask and taken out of the
        // other, so the last call for a bit wins.
        MioOverride& o = mioOverride_[std::size_t(axis)];
        o.set = on ? (o.set | mask) : (o.set & ~mask);
        o.clear = on ? (o.clear & ~mask) : (o.clear | mask);
    }
    publishAxis(*a.node, a.local);
    return true;
}

// Writes a slot's active byte directly; Tick and SkipTicks move sync counts only for slots whose
// byte is nonzero.
bool NodeSystem::SetNodeActive(int node, int value) {
    if (node < 0 || node >= nwsdk::kNodeSlots || value < 0 || value > 255) return false;
    put(status_->NodeActive[node], uint8_t(value));
    return true;
}

// ---- Requests --------------------------------------------------------------------

int NodeSystem::Handle(uint32_t id, const uint8_t* payload, uint32_t payloadBytes, uint8_t* reply, ReplyWait* wait,
                       std::string* fields) {
    *wait = {};
    ++ioMessages_;
    const nwsdk::CommandInfo* info = nwsdk::FindCommand(id);
    // A read changes nothing; anything else may start or change what a tick steps.
    if (!info || !std::string_view(info->exportName).ends_with("_Get")) Stir();
    // fields gets the journal text only when asked for; the server passes null and describes the
    // request later from the stored payload.
    if (fields) *fields = DescribeRequest(id, payload, payloadBytes);
    // An unknown id is answered with the 4-byte result alone.
    if (!info) {
        const int32_t rv = kRvNotSupported;
        std::memcpy(reply, &rv, 4);
        return 4;
    }
    // Zeroed, so every reply field a command leaves alone goes out as zero.
    alignas(16) uint8_t request[1024] = {};
    alignas(16) uint8_t record[1024] = {};
    int32_t rv = kRvOk;
    // A wrong payload size, or a record larger than these buffers, is refused before anything is
    // read.
    if (payloadBytes != uint32_t(info->requestBytes) || info->requestRecordSize > sizeof request ||
        info->replyRecordSize > sizeof record) {
        rv = kRvInvalidArgument;
    } else {
        info->readRequest(payload, request);
        // Bound every node, map, axis and count before anything indexes with it.
        int at = 0;
        int32_t numAxes = -1;
        // at walks the raw payload in step with the field list, and the loop ends at the first
        // refusal.
        for (const nwsdk::FieldInfo* f = info->request; f->type != nwsdk::FieldType::End && rv == kRvOk; ++f) {
            const uint8_t* p = payload + at;
            at += nwsdk::FieldBytes(f->type);
            const std::string name = f->name;
            if (f->type == nwsdk::FieldType::I32) {
                const int32_t v = readI32(p);
                if (name == "NodeID" || name == "Node") {
                    // A node id must be in 1..kMaxNodeId and exist, except for the
                    // node-information request, which may ask about any id in range.
                    if (v < 1 || v > kMaxNodeId || (id != 0x1000159 && !FindNode(v))) rv = kRvInvalidNode;
                } else if (name == "MapIndex") {
                    if (v < 0 || v > 63) rv = kRvInvalidMap;
                } else if (name == "Axis") {
                    if (v < 0 || v >= AxisCount()) rv = kRvInvalidAxis;
                } else if (name == "NumAxes") {
                    // NumAxes is kept only to bound AxisList, so it has to come before the list in
                    // the field order; a list with no count before it is not checked.
                    if (v < 0 || v > nwsdk::kListElements) rv = kRvInvalidArgument;
                    numAxes = v;
                }
            } else if (f->type == nwsdk::FieldType::I32A && name == "AxisList" && numAxes >= 0) {
                for (int i = 0; i < numAxes && rv == kRvOk; ++i) {
                    const int32_t v = readI32(p + 4 * i);
                    if (v < 0 || v >= AxisCount()) rv = kRvInvalidAxis;
                }
            }
        }
        // The node record answers every id, a missing node with an empty record.
        if (id == 0x1000159 && rv == kRvInvalidNode) rv = kRvOk;
        if (rv == kRvOk) rv = dispatch(id, request, record, wait);
    }
    // A refused request returns no outputs and is never held.
    if (rv != kRvOk) {
        std::memset(record, 0, info->replyRecordSize);
        *wait = {};
    }
    // The result goes at the command's own offset in the record, over whatever the handler put
    // there.
    std::memcpy(record + info->returnValueOffset, &rv, sizeof rv);
    // Returns the number of reply bytes written.
    return info->writeReply(reply, record);
}

// Runs one request that Handle has validated: every node id, axis, map index and axis list it
// reads has passed those checks, which is why FindNode's result is used without a null test.
int32_t NodeSystem::dispatch(uint32_t id, const void* request, void* reply, ReplyWait* wait) {
    switch (id) {
    case 0x1000001: {
        NWD_REP(GnIsSearchedDevice);
        r.IsSearchedDevice = searched_ ? 1 : 0;
        return kRvOk;
    }
    case 0x1000003:
    case 0x1000005: {
        // Both searches report the same nodes; the reply layouts are equal.
        static_assert(sizeof(nwsdk::GnSearchDeviceReply) == sizeof(nwsdk::GnReSearchDeviceReply));
        NWD_REP(GnSearchDevice);
        searched_ = true;
        // A search marks every topology node active again, including one that a test set inactive.
        for (auto& n : nodes_) put(status_->NodeActive[n->nodeDef.id], uint8_t(1));
        r.FoundNodes = NodeCount();
        return kRvOk;
    }
    case 0x1000007: searched_ = false; return kRvOk;
    case 0x100000B: {
        NWD_REQ(GnResetNode);
        NodeState* n = FindNode(q.Node);
        stopNode(*n);
        markChanged(n);
        return kRvOk;
    }
    case 0x100000D: {
        NWD_REQ(GnEmergencySet);
        NodeState* n = FindNode(q.NodeID);
        // The flag is passed to every axis's engine, and it shows as the STP bit in each record
        // through stageAxis.
        n->emergency = q.State != 0;
        for (int a = 0; a < n->axisCount; ++a) n->engine->setEmergency(a, n->emergency);
        for (int a = 0; a < n->axisCount; ++a) publishAxis(*n, a);
        markChanged(n);
        return kRvOk;
    }
    case 0x100000F: {
        NWD_REQ(GnEmergencyGet);
        NWD_REP(GnEmergencyGet);
        r.State = FindNode(q.NodeID)->emergency ? 1 : 0;
        return kRvOk;
    }
    case 0x1000011: {
        NWD_REQ(MGnAlarmReset);
        const AxisRef a = Axis(q.Axis);
        // An IsReset of zero leaves the alarm unchanged, but the node is still marked changed.
        if (q.IsReset != 0) a.node->engine->setAlarm(a.local, false);
        markChanged(a.node);
        return kRvOk;
    }
    case 0x1000013: {
        NWD_REQ(GnCtrlBoostSet);
        boostLevel_ = q.BoostLevel;
        boostMode_ = q.BoostMode;
        return kRvOk;
    }
    case 0x1000015: {
        NWD_REP(GnCtrlBoostGet);
        r.BoostLevel = boostLevel_;
        r.BoostMode = boostMode_;
        return kRvOk;
    }
    case 0x1000163: {
        NWD_REQ(UtlUserDataSet);
        // The byte count is bounded before the copy, and the rest of the buffer is zeroed, so a
        // later read returns zeros past the stored bytes.
        if (q.NumByte < 0 || q.NumByte > nwsdk::kTextBytes) return kRvInvalidArgument;
        NodeState* n = FindNode(q.NodeID);
        n->userDataBytes = q.NumByte;
        std::memset(n->userData, 0, sizeof n->userData);
        std::memcpy(n->userData, q.szText, std::size_t(q.NumByte));
        return kRvOk;
    }
    case 0x1000165: {
        NWD_REQ(UtlUserDataGet);
        NWD_REP(UtlUserDataGet);
        const NodeState* n = FindNode(q.NodeID);
        r.NumByte = n->userDataBytes;
        std::memcpy(r.szText, n->userData, sizeof r.szText);
        return kRvOk;
    }
    case 0x1000167: {
        NWD_REQ(UtlUserVersionSet);
        FindNode(q.NodeID)->userVersion = q.Version;
        return kRvOk;
    }
    case 0x1000169: {
        NWD_REQ(UtlUserVersionGet);
        NWD_REP(UtlUserVersionGet);
        r.pVersion = FindNode(q.NodeID)->userVersion;
        return kRvOk;
    }
    case 0x100016B: {
        NWD_REP(UtlNodeVersionGet);
        r.pVersion = kNodeVersion;
        return kRvOk;
    }
    case 0x100016D: {
        NWD_REP(UtlLibVersionGet);
        // Major goes in the high 16 bits and minor in the low 16 bits; patch and build are packed
        // the same way in the second word.
        r.pVersionMS = int32_t((uint32_t(NWSDK_VERSION_MAJOR) << 16) | NWSDK_VERSION_MINOR);
        r.pVersionLS = int32_t((uint32_t(NWSDK_VERSION_PATCH) << 16) | NWSDK_VERSION_BUILD);
        return kRvOk;
    }
    case 0x100016F: {
        NWD_REQ(UtlSyncCountGet);
        NWD_REP(UtlSyncCountGet);
        r.pSyncCount = get(status_->NodeSyncCount[q.NodeID]);
        return kRvOk;
    }
    case 0x1000171: {
        NWD_REQ(UtlIOSyncCountGet);
        NWD_REP(UtlIOSyncCountGet);
        // Reads the same counter as the sync-count request above.
        r.pSyncCount = get(status_->NodeSyncCount[q.NodeID]);
        return kRvOk;
    }
    case 0x1000173: {
        NWD_REQ(UtlSyncWait);
        NodeState* n = FindNode(q.NodeID);
        // The reply is held until this node has stepped once more.
        wait->kind = ReplyWait::NextTickOf;
        wait->node = n;
        wait->afterTick = n->ticks;
        return kRvOk;
    }
    case 0x1000061: {
        NWD_REQ(MGnServoOnSet);
        const AxisRef a = Axis(q.Axis);
        a.node->engine->setServo(a.local, q.Enable != 0);
        publishAxis(*a.node, a.local);
        markChanged(a.node);
        return kRvOk;
    }
    case 0x1000063: {
        NWD_REQ(MGnServoOnGet);
        NWD_REP(MGnServoOnGet);
        const AxisRef a = Axis(q.Axis);
        r.IsEnabled = a.node->engine->status(a.local).servoOn ? 1 : 0;
        return kRvOk;
    }
    case 0x1000081:
    case 0x1000085: {
        NWD_REQ(MCfgUnitDistSet);
        static_assert(sizeof(nwsdk::MCfgUnitDistSetRequest) == sizeof(nwsdk::MCfgUnitSpeedSetRequest));
        // A factor divides every reading: zero or not finite is refused.
        if (!std::isfinite(q.UnitDist) || q.UnitDist == 0) return kRvInvalidArgument;
        // One handler serves both factors because their requests share a layout; the id picks the
        // array.
        put(id == 0x1000081 ? status_->UnitDist[q.Axis] : status_->UnitSpeed[q.Axis], q.UnitDist);
        markChanged(Axis(q.Axis).node);
        return applyConfig(q.Axis); // the engine's speeds and limits follow the factors
    }
    case 0x1000083: {
        NWD_REQ(MCfgUnitDistGet);
        NWD_REP(MCfgUnitDistGet);
        r.UnitDist = get(status_->UnitDist[q.Axis]);
        return kRvOk;
    }
    case 0x1000087: {
        NWD_REQ(MCfgUnitSpeedGet);
        NWD_REP(MCfgUnitSpeedGet);
        r.UnitSpeed = get(status_->UnitSpeed[q.Axis]);
        return kRvOk;
    }
    case 0x1000159: {
        NWD_REQ(MAdvGetNodeInformation);
        NWD_REP(MAdvGetNodeInformation);
        // A missing node leaves the record zeroed.
        if (const NodeState* n = FindNode(q.NodeID)) r.NodeInfo = n->record;
        return kRvOk;
    }
    default: {
        // The configuration, motion and I/O families have their own files.
        int32_t rv = kRvOk;
        // Each family handler returns whether it knows the id and sets the result if it does; they
        // are tried in this order.
        if (dispatchConfig(id, request, reply, wait, &rv)) return rv;
        if (dispatchMotion(id, request, reply, wait, &rv)) return rv;
        if (dispatchIo(id, request, reply, wait, &rv)) return rv;
        // Listed commands without a meaning yet: accepted, zero outputs.
        return kRvOk;
    }
    }
}

} // namespace nwdaemon
