/*
 * Runs network channels against real sockets on the local machine, with a scripted peer as the
 * other end. The test steps the world, and events and packets are delivered during those steps.
 * Both end up in one list of strings, so a test can compare a single order of "connected", packet
 * bodies, errors and "closed". The TCP tests run once for each receiving kind; lookups,
 * heartbeats, destroyed channels, own channel kinds and datagrams have tests of their own.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include <boost/asio/write.hpp>

#include "platform/framework/network_component.hpp"
#include "platform/framework/tcp_network_channel.hpp"
#include "tests/platform/framework/network_support.hpp"
#include "tests/support/framework_root.hpp"

namespace framework_test {
namespace {

using boost::asio::ip::tcp;
using boost::asio::ip::udp;
using framework::NetworkComponent;
using Lines = std::vector<std::string>;

// Sends the body behind its four-byte length, highest byte first; the length counts the body
// alone.
void Send(tcp::socket& socket, std::string_view body) {
  boost::asio::write(socket, boost::asio::buffer(Frame(body)));
}

// Sends bytes without adding a length, for streams that break the framing.
void SendRaw(tcp::socket& socket, const base::Bytes& bytes) {
  boost::asio::write(socket, boost::asio::buffer(bytes));
}

class NetworkChannelTest : public testing::Test {
 protected:
  NetworkComponent& Network() { return *root_.Root().GetComponent<NetworkComponent>(); }
  framework::EventPool& Events() { return root_.Root().GetComponent<framework::EventComponent>()->Pool(); }
  engine::World& World() { return root_.World(); }

  // All channels of a test share one helper and so write to the same list.
  std::shared_ptr<framework::NetworkChannel> Create(int type, const std::string& name = "main") {
    return Network().CreateNetworkChannel(name, type, helper_);
  }
  // The events and packets seen so far, in delivery order.
  const Lines& Seen() const { return helper_->received; }
  bool SeenCount(std::size_t n) const { return helper_->received.size() >= n; }

  test_support::FrameworkRoot root_;
  std::shared_ptr<TestHelper> helper_ = std::make_shared<TestHelper>();
  // Takes the event pool from root_, so it has to be declared after it.
  EventLog log_{Events()};

  // Points the event log at the helper's list; without this, events and packets could not be
  // compared in one order.
  void SetUp() override { log_.combined = &helper_->received; }
};

// Both TCP kinds: 0 decodes on the I/O worker, 1 in the main-thread update.
class TcpChannelTest : public NetworkChannelTest, public testing::WithParamInterface<int> {};

TEST_P(TcpChannelTest, ConnectedComesFirstAndPacketsBeforeAPeerCloseComeBeforeClosed) {
  TcpPeer peer([](tcp::socket& socket) {
    Send(socket, "a");
    Send(socket, "b");
    Send(socket, "c");
    // Closes right behind the last packet, so the end of the stream may be noticed while packets
    // are still waiting for delivery.
    socket.close();
  });
  auto channel = Create(GetParam());
  channel->Connect("localhost", peer.Port(), std::string("u"));
  // Stops at the first sign of life, which may be a decoded packet before the connected event has
  // been delivered.
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(1) || channel->ReceivePacketCount() > 0; }));
  if (Seen().empty()) {
    EXPECT_GE(channel->ReceivePacketCount(), 1) << "decoded, waiting behind the connected event";
  }
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(5); })) << testing::PrintToString(Seen());
  EXPECT_EQ(Seen(), (Lines{"connected u", "a", "b", "c", "closed"}));
  // The two counters differ: this one holds the packets still waiting, the one below all packets
  // received so far.
  EXPECT_EQ(channel->ReceivePacketCount(), 0);
  EXPECT_FALSE(channel->Connected());
  EXPECT_FALSE(channel->Active());
  EXPECT_EQ(channel->ReceivedPacketCount(), 3);
}

TEST_P(TcpChannelTest, QueuedPacketsLeaveInOrderAndAreCounted) {
  TcpPeer peer([](tcp::socket& socket) {
    for (const auto& frame : ReadFrames(socket, 3)) {
      // The added mark tells an answer from the packet that was sent.
      Send(socket, frame + "!");
    }
    ReadFrames(socket, 1);  // until the client goes
  });
  auto channel = Create(GetParam());
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return channel->Connected(); }));
  EXPECT_TRUE(helper_->prepared_with_socket);
  EXPECT_TRUE(channel->Active());
  // All three are queued before the next step, so their order rests on the channel's queue.
  for (const char* body : {"one", "two", "three"}) {
    channel->Send(MakePacket(body));
  }
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(4); }));
  EXPECT_EQ(Seen(), (Lines{"connected", "one!", "two!", "three!"}));
  EXPECT_EQ(channel->SentPacketCount(), 3);
  EXPECT_EQ(channel->ReceivedPacketCount(), 3);
}

// A packet larger than the socket buffers leaves partly at once and partly
// later; the next packet must wait behind its remainder.
TEST_P(TcpChannelTest, APacketLargerThanTheSocketBuffersArrivesWholeAndBeforeTheNextOne) {
  // Four megabytes of a pattern that repeats every 23 bytes. As 23 divides no power of two, a lost
  // block shifts the pattern: 4096 bytes move it by 2.
  std::string big(4 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) {
    big[i] = static_cast<char>('a' + i % 23);
  }
  // Declared before the peer, whose script waits on it.
  std::promise<void> sent;
  TcpPeer peer([&](tcp::socket& socket) {
    sent.get_future().wait_for(std::chrono::seconds(5));  // lets the buffers fill first
    const auto frames = ReadFrames(socket, 2);
    Send(socket, frames.size() == 2 && frames[0] == big ? "big whole" : "big damaged");
    Send(socket, frames.size() == 2 ? frames[1] : "small missing");
    ReadFrames(socket, 1);
  });
  auto channel = Create(GetParam());
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return channel->Connected(); }));
  channel->Send(MakePacket(big));
  // This step starts the big packet while the peer is not reading, so the small one is queued
  // behind whatever part is left.
  World().Step(0.016f);
  channel->Send(MakePacket("small"));
  World().Step(0.016f);
  sent.set_value();
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(3); })) << testing::PrintToString(Seen());
  EXPECT_EQ(Seen(), (Lines{"connected", "big whole", "small"}));
  // Waits for the counter with further frames, as it need not be up to date when the last answer
  // arrives.
  EXPECT_TRUE(StepUntil(World(), [&] { return channel->SentPacketCount() == 2; }));
}

TEST_P(TcpChannelTest, ALengthAboveTheLimitStopsReadingTheConnection) {
  Network().SetMaxPacketLength(100);
  std::promise<void> done;
  TcpPeer peer([&](tcp::socket& socket) {
    Send(socket, "ok");
    // One byte above the limit of 100.
    Send(socket, std::string(101, 'x'));
    Send(socket, "never parsed");
    // Keeps the peer's end open, so that no closed event joins the list.
    done.get_future().wait();
  });
  auto channel = Create(GetParam());
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(3); }));
  // Gives the third packet ten more frames in which it could wrongly appear.
  for (int frame = 0; frame < 10; ++frame) {
    World().Step(0.016f);
  }
  EXPECT_EQ(Seen(), (Lines{"connected", "ok", "error 7 0 packet length 101 is out of range"}));
  EXPECT_TRUE(channel->Connected()) << "the socket is left to the scripts";
  // Releases the peer's script, which is still waiting.
  done.set_value();
}

TEST_P(TcpChannelTest, ABodyThatFailsToDecodeIsDroppedAndTheStreamGoesOn) {
  TcpPeer peer([](tcp::socket& socket) {
    // The literal is split because the letters b, a and d are hex digits and would otherwise
    // become part of the escape. The length is intact, so the channel knows where the next packet
    // begins.
    Send(socket, "\xEE" "bad");
    Send(socket, "next");
    ReadFrames(socket, 1);
  });
  auto channel = Create(GetParam());
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(3); }));
  EXPECT_EQ(Seen(), (Lines{"connected", "custom bad body", "next"}));
}

TEST_P(TcpChannelTest, APeerClosingMidPacketEndsTheConnectionWithoutAPacket) {
  TcpPeer peer([](tcp::socket& socket) {
    Send(socket, "full");
    // The length promises nine bytes but only three follow.
    SendRaw(socket, {0, 0, 0, 9, 'h', 'a', 'l'});
    socket.close();
  });
  auto channel = Create(GetParam());
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(3); }));
  EXPECT_EQ(Seen(), (Lines{"connected", "full", "closed"}));
}

TEST_P(TcpChannelTest, ClosingByTheScriptsRaisesClosedOnceAndAllowsANewConnect) {
  TcpPeer first([](tcp::socket& socket) { ReadFrames(socket, 1); });
  auto channel = Create(GetParam());
  channel->Connect("127.0.0.1", first.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return channel->Connected(); }));
  channel->Close();
  // The second call finds the channel already closed and must not raise another event.
  channel->Close();
  TcpPeer second([](tcp::socket& socket) { Send(socket, "again"); ReadFrames(socket, 1); });
  channel->Connect("127.0.0.1", second.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(4); }));
  EXPECT_EQ(Seen(), (Lines{"connected", "closed", "connected", "again"}));
}

INSTANTIATE_TEST_SUITE_P(ServiceTypes, TcpChannelTest, testing::Values(0, 1));

TEST_F(NetworkChannelTest, ConnectFailuresAreConnectErrorsWithTheSocketErrorNumber) {
  auto channel = Create(0);
  channel->Connect("127.0.0.1", ClosedPort());
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(1); }));
  // Compares only the start of the entry, since the system's message text after the number differs
  // between platforms.
  EXPECT_EQ(Seen().front().rfind("error 3 " + std::to_string(ECONNREFUSED) + " ", 0), 0u) << Seen().front();
  EXPECT_FALSE(channel->Connected());
}

TEST_F(NetworkChannelTest, AFailedLookupIsAConnectErrorWithTheResolversMessage) {
  class NoSuchHost final : public framework::HostResolver {
   public:
    void Resolve(const std::string&, Done done) override {
      // Answers inside the call, so the channel has to cope with a result that arrives before its
      // Connect has returned.
      done(boost::asio::error::host_not_found, {});
    }
  };
  Network().SetHostResolver(std::make_shared<NoSuchHost>());
  auto channel = Create(0);
  channel->Connect("game.invalid", 4000);
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(1); }));
  const std::string message = boost::system::error_code(boost::asio::error::host_not_found).message();
  // A failed lookup has no socket error number, so -1 stands in its place.
  EXPECT_EQ(Seen(), (Lines{"error 3 -1 " + message}));
}

// Answers each lookup only when the test says so, with the addresses it names.
class HeldResolver final : public framework::HostResolver {
 public:
  void Resolve(const std::string&, Done done) override { pending.push_back(std::move(done)); }
  // Lookups are numbered from 0 in the order they were asked for; a number that was never asked
  // for throws.
  void Answer(std::size_t lookup, const std::vector<std::string>& addresses) {
    std::vector<boost::asio::ip::address> answer;
    for (const auto& address : addresses) {
      answer.push_back(boost::asio::ip::make_address(address));
    }
    pending.at(lookup)({}, answer);
  }
  std::vector<Done> pending;  // main thread: the channels ask from there
};

TEST_F(NetworkChannelTest, ANameConnectTriesEachAddressUntilOneAccepts) {
  auto resolver = std::make_shared<HeldResolver>();
  Network().SetHostResolver(resolver);
  TcpPeer peer([](tcp::socket& socket) { ReadFrames(socket, 1); });  // listens on 127.0.0.1 only
  auto channel = Create(0);
  channel->Connect("game.test", peer.Port(), std::string("u"));
  // Nothing listens on the first address, so the channel has to move on to the second. The failed
  // attempt must not show as an error event.
  resolver->Answer(0, {"::1", "127.0.0.1"});
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(1); }));
  EXPECT_EQ(Seen(), (Lines{"connected u"}));
  EXPECT_TRUE(channel->Connected());
}

TEST_F(NetworkChannelTest, AnAnswerToALookupThatCloseOrANewConnectEndedConnectsNothing) {
  auto resolver = std::make_shared<HeldResolver>();
  Network().SetHostResolver(resolver);
  TcpPeer peer([](tcp::socket& socket) { ReadFrames(socket, 1); });
  auto channel = Create(0);
  // Lookup 0 is ended by Close and lookup 1 by the Connect that follows it; only lookup 2 is still
  // wanted. All three name the port of a listening peer, so acting on a stale answer would really
  // connect and be seen.
  channel->Connect("closed.test", peer.Port(), std::string("closed"));
  channel->Close();
  channel->Connect("first.test", peer.Port(), std::string("first"));
  channel->Connect("second.test", peer.Port(), std::string("second"));
  resolver->Answer(0, {"127.0.0.1"});
  resolver->Answer(1, {"127.0.0.1"});
  for (int frame = 0; frame < 10; ++frame) {
    World().Step(0.016f);
  }
  EXPECT_TRUE(Seen().empty()) << testing::PrintToString(Seen());
  EXPECT_FALSE(channel->Connected());
  resolver->Answer(2, {"127.0.0.1"});
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(1); }));
  EXPECT_EQ(Seen(), (Lines{"connected second"}));
}

TEST_F(NetworkChannelTest, EachConnectedEventCarriesTheUserDataOfItsOwnConnect) {
  TcpPeer first([](tcp::socket& socket) { ReadFrames(socket, 1); });
  TcpPeer second([](tcp::socket& socket) { ReadFrames(socket, 1); });
  auto channel = Create(0);
  channel->Connect("127.0.0.1", first.Port(), std::string("first"));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!channel->Connected() && std::chrono::steady_clock::now() < deadline) {
    // Sleeps instead of stepping the world, because a step would deliver the connected event that
    // has to be still waiting when the second Connect is made.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(channel->Connected()) << "its connected event waits in the channel, not yet delivered";
  channel->Connect("127.0.0.1", second.Port(), std::string("second"));
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(3); })) << testing::PrintToString(Seen());
  // The second Connect closes the first connection, and the waiting event keeps the user data it
  // was created with.
  EXPECT_EQ(Seen(), (Lines{"connected first", "closed", "connected second"}));
}

TEST_F(NetworkChannelTest, SendingWhileNotConnectedIsASendError) {
  auto channel = Create(0);
  channel->Send(MakePacket("x"));
  World().Step(0.016f);
  EXPECT_EQ(Seen(), (Lines{"error 4 0 You must connect first."}));
}

// Without the fixture no event log listens for errors, so the same failure has to reach the caller
// as an exception.
TEST(NetworkChannelWithoutErrorHandler, SendingWhileNotConnectedRaisesToTheCaller) {
  test_support::FrameworkRoot root;
  auto channel = root.Root().GetComponent<NetworkComponent>()->CreateNetworkChannel("main", 0,
                                                                                    std::make_shared<TestHelper>());
  try {
    channel->Send(MakePacket("x"));
    FAIL() << "no error raised";
  } catch (const framework::NetworkError& error) {
    EXPECT_STREQ(error.what(), "You must connect first.");
  }
}

TEST_F(NetworkChannelTest, MissedHeartbeatsCountOnTheFedClockAndAnyPacketResetsThem) {
  std::promise<void> answer;
  std::promise<void> done;
  TcpPeer peer([&](tcp::socket& socket) {
    answer.get_future().wait();
    Send(socket, "pong");
    done.get_future().wait();
  });
  auto channel = Create(0);
  channel->SetHeartBeatInterval(1.0f);
  // Five intervals long, so a clock that ran without a connection would send heartbeats here.
  World().Step(5.0f);  // nothing counts while not connected
  EXPECT_EQ(helper_->heartbeats, 0);
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(1); }));
  EXPECT_LT(channel->HeartBeatElapseSeconds(), 1.0f);
  // Each step is one whole interval and brings one heartbeat. The first has no unanswered one
  // before it, so four heartbeats report only three misses.
  for (int second = 0; second < 4; ++second) {
    World().Step(1.0f);
  }
  EXPECT_EQ(helper_->heartbeats, 4);
  EXPECT_EQ(Seen(), (Lines{"connected", "miss 1", "miss 2", "miss 3"}));
  answer.set_value();
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(5); }));
  EXPECT_EQ(channel->MissHeartBeatCount(), 0);
  World().Step(1.0f);  // the first request after an answer raises nothing
  // From here on the helper declines to send its heartbeat.
  helper_->heartbeat_sends = false;
  World().Step(1.0f);  // nor one that was not sent
  World().Step(1.0f);
  EXPECT_EQ(Seen(), (Lines{"connected", "miss 1", "miss 2", "miss 3", "pong"}));
  // Three intervals have passed since the answer, and each one counts, even those that raised no
  // event.
  EXPECT_EQ(channel->MissHeartBeatCount(), 3);
  done.set_value();
}

TEST_F(NetworkChannelTest, ARecordOfADestroyedChannelNamesNone) {
  auto channel = Create(0);
  channel->RaiseCustomError(std::string("late"));
  channel->Update(0.0f, 0.0f);  // into the event pool, not yet delivered
  EXPECT_TRUE(Network().DestroyNetworkChannel("main"));
  EXPECT_TRUE(helper_->shut_down);
  // The event outlives the channel it came from: it is still delivered, but names no channel.
  Events().Update();
  EXPECT_EQ(Seen(), (Lines{"custom late"}));
  EXPECT_TRUE(log_.last_channel == nullptr);
  EXPECT_FALSE(Network().HasNetworkChannel("main"));
  // The test still holds the channel object, which has let go of its helper and refuses further
  // use.
  EXPECT_EQ(channel->NetworkChannelHelper(), nullptr);
  EXPECT_THROW(channel->Send(MakePacket("x")), std::logic_error);
  EXPECT_THROW(channel->Connect("127.0.0.1", 1), std::logic_error);
}

TEST_F(NetworkChannelTest, ChannelKindsComeFromTheirServiceType) {
  EXPECT_THROW(Create(9), std::invalid_argument);
  auto tcp = Create(1, "sync");
  EXPECT_EQ(tcp->GetServiceType(), framework::ServiceType::TcpWithSyncReceive);
  // Names are unique across kinds, so type 0 cannot take a name held by type 1.
  EXPECT_THROW(Create(0, "sync"), std::invalid_argument);
  EXPECT_THROW(Network().CreateNetworkChannel("none", 0, nullptr), std::invalid_argument);
  Network().RegisterChannelKind(7, [](std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                      framework::NetworkChannelContext context) {
    return std::make_shared<framework::TcpNetworkChannel>(std::move(name), std::move(helper), std::move(context),
                                                          false);
  });
  // Created under number 7 but reporting Tcp: the type comes from the channel itself and not from
  // the number it was registered with.
  EXPECT_EQ(Create(7, "custom")->GetServiceType(), framework::ServiceType::Tcp);
  // Only "sync" and "custom" exist; the refused calls left nothing behind.
  EXPECT_EQ(Network().NetworkChannelCount(), 2);
  EXPECT_THROW(Network().SetMaxPacketLength(5), std::invalid_argument);
}

// A kind whose "connection" is driven by the test on the main thread: a
// received datagram, and an open that drops the packets still waiting.
class StubChannel final : public framework::NetworkChannel {
 public:
  using NetworkChannel::NetworkChannel;
  framework::ServiceType GetServiceType() const override { return framework::ServiceType::Udp; }
  bool Connected() const override { return false; }
  // Takes the path of a datagram from the network, length included, without a socket.
  void Receive(std::string_view body) { DecodeDatagram(Frame(body), "stub"); }
  void OpenInOrder() {
    // Posted and not run at once, so the clearing takes its place behind packets handed over
    // earlier.
    PostToMainThread([this] { ClearReceivedPackets(); });
  }

 protected:
  void ConnectAddress(const boost::asio::ip::address&, int) override {}
  bool DoClose() override { return false; }
  void WriteSendStream(framework::MemoryStream&, int) override {}
};

TEST_F(NetworkChannelTest, ClearingReceivedPacketsDropsThoseHandedToTheDispatcherBeforeIt) {
  Network().RegisterChannelKind(8, [](std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                      framework::NetworkChannelContext context) {
    return std::make_shared<StubChannel>(std::move(name), std::move(helper), std::move(context));
  });
  auto channel = std::static_pointer_cast<StubChannel>(Create(8, "stub"));
  // Clearing at once would let "old" through, and clearing after everything else would lose "new";
  // only the order of posting gives the expected list.
  channel->Receive("old");
  channel->OpenInOrder();
  channel->Receive("new");
  World().Step(0.016f);
  EXPECT_EQ(Seen(), Lines{"new"});
}

class UdpPeer {
 public:
  // Port 0 lets the system choose a free port, which Port then reports.
  UdpPeer() : socket_(io_, udp::endpoint(boost::asio::ip::address_v4::loopback(), 0)) {}
  int Port() const { return socket_.local_endpoint().port(); }
  std::string Receive() {
    std::string datagram(65536, '\0');
    // Blocks until a datagram arrives and notes its sender, so Receive has to come before the
    // first Send.
    const std::size_t n = socket_.receive_from(boost::asio::buffer(datagram), client_);
    datagram.resize(n);
    return datagram;
  }
  void Send(const base::Bytes& datagram) { socket_.send_to(boost::asio::buffer(datagram), client_); }

 private:
  // The socket is built on this context, so it has to be declared first.
  boost::asio::io_context io_;
  udp::socket socket_;
  udp::endpoint client_;
};

TEST_F(NetworkChannelTest, UdpCarriesOneFramedPacketPerDatagramAndDropsBadLengths) {
  UdpPeer peer;
  auto channel = Create(2);
  channel->Connect("127.0.0.1", peer.Port());
  ASSERT_TRUE(StepUntil(World(), [&] { return channel->Connected(); }));
  channel->Send(MakePacket("hi"));
  channel->Send(MakePacket("there"));
  World().Step(0.016f);
  const base::Bytes hi = Frame("hi");
  // Each packet must arrive as a datagram of its own, even though both were queued in the same
  // frame.
  EXPECT_EQ(peer.Receive(), std::string(hi.begin(), hi.end()));
  const base::Bytes there = Frame("there");
  EXPECT_EQ(peer.Receive(), std::string(there.begin(), there.end()));
  base::Bytes wrong = Frame(std::string(18, 'x'));
  // Byte 3 is the lowest byte of the length, which now claims 20 where 18 bytes follow.
  wrong[3] = 20;
  peer.Send(wrong);
  // Too short to hold even the four-byte length.
  peer.Send({0, 0, 0});
  peer.Send(Frame("yo"));
  ASSERT_TRUE(StepUntil(World(), [&] { return SeenCount(4); }));
  EXPECT_EQ(Seen(), (Lines{"connected", "custom udp receive want size:20 not equal actual size 18",
                           "custom udp receive byte < 4", "yo"}));
  channel->Close();
  World().Step(0.016f);
  EXPECT_EQ(Seen().back(), "closed");
  // The counter keeps its value after the channel is closed.
  EXPECT_EQ(channel->SentPacketCount(), 2);
}

}  // namespace
}  // namespace framework_test
