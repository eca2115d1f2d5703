// Datagrams written by hand from the segment header layout (24 bytes, little
// endian: conversation u32, command u8, fragment u8, window u16, timestamp u32,
// serial u32, unacknowledged u32, length u32, then the data), before the engine
// existed. The engine must produce and accept them byte for byte.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/kcp/kcp_engine.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Conversation 0x01020304 on every datagram below.
#define CONV 0x04, 0x03, 0x02, 0x01

// Push of "hi": fragment 0, window 128, timestamp 1000, serial 0, una 0, length 2.
const Bytes kPushHi = {CONV, 81, 0, 0x80, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 'h', 'i'};

// Acknowledgement of serial 0 sent at 1000: window 128, timestamp 1000 (echoed),
// serial 0, una 1 (the next serial expected), length 0.
const Bytes kAckOfPushHi = {CONV, 82, 0, 0x80, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

// Acknowledgement of serial 0 saying the receiver's window is closed (0).
const Bytes kAckClosedWindow = {CONV, 82, 0, 0x00, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0};

// Window probe: command 83, window 128, no timestamp, serial or data, una 0.
const Bytes kWindowProbe = {CONV, 83, 0, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Window tell: command 84, window 128, una 0.
const Bytes kWindowTell = {CONV, 84, 0, 0x80, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// A 30-byte message at MTU 50 (26 data bytes a segment), timestamp 5:
// serial 0 carries fragment 1 and bytes 0..25, serial 1 fragment 0 and 26..29.
Bytes FirstFragment() {
  Bytes bytes = {CONV, 81, 1, 0x80, 0x00, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 26, 0, 0, 0};
  for (std::uint8_t i = 0; i < 26; ++i) {
    bytes.push_back(static_cast<std::uint8_t>('A' + i));
  }
  return bytes;
}
const Bytes kSecondFragment = {CONV, 81, 0, 0x80, 0x00, 5, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, '0', '1', '2', '3'};

// Three one-byte messages in one datagram, timestamp 0x00010000, serials 0, 1, 2.
const Bytes kThreePushes = {
    CONV, 81, 0, 0x80, 0x00, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'a',
    CONV, 81, 0, 0x80, 0x00, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'b',
    CONV, 81, 0, 0x80, 0x00, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'c'};

// The receiver of kPushHi answering with its own "ok" at 1010: the
// acknowledgement first, then its push (window 127: one message is waiting to
// be read; una 1), in one datagram.
const Bytes kAckThenPush = {
    CONV, 82, 0, 0x7F, 0x00, 0xE8, 0x03, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0,
    CONV, 81, 0, 0x7F, 0x00, 0xF2, 0x03, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'o', 'k'};

#undef CONV

constexpr std::uint32_t kConv = 0x01020304;

struct Wire {
  std::vector<Bytes> sent;
  kcp::Engine engine{kConv, [this](std::span<const std::uint8_t> datagram) {
                       sent.emplace_back(datagram.begin(), datagram.end());
                     }};
  Wire() { engine.NoDelay(1, 10, 2, 1); }
};

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::string Receive(kcp::Engine& engine) {
  const int size = engine.PeekSize();
  if (size < 0) {
    return "<none>";
  }
  std::string message(static_cast<std::size_t>(size), '\0');
  EXPECT_EQ(engine.Recv(std::span(reinterpret_cast<std::uint8_t*>(message.data()), message.size())), size);
  return message;
}

TEST(KcpWireTest, APushIsProducedByteForByte) {
  Wire wire;
  ASSERT_EQ(wire.engine.Send(BytesOf("hi")), 0);
  wire.engine.Update(1000);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0], kPushHi);
}

TEST(KcpWireTest, APushIsAcknowledgedByteForByteAndItsMessageRead) {
  Wire wire;
  ASSERT_EQ(wire.engine.Input(kPushHi), 0);
  wire.engine.Update(1005);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0].size(), 24u);
  // Window 127 while "hi" waits to be read; the rest as in the golden ack.
  Bytes expected = kAckOfPushHi;
  expected[6] = 0x7F;
  EXPECT_EQ(wire.sent[0], expected);
  EXPECT_EQ(Receive(wire.engine), "hi");
}

TEST(KcpWireTest, AnAcknowledgementEmptiesTheSendBuffer) {
  Wire wire;
  ASSERT_EQ(wire.engine.Send(BytesOf("hi")), 0);
  wire.engine.Update(1000);
  EXPECT_EQ(wire.engine.WaitSnd(), 1);
  ASSERT_EQ(wire.engine.Input(kAckOfPushHi), 0);
  EXPECT_EQ(wire.engine.WaitSnd(), 0);
}

TEST(KcpWireTest, AClosedWindowIsProbedAfterTheFirstProbeWait) {
  Wire wire;
  ASSERT_EQ(wire.engine.Send(BytesOf("hi")), 0);
  wire.engine.Update(1000);
  ASSERT_EQ(wire.engine.Input(kAckClosedWindow), 0);
  wire.sent.clear();
  wire.engine.Update(1010);  // starts the probe wait of 7 s
  wire.engine.Update(8000);
  EXPECT_TRUE(wire.sent.empty());
  wire.engine.Update(8010);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0], kWindowProbe);
}

