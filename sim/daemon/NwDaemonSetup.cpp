// The daemon's topology (built in or from a file) and its command line.
#include "NwDaemon.h"
#include "NodeTableQueries.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace nwdaemon {

namespace {

// The kinds as a topology file spells them.
const char* const kKindNames[kKindCount] = {"dio", "motion", "ai", "ao", "mdio", "cnt"};
// The module types of each kind, with the channels the library's global
// numbering counts for them (nwsdk::ChannelsOfType).
const char* const kKindTypes[kKindCount] = {"type 0 or 1 with 32 channels, or type 5 with 16", "type 2 with 2 channels",
                                            "type 3 with 8 channels", "type 4 with 2 channels",
                                            "type 6 with 3 channels", "type 7 with 8 channels"};
// CheckTopology turns a loop index into nwsdk::ChannelKind and into Kind, so the kinds that both
// sides name must hold the same values; if they differ, the build fails.
static_assert(int(Kind::Dio) == int(nwsdk::ChannelKind::Dio) && int(Kind::Cnt) == int(nwsdk::ChannelKind::Cnt) &&
              int(Kind::Mdio) == int(nwsdk::ChannelKind::Mdio));
// Ten motion modules of two axes stay within one node's engine.
static_assert(nwsdk::kModuleSlots * 2 <= kMaxNodeAxes);

// Parses the whole string in base 0, so "0x1F" gives 31 and "017" gives octal 15. Trailing
// characters, overflow, or a value outside lo..hi return false and leave *out unchanged.
bool parseInt(const std::string& text, long lo, long hi, long* out) {
    if (text.empty()) return false;
    // strtol sets errno only on overflow, so errno is cleared first so that an earlier failure is
    // not read as this one.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || *end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Channel capacity of each kind in the status area.
long capacityOf(Kind k) {
    // Ao and Mdio have no limit in the status area, so they get 2^30, a total that modules holding
    // only a few channels each cannot reach.
    switch (k) {
    case Kind::Dio: return long(nwsdk::kDioWordCount) * 32;
    case Kind::Motion: return nwsdk::kMaxGlobalAxes;
    case Kind::Ai: return nwsdk::kAnalogChannelCount;
    case Kind::Cnt: return nwsdk::kAnalogChannelCount;
    default: return 1L << 30;
    }
}

} // namespace

// Node 1 carries modules of every kind and node 2 carries only motion and mdio. Each entry is
// {kind, type, channels}, using the pairings that kKindTypes lists.
Topology BuiltInTopology() {
    Topology t;
    t.nodes.push_back({1,
                       {{Kind::Dio, 5, 16}, {Kind::Dio, 0, 32}, {Kind::Dio, 1, 32}, {Kind::Motion, 2, 2},
                        {Kind::Motion, 2, 2}, {Kind::Mdio, 6, 3}, {Kind::Mdio, 6, 3}, {Kind::Ai, 3, 8},
                        {Kind::Ao, 4, 2}, {Kind::Cnt, 7, 8}}});
    t.nodes.push_back({2, {{Kind::Motion, 2, 2}, {Kind::Motion, 2, 2}, {Kind::Mdio, 6, 3}, {Kind::Mdio, 6, 3}}});
    return t;
}

// Walks the nodes in order and keeps per-kind channel totals across all nodes. It stops at the
// first breach with *error set. *badNode is written before each node's tests, so on failure it
// holds the index of the node that was refused.
bool CheckTopology(const Topology& t, std::string* error, size_t* badNode) {
    long totals[kKindCount] = {};
    int lastId = 0;
    for (size_t i = 0; i < t.nodes.size(); ++i) {
        const NodeSpec& n = t.nodes[i];
        if (badNode) *badNode = i;
        // lastId starts at 0 and must strictly rise, so ids are unique and ascending: 1, 3, 2 is
        // refused at the third node.
        if (n.id < 1 || n.id > kMaxNodeId || n.id <= lastId) {
            *error = "node " + std::to_string(n.id) + ": ids run from 1 to 254, each once, ascending";
            return false;
        }
        lastId = n.id;
        // Module counts restart for each node, while the channel totals in totals carry over from
        // node to node.
        int perKind[kKindCount] = {};
        for (const auto& m : n.modules) {
            const int k = int(m.kind);
            if (++perKind[k] > nwsdk::kModuleSlots) {
                *error = "node " + std::to_string(n.id) + ": more than 10 " + kKindNames[k] + " modules";
                return false;
            }
            // The library numbers a module's channels from its type one way
            // and from its channel count the other: the two must agree.
            const int typed = nwsdk::ChannelsOfType(nwsdk::ChannelKind(k), m.type);
            // A zero from ChannelsOfType means the type does not belong to this kind, for example
            // motion:3:8.
            if (typed == 0 || m.channels != typed) {
                *error = "node " + std::to_string(n.id) + ": module \"" + kKindNames[k] + ":" + std::to_string(m.type) +
                         ":" + std::to_string(m.channels) + "\": a " + kKindNames[k] + " module is " + kKindTypes[k];
                return false;
            }
            totals[k] += m.channels;
        }
        // A total is refused at the node that passes it.
        for (int k = 0; k < kKindCount; ++k) {
            // Totals from earlier nodes already passed this test, so only kinds that this node
            // added to can fail here.
            if (totals[k] > capacityOf(Kind(k))) {
                *error = "node " + std::to_string(n.id) + ": " + kKindNames[k] + " channels reach " +
                         std::to_string(totals[k]) + ", at most " + std::to_string(capacityOf(Kind(k))) + " in all";
                return false;
            }
        }
    }
    return true;
}

// Reads lines like "node 1 dio:0:32 motion:2:2 # note" into a fresh Topology and then runs
// CheckTopology. *out is written only when both steps succeed. A node line with no modules is
// accepted.
bool ParseTopology(const std::string& text, Topology* out, std::string* error) {
    Topology t;
    std::vector<std::string> nodeLines; // where each node was read, for the checks' refusals
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // where keeps the whole raw line, comment included, so every refusal quotes what was
        // written.
        const std::string where = "line " + std::to_string(number) + " \"" + line + "\"";
        const auto hash = line.find('#');
        // Everything from '#' onward is dropped. Blank and comment-only lines then yield no word
        // and are skipped.
        std::istringstream words(hash == std::string::npos ? line : line.substr(0, hash));
        std::string word;
        if (!(words >> word)) continue;
        long id = 0;
        std::string idText;
        // The id goes through parseInt, so "node 0x10" is read as node 16.
        if (word != "node" || !(words >> idText) || !parseInt(idText, 1, kMaxNodeId, &id)) {
            *error = where + ": expected node <1..254> <kind>:<type>:<channels> ...";
            return false;
        }
        NodeSpec node;
        node.id = int(id);
        while (words >> word) {
            const auto a = word.find(':');
            // b is the second colon. "dio:0" has none and is refused here. "dio:0:32:1" splits,
            // but its channel text "32:1" fails parseInt.
            const auto b = a == std::string::npos ? a : word.find(':', a + 1);
            if (b == std::string::npos) {
                *error = where + ": module \"" + word + "\" is not <kind>:<type>:<channels>";
                return false;
            }
            const std::string kind = word.substr(0, a);
            int k = 0;
            while (k < kKindCount && kind != kKindNames[k]) ++k;
            long type = 0, channels = 0;
            // Only the broad ranges are checked here. Whether type and channel count fit the kind
            // is left to CheckTopology.
            if (k == kKindCount || !parseInt(word.substr(a + 1, b - a - 1), 0, 255, &type) ||
                !parseInt(word.substr(b + 1), 0, 1024, &channels)) {
                *error = where + ": module \"" + word + "\" (kinds dio motion ai ao mdio cnt, type 0..255, 0..1024 channels)";
                return false;
            }
            node.modules.push_back({Kind(k), int(type), int(channels)});
        }
        t.nodes.push_back(std::move(node));
        // nodeLines runs in parallel with t.nodes, so the index CheckTopology reports maps back to
        // the node's source line.
        nodeLines.push_back(where);
    }
    std::string why;
    size_t bad = 0;
    if (!CheckTopology(t, &why, &bad)) {
        *error = bad < nodeLines.size() ? nodeLines[bad] + ": " + why : why;
        return false;
    }
    *out = std::move(t);
    return true;
}

