/*
 * Pins down the byte layout, keys, error reports and record ownership of NetworkChannelHelper.
 * HelperTest works on a helper alone, feeding it memory streams and comparing the bytes or packets
 * that result. HelperOnChannelTest adds a framework root, so channels, queued events and log lines
 * take part, and a test has to step the world before it sees an event. The crypt mode and login
 * ids are static and shared by all helpers, which is why each test ends by resetting them.
 */
#include "net/network_channel_helper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "net/crypt.hpp"
#include "net/lua_exports.hpp"
#include "net/proto_packet_handler.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/network_component.hpp"
#include "platform/framework/reference_pool.hpp"
#include "tests/net/crypt_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"
#include "tests/support/script_host.hpp"

namespace brem_test {
namespace {

using Brem::NetCryptMode;
using Brem::NetworkChannelHelper;
using Brem::ProtoPacket;
using framework::LogLevel;
using framework::MemoryStream;

// Every test starts from the process-wide defaults and puts them back.
class HelperTest : public CryptDefaults {
 protected:
  // These three are static, so a value left behind would change the frames that later tests
  // expect.
  void TearDown() override {
    NetworkChannelHelper::XXXMode(NetCryptMode::None);
    NetworkChannelHelper::MsgLoginID(0);
    NetworkChannelHelper::MsgReLoginID(0);
    CryptDefaults::TearDown();
  }

  // Data may be nullopt or an empty array; the two are different values in the packet even though
  // they serialize alike. The record comes from the pool and goes back to it through Serialize.
  static std::shared_ptr<ProtoPacket> Packet(std::uint16_t cli, std::uint16_t svr, std::int16_t id,
                                             std::optional<base::Bytes> data) {
    auto packet = framework::ReferencePool::Acquire<ProtoPacket>();
    packet->CliSyncID = cli;
    packet->SvrSyncID = svr;
    packet->ProtoID = id;
    packet->ProtoData = std::move(data);
    return packet;
  }

  // Serialize releases the packet, so the caller must not use it afterwards. A new stream for each
  // call means the result holds exactly one frame.
  base::Bytes Serialized(const std::shared_ptr<ProtoPacket>& packet) {
    MemoryStream out;
    EXPECT_TRUE(helper_->Serialize(packet, out));
    return base::Bytes(out.Bytes().begin(), out.Bytes().end());
  }

  static MemoryStream StreamOf(const base::Bytes& bytes) {
    MemoryStream stream;
    stream.Write(bytes);
    // Writing leaves the position at the end; without this step the helper would find nothing to
    // read.
    stream.SetPosition(0);
    return stream;
  }

  std::shared_ptr<NetworkChannelHelper> helper_ = std::make_shared<NetworkChannelHelper>();
};

// Repeats the key over the data: with a key of 16 bytes, byte 16 uses key[0] again. Applying it
// twice gives the input back, so it serves for both directions. The key must not be empty, as its
// size is the divisor.
base::Bytes Xored(base::Bytes bytes, const base::Bytes& key) {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] ^= key[i % key.size()];
  }
  return bytes;
}

base::Bytes Concat(std::initializer_list<base::Bytes> parts) {
  base::Bytes all;
  for (const auto& part : parts) {
    all.insert(all.end(), part.begin(), part.end());
  }
  return all;
}

base::Bytes BigEndian32(std::int32_t value) {
  // The shift is done on the unsigned value, so a negative hash yields its two's complement bytes.
  // A value of 200 gives 00 00 00 c8.
  const auto v = static_cast<std::uint32_t>(value);
  return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
          static_cast<std::uint8_t>(v)};
}

TEST_F(HelperTest, EmptyPayloadsGiveTheShortestFrames) {
  const base::Bytes ids = FromHex("010203040506");
  // The length counts what follows it: three ids of two bytes make 6.
  EXPECT_EQ(Serialized(Packet(0x0102, 0x0304, 0x0506, std::nullopt)), Concat({FromHex("00000006"), ids}));
  EXPECT_EQ(Serialized(Packet(0x0102, 0x0304, 0x0506, base::Bytes{})), Concat({FromHex("00000006"), ids}));
  NetworkChannelHelper::XXXMode(NetCryptMode::HASH);
  // Hash mode puts 4 hash bytes before the ids, so the length is 10. With no payload the hash
  // covers the ids alone.
  EXPECT_EQ(Serialized(Packet(0x0102, 0x0304, 0x0506, base::Bytes{})),
            Concat({FromHex("0000000a"), BigEndian32(Brem::Crypt::BDKRHash32(ids)), ids}));
}

