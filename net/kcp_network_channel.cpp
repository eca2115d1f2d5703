/*
 * Adapts a KCP link to the framework's network channel. An outgoing packet is serialized and
 * handed to the link at once, while incoming messages are queued under RECEIVE_LOCK by the link's
 * callback and decoded later, when Update runs. Closing replaces the link with a fresh one;
 * shutdown leaves none. For a connection, the conversation id is stored first, then given to the
 * link before its worker starts.
 */
#include "net/kcp_network_channel.hpp"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/framework/log.hpp"

namespace Brem {

namespace {

using framework::NetworkErrorCode;

// The largest 32-bit value, which a double holds exactly, so the range test in TakeFloating
// involves no rounding.
constexpr double kMaxConversation = 4294967295.0;

std::invalid_argument BadConversation(const std::string& what) {
  return std::invalid_argument("kcp conversation id (the connect's user data) must be a whole number from 0 to "
                               "4294967295, not " + what);
}

// Returns false when the data holds another type, so the caller can try the next one, and throws
// when the type matches but the value does not fit. any_cast wants the exact type: a stored int is
// not found by asking for std::int64_t.
template <class T>
bool TakeIntegral(const std::any& data, std::uint32_t& out) {
  const T* value = std::any_cast<T>(&data);
  if (value == nullptr) {
    return false;
  }
  if constexpr (std::is_signed_v<T>) {
    if (*value < 0) {
      throw BadConversation(std::to_string(*value));
    }
  }
  if (static_cast<std::uint64_t>(*value) > 0xFFFFFFFFull) {
    throw BadConversation(std::to_string(*value));
  }
  out = static_cast<std::uint32_t>(*value);
  return true;
}

// Works like TakeIntegral but also refuses fractions: 7.0 gives 7, while 7.5 differs from its
// floor and throws. The range is tested before the cast because converting an out-of-range double
// to an integer is undefined behaviour.
template <class T>
bool TakeFloating(const std::any& data, std::uint32_t& out) {
  const T* value = std::any_cast<T>(&data);
  if (value == nullptr) {
    return false;
  }
  const double number = static_cast<double>(*value);
  if (!std::isfinite(number) || number < 0.0 || number > kMaxConversation || std::floor(number) != number) {
    throw BadConversation(std::to_string(number));
  }
  out = static_cast<std::uint32_t>(number);
  return true;
}

}  // namespace

// Absent user data means conversation 0, the same as an explicit 0.
std::uint32_t KcpConversationOf(const std::any& userData) {
  if (!userData.has_value()) {
    return 0;
  }
  std::uint32_t id = 0;
  // Some of these names are the same type on a given platform, where the repeat merely fails
  // again; on others they differ even at equal width, so each is tried. The chain stops at the
  // first match.
  if (TakeIntegral<std::int64_t>(userData, id) || TakeIntegral<int>(userData, id) ||
      TakeIntegral<long>(userData, id) || TakeIntegral<std::uint32_t>(userData, id) ||
      TakeIntegral<std::uint64_t>(userData, id) || TakeIntegral<unsigned long>(userData, id) ||
      TakeFloating<double>(userData, id) || TakeFloating<float>(userData, id)) {
    return id;
  }
  throw BadConversation(std::string("a value of type ") + userData.type().name());
}

KcpNetworkChannel::KcpNetworkChannel(std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                     framework::NetworkChannelContext context)
    : NetworkChannel(std::move(name), std::move(helper), std::move(context)) {
  SetHeartBeatInterval(0.0f);
  createKcp();
}

// The link goes first, since its callback can add to m_ReceivePool until it is unsubscribed.
KcpNetworkChannel::~KcpNetworkChannel() {
  destroyKcp();
  std::lock_guard lock(RECEIVE_LOCK);
  m_ReceivePool.clear();
}

void KcpNetworkChannel::createKcp() {
  destroyKcp();
  framework::Log::Info("create kcp");
  auto link = std::make_shared<KcpChannel>();
  link->NoDelay(1, 10, 2, 1);
  link->WndSize(64, 64);
  // The callbacks hold a bare this, so a link must be unsubscribed, as destroyKcp does, before the
  // channel goes away.
  link->Subscribe({
      .OnConnected = [this] { OnConnected(); },
      .OnClosed = [this] { OnClsoed(); },
      .OnReceive = [this](std::shared_ptr<KcpBuffer> buf) { OnReceive(std::move(buf)); },
      .OnError = [this](NetworkErrorCode code, int socketError,
                        const std::string& message) { OnError(code, socketError, message); },
  });
  kcp = std::move(link);
}

// Unsubscribing before the join keeps the events raised by stopping away from the channel.
// connected_ is cleared last, when no late OnConnected can set it again.
void KcpNetworkChannel::destroyKcp() {
  if (kcp) {
    kcp->Unsubscribe();
    kcp->Join();  // no callback runs after this, and the worker is gone
    kcp.reset();
  }
  connected_ = false;
}

void KcpNetworkChannel::Connect(const std::string& host, int port, std::any userData) {
  // Converted before anything else, so a bad id throws while the previous connection is still
  // untouched.
  conversation_ = KcpConversationOf(userData);
  // The base ends the previous connection first (DoClose: a fresh link), so
  // a connect never changes an engine a worker drives.
  NetworkChannel::Connect(host, port);
}

void KcpNetworkChannel::ConnectAddress(const boost::asio::ip::address& address, int port) {
  const std::string ip = address.to_string();
  // Connect has closed the previous connection, which built a fresh link, so
  // a new address or port always meets one.
  if (!kcp) {
    createKcp();
  }
  mIpAddr = ip;
  mPort = port;
  ResetForConnection();
  Helper().PrepareForConnecting();
  // The id has to be in place before the link connects and its worker begins to drive the engine.
  kcp->SetConversation(conversation_);
  // This second reference keeps the link object alive through both calls, even if a callback makes
  // the channel drop its own.
  const auto link = kcp;
  link->ConnectAddres(boost::asio::ip::udp::endpoint(address, static_cast<unsigned short>(port)));
  link->Start();
}

void KcpNetworkChannel::OnConnected() {
  connected_ = true;
  SetActive(true);
  RaiseConnected();
}

void KcpNetworkChannel::OnClsoed() {}

// Just queues the message; decoding is left to ProcessReceive, so packet handling happens on the
// thread that calls Update and not in the link's callback.
void KcpNetworkChannel::OnReceive(std::shared_ptr<KcpBuffer> buf) {
  std::lock_guard lock(RECEIVE_LOCK);
  m_ReceivePool.push_back(std::move(buf));
}

void KcpNetworkChannel::OnError(NetworkErrorCode code, int socketError, const std::string& message) {
  RaiseError(code, socketError, message);
}

// The old link is gone before the queue is emptied, so none of its messages can slip in afterwards
// and be taken for the next connection's.
bool KcpNetworkChannel::DoClose() {
  destroyKcp();
  createKcp();
  DropReceived();
  return false;  // no framework socket: closing raises no closed event
}

void KcpNetworkChannel::DoShutdown() {
  destroyKcp();  // and no fresh link: nothing connects again
  DropReceived();
}

void KcpNetworkChannel::DropReceived() {
  std::lock_guard lock(RECEIVE_LOCK);
  for (auto& message : m_ReceivePool) {
    framework::ReferencePool::Release(std::move(message));
  }
  m_ReceivePool.clear();
}

void KcpNetworkChannel::EnqueueSend(std::shared_ptr<framework::Packet> packet) {
  SendKCP(std::move(packet));
}

void KcpNetworkChannel::SendKCP(std::shared_ptr<framework::Packet> packet) {
  // A stopped link sends nothing again: refuse instead of queueing.
  if (!connected_.load() || !kcp || !kcp->Running()) {
    framework::ReferencePool::Release(std::move(packet));
    RaiseError(NetworkErrorCode::SendError, 0, "kcp is not active.");
    return;
  }
  send_stream_.Reset();
  // The packet is moved into SerializePacket, so the exits from here on do not release it. An
  // empty result sends nothing.
  if (!SerializePacket(std::move(packet), send_stream_) || send_stream_.Length() < 1) {
    return;
  }
  const auto bytes = send_stream_.Bytes();
  // Tested before a buffer is taken from the pool, so a refusal has nothing to give back.
  if (bytes.size() > kcp->MaxMessageBytes()) {
    RaiseError(NetworkErrorCode::SendError, 0,
               "kcp message of " + std::to_string(bytes.size()) + " bytes is longer than the limit of " +
                   std::to_string(kcp->MaxMessageBytes()));
    return;
  }
  auto message = framework::ReferencePool::Acquire<KcpBuffer>();
  // The bytes are copied because send_stream_ is reset and reused by the next send.
  message->bytes.assign(bytes.begin(), bytes.end());
  kcp->Send(std::move(message));
  CountSent(1);
}

void KcpNetworkChannel::WriteSendStream(framework::MemoryStream& stream, int /*packets*/) {
  stream.Reset();  // not used: SendKCP hands each packet to the link at once
}

void KcpNetworkChannel::Update(float elapseSeconds, float realElapseSeconds) {
  // Messages that arrive while this condition is false stay queued for a later call; the base
  // update runs either way.
  if (Connected() && NetworkChannelHelper()) {
    ProcessReceive();
  }
  NetworkChannel::Update(elapseSeconds, realElapseSeconds);
}

// Holds the lock until the queue is empty, decoding included, so OnReceive on another thread waits
// meanwhile. Each message leaves the queue before it is decoded and returns to the pool
// afterwards, in order of arrival.
void KcpNetworkChannel::ProcessReceive() {
  std::lock_guard lock(RECEIVE_LOCK);
  while (!m_ReceivePool.empty()) {
    auto message = std::move(m_ReceivePool.front());
    m_ReceivePool.pop_front();
    DecodeDatagram(message->bytes, "kcp");
    framework::ReferencePool::Release(std::move(message));
  }
}

std::uint32_t KcpNetworkChannel::Conversation() const {
  return kcp ? kcp->Conversation() : 0;
}

unsigned short KcpNetworkChannel::LocalPort() const {
  return kcp ? kcp->LocalPort() : 0;
}

bool KcpNetworkChannel::LinkRunning() const {
  return kcp && kcp->Running();
}

// Registers a factory under the Kcp service number. A channel made by it already owns an
// unconnected link, since the constructor creates one.
void RegisterKcpChannelKind(framework::NetworkComponent& network) {
  network.RegisterChannelKind(static_cast<int>(framework::ServiceType::Kcp),
                              [](std::string name, std::shared_ptr<framework::INetworkChannelHelper> helper,
                                 framework::NetworkChannelContext context) -> std::shared_ptr<framework::NetworkChannel> {
                                return std::make_shared<KcpNetworkChannel>(std::move(name), std::move(helper),
                                                                           std::move(context));
                              });
}

}  // namespace Brem
