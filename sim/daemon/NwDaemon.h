// nwSDKDaemon, the networked I/O daemon on the simulated motion engine: the
// node topology, the status area it publishes, the command meanings, and the
// server loop (TCP on 127.0.0.1 for the library, a Unix control socket for
// tests). Everything runs on one thread: the poll loop serves the sockets
// and runs the ticks, so handlers and ticks never overlap.
#pragma once

#include "CommandCodecs.h"
#include "MotionEngine.h"
#include "NwOs.h"
#include "NodeInfo.h"
#include "SharedStatus.h"
#include "SimClock.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace nwdaemon {

constexpr int kMaxNodeId = 254;
constexpr int kMaxNodeAxes = axiora::sim::kMaxAxes;
constexpr uint16_t kDefaultPort = 11550;
constexpr const char* kStatusAreaName = "_QNSDK_SHARED_MEMORY_";
constexpr const char* kEventName = "DAEMON_ACTIVE_EVENT";

// Result codes of the daemon's own (besides the library's ER_ codes).
enum ReturnCode : int32_t {
    kRvOk = 0,
    kRvInvalidArgument = -100,
    kRvInvalidNode = -20008,
    kRvInvalidMap = -20009,
    kRvInvalidAxis = -20011,
    kRvNotSupported = -500000,
    kRvMotionRefused = -20100, // any other refusal of the engine
    kRvServoOff = -20101,
    kRvAlarm = -20102,
    kRvEmergency = -20103,
    kRvBusy = -20104,
    kRvLimit = -20105,
    kRvSoftLimit = -20106,
};

// ---- Topology -------------------------------------------------------------

// Channel kinds in the node record's order.
enum class Kind : int { Dio = 0, Motion, Ai, Ao, Mdio, Cnt };
constexpr int kKindCount = 6;

struct Module {
    Kind kind = Kind::Dio;
    int type = 0;
    int channels = 0;
};

struct NodeSpec {
    int id = 0;
    std::vector<Module> modules;
};

struct Topology {
    std::vector<NodeSpec> nodes; // ascending ids
};

// The built-in two-node system.
Topology BuiltInTopology();
// Parses "node <id> <kind>:<type>:<channels> ..." lines ('#' comments);
// false with the bad line named in `error`.
bool ParseTopology(const std::string& text, Topology* out, std::string* error);
bool LoadTopologyFile(const std::string& path, Topology* out, std::string* error);
// Limits every topology must keep (ids, module slots, each module with the
// channels of its type, channels of every kind in the status area). badNode:
// the index of the node a refusal belongs to (for a total, the node that
// passed it).
bool CheckTopology(const Topology& t, std::string* error, size_t* badNode = nullptr);

// ---- Options --------------------------------------------------------------

struct Options {
    int port = kDefaultPort;
    std::string ipcSuffix;
    std::string topologyFile;
    int tickUs = 1000;
    bool virtualClock = false;
    std::string versionText;
    uint32_t flags = 0;
    bool holdReady = false; // do not post the event
    bool noListen = false;
    bool ownSequence = false;
    std::string controlPath;
    // A connection idle this long (on the daemon's clock) gives its slot to
    // a new client when every slot is taken.
    int idleMs = 60000;
};

// Parses the command line over the AXIORA_ defaults; false with a message.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error);

// ---- The simulated nodes and the status area --------------------------------

struct MioOverride {
    uint32_t set = 0;   // bits forced on
    uint32_t clear = 0; // bits forced off
};

struct NodeState {
    NodeSpec nodeDef;
    nwsdk::_NODE_INFO record{};
    int firstAxis = 0; // global number of its first axis
    int axisCount = 0;
    int dioBase = 0, dioCount = 0;
    int aiBase = 0, aiCount = 0;
    int aoBase = 0, aoCount = 0;
    int mdioBase = 0, mdioCount = 0;
    int cntBase = 0, cntCount = 0;
    std::unique_ptr<axiora::sim::MotionEngine> engine;
    bool emergency = false;
    int32_t userDataBytes = 0;
    char userData[nwsdk::kTextBytes] = {};
    int32_t userVersion = 0;
    uint64_t ticks = 0;
    // Its engine rests and no two-speed tail waits: a tick has nothing to do
    // for it. Looked at again (recheck) at the next tick after a request.
    bool resting = false;
    bool recheck = true;
    std::map<int32_t, int32_t> interlock; // enable per interlock type
};