TEST_F(HelperTest, HashModeHashesThePlainBytesAndScramblesThePayloadWithTheKeyOfItsMessageType) {
  NetworkChannelHelper::XXXMode(NetCryptMode::HASH);
  NetworkChannelHelper::MsgLoginID(-2);
  NetworkChannelHelper::MsgReLoginID(77);
  const base::Bytes session = FromText("session-key-0001");
  helper_->XXXKey(std::make_shared<const base::Bytes>(session));
  const base::Bytes net = *Brem::Crypt::NetMsgKeyBytes();
  const base::Bytes payload = FromText("payload longer than one key: 0123456789");
  // The key is held by reference, so net and session are named locals that outlive the loop.
  struct Case {
    std::int16_t id;
    const base::Bytes& key;
  };
  // -2 is 0xFFFE on the wire: sign-extended, it equals the login id.
  for (const Case& c : {Case{-2, net}, Case{77, net}, Case{5, session}}) {
    // The ids are 9, 10 and the message type, high byte first; type -2 becomes ff fe.
    const base::Bytes ids = Concat({FromHex("0009000a"), {static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.id) >> 8),
                                                           static_cast<std::uint8_t>(c.id)}});
    const base::Bytes plain = Concat({ids, payload});
    // The payload has 39 bytes, so the length is 39 + 4 for the hash + 6 for the ids = 49. The
    // hash is taken over the plain bytes before scrambling, and the ids are sent unscrambled so
    // that the receiver can pick the key by message type.
    EXPECT_EQ(Serialized(Packet(9, 10, c.id, payload)),
              Concat({BigEndian32(static_cast<std::int32_t>(payload.size() + 10)),
                      BigEndian32(Brem::Crypt::BDKRHash32(plain)), ids, Xored(payload, c.key)}))
        << "message type " << c.id;
  }
}

TEST_F(HelperTest, TheKeyIsASnapshotOfTheNetworkKeyAndNoneIsIgnored) {
  // The helper took its key when it was built, so changing the network key later must not reach
  // it. The helper built in the last line of this test does see the new key.
  const base::Bytes before = *helper_->XXXKey();
  Brem::Crypt::NetMsgKey("another-key-0002");
  EXPECT_EQ(*helper_->XXXKey(), before);
  helper_->XXXKey(nullptr);
  EXPECT_EQ(*helper_->XXXKey(), before);
  EXPECT_EQ(*NetworkChannelHelper().XXXKey(), FromText("another-key-0002"));
}

TEST_F(HelperTest, ReceivedPayloadsAreUnscrambledWithTheNetworkKeyInHashModeOnly) {
  // The third id, ff fe, is read as a signed 16-bit value and so gives -2.
  const base::Bytes body = Concat({FromHex("00010002fffe"), FromText("data")});
  std::any custom;
  auto stream = StreamOf(body);
  auto packet = std::static_pointer_cast<ProtoPacket>(helper_->DeserializePacket(nullptr, stream, custom));
  ASSERT_TRUE(packet);
  EXPECT_FALSE(custom.has_value());
  EXPECT_EQ(packet->CliSyncID, 1);
  EXPECT_EQ(packet->SvrSyncID, 2);
  EXPECT_EQ(packet->ProtoID, -2);
  EXPECT_EQ(packet->ProtoData, FromText("data"));

  NetworkChannelHelper::XXXMode(NetCryptMode::HASH);
  // The helper's own key is made a wrong one on purpose: the payload comes out right only if
  // receiving uses the network key instead.
  helper_->XXXKey(std::make_shared<const base::Bytes>(FromText("not-this-key-003")));
  const base::Bytes net = *Brem::Crypt::NetMsgKeyBytes();
  // The two directions differ in layout: a received body has no hash, even in hash mode, and its
  // payload follows the ids directly.
  auto scrambled = StreamOf(Concat({FromHex("000100020003"), Xored(FromText("data"), net)}));
  packet = std::static_pointer_cast<ProtoPacket>(helper_->DeserializePacket(nullptr, scrambled, custom));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->ProtoData, FromText("data"));
  // Six bytes are the smallest valid body. The payload is then an empty array and not nullopt,
  // which would compare unequal.
  auto empty = StreamOf(FromHex("000100020003"));
  packet = std::static_pointer_cast<ProtoPacket>(helper_->DeserializePacket(nullptr, empty, custom));
  ASSERT_TRUE(packet);
  EXPECT_EQ(packet->ProtoData, base::Bytes{});
}

