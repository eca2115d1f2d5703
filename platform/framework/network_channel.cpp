/*
 * Runs the transport-independent side of a network connection: host lookup, queueing and
 * serializing packets, cutting and decoding received bytes, heartbeats and events. By default
 * outgoing packets wait in send_queue_ until Update serializes them into send_stream_ and hands
 * that to the virtual WriteSendStream. Received bytes pass through DecodeStream or DecodeDatagram
 * to DecodeBody, and the results share one inbox with events and posted work, which Update empties
 * in order. connect_attempt_ ties lookup answers and user data to the Connect they came from. An
 * empty helper_ marks a channel that has been shut down.
 */
#include "platform/framework/network_channel.hpp"

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <utility>

#include "platform/framework/log.hpp"
#include "platform/framework/network_events.hpp"
#include "platform/framework/reference_pool.hpp"

namespace framework {

namespace {

// Needs at least four bytes. 00 00 01 02 gives 258; a set top bit gives a negative number, which
// DecodeDatagram refuses because no body has a negative size.
std::int32_t ReadBigEndian32(base::ByteSpan bytes) noexcept {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(bytes[0]) << 24) |
                                   (static_cast<std::uint32_t>(bytes[1]) << 16) |
                                   (static_cast<std::uint32_t>(bytes[2]) << 8) | static_cast<std::uint32_t>(bytes[3]));
}

// The pointer form of any_cast yields null instead of throwing, so empty data or data of another
// type, even a const char*, gives the fallback.
std::string TextOf(const std::any& data, std::string_view fallback) {
  if (const auto* text = std::any_cast<std::string>(&data)) {
    return *text;
  }
  return std::string(fallback);
}

void ReleaseQuietly(std::shared_ptr<Reference> record) {
  try {
    ReferencePool::Release(std::move(record));
  } catch (const ReferencePoolError&) {
    // Already back in the pool: whoever released it first owned it.
  }
}

}  // namespace

// The name argument has been moved into the base by the time the stats register, hence GetName().
// The constructing thread is remembered as the main thread, which decides whether RaiseError may
// throw.
NetworkChannel::NetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper,
                               NetworkChannelContext context)
    : engine::Object(std::move(name)),
      helper_(std::move(helper)),
      context_(std::move(context)),
      stats_(NetworkChannelStats::Register(GetName())),
      main_thread_(std::this_thread::get_id()) {
  if (!helper_) {
    throw std::invalid_argument("a network channel needs a channel helper");
  }
  if (context_.events == nullptr) {
    throw std::invalid_argument("a network channel needs the event pool");
  }
  if (!context_.resolver) {
    context_.resolver = std::make_shared<SystemHostResolver>();
  }
}

NetworkChannel::~NetworkChannel() = default;

void NetworkChannel::Initialize() {
  helper_->Initialize(*this);
}

int NetworkChannel::SendPacketCount() const {
  std::lock_guard lock(send_mutex_);
  return static_cast<int>(send_queue_.size());
}

int NetworkChannel::ReceivePacketCount() const {
  std::lock_guard lock(inbox_mutex_);
  // Events and posted work share the inbox and are left out of the count, as are packets
  // DrainInbox has already passed to dispatcher_.
  return static_cast<int>(std::count_if(inbox_.begin(), inbox_.end(), [](const InboxItem& item) {
    return std::holds_alternative<std::shared_ptr<Packet>>(item);
  }));
}

float NetworkChannel::HeartBeatInterval() const {
  std::lock_guard lock(heartbeat_mutex_);
  return heartbeat_interval_;
}

void NetworkChannel::SetHeartBeatInterval(float seconds) {
  std::lock_guard lock(heartbeat_mutex_);
  heartbeat_interval_ = seconds;
}

float NetworkChannel::HeartBeatElapseSeconds() const {
  std::lock_guard lock(heartbeat_mutex_);
  return heartbeat_elapsed_;
}

int NetworkChannel::MissHeartBeatCount() const {
  std::lock_guard lock(heartbeat_mutex_);
  return miss_heartbeat_count_;
}

bool NetworkChannel::ResetHeartBeatElapseSecondsWhenReceivePacket() const {
  std::lock_guard lock(heartbeat_mutex_);
  return reset_heartbeat_on_receive_;
}

void NetworkChannel::SetResetHeartBeatElapseSecondsWhenReceivePacket(bool reset) {
  std::lock_guard lock(heartbeat_mutex_);
  reset_heartbeat_on_receive_ = reset;
}