struct AxisRef {
    NodeState* node = nullptr;
    int local = -1;
};

// MioStatus bits.
enum MioBit : uint32_t {
    kMioRdy = 1u << 0,
    kMioAlm = 1u << 1,
    kMioMinusEl = 1u << 2,
    kMioPlusEl = 1u << 3,
    kMioOrg = 1u << 4,
    kMioDir = 1u << 5,
    kMioEz = 1u << 6,
    kMioInp = 1u << 9,
    kMioStp = 1u << 13,
    kMioServo = 1u << 16,
};

// MotionState values.
enum StateValue : int16_t {
    kStateStop = 0,
    kStateIniSpeed = 10,
    kStateAccel = 11,
    kStateWork = 12,
    kStateDecel = 13,
    kStateHoming = 16,
};

// One request as the journal keeps it.
struct JournalEntry {
    uint32_t id = 0;
    uint32_t sequence = 0;
    uint32_t payloadBytes = 0;
    std::string fields;           // what became of it when not served ("(dropped)", ...)
    std::vector<uint8_t> payload; // a request served, described when the journal is read
};

// A request's fields as the journal shows them: "Name=value ..." decoded
// through the command table, or why they are not.
std::string DescribeRequest(uint32_t id, const uint8_t* payload, uint32_t payloadBytes);

// What a handler decided about the reply's timing.
struct ReplyWait {
    enum Kind { Now, NextTickOf, AxesDone, Until } kind = Now;
    NodeState* node = nullptr;  // NextTickOf: the node; AxesDone: ignored
    uint64_t afterTick = 0;     // NextTickOf: reply once node->ticks exceeds it
    std::vector<AxisRef> axes;  // AxesDone
    double until = 0;           // Until: reply once the I/O clock reached it (seconds)
};

// The simulated system: nodes, engines, status area and command meanings.
// Not thread-safe; the server calls it from its one thread.
class NodeSystem {
public:
    NodeSystem(const Topology& topology, nwsdk::_SHARED_STATUS* status, uint32_t flags,
               const std::string& versionText);

    // Reinitialises the status area for this topology.
    void InitStatus();
    // Advances every engine by dt and publishes the status. A resting node's
    // engine is not stepped: nothing of it would change. For wrap, see
    // PublishTick.
    void Tick(double dtSeconds, bool wrap = true);
    // The tick without its store: engines advanced, records staged.
    void Step(double dtSeconds);
    // Nothing needs a tick: every node rests, no output pulse runs, and no
    // request or control came since the last tick.
    bool Quiet() const { return quiet_; }
    // While quiet: n ticks pass without stepping anything; the sync counters,
    // the tick counts and the I/O clock move on as n ticks would move them.
    void SkipTicks(uint64_t n, double dtSeconds);
    // Something may have changed: the next tick looks at every node again.
    void Stir();
    // Reads every axis from its engine and writes its record.
    void Publish();
    // The per-tick store: every axis record that changed since it was last
    // stored, then the sync counter of every active node. Without wrap a
    // counter at 255 stays there: no reader sees the ticks of one advance of
    // the virtual clock one by one, so past its first they never carry a
    // counter past 255, as a skip does not, or a wait for 252 could miss it.
    void PublishTick(bool wrap = true);

    // Runs one request: reply payload into `reply` (its row's layout), its
    // length as the result. `wait` says when the reply may go.
    int Handle(uint32_t id, const uint8_t* payload, uint32_t payloadBytes, uint8_t* reply, ReplyWait* wait,
               std::string* fields);
    bool WaitOver(const ReplyWait& wait) const;