TEST_F(HelperTest, HeaderErrorsAreTheCustomErrorAndAnInformationLine) {
  test_support::LogCapture log;
  struct Case {
    const char* bytes;
    const char* line;
  };
  // The length is read as a signed number, so ffffffff is -1. 01000001 is one above the limit, and
  // the last input has two of the four bytes needed. The expected lines have no separator between
  // the prefix and the detail.
  for (const Case& c : {Case{"ffffffff", "DeserializePacketHeader errorpacket length -1 is outside 0..16777216"},
                        Case{"01000001", "DeserializePacketHeader errorpacket length 16777217 is outside 0..16777216"},
                        Case{"0000", "DeserializePacketHeader errorthe length field needs 4 bytes"}}) {
    log.Clear();
    // Starting from an old value shows that the error is overwritten and not just left in place.
    std::any custom = std::string("stale");
    auto stream = StreamOf(FromHex(c.bytes));
    EXPECT_EQ(helper_->DeserializePacketHeader(stream, custom), nullptr);
    EXPECT_EQ(std::any_cast<std::string>(custom), "DeserializePacketHeader error");
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, LogLevel::Info);
    EXPECT_EQ(log.Records()[0].message, c.line);
  }
  std::any custom;
  // The upper limit itself, 0x01000000 = 16777216, is still accepted.
  auto stream = StreamOf(FromHex("01000000"));
  const auto header = helper_->DeserializePacketHeader(stream, custom);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->PacketLength(), 16777216);
  EXPECT_FALSE(custom.has_value());
}

TEST_F(HelperTest, AShortBodyIsTheCustomErrorAndItsHeaderStillGoesBack) {
  test_support::LogCapture log;
  std::any custom;
  // A length of 5 passes the header check, which looks at the range 0 to 16777216 alone; that a
  // body needs 6 bytes for its ids comes out when the body is read.
  auto length = StreamOf(FromHex("00000005"));
  auto header = helper_->DeserializePacketHeader(length, custom);
  ASSERT_TRUE(header);
  // Counted while the header is in use, so its return shows as exactly one more. The header is
  // then moved in, and the test keeps no reference to a record that is back in the pool.
  const std::size_t unused = framework::ReferencePool::UnusedCount<Brem::PacketHeader>();
  auto body = StreamOf(FromHex("0001020304"));
  EXPECT_EQ(helper_->DeserializePacket(std::move(header), body, custom), nullptr);
  EXPECT_EQ(std::any_cast<std::string>(custom), "DeserializePacket error");
  EXPECT_EQ(framework::ReferencePool::UnusedCount<Brem::PacketHeader>(), unused + 1);
  ASSERT_EQ(log.Records().size(), 1u);
  EXPECT_EQ(log.Records()[0].level, LogLevel::Info);
  EXPECT_EQ(log.Records()[0].message, "DeserializePacket errora packet body needs 6 bytes, it has 5");
}

TEST_F(HelperTest, SerializeRefusesOtherPacketsAndReleasesWhatItIsGiven) {
  class OtherPacket final : public framework::Packet {
   public:
    int Id() const override { return 1; }
    void Clear() override {}
  };
  MemoryStream out;
  auto other = framework::ReferencePool::Acquire<OtherPacket>();
  // The refused packet is released too, although the call throws. The pool rejects a second
  // Release of the same record, and the next line uses that as proof.
  EXPECT_THROW(helper_->Serialize(other, out), std::invalid_argument);
  EXPECT_THROW(framework::ReferencePool::Release(other), framework::ReferencePoolError);
  auto packet = Packet(1, 2, 3, FromText("x"));
  EXPECT_TRUE(helper_->Serialize(packet, out));
  EXPECT_THROW(framework::ReferencePool::Release(packet), framework::ReferencePoolError) << "released once";
  // The stream is the one the refused packet was offered to, so 4 length bytes + 6 id bytes + 1
  // payload byte leave no room for a partial write.
  EXPECT_EQ(out.Length(), 4u + 6u + 1u) << "the refused packet wrote nothing";
}