void NetworkChannel::RegisterHandler(std::shared_ptr<IPacketHandler> handler) {
  if (!handler) {
    throw std::invalid_argument("RegisterHandler: no handler");
  }
  const int id = handler->Id();
  // Each registration wraps a new callback, which the pool would take as a
  // second handler: the packet would reach both.
  if (dispatcher_.Count(id) > 0) {
    throw EventError("RegisterHandler: a handler for packet id " + std::to_string(id) + " is already registered");
  }
  // The cast to Packet holds because DrainInbox fires nothing but packets at dispatcher_. The
  // lambda's copy of the pointer keeps the handler alive as long as the callback.
  dispatcher_.Subscribe(id, EventHandler::Make([handler](const std::any& sender, const std::shared_ptr<GameEventArgs>& e) {
    handler->Handle(sender, std::static_pointer_cast<Packet>(e));
  }));
}

// An address text connects within this call; a host name goes to the resolver, and its answer
// comes back through the inbox to ConnectResolved. A port out of range is refused before Close, so
// an existing connection survives the mistake.
void NetworkChannel::Connect(const std::string& host, int port, std::any userData) {
  RequireRunning();
  if (port < 0 || port > 65535) {
    RaiseError(NetworkErrorCode::ConnectError, 0, "port " + std::to_string(port) + " is out of range");
    return;
  }
  // Ends the previous attempt first: its lookup answer is dropped and its
  // connection can raise nothing more, so the attempt number read by a
  // "connected" from here on is this call's.
  Close();
  // On a new channel the number is 1 and Close makes it 2, so the user data is kept under 2. If
  // Close runs again before the lookup answers, the number is 3 and ConnectResolved drops the
  // answer for 2.
  const std::uint64_t attempt = connect_attempt_.load();
  KeepUserDataOf(attempt, std::move(userData));
  boost::system::error_code parse_error;
  const auto address = boost::asio::ip::make_address(host, parse_error);
  if (!parse_error) {
    ConnectAddresses({address}, port);
    return;
  }
  // The inbox belongs to the channel, so the work may name it plainly; the
  // lookup itself holds no reference that could outlive the channel's owner.
  std::weak_ptr<NetworkChannel> weak = std::static_pointer_cast<NetworkChannel>(shared_from_this());
  context_.resolver->Resolve(host, [weak, port, attempt](const boost::system::error_code& error,
                                                         const std::vector<boost::asio::ip::address>& addresses) {
    if (const auto self = weak.lock()) {
      NetworkChannel* channel = self.get();
      self->PostToMainThread([channel, error, addresses, port, attempt] {
        channel->ConnectResolved(error, addresses, port, attempt);
      });
    }
  });
}

void NetworkChannel::KeepUserDataOf(std::uint64_t attempt, std::any userData) {
  // Only attempts whose "connected" is still queued need their data.
  std::erase_if(user_data_, [this](const auto& entry) {
    std::lock_guard lock(inbox_mutex_);
    return std::none_of(inbox_.begin(), inbox_.end(), [&](const InboxItem& item) {
      const auto* event = std::get_if<QueuedEvent>(&item);
      return event != nullptr && event->connect_attempt == entry.first;
    });
  });
  user_data_[attempt] = std::move(userData);
}

void NetworkChannel::ConnectResolved(const boost::system::error_code& error,
                                     const std::vector<boost::asio::ip::address>& addresses, int port,
                                     std::uint64_t attempt) {
  // Shutdown does not advance the attempt number itself, so the empty helper_ is what tells a late
  // answer that the channel has ended.
  if (attempt != connect_attempt_.load() || !helper_) {
    return;  // closed or connected again since the lookup began
  }
  // A lookup can succeed and still return no address. The error code then reads as success, so
  // that case gets its own message.
  if (error || addresses.empty()) {
    RaiseError(NetworkErrorCode::ConnectError, SocketErrorOf(error),
               error ? error.message() : std::string("the host name has no address"));
    return;
  }
  ConnectAddresses(addresses, port);
}

void NetworkChannel::ConnectAddresses(const std::vector<boost::asio::ip::address>& addresses, int port) {
  ConnectAddress(addresses.front(), port);
}