    // Test controls.
    bool SetInput(int channel, bool on);
    bool SetMioBit(int axis, int bit, bool on);
    bool Latch(int axis); // the axis's LTC input fired
    bool SetAnalog(int channel, int32_t digit);
    bool SetCounter(int channel, int32_t value);
    bool SetNodeActive(int node, int value);
    void SetFlags(uint32_t flags);
    // I/O test controls: counter edges, motion-module inputs, loopbacks, pulser pulses.
    bool InjectEdges(int channel, int64_t edges);
    bool SetMotionInput(int channel, bool on);
    bool SetDioLoopback(int channel, bool on);
    bool SetAoLoopback(int aoChannel, int aiChannel); // aiChannel -1 ends it
    bool InjectPulses(int axis, int64_t pulses);
    int ErcFlag(int axis) const; // -1 for no such axis

    int NodeCount() const { return int(nodes_.size()); }
    int AxisCount() const { return int(axes_.size()); }
    NodeState* FindNode(int id);
    AxisRef Axis(int global) const;
    uint64_t TickCount() const { return ticks_; }
    nwsdk::_SHARED_STATUS* Status() const { return status_; }

private:
    int32_t dispatch(uint32_t id, const void* request, void* reply, ReplyWait* wait);
    // Each family answers the commands it knows: true with the result in *rv.
    bool dispatchConfig(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv);
    bool dispatchMotion(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv);
    bool dispatchIo(uint32_t id, const void* request, void* reply, ReplyWait* wait, int32_t* rv);
    bool channelRun(Kind kind, int first, int count) const;
    int32_t putOutputs(int first, int count, int32_t states);
    int32_t overrideMove(int axis, bool absolute, double value, int32_t* applied);
    void markChanged(NodeState* node);
    void publishAxis(const NodeState& node, int local);
    void stageAxis(const NodeState& node, int local);
    void storeAxis(int global);
    int16_t motionState(const NodeState& node, int local) const;
    void stopNode(NodeState& node);
    int32_t startMove(int axis, int how, double value, double vel2 = -1.0);

    // ---- Motion family (NwDaemonMotion.cpp) ----
    // What the motion commands keep per global axis, in the caller's units.
    struct AxisMotion {
        int32_t ratioMode = 2;    // kept; the shape is the speed pattern's
        double velRatio = 100.0, accRatio = 100.0, decRatio = 100.0; // percent
        double iniSpeed = 0.0;
        double rdpOffset = 0.0;   // where a two-speed move changes to its second speed
        int64_t target = 0;       // counts
        int32_t homeMode = 0, homeDir = 0, ezCount = 0, posClrMode = 0;
        double escDist = 0.0, homeOffset = 0.0;
        int32_t homeSpeedMode = 1;
        double homeVel = 5000.0, homeAccel = 50000.0, homeDecel = 50000.0, homeRevVel = 500.0;
        bool tailPending = false; // a two-speed move's last part, at vel2
        int64_t tailFrom = 0;
        double tailSpeed = 0.0;   // counts per second
    };
    struct MapMotion {
        NodeState* node = nullptr; // the node whose engine holds the map
        uint64_t mask = 0;         // global axes
        int32_t isVectorSpeed = 1, speedMode = 1;
        double vel = 10000.0, acc = 100000.0, dec = 100000.0;
        int32_t corrOpt1 = 0, corrOpt2 = 0;
    };
    axiora::sim::SpeedProfile axisProfile(int axis) const;
    // The axis's configured speed pattern in counts, capped by its speed range.
    axiora::sim::SpeedProfile configuredProfile(int axis) const;
    // Sets the map's profile for a move that starts now; false when it cannot run.
    bool takeMapSpeed(int map);
    void motionTick(NodeState& node);
    void cancelTail(int axis);
    int32_t startGroupMove(int count, const int32_t* axes, const double* values, bool absolute);
    int32_t startGroupVelocity(int count, const int32_t* axes, const int32_t* dirs);
    int32_t stopAxes(int count, const int32_t* axes, bool emergency, ReplyWait* wait, bool waitDone);
    int32_t startHome(int axis);
    int32_t mapAxes(int map, uint64_t mask);
    int32_t startLine(int map, const double* values, bool absolute);
    int32_t startArc(int map, double cx, double cy, double a, double b, int dir, int form, bool relative);
    std::vector<AxisMotion> motion_;
    std::array<MapMotion, 64> maps_{};