TEST(KcpWireTest, AWindowProbeIsAnsweredWithAWindowTell) {
  Wire wire;
  ASSERT_EQ(wire.engine.Input(kWindowProbe), 0);
  wire.engine.Update(20);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0], kWindowTell);
}

TEST(KcpWireTest, AWindowTellIsAcceptedWithoutAnswer) {
  Wire wire;
  ASSERT_EQ(wire.engine.Input(kWindowTell), 0);
  wire.engine.Update(20);
  EXPECT_TRUE(wire.sent.empty());
}

TEST(KcpWireTest, AMessageLongerThanASegmentIsCutIntoFragmentsAtTheMtu) {
  Wire wire;
  ASSERT_EQ(wire.engine.SetMtu(50), 0);
  ASSERT_EQ(wire.engine.Send(BytesOf("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123")), 0);
  wire.engine.Update(5);
  ASSERT_EQ(wire.sent.size(), 2u);
  EXPECT_EQ(wire.sent[0], FirstFragment());
  EXPECT_EQ(wire.sent[1], kSecondFragment);
}

TEST(KcpWireTest, FragmentsAreJoinedInWhicheverOrderTheyArrive) {
  for (const bool reversed : {false, true}) {
    Wire wire;
    const Bytes first = reversed ? kSecondFragment : FirstFragment();
    const Bytes second = reversed ? FirstFragment() : kSecondFragment;
    ASSERT_EQ(wire.engine.Input(first), 0);
    EXPECT_EQ(wire.engine.PeekSize(), -1) << "reversed " << reversed;
    ASSERT_EQ(wire.engine.Input(second), 0);
    EXPECT_EQ(Receive(wire.engine), "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123") << "reversed " << reversed;
  }
}

TEST(KcpWireTest, SeveralSegmentsShareOneDatagramBothWays) {
  Wire sender;
  for (const char* text : {"a", "b", "c"}) {
    ASSERT_EQ(sender.engine.Send(BytesOf(text)), 0);
  }
  sender.engine.Update(0x00010000);
  ASSERT_EQ(sender.sent.size(), 1u);
  EXPECT_EQ(sender.sent[0], kThreePushes);

  Wire receiver;
  ASSERT_EQ(receiver.engine.Input(kThreePushes), 0);
  EXPECT_EQ(Receive(receiver.engine), "a");
  EXPECT_EQ(Receive(receiver.engine), "b");
  EXPECT_EQ(Receive(receiver.engine), "c");
  EXPECT_EQ(Receive(receiver.engine), "<none>");
}

TEST(KcpWireTest, AnAcknowledgementAndAPushShareADatagram) {
  Wire wire;
  ASSERT_EQ(wire.engine.Input(kPushHi), 0);
  ASSERT_EQ(wire.engine.Send(BytesOf("ok")), 0);
  wire.engine.Update(1010);
  ASSERT_EQ(wire.sent.size(), 1u);
  EXPECT_EQ(wire.sent[0], kAckThenPush);
}

TEST(KcpWireTest, ForeignAndDamagedDatagramsAreRefusedWithoutEffect) {
  Bytes foreign = kPushHi;
  foreign[0] = 0x05;
  Bytes short_data = kPushHi;
  short_data.pop_back();
  Bytes bad_command = kPushHi;
  bad_command[4] = 80;
  const Bytes short_header(kPushHi.begin(), kPushHi.begin() + 23);
  struct Case {
    const char* name;
    Bytes datagram;
  };
  for (const Case& c : {Case{"foreign conversation", foreign}, Case{"data shorter than its length", short_data},
                        Case{"unknown command", bad_command}, Case{"short header", short_header},
                        Case{"empty", Bytes{}}}) {
    Wire wire;
    EXPECT_LT(wire.engine.Input(c.datagram), 0) << c.name;
    EXPECT_EQ(wire.engine.PeekSize(), -1) << c.name;
    wire.engine.Update(1005);
    EXPECT_TRUE(wire.sent.empty()) << c.name;
  }
}

TEST(KcpWireTest, AnAcknowledgementEchoingAFarPastTimestampKeepsTheTimeoutInBounds) {
  // The peer's echo says the push left 2^31 - 1 ms ago; whatever the samples,
  // the timeout stays between the minimum and 60 s.
  Wire wire;
  wire.engine.Update(0x80000000u);
  Bytes far_past = kAckOfPushHi;
  far_past[8] = 0x01;
  far_past[9] = far_past[10] = far_past[11] = 0x00;
  for (int sample = 0; sample < 3; ++sample) {
    ASSERT_EQ(wire.engine.Input(far_past), 0);
    EXPECT_EQ(wire.engine.Rto(), 60000) << "sample " << sample;
  }
  Bytes recent = kAckOfPushHi;
  recent[8] = 0xF6;
  recent[9] = 0xFF;
  recent[10] = 0xFF;
  recent[11] = 0x7F;  // 10 ms ago
  ASSERT_EQ(wire.engine.Input(recent), 0);
  EXPECT_GE(wire.engine.Rto(), wire.engine.MinRto());
  EXPECT_LE(wire.engine.Rto(), 60000);
  wire.engine.SetMinRto(90000);
  ASSERT_EQ(wire.engine.Input(recent), 0);
  EXPECT_EQ(wire.engine.Rto(), 60000) << "a minimum above the maximum";
}

}  // namespace