void NetworkChannel::Close() {
  SetActive(false);
  {
    std::lock_guard lock(send_mutex_);
    for (auto& packet : send_queue_) {
      ReleaseQuietly(std::move(packet));
    }
    send_queue_.clear();
  }
  send_stream_.Reset();
  // The result is held back until the attempt number has moved on. RaiseClosed only queues the
  // event, which is fired by a later DrainInbox.
  const bool closed = DoClose();
  // After DoClose: the closed connection can no longer raise "connected", so
  // none raised under the new number belongs to it.
  ++connect_attempt_;
  if (closed) {
    RaiseClosed();
  }
}

void NetworkChannel::Send(std::shared_ptr<Packet> packet) {
  if (!packet) {
    throw std::invalid_argument("Send: no packet");
  }
  RequireRunning();
  if (!Connected()) {
    // The channel owns the packet even when it refuses it. It goes back to the pool first because
    // RaiseError can throw from here.
    ReleaseQuietly(std::move(packet));
    RaiseError(NetworkErrorCode::SendError, 0, "You must connect first.");
    return;
  }
  EnqueueSend(std::move(packet));
}

void NetworkChannel::EnqueueSend(std::shared_ptr<Packet> packet) {
  std::lock_guard lock(send_mutex_);
  send_queue_.push_back(std::move(packet));
}

std::deque<std::shared_ptr<Packet>> NetworkChannel::TakeSendQueue() {
  std::deque<std::shared_ptr<Packet>> queued;
  std::lock_guard lock(send_mutex_);
  // Taking the whole queue in one swap lets the packets be serialized without holding send_mutex_,
  // so other callers can go on queueing for the next round.
  queued.swap(send_queue_);
  return queued;
}

bool NetworkChannel::SerializePacket(std::shared_ptr<Packet> packet, MemoryStream& stream) {
  bool serialized = false;
  // Read now because the packet is moved into the helper below.
  const std::uint32_t sync_id = packet->ClientSyncId();
  // The stream may already hold earlier packets, so only the growth is counted: from 120 to 150
  // bytes counts 30 for this packet.
  const auto length_before = static_cast<std::int64_t>(stream.Length());
  try {
    serialized = helper_->Serialize(std::move(packet), stream);
  } catch (const std::exception& error) {
    Log::Error(std::string("Serialize failed: ") + error.what());
  }
  if (!serialized) {
    RaiseError(NetworkErrorCode::SerializeError, 0, "Serialized packet failure.");
  } else {
    stats_->CountSent(static_cast<std::int64_t>(stream.Length()) - length_before, sync_id);
  }
  return serialized;
}

void NetworkChannel::ProcessSend() {
  int packets = 0;
  // Bytes still in the stream belong to an unfinished write. The queue is then left alone and the
  // same stream is offered again with a packet count of 0, so its packets are not counted twice.
  if (send_stream_.Length() == 0) {
    for (auto& packet : TakeSendQueue()) {
      if (SerializePacket(std::move(packet), send_stream_)) {
        ++packets;
      }
    }
    if (send_stream_.Length() == 0) {
      return;
    }
    // Serializing leaves the position at the end; the writer has to start at the first byte.
    send_stream_.SetPosition(0);
  }
  WriteSendStream(send_stream_, packets);
}

void NetworkChannel::Update(float /*elapseSeconds*/, float realElapseSeconds) {
  if (!helper_) {
    return;
  }
  // Sending and the heartbeat come before DrainInbox, so an event they raise is handled in the
  // same update. The heartbeat runs on real time, not on the scaled time.
  if (Connected()) {
    ProcessSend();
    StepHeartBeat(realElapseSeconds);
  }
  DrainInbox();
}

void NetworkChannel::RequireRunning() const {
  if (!helper_) {
    throw std::logic_error("network channel '" + Name() + "' is shut down");
  }
}

void NetworkChannel::Shutdown() {
  if (!helper_) {
    return;
  }
  SetActive(false);
  DoShutdown();  // from here on no completion works on the channel
  {
    std::lock_guard lock(send_mutex_);
    for (auto& packet : send_queue_) {
      ReleaseQuietly(std::move(packet));
    }
    send_queue_.clear();
  }
  // The items are swapped out so that they are released without holding inbox_mutex_. Posted work
  // among them is discarded without being run.
  std::deque<InboxItem> dropped;
  {
    std::lock_guard lock(inbox_mutex_);
    dropped.swap(inbox_);
  }
  for (auto& item : dropped) {
    if (auto* packet = std::get_if<std::shared_ptr<Packet>>(&item)) {
      ReleaseQuietly(std::move(*packet));
    } else if (auto* event = std::get_if<QueuedEvent>(&item)) {
      ReleaseQuietly(std::move(event->record));
    }
  }
  dispatcher_.Shutdown();
  user_data_.clear();
  // What may hold script values goes here, on the main thread, even when the
  // channel itself ends on another one.
  const auto helper = std::move(helper_);
  // helper_ has to be empty before the helper's own Shutdown runs: a call back into Shutdown then
  // returns at once, and a Send is refused. The local pointer keeps the helper alive meanwhile.
  helper_.reset();
  helper->Shutdown();
}