bool LoadTopologyFile(const std::string& path, Topology* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot read topology file " + path;
        return false;
    }
    std::ostringstream s;
    // The file is read into memory in full before its size is checked.
    s << f.rdbuf();
    if (s.str().size() > (1u << 20)) {
        *error = "topology file " + path + " is larger than 1 MiB";
        return false;
    }
    if (!ParseTopology(s.str(), out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

namespace {

// Object names carry the suffix: keep it to plain characters.
bool plainSuffix(const std::string& s) {
    // An empty suffix passes, because the loop never runs.
    if (s.size() > 64) return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

} // namespace

// Starts from the defaults in Options, then applies environment variables, then arguments. A later
// source overrides an earlier one, so --port wins over the port variable. *out is written only if
// everything parses.
bool ParseOptions(int argc, char** argv, Options* out, std::string* error) {
    Options o;
    long v = 0;
    // An empty port variable is ignored. Otherwise it must pass the same 0..65535 test as --port.
    if (const char* p = std::getenv("AXIORA_NWSDK_PORT"); p && *p) {
        if (!parseInt(p, 0, 65535, &v)) {
            *error = std::string("AXIORA_NWSDK_PORT \"") + p + "\" is not a port number";
            return false;
        }
        o.port = int(v);
    }
    // The suffix and topology variables are taken as they are, even when empty. The suffix is
    // checked once at the end, whatever its source.
    if (const char* p = std::getenv("AXIORA_NWSDK_IPC_SUFFIX")) o.ipcSuffix = p;
    if (const char* p = std::getenv("AXIORA_SIM_NWIO_TOPOLOGY")) o.topologyFile = p;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argv entry by advancing i, so "--port 80" uses two slots. An option given
        // as the last argument, with no value after it, is refused.
        auto value = [&](std::string* s) {
            if (i + 1 >= argc) {
                *error = a + " needs a value";
                return false;
            }
            *s = argv[++i];
            return true;
        };
        std::string s;
        if (a == "--port") {
            if (!value(&s)) return false;
            if (!parseInt(s, 0, 65535, &v)) {
                *error = "--port \"" + s + "\" is not 0..65535";
                return false;
            }
            o.port = int(v);
        } else if (a == "--ipc-suffix") {
            if (!value(&o.ipcSuffix)) return false;
        } else if (a == "--topology") {
            if (!value(&o.topologyFile)) return false;
        } else if (a == "--tick-us") {
            if (!value(&s)) return false;
            if (!parseInt(s, 100, 1000000, &v)) {
                *error = "--tick-us \"" + s + "\" is not 100..1000000";
                return false;
            }
            o.tickUs = int(v);
        } else if (a == "--virtual-clock") {
            o.virtualClock = true;
        } else if (a == "--version-text") {
            if (!value(&o.versionText)) return false;
            // At most 27 characters of version text are accepted.
            if (o.versionText.size() > 27) {
                *error = "--version-text is longer than 27 characters";
                return false;
            }
        } else if (a == "--flags") {
            if (!value(&s)) return false;
            // Accepts any 32-bit value, in hex too: "0x10" gives 16.
            if (!parseInt(s, 0, 0xFFFFFFFFL, &v)) {
                *error = "--flags \"" + s + "\" is not a 32-bit number";
                return false;
            }
            o.flags = uint32_t(v);
        } else if (a == "--hold-ready") {
            o.holdReady = true;
        } else if (a == "--no-listen") {
            o.noListen = true;
        } else if (a == "--own-sequence") {
            o.ownSequence = true;
        } else if (a == "--control") {
            if (!value(&o.controlPath)) return false;
        } else if (a == "--idle-ms") {
            if (!value(&s)) return false;
            if (!parseInt(s, 100, 86400000, &v)) {
                *error = "--idle-ms \"" + s + "\" is not 100..86400000";
                return false;
            }
            o.idleMs = int(v);
        } else {
            *error = "unknown argument \"" + a + "\"";
            return false;
        }
    }
    // This check runs after both sources, so a suffix from the environment or from --ipc-suffix is
    // tested the same way.
    if (!plainSuffix(o.ipcSuffix)) {
        *error = "IPC suffix \"" + o.ipcSuffix + "\": at most 64 letters, digits, '_', '-' or '.'";
        return false;
    }
    *out = std::move(o);
    return true;
}

} // namespace nwdaemon