TEST_F(HelperTest, HeartbeatsNeedTheScriptsCallback) {
  EXPECT_FALSE(helper_->SendHeartBeat());
  int calls = 0;
  // True on the first call and false on the second, which shows that the callback's own answer is
  // passed on.
  helper_->DoSendHeartBeat = engine::Callback<bool()>::Make([&] { return ++calls == 1; });
  EXPECT_TRUE(helper_->SendHeartBeat());
  EXPECT_FALSE(helper_->SendHeartBeat());
  EXPECT_EQ(helper_->mCachedStream()->Capacity(), 1048576u);
}

// Adds a framework root to the fixture. As a member of the derived class, root_ is destroyed
// before helper_ in the base.
class HelperOnChannelTest : public HelperTest {
 protected:
  framework::NetworkComponent& Network() { return *root_.Root().GetComponent<framework::NetworkComponent>(); }
  framework::EventPool& Events() { return root_.Root().GetComponent<framework::EventComponent>()->Pool(); }
  void SetUp() override {
    HelperTest::SetUp();
    root_.World().Step(0.016f);  // the first frame's own notes
  }
  test_support::FrameworkRoot root_;
};

TEST_F(HelperOnChannelTest, SendingOnATcpChannelThatIsNotConnectedLogsOneLineAndSendsNothing) {
  for (int type : {0, 1}) {
    auto helper = std::make_shared<NetworkChannelHelper>();
    auto channel = Network().CreateNetworkChannel("game" + std::to_string(type), type, helper);
    // Capturing starts after the channel exists, so the single record expected below can come only
    // from the send and the step.
    test_support::LogCapture log;
    helper->SendMessage(7, 65535, -3, FromText("x"));
    root_.World().Step(0.016f);
    ASSERT_EQ(log.Records().size(), 1u);
    EXPECT_EQ(log.Records()[0].level, LogLevel::Error);
    EXPECT_EQ(log.Records()[0].message,
              "send msg at channel not connected:game" + std::to_string(type) + ",clisyncID:7,svrsyncID:65535,protoID:-3");
    // Zero here means that the packet was not even left waiting in the channel's send queue.
    EXPECT_EQ(channel->SendPacketCount(), 0);
  }
}

TEST_F(HelperOnChannelTest, OtherKindsReachTheChannelsOwnGuard) {
  auto helper = std::make_shared<NetworkChannelHelper>();
  Network().CreateNetworkChannel("udp", 2, helper);
  std::vector<std::string> errors;
  // The callback has to be set before the send, because the error travels as an event and is
  // delivered during Step. Code 4 is SendError, and 0 says that no socket error lies behind it.
  helper->OnNetError = decltype(helper->OnNetError)::Make([&](const std::shared_ptr<framework::NetworkErrorEventArgs>& e) {
    errors.push_back(std::to_string(static_cast<int>(e->ErrorCode)) + " " + std::to_string(e->SocketErrorCode) + " " +
                     e->ErrorMessage);
  });
  helper->SendMessage(1, 2, 3, std::nullopt);
  root_.World().Step(0.016f);
  EXPECT_EQ(errors, (std::vector<std::string>{"4 0 You must connect first."}));
}

TEST_F(HelperOnChannelTest, InitializeSubscribesFiveHandlersAndShutdownTakesThemBack) {
  const int ids[] = {framework::NetworkConnectedEventArgs::EventId(), framework::NetworkClosedEventArgs::EventId(),
                     framework::NetworkMissHeartBeatEventArgs::EventId(), framework::NetworkErrorEventArgs::EventId(),
                     framework::NetworkCustomErrorEventArgs::EventId()};
  auto helper = std::make_shared<NetworkChannelHelper>();
  // Creating the channel initializes the helper, so the subscriptions and the back pointer are
  // there without a further call.
  auto channel = Network().CreateNetworkChannel("main", 0, helper);
  EXPECT_EQ(helper->mNetworkChannel.Get(), channel.get());
  for (int id : ids) {
    EXPECT_EQ(Events().Count(id), 1u);
  }
  Network().DestroyNetworkChannel("main");
  for (int id : ids) {
    EXPECT_EQ(Events().Count(id), 0u);
  }
  // The test still owns the helper after its channel is gone, so a pointer left set would dangle.
  EXPECT_TRUE(helper->mNetworkChannel == nullptr);
}