void NetworkChannel::DoShutdown() {
  DoClose();
}

bool NetworkChannel::SetSocketBufferSizes(int /*receive_bytes*/, int /*send_bytes*/) {
  return false;
}

void NetworkChannel::ResetForConnection() {
  // These two count the current connection only; the totals in stats_ carry on. The heartbeat
  // interval and the reset-on-receive choice also outlast a reconnect.
  sent_packets_ = 0;
  received_packets_ = 0;
  {
    std::lock_guard lock(send_mutex_);
    for (auto& packet : send_queue_) {
      ReleaseQuietly(std::move(packet));
    }
    send_queue_.clear();
  }
  send_stream_.Reset();
  std::lock_guard lock(heartbeat_mutex_);
  heartbeat_elapsed_ = 0.0f;
  miss_heartbeat_count_ = 0;
}

// With an interval of 30 and no packets arriving, the beat at 30 s finds a count of 0 and raises
// it to 1 without an event; the beat at 60 s finds 1 and reports one miss. A beat that could not
// be sent reports nothing, but still adds to the count.
void NetworkChannel::StepHeartBeat(float realElapseSeconds) {
  int previous = 0;
  {
    std::lock_guard lock(heartbeat_mutex_);
    if (heartbeat_interval_ <= 0.0f) {
      return;
    }
    heartbeat_elapsed_ += realElapseSeconds;
    if (heartbeat_elapsed_ < heartbeat_interval_) {
      return;
    }
    // Time past the interval is discarded: 30.4 becomes 0, not 0.4.
    heartbeat_elapsed_ = 0.0f;
    previous = miss_heartbeat_count_++;
  }
  // The lock is released by now, because the helper may call heartbeat getters that take the same
  // non-recursive mutex.
  bool sent = false;
  try {
    sent = helper_->SendHeartBeat();
  } catch (const std::exception& error) {
    Log::Error(std::string("SendHeartBeat failed: ") + error.what());
  }
  if (sent && previous > 0) {
    RaiseMissHeartBeat(previous);
  }
}

// Counts on arrival, so the received count can run ahead of what the handlers have seen. Any
// packet clears the misses, but only the reset option delays the next beat: with an interval of
// 30, a packet at 20 s moves it from 30 s to 50 s.
void NetworkChannel::DeliverPacket(std::shared_ptr<Packet> packet) {
  ++received_packets_;
  stats_->CountReceived(packet->ClientSyncId());
  {
    std::lock_guard lock(heartbeat_mutex_);
    miss_heartbeat_count_ = 0;
    if (reset_heartbeat_on_receive_) {
      heartbeat_elapsed_ = 0.0f;
    }
  }
  PushInbox(std::move(packet));
}

void NetworkChannel::PostToMainThread(std::function<void()> work) {
  PushInbox(std::move(work));
}

void NetworkChannel::PushInbox(InboxItem item) {
  std::lock_guard lock(inbox_mutex_);
  inbox_.push_back(std::move(item));
}

