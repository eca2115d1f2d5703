#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include <boost/asio/ip/address.hpp>

#include "platform/engine/object.hpp"
#include "platform/framework/event_pool.hpp"
#include "platform/framework/host_resolver.hpp"
#include "platform/framework/memory_stream.hpp"
#include "platform/framework/network_channel_helper.hpp"
#include "platform/framework/network_channel_stats.hpp"
#include "platform/framework/network_types.hpp"
#include "platform/framework/packet.hpp"

namespace framework {

// What the network manager hands every channel it creates.
struct NetworkChannelContext {
  EventPool* events = nullptr;  // Game.Event, where the channel events go
  std::int64_t max_packet_length = kDefaultMaxPacketLength;
  std::shared_ptr<HostResolver> resolver;
};

// The error a channel raises to its caller when nothing listens to its error
// event.
class NetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Base of every channel kind. It owns the helper's side of the channel: the
// send queue serialized through the helper, the receive stream, the packet
// dispatcher, the heartbeat, the counters and the five events.
//
// Threads: scripts call in on the main thread. Receiving sides (socket
// completions, workers) hand decoded packets and events to the channel's
// inbox from any thread; Update drains it on the main thread in arrival
// order, so a packet never overtakes an event raised before it: an event goes
// to the event pool (delivered later in the same frame) and the packets behind
// it wait for the next Update, while packets ahead of an event are dispatched
// at once, before it.
class NetworkChannel : public engine::Object {
 public:
  NetworkChannel(std::string name, std::shared_ptr<INetworkChannelHelper> helper, NetworkChannelContext context);
  ~NetworkChannel() override;

  std::string_view TypeName() const noexcept override { return "NetworkChannel"; }

  const std::string& Name() const noexcept { return GetName(); }
  // None once the channel is shut down.
  const std::shared_ptr<INetworkChannelHelper>& NetworkChannelHelper() const noexcept { return helper_; }
  virtual ServiceType GetServiceType() const = 0;
  virtual bool Connected() const = 0;
  bool Active() const noexcept { return active_.load(); }
  std::int64_t MaxPacketLength() const noexcept { return context_.max_packet_length; }
  // The event pool the channel's events go to (Game.Event).
  EventPool& Events() const noexcept { return *context_.events; }

  int SendPacketCount() const;  // packets waiting in the send queue
  int SentPacketCount() const noexcept { return sent_packets_.load(); }
  int ReceivePacketCount() const;  // decoded packets not yet delivered
  int ReceivedPacketCount() const noexcept { return received_packets_.load(); }
  // Totals over every connection of the channel, for run summaries.
  const NetworkChannelStats& Stats() const noexcept { return *stats_; }

  // Seconds of real time between heartbeats; 0 or less turns them off.
  float HeartBeatInterval() const;
  void SetHeartBeatInterval(float seconds);
  float HeartBeatElapseSeconds() const;
  int MissHeartBeatCount() const;
  bool ResetHeartBeatElapseSecondsWhenReceivePacket() const;
  void SetResetHeartBeatElapseSecondsWhenReceivePacket(bool reset);

  // Routes every packet of the handler's id to it. Throws EventError when a
  // handler is already registered for that id.
  void RegisterHandler(std::shared_ptr<IPacketHandler> handler);

  // HOST is an address text or a host name, resolved on the I/O worker; a
  // failed lookup is connect error 3 with the resolver's message.
  // The user data travels with the connected event of this connect.
  virtual void Connect(const std::string& host, int port, std::any userData = {});
  // Ends the connection; whether that raises "closed" is the kind's choice.
  void Close();
  // Queues the packet for the next update; refused with send error 4 ("You
  // must connect first.") while not connected.
  void Send(std::shared_ptr<Packet> packet);
  virtual void Update(float elapseSeconds, float realElapseSeconds);
  // Closes without events, shuts the helper down and drops what is queued and
  // the helper; later connects and sends raise std::logic_error.
  void Shutdown();

  // The socket's buffer sizes (the helper's PrepareForConnecting); false when
  // the channel has no socket of its own.
  virtual bool SetSocketBufferSizes(int receive_bytes, int send_bytes);

  // The manager's part: the helper learns of the channel once it is shared;
  // destruction makes handles to the channel read as none.
  void Initialize();
  void MarkChannelDestroyed() noexcept { MarkDestroyed(); }

  // Thread-safe raising of the five events. Raised on the main thread with no
  // handler subscribed, the error is thrown to the caller as NetworkError;
  // raised elsewhere it is logged at error level.
  // The connected event carries the user data of the Connect whose connection
  // raises it.
  void RaiseConnected();
  void RaiseClosed();
  void RaiseMissHeartBeat(int missCount);
  void RaiseError(NetworkErrorCode code, int socketErrorCode, std::string message);
  void RaiseCustomError(std::any customErrorData);