// What a script gets from the helper or hands to it stays its own: a record
// back in the pool would be handed on, to this script or a receiving thread,
// while the script still holds it.
TEST_F(HelperOnChannelTest, RecordsAScriptHoldsNeverGoBackToThePool) {
  test_support::ScriptHost host(Brem::RegisterNetExports);
  host.Env().SetGlobal("Network", engine::MakeHandle(&Network()));
  // Three calls would normally release a record: DeserializePacket for the header, Send and
  // Serialize for the packets. The calls after them take new records with length 9 and ids 3 and
  // 4. Had a held record gone back to the pool, it could be handed out again and changed, and the
  // result would no longer read 7, 1 and 2.
  EXPECT_EQ(host.Eval<std::string>(R"lua(
    local helper = Brem.NetworkChannelHelper()
    local channel = Network:CreateNetworkChannel("held", Framework.ServiceType.Tcp, helper)
    helper.OnNetError = function() end
    local function stream(bytes)
      local s = Framework.MemoryStream()
      s:Write(bytes)
      s.Position = 0
      return s
    end
    local function body(id) return stream("\0\1\0\2\0" .. string.char(id) .. "x") end
    local header = helper:DeserializePacketHeader(stream("\0\0\0\7"))
    local sent = helper:DeserializePacket(header, body(1))
    local serialized = helper:DeserializePacket(nil, body(2))
    channel:Send(sent)
    helper:Serialize(serialized, Framework.MemoryStream())
    helper:DeserializePacketHeader(stream("\0\0\0\9"))
    helper:DeserializePacket(nil, body(3))
    helper:DeserializePacket(nil, body(4))
    return header.PacketLength .. " " .. sent.ProtoID .. " " .. serialized.ProtoID)lua"),
            "7 1 2");
}

// The receiving thread reads the limit while a script may shut the helper down.
TEST_F(HelperOnChannelTest, TheChannelsLengthLimitOutlivesTheHelpersShutdown) {
  Network().SetMaxPacketLength(100);
  auto helper = std::make_shared<NetworkChannelHelper>();
  auto channel = Network().CreateNetworkChannel("main", 0, helper);
  helper->Shutdown();
  // 200 is above the channel's limit of 100 but far below the general 16777216, so a refusal shows
  // that the lower limit still holds after Shutdown.
  MemoryStream source = StreamOf(BigEndian32(200));
  std::any custom;
  EXPECT_EQ(helper->DeserializePacketHeader(source, custom), nullptr);
  EXPECT_EQ(std::any_cast<std::string>(custom), "DeserializePacketHeader error");
}

TEST_F(HelperOnChannelTest, ASecondHandlerForOnePacketIdIsRefused) {
  auto helper = std::make_shared<NetworkChannelHelper>();
  auto channel = Network().CreateNetworkChannel("main", 0, helper);
  // The helper registered a handler for this packet id when its channel was created, so this one
  // is a duplicate.
  EXPECT_THROW(channel->RegisterHandler(std::make_shared<Brem::ProtoPacketHandler>(helper)), framework::EventError);
}

TEST_F(HelperOnChannelTest, EventsReachOnlyTheCallbacksOfTheHelperOfTheirChannel) {
  auto mine = std::make_shared<NetworkChannelHelper>();
  auto other = std::make_shared<NetworkChannelHelper>();
  auto channel = Network().CreateNetworkChannel("mine", 0, mine);
  Network().CreateNetworkChannel("other", 0, other);
  std::vector<std::string> heard;
  using Custom = decltype(mine->OnNetCustomError);
  // Both helpers subscribe to the same event pool, so each must compare the event's channel with
  // its own before calling back. Without that check "other" would be heard as well.
  mine->OnNetCustomError = Custom::Make([&](const std::shared_ptr<framework::NetworkCustomErrorEventArgs>& e) {
    heard.push_back("mine " + std::any_cast<std::string>(e->CustomErrorData));
  });
  other->OnNetCustomError =
      Custom::Make([&](const std::shared_ptr<framework::NetworkCustomErrorEventArgs>&) { heard.push_back("other"); });
  channel->RaiseCustomError(std::string("x"));
  root_.World().Step(0.016f);
  EXPECT_EQ(heard, (std::vector<std::string>{"mine x"}));
}

}  // namespace
}  // namespace brem_test
