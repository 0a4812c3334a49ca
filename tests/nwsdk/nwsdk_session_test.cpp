// The session classes: packet queue, frames and their reassembly, TCP and
// acknowledged UDP sessions, the event-thread client session.
#include "ClientSession.h"
#include "NetworkSession.h"
#include "NwSocket.h"
#include "PacketQueue.h"
#include "PacketSession.h"

#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace nwsdk;
using axtest::waitUntil;

namespace {

// Builds a test frame: a header holding total, sequence and command, then filler where byte i
// holds i cut to 8 bits. The buffer is `bytes` long when that is nonzero, else `total` long, but
// never shorter than kFrameHeaderSize. So a frame can claim a length other than its real size:
// frame(2000, 4, 0x300, 64) is 64 bytes whose header says 2000, and frame(0, ...) still gets a
// whole header.
std::vector<uint8_t> frame(uint32_t total, uint32_t sequence, uint32_t command, std::size_t bytes = 0) {
    std::vector<uint8_t> f(std::max<std::size_t>(bytes ? bytes : total, kFrameHeaderSize), 0);
    WriteFrameHeader(f.data(), {total, sequence, command});
    for (std::size_t i = kFrameHeaderSize; i < f.size(); ++i) f[i] = uint8_t(i);
    return f;
}

TEST(PacketQueue, HoldsAtMost511AndCutsAddresses) {
    auto q = std::make_unique<CPacketQueue>();
    int owner = 0;
    const uint8_t data[4] = {1, 2, 3, 4};
    // The queue takes 511 entries and refuses the 512th. Popping one frees exactly one slot, so id
    // 511 then fits and 512 is refused again until DropOldest frees another.
    for (int i = 0; i < 511; ++i) ASSERT_NE(q->Push(&owner, uint32_t(i), data, 4), nullptr) << i;
    EXPECT_EQ(q->Push(&owner, 511u, data, 4), nullptr);
    EXPECT_EQ(q->Count(), 511);
    uint8_t out[kEntryDataSize];
    void* who = nullptr;
    uint32_t id = 99;
    int len = 0;
    ASSERT_EQ(q->Pop(&who, &id, out, &len), 1);
    EXPECT_EQ(id, 0u);
    EXPECT_EQ(who, &owner);
    EXPECT_NE(q->Push(&owner, 511u, data, 4), nullptr);
    EXPECT_EQ(q->Push(&owner, 512u, data, 4), nullptr);
    EXPECT_EQ(q->DropOldest(), 1);
    EXPECT_NE(q->Push(&owner, 512u, data, 4), nullptr);
    q->Clear();
    EXPECT_EQ(q->IsEmpty(), 1);
    id = 77;
    // Popping an empty queue returns 0 and leaves the output id as it was (77 stays 77), so
    // callers must check the result before using the outputs.
    EXPECT_EQ(q->Pop(&who, &id, out, &len), 0);
    EXPECT_EQ(id, 77u);
    EXPECT_EQ(q->DropOldest(), 0);
    EXPECT_EQ(q->IsEmpty(), 1);
    // Refusals.
    EXPECT_EQ(q->Push(nullptr, data, 4), nullptr);
    // A null data pointer and a 1025-byte length are both refused with null rather than stored.
    EXPECT_EQ(q->Push(&owner, nullptr, 4), nullptr);
    EXPECT_EQ(q->Push(&owner, data, 1025), nullptr);

    // A 40-character address is stored cut short: the pop writes back only its first 32
    // characters, terminated, together with the port and the data unchanged.
    const std::string longAddress(40, '7');
    ASSERT_NE(q->Push(&owner, 5u, data, 4, longAddress.c_str(), 4000), nullptr);
    char address[kQueueAddressChars + 1];
    uint16_t port = 0;
    ASSERT_EQ(q->Pop(&who, &id, out, &len, address, &port), 1);
    EXPECT_EQ(std::string(address), longAddress.substr(0, 32));
    EXPECT_EQ(port, 4000);
    EXPECT_EQ(len, 4);
    EXPECT_EQ(out[3], 4);
}

TEST(Frames, MakeFrameLimitsAndSequence) {
    auto s = std::make_unique<CPacketSession>();
    std::vector<uint8_t> payload(1012, 0xAB);
    uint8_t out[kMaxFrameSize + 16];
    uint32_t len = 0;
    // 1011 payload bytes plus the 12-byte header give a total of 1023. 1012 bytes are refused, and
    // so is a null payload. Neither refusal advances the send sequence, which is still 1. The next
    // accepted frame, even an empty one of 12 bytes, takes sequence 2. out[12] is the first
    // payload byte, just past the header.
    ASSERT_EQ(s->MakeFrame(0x1000159, payload.data(), 1011, out, &len), 1);
    EXPECT_EQ(len, 1023u);
    _PACKET_HEADER h = ReadFrameHeader(out);
    EXPECT_EQ(h.TotalLength, 1023u);
    EXPECT_EQ(h.Sequence, 1u);
    EXPECT_EQ(h.CommandId, 0x1000159u);
    EXPECT_EQ(out[12], 0xAB);
    EXPECT_EQ(s->MakeFrame(1, payload.data(), 1012, out, &len), 0);
    EXPECT_EQ(s->MakeFrame(1, nullptr, 4, out, &len), 0);
    EXPECT_EQ(s->SendSequence(), 1u);
    ASSERT_EQ(s->MakeFrame(3, payload.data(), 0, out, &len), 1);
    EXPECT_EQ(ReadFrameHeader(out).Sequence, 2u);
    EXPECT_EQ(len, 12u);
}

TEST(Frames, ParseFrameAcceptsOnlyWholeFramesOf12To1024Bytes) {
    CPacketSession s;
    struct Case {
        uint32_t total;
        std::size_t received;
        int result;
    } cases[] = {{11, 11, 0}, {1025, 1025, 0}, {30, 20, 0}, {0, 12, 0}, {1024, 1024, 1}, {12, 12, 1}, {20, 40, 1}};
    for (const auto& c : cases) {
        const auto f = frame(c.total, 9, 0x1000013, c.received);
        uint8_t payload[kMaxFrameSize] = {};
        uint32_t id = 0, len = 777;
        EXPECT_EQ(s.ParseFrame(int(c.received), f.data(), &id, payload, &len), c.result) << c.total;
        if (c.result == 1) {
            EXPECT_EQ(id, 0x1000013u);
            EXPECT_EQ(len, c.total - 12);
        } else {
            // On every refusal the output length keeps its sentinel 777, so nothing is written to
            // it.
            EXPECT_EQ(len, 777u);
        }
    }
    uint8_t payload[16];
    // A zero length or a null frame pointer returns 0 before any output is touched.
    EXPECT_EQ(s.ParseFrame(0, payload, nullptr, payload, nullptr), 0);
    EXPECT_EQ(s.ParseFrame(12, nullptr, nullptr, payload, nullptr), 0);
}

TEST(Frames, NextPacketReassemblesAndFiltersBySequence) {
    auto s = std::make_unique<CPacketSession>();
    std::vector<uint8_t> bytes;
    for (uint32_t seq : {1u, 2u, 3u}) {
        const auto f = frame(40, seq, 0x100 + seq);
        bytes.insert(bytes.end(), f.begin(), f.end());
    }
    // Three 40-byte frames make 120 bytes, fed as 100 and then 20. The first two whole frames come
    // out with 28-byte payloads. The third stays held, 20 bytes of it, until the rest arrives.
    ASSERT_EQ(s->Append(bytes.data(), 100), 100);
    uint8_t payload[kMaxFrameSize];
    uint32_t id = 0, len = 0;
    EXPECT_EQ(s->NextPacket(&id, payload, &len), 1);
    EXPECT_EQ(id, 0x101u);
    EXPECT_EQ(len, 28u);
    EXPECT_EQ(s->NextPacket(&id, payload, &len), 1);
    EXPECT_EQ(id, 0x102u);
    EXPECT_EQ(s->NextPacket(&id, payload, &len), 0);
    EXPECT_EQ(s->RemainingLength(), 20);
    s->Append(bytes.data() + 100, 20);
    EXPECT_EQ(s->NextPacket(&id, payload, &len), 1);
    EXPECT_EQ(id, 0x103u);
    EXPECT_EQ(s->RemainingLength(), 0);

    // A repeated sequence is taken out and dropped.
    const auto again = frame(16, 3, 0x200);
    // Sequence 3 was already delivered, so this frame is consumed, leaving nothing held, yet
    // NextPacket reports no packet.
    s->Append(again.data(), int(again.size()));
    EXPECT_EQ(s->NextPacket(&id, payload, &len), 0);
    EXPECT_EQ(s->RemainingLength(), 0);

    // A bad length drops what is held.
    const auto huge = frame(2000, 4, 0x300, 64);
    // The header claims 2000 bytes, over the 1024 limit. All 64 held bytes are thrown away instead
    // of being waited on.
    s->Append(huge.data(), 64);
    EXPECT_EQ(s->NextPacket(&id, payload, &len), 0);
    EXPECT_EQ(s->RemainingLength(), 0);

    // More than the buffer holds is cut to the space left.
    std::vector<uint8_t> lots(4000, 0);
    // Append returns how many bytes it kept: 4000 bytes offered to an empty buffer keep
    // kReceiveBufferSize.
    EXPECT_EQ(s->Append(lots.data(), 4000), kReceiveBufferSize);
}

TEST(Frames, NextPacketFromKeepsOneSequencePerSender) {
    auto s = std::make_unique<CPacketSession>();
    uint8_t payload[kMaxFrameSize];
    uint32_t id = 0, len = 0;
    const auto f = frame(16, 5, 0x10);
    struct Step {
        const char* address;
        uint16_t port;
        int result;
    } steps[] = {{"10.0.0.1", 100, 1}, {"255.255.255.255", 100, 1}, {"10.0.0.1", 100, 0},
                 {"10.0.0.1", 101, 1}, {"255.255.255.255", 100, 0}};
    for (const auto& st : steps) {
        s->Append(f.data(), int(f.size()));
        EXPECT_EQ(s->NextPacketFrom(st.address, st.port, &id, payload, &len), st.result) << st.address << st.port;
    }
    const auto next = frame(16, 6, 0x10);
    s->Append(next.data(), int(next.size()));
    // A higher sequence from the same sender is accepted again.
    EXPECT_EQ(s->NextPacketFrom("255.255.255.255", 100, &id, payload, &len), 1);
}

// A port nobody listens on right now.
uint16_t freePort() {
    // Binds an ephemeral loopback port, reads its number and closes it. Another socket may take
    // the port before it is used, so callers retry with a fresh one.
    int fd = nwos::TcpSocket(true);
    nwos::BindLoopback(fd, 0);
    uint16_t port = 0;
    nwos::LocalEnd(fd, nullptr, &port);
    nwos::CloseSocket(fd);
    return port;
}

TEST(NetworkSession, TcpListenerAcceptorAndClientExchangeBothWays) {
    auto listener = std::make_unique<CNetworkSession>();
    auto accepted = std::make_unique<CNetworkSession>();
    auto client = std::make_unique<CNetworkSession>();
    ASSERT_EQ(listener->Begin(), 1);
    ASSERT_EQ(listener->OpenTcp(), 1);
    // A second Begin on a started session returns 0, and listening on port 0 is refused.
    EXPECT_EQ(listener->Begin(), 0);
    EXPECT_EQ(listener->Listen(0, 5), 0);
    uint16_t port = 0;
    ASSERT_TRUE(waitUntil([&] { port = freePort(); return listener->Listen(port, 5) == 1; }));
    ASSERT_EQ(client->Begin(), 1);
    ASSERT_EQ(client->OpenTcp(), 1);
    ASSERT_EQ(client->Connect("127.0.0.1", port), 1);
    ASSERT_GE(client->GetSocket(), 0);
    ASSERT_EQ(accepted->Begin(), 1);
    // PostAccept is repeated until it reports success and the accepted session holds a valid
    // socket.
    ASSERT_TRUE(waitUntil([&] { return accepted->PostAccept(listener->GetSocket()) == 1 && accepted->GetSocket() >= 0; }));
    char peer[16] = {};
    uint16_t peerPort = 0;
    ASSERT_EQ(accepted->GetAcceptedPeer(peer, &peerPort), 1);
    EXPECT_STREQ(peer, "127.0.0.1");
    // The accepted peer's port is the client's own local port, which ties the two ends of the
    // connection together.
    EXPECT_EQ(peerPort, client->GetLocalPort());

    const char ping[] = "ping", pong[] = "pong!";
    ASSERT_TRUE(waitUntil([&] { return client->Send(ping, 4) == 1; }));
    char got[kReadBufferSize] = {};
    int n = 0;
    // The wait needs both a result of 1 and n > 0, so a call that succeeds with no bytes yet keeps
    // waiting.
    ASSERT_TRUE(waitUntil([&] { return accepted->ReceiveNow(got, &n) == 1 && n > 0; }));
    EXPECT_EQ(std::string(got, std::size_t(n)), "ping");
    ASSERT_EQ(accepted->Send(pong, 5), 1);
    ASSERT_TRUE(waitUntil([&] { return client->ReceiveNow(got, &n) == 1 && n > 0; }));
    EXPECT_EQ(std::string(got, std::size_t(n)), "pong!");

    // End returns 1 the first time and 0 after that, and it leaves the socket at -1.
    for (auto* s : {client.get(), accepted.get(), listener.get()}) {
        EXPECT_EQ(s->End(), 1);
        EXPECT_EQ(s->End(), 0);
        EXPECT_EQ(s->GetSocket(), -1);
    }
}

// A plain UDP socket as the far end.
struct RawUdp {
    int fd = nwos::UdpSocket();
    uint16_t port = 0;
    RawUdp() {
        // The socket is bound to an ephemeral loopback port, and the number is kept so that the
        // session can address this end.
        nwos::BindLoopback(fd, 0);
        nwos::LocalEnd(fd, nullptr, &port);
    }
    ~RawUdp() { nwos::CloseSocket(fd); }
    // Every datagram waiting now.
    std::vector<std::string> drain(uint16_t* from = nullptr) {
        std::vector<std::string> out;
        char b[2048];
        long n;
        while ((n = nwos::RecvDatagram(fd, b, sizeof b, nullptr, from)) >= 0) out.emplace_back(b, std::size_t(n));
        return out;
    }
};

TEST(NetworkSession, UdpDeliversAndAnswersDatagramsAndAnAckEndsTheResends) {
    auto session = std::make_unique<CNetworkSession>();
    ASSERT_EQ(session->Begin(), 1);
    ASSERT_EQ(session->OpenUdp(0), 1);
    const uint16_t port = session->GetLocalPort();
    ASSERT_NE(port, 0);
    RawUdp raw;
    uint32_t loop = 0;
    nwos::ParseIPv4("127.0.0.1", &loop);

    // A datagram is delivered and answered with exactly 0x0F 0x27.
    ASSERT_GE(nwos::SendDatagram(raw.fd, "data", 4, loop, port), 0);
    char buf[kReadBufferSize];
    char from[16];
    uint16_t fromPort = 0;
    int n = 0;
    int r = 0;
    // The datagram sent by the raw socket is handed over together with the sender's address and
    // port.
    ASSERT_TRUE(waitUntil([&] { return (r = session->ReceiveFromNow(from, &fromPort, buf, &n)) == 1; }));
    EXPECT_EQ(std::string(buf, 4), "data");
    EXPECT_STREQ(from, "127.0.0.1");
    EXPECT_EQ(fromPort, raw.port);
    std::vector<std::string> got;
    // Drained datagrams accumulate across polls, because the reply may not have arrived at the
    // first drain.
    ASSERT_TRUE(waitUntil([&] { auto d = raw.drain(); got.insert(got.end(), d.begin(), d.end()); return !got.empty(); }));
    EXPECT_EQ(got[0], std::string("\x0F\x27", 2));

    // A reliable send repeats until the acknowledgement, which is not delivered.
    ASSERT_EQ(session->SendToReliable("127.0.0.1", raw.port, "abc", 3), 1);
    got.clear();
    ASSERT_TRUE(waitUntil([&] { auto d = raw.drain(); got.insert(got.end(), d.begin(), d.end()); return !got.empty(); }));
    EXPECT_EQ(got[0], "abc");
    // The two-byte acknowledgement sent back is consumed. ReceiveFromNow reads its 2 bytes but
    // returns 0, so it is not delivered as data.
    ASSERT_GE(nwos::SendDatagram(raw.fd, "\x0F\x27", 2, loop, port), 0);
    ASSERT_TRUE(waitUntil([&] {
        n = 0;
        const int rr = session->ReceiveFromNow(from, &fromPort, buf, &n);
        return rr == 0 && n == 2;
    }));
    // Quiet afterwards: no resend for several intervals.
    raw.drain();
    // After the acknowledgement, no datagram may arrive within 60 ms, which would cover several
    // resend intervals.
    EXPECT_FALSE(waitUntil([&] { return !raw.drain().empty(); }, std::chrono::milliseconds(60)));
    EXPECT_EQ(session->End(), 1);
}

TEST(NetworkSession, SilentPeerGetsResendsAndEndDoesNotWait) {
    auto session = std::make_unique<CNetworkSession>();
    ASSERT_EQ(session->Begin(), 1);
    ASSERT_EQ(session->OpenUdp(0), 1);
    RawUdp raw;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(session->SendToReliable("127.0.0.1", raw.port, "again", 5), 1);
    std::size_t count = 0;
    // The raw end never acknowledges, so copies keep coming. The wait counts until at least five
    // have arrived.
    ASSERT_TRUE(waitUntil([&] { count += raw.drain().size(); return count >= 5; }));
    const auto took = std::chrono::steady_clock::now() - start;
    // Five copies have four gaps between them, so at about 10 ms each at least 35 ms must pass,
    // allowing some margin.
    EXPECT_GE(took, std::chrono::milliseconds(35)); // about 10 ms apart
    const auto endStart = std::chrono::steady_clock::now();
    EXPECT_EQ(session->End(), 1);
    // The peer never acknowledges: an End that waited for it would not return.
    EXPECT_LT(std::chrono::steady_clock::now() - endStart, std::chrono::seconds(5));
}

// Records which handlers ran, in order.
class RecordingSession : public CClientSession {
public:
    // End is called here, in the derived destructor body, so it runs before m_ and events_ are
    // destroyed. The base destructor would run only after them.
    ~RecordingSession() override { CEventSelect::End(); }
    void OnIoConnected() override { note("connected"); }
    void OnIoDisconnected() override { note("disconnected"); }
    // The read is recorded, then passed on to the base handler, which keeps the frames queued for
    // TakePacket.
    void OnIoRead() override {
        note("read");
        CClientSession::OnIoRead();
    }
    // Returns a copy taken under the lock, because handlers append from the session's thread.
    std::vector<std::string> events() {
        std::lock_guard l(m_);
        return events_;
    }

private:
    void note(const char* e) {
        std::lock_guard l(m_);
        events_.push_back(e);
    }
    std::mutex m_;
    std::vector<std::string> events_;
};

TEST(ClientSession, QueuesEveryFrameOfOneReadAndEndsAfterTheClose) {
    auto never = std::make_unique<RecordingSession>();
    // Port 0 and a null host are refused. End on a session that never began still returns 1, and
    // no handler runs.
    EXPECT_EQ(never->BeginTcp("127.0.0.1", 0), 0);
    EXPECT_EQ(never->BeginTcp(nullptr, 80), 0);
    EXPECT_EQ(never->End(), 1);
    EXPECT_TRUE(never->events().empty());

    int listenFd = nwos::TcpSocket(true);
    ASSERT_EQ(nwos::BindLoopback(listenFd, 0), 0);
    ASSERT_EQ(nwos::ListenOn(listenFd, 4), 0);
    uint16_t port = 0;
    nwos::LocalEnd(listenFd, nullptr, &port);

    auto session = std::make_unique<RecordingSession>();
    ASSERT_EQ(session->BeginTcp("127.0.0.1", port), 1);
    int peer = nwos::AcceptFrom(listenFd, true);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(waitUntil([&] { return !session->events().empty(); }));
    EXPECT_EQ(session->events()[0], "connected");

    std::vector<uint8_t> three;
    for (uint32_t seq : {1u, 2u, 3u}) {
        const auto f = frame(20 + seq, seq, 0x1000 + seq);
        three.insert(three.end(), f.begin(), f.end());
    }
    // All three frames, 21, 22 and 23 bytes long, go out in one send, so one read can hold all of
    // them.
    ASSERT_EQ(nwos::SendBytes(peer, three.data(), three.size()), long(three.size()));
    uint8_t payload[kEntryDataSize];
    uint32_t id = 0, len = 0;
    std::vector<uint32_t> ids;
    ASSERT_TRUE(waitUntil([&] {
        while (session->TakePacket(&id, payload, &len)) ids.push_back(id);
        return ids.size() >= 3;
    }));
    EXPECT_EQ(ids, (std::vector<uint32_t>{0x1001, 0x1002, 0x1003}));
    // The last frame's total is 23, so its payload is 23 - 12 = 11 bytes.
    EXPECT_EQ(len, 11u);

    nwos::CloseSocket(peer);
    ASSERT_TRUE(waitUntil([&] { return session->events().back() == "disconnected"; }));
    const auto events = session->events();
    // Closing the peer gives exactly one disconnected event, and a later End adds none.
    EXPECT_EQ(std::count(events.begin(), events.end(), "disconnected"), 1);
    EXPECT_EQ(session->End(), 1);
    EXPECT_EQ(session->events(), events);
    nwos::CloseSocket(listenFd);
}

TEST(ClientSession, LibrarySessionFramesAndEndsCleanly) {
    auto* session = new CNWIOClientSession();
    const uint8_t payload[4] = {1, 0, 0, 0};
    uint8_t out[kMaxFrameSize];
    uint32_t len = 0, id = 0;
    // A 4-byte payload is framed and then parsed back. The command id and the length must survive
    // the round trip.
    ASSERT_EQ(session->MakeFrame(0x1000163, payload, 4, out, &len), 1);
    uint8_t back[kMaxFrameSize];
    uint32_t backLen = 0;
    ASSERT_EQ(session->ParseFrame(int(len), out, &id, back, &backLen), 1);
    EXPECT_EQ(id, 0x1000163u);
    EXPECT_EQ(backLen, 4u);
    EXPECT_EQ(session->End(), 1);
    // Once the session has ended, ending its packet object again returns 0.
    EXPECT_EQ(session->Packets().End(), 0);
    delete session;
}

} // namespace