 protected:
  // Called on the main thread with the address to reach.
  virtual void ConnectAddress(const boost::asio::ip::address& address, int port) = 0;
  // Called on the main thread with every address a name resolved to. The
  // default reaches the first; a kind that can tell a failed connect tries
  // each in turn.
  virtual void ConnectAddresses(const std::vector<boost::asio::ip::address>& addresses, int port);
  // Ends the connection; returns true when "closed" should be raised.
  virtual bool DoClose() = 0;
  // Ends the connection for good, raising nothing. The default is DoClose; a
  // kind whose close readies the next connection ends without doing so.
  virtual void DoShutdown();
  // Default: waits in the queue for the next update. KCP sends at once.
  virtual void EnqueueSend(std::shared_ptr<Packet> packet);
  // Main thread, while connected: serializes the queue into the send stream
  // (when the stream is empty) and hands the stream to WriteSendStream.
  virtual void ProcessSend();
  // Writes the send stream; PACKETS is how many packets it holds. The kind
  // empties the stream once its bytes are on their way.
  virtual void WriteSendStream(MemoryStream& stream, int packets) = 0;

  // The packets waiting to be sent, taken out of the queue (main thread).
  std::deque<std::shared_ptr<Packet>> TakeSendQueue();
  // Serializes one packet through the helper into STREAM; a failure raises
  // serialize error 6 and returns false.
  bool SerializePacket(std::shared_ptr<Packet> packet, MemoryStream& stream);
  // Hands a decoded packet to the dispatcher (through the inbox), counts it
  // and resets the missed heartbeats. Any thread.
  void DeliverPacket(std::shared_ptr<Packet> packet);
  // Runs WORK on the main thread in inbox order (a completion that must act
  // on the main thread).
  void PostToMainThread(std::function<void()> work);
  void CountSent(int packets) noexcept { sent_packets_ += packets; }
  void SetActive(bool active) noexcept { active_ = active; }
  // Resets the counters, the send queue and the heartbeat for a new connection.
  void ResetForConnection();
  // Drops the packets handed to the dispatcher and not yet delivered, so none
  // of an earlier connection reaches the handlers after a new one opens.
  void ClearReceivedPackets() { dispatcher_.Clear(); }
  bool OnMainThread() const noexcept { return std::this_thread::get_id() == main_thread_; }
  INetworkChannelHelper& Helper() const noexcept { return *helper_; }

  // Decodes one body: the bytes after the length field. Used by channels that
  // cut packets themselves (one per datagram or message).
  void DecodeBody(base::ByteSpan body, std::shared_ptr<PacketHeaderBase> header);
  // Checks one datagram holding a length field and exactly that many bytes,
  // then decodes it; PREFIX names the channel kind in the custom errors.
  void DecodeDatagram(base::ByteSpan datagram, const std::string& prefix);
  // Cuts a byte stream into packets (length field, then body) and decodes
  // them. After a header error the stream cannot be trusted again: it returns
  // false from then on and decodes nothing more until ResetStream.
  bool DecodeStream(base::ByteSpan bytes);
  void ResetStream();

 private:
  struct QueuedEvent {
    std::shared_ptr<GameEventArgs> record;
    std::uint64_t connect_attempt = 0;  // a connected event: gets that attempt's user data when fired
  };
  using InboxItem = std::variant<std::shared_ptr<Packet>, QueuedEvent, std::function<void()>>;

  void Raise(std::shared_ptr<GameEventArgs> record, std::uint64_t connectAttempt = 0);
  void KeepUserDataOf(std::uint64_t attempt, std::any userData);
  void RequireRunning() const;
  void PushInbox(InboxItem item);
  void DrainInbox();
  void StepHeartBeat(float realElapseSeconds);
  void ConnectResolved(const boost::system::error_code& error, const std::vector<boost::asio::ip::address>& addresses,
                       int port, std::uint64_t attempt);

  std::shared_ptr<INetworkChannelHelper> helper_;
  NetworkChannelContext context_;
  std::shared_ptr<NetworkChannelStats> stats_;
  std::thread::id main_thread_;
  // Every Connect and Close begins a new attempt; a lookup answer or a
  // "connected" belongs to the attempt it began in. Written on the main thread.
  std::atomic<std::uint64_t> connect_attempt_{1};
  std::map<std::uint64_t, std::any> user_data_;  // main thread: may hold script values
  std::atomic<bool> active_{false};
  std::atomic<int> sent_packets_{0};
  std::atomic<int> received_packets_{0};

  mutable std::mutex send_mutex_;
  std::deque<std::shared_ptr<Packet>> send_queue_;  // guarded by send_mutex_
  MemoryStream send_stream_;                        // main thread

  mutable std::mutex heartbeat_mutex_;  // guards the four heartbeat fields
  float heartbeat_interval_ = 30.0f;
  float heartbeat_elapsed_ = 0.0f;
  int miss_heartbeat_count_ = 0;
  bool reset_heartbeat_on_receive_ = false;

  mutable std::mutex inbox_mutex_;
  std::deque<InboxItem> inbox_;  // guarded by inbox_mutex_
  EventPool dispatcher_;         // main thread but Fire; the pool locks its queue

  // The receiving side's thread, one packet at a time.
  MemoryStream receive_stream_;
  std::vector<std::uint8_t> stream_pending_;
  std::shared_ptr<PacketHeaderBase> stream_header_;
  bool stream_stopped_ = false;
};

}  // namespace framework