    nwsdk::_SHARED_STATUS* status_;
    std::vector<std::unique_ptr<NodeState>> nodes_;
    std::vector<AxisRef> axes_;
    std::vector<nwsdk::_AXIS_STATUS> staged_; // per global axis, as the next store writes it
    std::vector<uint8_t> unstored_;           // per global axis: staged_ differs from the area
    std::vector<int> unstoredAxes_;           // those axes, each once
    std::vector<uint32_t> dirBits_;         // last direction per global axis
    std::vector<MioOverride> mioOverride_;  // per global axis
    uint32_t flags_;
    std::string versionText_;
    bool searched_ = false;
    int32_t boostLevel_ = 0, boostMode_ = 0;
    uint64_t ticks_ = 0;
    bool quiet_ = false;
    bool restingNode(const NodeState& node) const;
    int totals_[kKindCount] = {};

    // ---- Axis configuration -------------------------------------------------------
    // The configuration of one axis, as its Get commands answer it; speeds are
    // user units (times UnitSpeed), limits user distances (times UnitDist).
    struct AxisConfig {
        static constexpr int kMioProperties = 26;
        static constexpr int kFilterTargets = 2;
        static constexpr int kRingCounters = 5;
        std::array<int32_t, kMioProperties> mioProperty{};
        int32_t filter = 0;
        std::array<int32_t, kFilterTargets> filterAB{1, 1};
        int32_t inputMode = 0, inputReversed = 0;
        int32_t outputMode = 4;
        int32_t ctrlMode = 0;
        double inOutRatio = 1.0;
        double maxPps = 655350.0;
        int32_t speedMode = 2;
        double workSpeed = 10000.0, accel = 100000.0, decel = 100000.0;
        int32_t speedCheck = 0, speedCheckInterval = 0;
        int32_t softLimitOn = 0;
        double softLimitN = -99999999.0, softLimitP = 99999999.0;
        std::array<int32_t, kRingCounters> ringOn{};
        std::array<double, kRingCounters> ringMax{};
        double velCorrRatio = 0.0;
    };
    // Hands the axis's speed pattern and soft limits to its engine, scaled
    // by the unit factors of the status area.
    int32_t applyConfig(int axis);
    std::vector<AxisConfig> config_; // per global axis
    int32_t seqMode_ = 0;            // one value for the whole daemon
    // ---- I/O state: digital, counters, analog, motion-module I/O, interlock, pulsers ----
    struct DioChannel {
        uint8_t out = 0, in = 0, loop = 0, before = 0; // before: the input until changedAt
        int32_t mode = 0, logic = 0, inLogic = 0, outLogic = 0;
        double changedAt = -1e9;
    };
    struct DioPulse {
        int channel = 0;
        uint8_t after = 0;
        double endsAt = 0;
    };
    struct CounterChannel {
        int32_t edge = 0, enable = 1, overflow = 0, filter = 0;
    };
    struct AoChannel {
        int32_t digit = 0;
        int loopTo = -1;
    };
    struct PulserSetting {
        int32_t mode = 0, inverse = 0, gain = 1, divider = 1, homeType = 0;
    };
    using IlKey = std::pair<int32_t, int32_t>; // (type or module kind, channel)
    void initIo();
    void tickIo(double dt);
    int32_t inputOf(int c) const;
    void showDio(int c);
    void setDioOut(int c, bool on);
    void clearOutputs(const NodeState& node);
    int32_t readInputs(int first, int count, int32_t cutoffUs, bool filtered, int32_t* bits) const;
    int32_t pulseOutputs(int first, int count, uint32_t during, int32_t durationMs, bool waitEnd, ReplyWait* wait);
    int masterOf(int axis) const;
    int32_t pulserMove(int channel, int32_t mode, double value, bool blocking, ReplyWait* wait);
    int32_t ilChannels(const NodeState& node, int32_t kind) const;

    std::vector<DioChannel> dio_;
    std::vector<DioPulse> dioPulses_; // one at most per channel
    std::vector<CounterChannel> counters_;
    std::vector<int32_t> aiRange_;
    std::vector<AoChannel> ao_;
    std::vector<uint8_t> mdiIn_, mdoOut_;
    std::vector<uint8_t> erc_;
    std::vector<PulserSetting> pulsers_;
    std::map<int, std::map<int32_t, int32_t>> ilTimeout_;    // per node, per interlock type
    std::map<int, std::map<IlKey, int32_t>> ilActionMode_;   // per node, per (module kind, channel)
    double ioTime_ = 0;  // seconds ticked
    double ioTick_ = 0;  // the last tick's length: a request lands somewhere inside the next one
    uint32_t ioMessages_ = 0;
};