// Given packet A, event E, packet B, this passes A to the dispatcher and E to the event pool, then
// puts B back for the next update. Only a packet stops behind an event; further events and work
// directly after it still go through.
void NetworkChannel::DrainInbox() {
  std::deque<InboxItem> items;
  {
    std::lock_guard lock(inbox_mutex_);
    // Working on a swapped-out queue lets posted work and event calls push to the inbox without
    // deadlock.
    items.swap(inbox_);
  }
  const std::any sender = engine::Handle<NetworkChannel>(std::static_pointer_cast<NetworkChannel>(shared_from_this()));
  bool event_fired = false;
  while (!items.empty()) {
    InboxItem& item = items.front();
    if (auto* packet = std::get_if<std::shared_ptr<Packet>>(&item)) {
      if (event_fired) {
        break;  // it waits until the event before it has been delivered
      }
      dispatcher_.Fire(sender, std::move(*packet));
    } else if (auto* event = std::get_if<QueuedEvent>(&item)) {
      // Only RaiseConnected passes a nonzero attempt, which makes the cast below valid. The data
      // is moved out and its entry erased, so it is delivered once.
      if (event->connect_attempt != 0) {
        const auto data = user_data_.find(event->connect_attempt);
        if (data != user_data_.end()) {
          static_cast<NetworkConnectedEventArgs&>(*event->record).UserData = std::move(data->second);
          user_data_.erase(data);
        }
      }
      const bool heard = context_.events->Count(event->record->Id()) > 0;
      const auto* error = dynamic_cast<const NetworkErrorEventArgs*>(event->record.get());
      // An error raised off the main thread could not be thrown to a caller, so without a listener
      // it ends up in the log. It does not set event_fired, so packets behind it are not held
      // back.
      if (error != nullptr && !heard) {
        Log::Error(error->ErrorMessage);
        ReleaseQuietly(std::move(event->record));
      } else {
        context_.events->Fire(std::any(), std::move(event->record));
        event_fired = true;
      }
    } else {
      auto work = std::move(std::get<std::function<void()>>(item));
      // Popped before it runs, since item refers into the queue. The continue below then skips the
      // shared pop_front, which would otherwise discard the next item.
      items.pop_front();
      try {
        work();
      } catch (const std::exception& error) {
        Log::Error(error.what());
      }
      continue;
    }
    items.pop_front();
  }
  if (!items.empty()) {
    std::lock_guard lock(inbox_mutex_);
    // Other threads may have added items meanwhile, so the remainder goes back in front of them to
    // keep arrival order.
    inbox_.insert(inbox_.begin(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
  }
  // Runs after the remainder is back and the lock released, so a handler can use the channel and
  // sees the waiting packets in ReceivePacketCount.
  dispatcher_.Update();
}

void NetworkChannel::Raise(std::shared_ptr<GameEventArgs> record, std::uint64_t connectAttempt) {
  // shared_from_this needs a shared owner, so nothing can be raised while the channel is being
  // constructed.
  static_cast<NetworkEventArgs&>(*record).NetworkChannel =
      engine::Handle<NetworkChannel>(std::static_pointer_cast<NetworkChannel>(shared_from_this()));
  PushInbox(QueuedEvent{std::move(record), connectAttempt});
}

void NetworkChannel::RaiseConnected() {
  stats_->CountConnect();
  Raise(ReferencePool::Acquire<NetworkConnectedEventArgs>(), connect_attempt_.load());
}

void NetworkChannel::RaiseClosed() {
  stats_->CountDisconnect();
  Raise(ReferencePool::Acquire<NetworkClosedEventArgs>());
}

void NetworkChannel::RaiseMissHeartBeat(int missCount) {
  auto record = ReferencePool::Acquire<NetworkMissHeartBeatEventArgs>();
  record->MissCount = missCount;
  Raise(std::move(record));
}

// On the throwing path nothing is queued and control leaves the caller, so callers finish their
// cleanup before they call this. Otherwise the error waits in the inbox like any other event.
void NetworkChannel::RaiseError(NetworkErrorCode code, int socketErrorCode, std::string message) {
  if (OnMainThread() && context_.events->Count(NetworkErrorEventArgs::EventId()) == 0) {
    throw NetworkError(message);
  }
  auto record = ReferencePool::Acquire<NetworkErrorEventArgs>();
  record->ErrorCode = code;
  record->SocketErrorCode = socketErrorCode;
  record->ErrorMessage = std::move(message);
  Raise(std::move(record));
}

void NetworkChannel::RaiseCustomError(std::any customErrorData) {
  auto record = ReferencePool::Acquire<NetworkCustomErrorEventArgs>();
  record->CustomErrorData = std::move(customErrorData);
  Raise(std::move(record));
}

// Custom data wins over a packet: if the helper gives both, the packet is released and only the
// custom error is raised. An exception becomes custom data holding its text. Neither packet nor
// custom data means the body is dropped without an event. The one receive_stream_ is overwritten
// by the next header or body.
void NetworkChannel::DecodeBody(base::ByteSpan body, std::shared_ptr<PacketHeaderBase> header) {
  receive_stream_.Reset();
  receive_stream_.Write(body);
  receive_stream_.SetPosition(0);
  std::any custom;
  std::shared_ptr<Packet> packet;
  try {
    packet = helper_->DeserializePacket(std::move(header), receive_stream_, custom);
  } catch (const std::exception& error) {
    custom = std::string(error.what());
  }
  if (custom.has_value()) {
    if (packet) {
      ReleaseQuietly(std::move(packet));
    }
    RaiseCustomError(std::move(custom));
    return;
  }
  if (packet) {
    DeliverPacket(std::move(packet));
  }
}

void NetworkChannel::DecodeDatagram(base::ByteSpan datagram, const std::string& prefix) {
  stats_->CountBytesReceived(static_cast<std::int64_t>(datagram.size()));
  // Checked first because ReadBigEndian32 reads four bytes unconditionally.
  if (datagram.size() < 4) {
    RaiseCustomError(prefix + " receive byte < 4");
    return;
  }
  const std::int64_t want = ReadBigEndian32(datagram);
  const std::int64_t actual = static_cast<std::int64_t>(datagram.size()) - 4;
  // A 10-byte datagram must announce 6. Four zero bytes alone are valid and decode an empty body.
  if (want != actual) {
    RaiseCustomError(prefix + " receive want size:" + std::to_string(want) + " not equal actual size " +
                     std::to_string(actual));
    return;
  }
  DecodeBody(datagram.subspan(4), nullptr);
}

// With a 4-byte header announcing 6 bytes, a first chunk of 7 yields the header and leaves 3 bytes
// pending; the next 3 bytes complete the body. stream_header_ is kept between calls: empty means a
// header comes next, set means its body is awaited.
bool NetworkChannel::DecodeStream(base::ByteSpan bytes) {
  stats_->CountBytesReceived(static_cast<std::int64_t>(bytes.size()));
  if (stream_stopped_) {
    return false;
  }
  stream_pending_.insert(stream_pending_.end(), bytes.begin(), bytes.end());
  const std::size_t header_length = static_cast<std::size_t>(helper_->PacketHeaderLength());
  // This view is taken after the insert and stays valid only while stream_pending_ is unchanged.
  // The header failure clears the vector but returns without using the view again.
  const base::ByteSpan pending(stream_pending_);
  std::size_t offset = 0;
  while (true) {
    if (!stream_header_) {
      if (pending.size() - offset < header_length) {
        break;
      }
      receive_stream_.Reset();
      receive_stream_.Write(pending.subspan(offset, header_length));
      receive_stream_.SetPosition(0);
      offset += header_length;
      std::any custom;
      std::shared_ptr<PacketHeaderBase> header;
      try {
        header = helper_->DeserializePacketHeader(receive_stream_, custom);
      } catch (const std::exception& error) {
        custom = std::string(error.what());
      }
      std::string failure;
      if (!header || custom.has_value()) {
        failure = TextOf(custom, "packet header error");
      } else if (header->PacketLength() < 0 || header->PacketLength() > context_.max_packet_length) {
        failure = "packet length " + std::to_string(header->PacketLength()) + " is out of range";
      }
      if (!failure.empty()) {
        // The stream is stopped and emptied before anything is raised, because RaiseError may
        // throw past the return.
        stream_stopped_ = true;
        stream_pending_.clear();
        if (header) {
          ReleaseQuietly(std::move(header));
        }
        // A failure with custom data raises two events, the custom one first. A length out of
        // range has no custom data and raises only the header error.
        if (custom.has_value()) {
          RaiseCustomError(std::move(custom));
        }
        RaiseError(NetworkErrorCode::DeserializePacketHeaderError, 0, failure);
        return false;
      }
      stream_header_ = std::move(header);
    }
    // The length was checked when the header was read, so the cast cannot turn -1 into a huge size
    // that no input would ever fill.
    const auto length = static_cast<std::size_t>(stream_header_->PacketLength());
    if (pending.size() - offset < length) {
      break;
    }
    DecodeBody(pending.subspan(offset, length), std::move(stream_header_));
    stream_header_.reset();
    offset += length;
  }
  // Used bytes are removed once per call, not once per packet, so the rest is shifted only once.
  stream_pending_.erase(stream_pending_.begin(), stream_pending_.begin() + static_cast<std::ptrdiff_t>(offset));
  return true;
}

// These fields have no lock, so this must not run while DecodeStream is working. Without it, a
// half-received packet of the old connection would be joined to the first bytes of the next.
void NetworkChannel::ResetStream() {
  stream_pending_.clear();
  if (stream_header_) {
    ReleaseQuietly(std::move(stream_header_));
  }
  stream_header_.reset();
  stream_stopped_ = false;
}

}  // namespace framework