// ---- Faults -----------------------------------------------------------------

struct FaultPlan {
    int dropNext = 0;          // close the connection at the next n requests
    int delayCount = 0;        // hold the next n replies delayMs
    int delayMs = 0;
    int splitCount = 0;        // send the next n replies in two parts splitMs apart
    int splitMs = 20;
    int badLengthCount = 0;    // the next n replies carry TotalLength 0 or 1025
    int lateCount = 0;         // hold the next n replies until the next request
    int silentCount = 0;       // answer nothing to the next n requests
    int badNodesCount = 0;     // the next n node records carry impossible module counts
    struct Refusal {
        int32_t returnValue = 0;
        int count = 0;
        std::vector<uint8_t> script; // a scripted payload instead of a refusal
        bool scripted = false;
    };
    std::map<uint32_t, Refusal> byId;
};

// ---- The server ----------------------------------------------------------------

class Server {
public:
    explicit Server(const Options& options);
    ~Server();

    // Opens the status area, the event, the control socket and the listener;
    // false with the reason (the object named) in `error`.
    bool Start(std::string* error);
    // The port actually listened on (0 with --no-listen).
    uint16_t Port() const { return port_; }
    // Posts the event (once) and prints the ready line.
    void Ready();
    // Runs until stop is set (by a signal handler).
    int Run(volatile int* stop);
    // Removes the event, the control socket, the status area and the
    // library's named mutexes of our suffix.
    void Cleanup();

    NodeSystem* System() { return system_.get(); }

private:
    struct Pending;
    struct Connection;
    struct ControlClient;

    void acceptClients();
    bool evictIdle();
    int64_t clockMs() const;
    void acceptControl();
    bool readConnection(Connection& c);
    void serveFrames(Connection& c);
    void serveRequest(Connection& c, uint32_t sequence, uint32_t id, const uint8_t* payload, uint32_t bytes);
    void queueReply(Connection& c, Pending p);
    void flushReplies(Connection& c, std::chrono::steady_clock::time_point now);
    bool sendAll(Connection& c, const uint8_t* data, std::size_t n);
    void closeConnection(Connection& c);
    void readControl(ControlClient& c);
    std::string controlCommand(const std::string& line);
    void runTick(double dt, bool wrap = true);
    bool quiet() const;
    std::optional<std::chrono::steady_clock::time_point> nextWake() const;

    Options options_;
    Topology topology_;
    std::unique_ptr<class StatusMapping> mapping_;
    std::unique_ptr<NodeSystem> system_;
    int listenFd_ = -1;
    int controlFd_ = -1;
    int lockFd_ = -1;
    std::string lockPath_;
    uint16_t port_ = 0;
    std::string eventName_;
    bool eventCreated_ = false;
    std::string controlPath_;
    bool controlCreated_ = false;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<std::unique_ptr<ControlClient>> controls_;
    FaultPlan faults_;
    std::deque<JournalEntry> journal_;
    uint64_t requests_ = 0;
    uint64_t overruns_ = 0;
    uint64_t refusedPeers_ = 0;
    uint32_t ownSequence_ = 0;
    std::chrono::steady_clock::time_point nextTick_;
    bool statusOpened_ = false;
    int64_t virtualUs_ = 0; // time run by advance and tick on the virtual clock
    uint64_t evicted_ = 0;
    Connection* lastServed_ = nullptr;
    // After a reply the loop may poll for the same client's next request a
    // short while instead of sleeping (see nwos::PollAdvisor).
    Connection* polled_ = nullptr;
    std::chrono::steady_clock::time_point pollUntil_;
    bool streaming_ = false; // the last turn served a request
    std::chrono::steady_clock::time_point fullLookBy_;
    std::unique_ptr<nwos::PeerUidLookup> peers_;
};

} // namespace nwdaemon
