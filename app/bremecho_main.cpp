// bremecho: a small game server speaking the client's packet framing over TCP
// and UDP on one port. It answers every message with the same ids and
// payload; switches make it late, hold answers back, greet, or misbehave
// (docs/tools.md).

// Optimising builds of GCC report a null dereference inside Boost.Asio's
// scheduler (compensating_work_started, inlined into completion handlers) that
// cannot happen: handlers run on a thread of the scheduler, which has its
// thread record.
#pragma GCC diagnostic ignored "-Wnull-dereference"

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>

#include "app/bremecho_kcp.hpp"
#include "app/bremecho_websocket.hpp"
#include "net/crypt.hpp"
#include "net/crypt_settings.hpp"
#include "platform/base/files.hpp"
#include "platform/base/text_encoding.hpp"
#include "platform/framework/project_file.hpp"

namespace {

using boost::asio::ip::tcp;
using boost::asio::ip::udp;
using Bytes = std::vector<std::uint8_t>;

// The largest body a bare TCP connection accepts, 16777216 bytes. Session buffers a frame whole
// before answering it, so this also bounds how long it goes on collecting one.
constexpr std::uint32_t kMaxLength = 16 * 1024 * 1024;

struct Options {
  bool help = false;
  std::string bind = "127.0.0.1";
  int port = 0;
  bool hash = false;
  std::int32_t login_id = 0;
  std::int32_t relogin_id = 0;
  std::optional<std::filesystem::path> project;
  std::optional<std::filesystem::path> key_file;
  std::optional<std::filesystem::path> session_key_file;
  std::optional<int> heartbeat_id;
  int late_ms = 0;
  bool hold = false;
  std::optional<std::string> greet;
  bool close_after_greet = false;
  bool close_mid_packet = false;
  bool bad_length = false;
  bool kcp = false;
  bool websocket = false;
  std::optional<std::filesystem::path> tls_cert;
  std::optional<std::filesystem::path> tls_key;
};

const char* const kUsage =
    "usage: bremecho [--help] [--port N] [--bind ADDRESS] [--mode None|HASH] [--login-id N] [--relogin-id N]\n"
    "                [--project PATH | --key-file FILE] [--session-key-file FILE]\n"
    "                [--heartbeat-id N [--late-ms T] [--hold]] [--greet TEXT [--close-after-greet]]\n"
    "                [--close-mid-packet] [--bad-length] [--kcp] [--websocket [--tls-cert FILE --tls-key FILE]]\n"
    "With --kcp the datagram port speaks KCP (one link per client address and conversation id).\n"
    "Keys come from the project's \"crypt\" section, a key file or the environment, never the command line.\n"
    "With --hold, answers to the heartbeat id wait until a line \"release\" on standard input\n"
    "(\"hold\" holds them again).\n";

// stoi stops at the first character that is no digit, so the used count is compared with the
// length: "12x" uses 2 of 3 characters and is refused. Text without a number and values out of
// int's range throw inside and end in the same message.
int ParseInt(std::string_view text, std::string_view name) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(std::string(text), &used);
    if (used == text.size()) {
      return value;
    }
  } catch (const std::exception&) {
  }
  throw std::invalid_argument(std::string(name) + " needs a number");
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.help = true;
      // Returns before the checks below, so help is shown even next to options that contradict
      // each other.
      return options;
    }
    // Takes the next argument and moves the loop index past it, so a value is not read again as an
    // option. Whatever follows counts as the value, even if it begins with two dashes.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) {
        throw std::invalid_argument(std::string(arg) + " needs a value");
      }
      return argv[++i];
    };
    if (arg == "--port") {
      options.port = ParseInt(value(), arg);
    } else if (arg == "--bind") {
      options.bind = value();
      boost::system::error_code not_an_address;
      // A host name is refused here, as invalid_argument, so that main prints the usage; Listen
      // parses the same text again and can then rely on it.
      boost::asio::ip::make_address(options.bind, not_an_address);
      if (not_an_address) {
        throw std::invalid_argument("--bind needs an IP address such as 127.0.0.1 or ::1, not " + options.bind);
      }
    } else if (arg == "--mode") {
      const std::string_view mode = value();
      if (mode != "None" && mode != "HASH") {
        throw std::invalid_argument("--mode is None or HASH");
      }
      options.hash = mode == "HASH";
    } else if (arg == "--login-id") {
      options.login_id = ParseInt(value(), arg);
    } else if (arg == "--relogin-id") {
      options.relogin_id = ParseInt(value(), arg);
    } else if (arg == "--project") {
      options.project = std::filesystem::path(value());
    } else if (arg == "--key-file") {
      options.key_file = std::filesystem::path(value());
    } else if (arg == "--session-key-file") {
      options.session_key_file = std::filesystem::path(value());
    } else if (arg == "--heartbeat-id") {
      options.heartbeat_id = ParseInt(value(), arg);
    } else if (arg == "--late-ms") {
      options.late_ms = ParseInt(value(), arg);
    } else if (arg == "--hold") {
      options.hold = true;
    } else if (arg == "--greet") {
      options.greet = std::string(value());
    } else if (arg == "--close-after-greet") {
      options.close_after_greet = true;
    } else if (arg == "--close-mid-packet") {
      options.close_mid_packet = true;
    } else if (arg == "--websocket") {
      options.websocket = true;
    } else if (arg == "--tls-cert") {
      options.tls_cert = std::filesystem::path(value());
    } else if (arg == "--tls-key") {
      options.tls_key = std::filesystem::path(value());
    } else if (arg == "--bad-length") {
      options.bad_length = true;
    } else if (arg == "--kcp") {
      options.kcp = true;
    } else {
      throw std::invalid_argument("unknown option " + std::string(arg));
    }
  }
  // Listen narrows the port to 16 bits, so a larger number would silently become another port. 0
  // is allowed and lets the system choose a free one.
  if (options.port < 0 || options.port > 65535) {
    throw std::invalid_argument("--port is from 0 to 65535");
  }
  if (options.project && options.key_file) {
    throw std::invalid_argument("give --project or --key-file, not both");
  }
  // The first test refuses one file without the other; after it, the certificate alone stands for
  // both in the second test.
  if (options.tls_cert.has_value() != options.tls_key.has_value() || (options.tls_cert && !options.websocket)) {
    throw std::invalid_argument("--tls-cert and --tls-key go together, with --websocket");
  }
  return options;
}

// The project comes first, then the key file, then the environment. ParseOptions has already
// refused a project together with a key file.
Brem::CryptSettings LoadKeys(const Options& options) {
  if (options.project) {
    const auto project = framework::ProjectFile::Load(*options.project);
    return Brem::CryptSettings::FromJson(project.Section(Brem::CryptSettings::kSection));
  }
  if (options.key_file) {
    return Brem::CryptSettings::FromKeyFile(*options.key_file);
  }
  return Brem::CryptSettings::FromEnvironment();
}

// Most significant byte first: 00 00 01 02 gives 258. The caller makes sure that four bytes are
// there.
std::uint32_t ReadBigEndian32(const std::uint8_t* bytes) {
  return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
         bytes[3];
}

void PutBigEndian32(std::uint8_t* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    // The shifts are 24, 16, 8 and 0, so 258 is written as 00 00 01 02.
    out[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
  }
}

// One message as the client framed it: the 6 id bytes and the plain payload.
struct Message {
  Bytes ids_and_payload;
  // Bytes 4 and 5, big-endian and signed: 00 64 gives 100, while FF FE gives -2. Ids above 32767
  // therefore have to be given on the command line as their negative value to match. Needs the six
  // id bytes, which Open guarantees.
  std::int16_t ProtoId() const {
    return static_cast<std::int16_t>((ids_and_payload[4] << 8) | ids_and_payload[5]);
  }
};

// The acceptor's constructor opens, binds and listens in one step. Its error is rethrown with the
// address and port, since the system's own text names neither.
tcp::acceptor Listen(boost::asio::io_context& io, const Options& options) {
  const tcp::endpoint endpoint(boost::asio::ip::make_address(options.bind), static_cast<unsigned short>(options.port));
  try {
    return tcp::acceptor(io, endpoint);
  } catch (const boost::system::system_error& error) {
    throw std::runtime_error("cannot listen on " + options.bind + " port " + std::to_string(options.port) + ": " +
                             error.code().message());
  }
}

// Owns the sockets, the keys and the held answers, and does the frame work the transports share:
// Open checks and decodes a body, Answer builds the reply, Schedule decides when it leaves.
// Handlers capture a plain pointer to this object, so it must outlive their running. Nothing
// locks, so everything after Start belongs on the thread that runs the io_context.
class Echo {
 public:
  // Members are initialised in the order they are declared, which matters here: the acceptor reads
  // options_, and the UDP socket binds to the port the acceptor really got. With --port 0 both
  // thus share the number the system chose.
  Echo(boost::asio::io_context& io, Options options, Bytes net_key, Bytes session_key)
      : io_(io),
        options_(std::move(options)),
        net_key_(std::move(net_key)),
        session_key_(std::move(session_key)),
        acceptor_(Listen(io, options_)),
        udp_(io, udp::endpoint(acceptor_.local_endpoint().address(), acceptor_.local_endpoint().port())),
        holding_(options_.hold),
        tls_(options_.tls_cert ? bremecho::MakeServerTls(*options_.tls_cert, *options_.tls_key) : nullptr) {}

  int Port() const { return acceptor_.local_endpoint().port(); }

  void Start() {
    Accept();
    if (options_.kcp) {
      // The engine sends what this callback returns, without passing through Schedule, so
      // --late-ms and --hold have no effect on KCP answers.
      kcp_ = std::make_unique<bremecho::KcpEcho>(io_, udp_, [this](const Bytes& frame) -> std::optional<Bytes> {
        // A KCP message holds exactly one frame: a length field of 10 needs a message of 14 bytes.
        // The size test comes first because the length read needs four bytes.
        if (frame.size() < 4 || ReadBigEndian32(frame.data()) != frame.size() - 4) {
          std::cerr << "bremecho: a KCP message whose length field is wrong; dropped\n";
          return std::nullopt;
        }
        const auto message = Open(frame.data() + 4, frame.size() - 4);
        return message ? std::optional<Bytes>(Answer(*message)) : std::nullopt;
      });
    }
    // Comes after kcp_ is set, because the receive handler picks the protocol by whether that
    // pointer is null.
    ReceiveDatagram();
  }

  // Standard-input commands, on the I/O thread.
  void Command(const std::string& line) {
    if (line == "hold") {
      holding_ = true;
    } else if (line == "release") {
      holding_ = false;
      // The list is moved out before any send runs, so the loop walks a vector that nothing else
      // can change. Answers leave in the order they were held.
      auto held = std::move(held_);
      held_.clear();
      for (auto& send : held) {
        send();
      }
    }
  }

  // The body of a client frame opened: null when it is damaged (logged).
  std::optional<Message> Open(const std::uint8_t* body, std::size_t length) {
    Message message;
    if (!options_.hash) {
      // Six id bytes are the minimum; a message with an empty payload is valid.
      if (length < 6) {
        std::cerr << "bremecho: a message of " << length << " bytes has no ids; dropped\n";
        return std::nullopt;
      }
      message.ids_and_payload.assign(body, body + length);
      return message;
    }
    // Four bytes of hash and six of ids; the payload may be empty here too.
    if (length < 10) {
      std::cerr << "bremecho: a HASH message of " << length << " bytes has no hash and ids; dropped\n";
      return std::nullopt;
    }
    const auto hash = static_cast<std::int32_t>(ReadBigEndian32(body));
    message.ids_and_payload.assign(body + 4, body + length);
    // The ids travel unencrypted, so the type can be read before decoding and picks the key: the
    // network key for login and relogin, the session key for the rest.
    const bool login = message.ProtoId() == options_.login_id || message.ProtoId() == options_.relogin_id;
    const Bytes& key = login ? net_key_ : session_key_;
    // Decodes in place from offset 6, leaving the ids alone. A body of 20 bytes leaves 16 after
    // the hash, of which the last 10 are decoded. The hash covers the ids and the plain payload,
    // so this has to come before the comparison.
    Brem::Crypt::XorEncryptDecrypt(message.ids_and_payload.data(), message.ids_and_payload.size(), 6,
                                   static_cast<std::int64_t>(message.ids_and_payload.size()) - 6, key.data(),
                                   key.size());
    if (Brem::Crypt::BDKRHash32(message.ids_and_payload.data(), message.ids_and_payload.size()) != hash) {
      std::cerr << "bremecho: hash mismatch on message type " << message.ProtoId() << "; dropped\n";
      return std::nullopt;
    }
    return message;
  }

  // The answer frame: length, ids, payload (XORed with the network key in HASH mode).
  Bytes Answer(const Message& message) const {
    const Bytes& body = message.ids_and_payload;
    // With 6 id bytes and a payload of 5, the body is 11 bytes, the length field says 11 and the
    // frame is 15 bytes long. No hash is added, not even in HASH mode.
    Bytes frame(4 + body.size());
    PutBigEndian32(frame.data(), static_cast<std::uint32_t>(body.size()));
    std::copy(body.begin(), body.end(), frame.begin() + 4);
    if (options_.hash) {
      // Starts at 10, past the length and the ids, so both stay readable. The network key is used
      // even for a message that came in under the session key.
      Brem::Crypt::XorEncryptDecrypt(frame.data(), frame.size(), 10, static_cast<std::int64_t>(frame.size()) - 10,
                                     net_key_.data(), net_key_.size());
    }
    return frame;
  }

  // Sends through SEND now, after --late-ms, or once released, by the message's type.
  void Schedule(const Message& message, std::function<void()> send) {
    // Only the heartbeat type can be delayed or held; without --heartbeat-id every answer leaves
    // at once.
    if (!options_.heartbeat_id || message.ProtoId() != *options_.heartbeat_id) {
      send();
      return;
    }
    if (options_.late_ms > 0) {
      // The handler owns the timer it waits on; a timer destroyed on return would cancel the wait.
      // Whether answers are held is decided when the delay ends, not when the message came in.
      auto timer = std::make_shared<boost::asio::steady_timer>(io_, std::chrono::milliseconds(options_.late_ms));
      timer->async_wait([this, timer, send = std::move(send)](const boost::system::error_code&) mutable {
        HoldOrSend(std::move(send));
      });
      return;
    }
    HoldOrSend(std::move(send));
  }

  // One WebSocket message may hold several frames; each answer leaves as a
  // message of its own.
  void AnswerMessage(const Bytes& message, const std::function<void(Bytes)>& send) {
    // A message of 22 bytes with bodies of 6 and 8 moves the offset from 0 to 10 to 22. The offset
    // never passes the size, so the unsigned subtraction cannot wrap. One to three bytes left at
    // the end are ignored.
    std::size_t offset = 0;
    while (message.size() - offset >= 4) {
      const std::uint32_t length = ReadBigEndian32(message.data() + offset);
      // The loop condition leaves at least four bytes here, so the right side is at least 0.
      if (length > message.size() - offset - 4) {
        std::cerr << "bremecho: a WebSocket message cut inside a frame; the rest is dropped\n";
        return;
      }
      if (auto opened = Open(message.data() + offset + 4, length)) {
        // The answer is built now and only its sending may wait. SEND is copied because the
        // caller's function may be gone by then.
        Schedule(*opened, [send, answer = Answer(*opened)] { send(answer); });
      }
      // Also passes a frame that Open refused, so one damaged frame does not stop those behind it.
      offset += 4 + length;
    }
  }

  const Options& Settings() const { return options_; }
  boost::asio::io_context& Io() { return io_; }

 private:
  // Reads holding_ at the moment of sending, so a late answer follows the latest "hold" or
  // "release" command.
  void HoldOrSend(std::function<void()> send) {
    if (holding_) {
      held_.push_back(std::move(send));
    } else {
      send();
    }
  }

  void Accept();
  void ReceiveDatagram();

  boost::asio::io_context& io_;
  Options options_;
  Bytes net_key_;
  Bytes session_key_;
  tcp::acceptor acceptor_;
  udp::socket udp_;
  // Filled in by the pending receive and overwritten by the next one, so an answer that may wait
  // needs its own copy.
  udp::endpoint udp_peer_;
  // One buffer for every datagram; its content is good only until the next receive is started.
  std::array<std::uint8_t, 65536> datagram_{};
  bool holding_;
  // Answers waiting for "release", oldest first. Each holds what it needs to send, for a Session a
  // shared pointer that keeps the connection object alive.
  std::vector<std::function<void()>> held_;
  std::unique_ptr<bremecho::KcpEcho> kcp_;
  // Null without a certificate, which makes the WebSocket side speak plain ws.
  std::shared_ptr<boost::asio::ssl::context> tls_;
};

// One bare TCP connection. Pending reads, writes and scheduled answers each hold a shared pointer,
// and the object goes away with the last of them. It has to be created through make_shared,
// because Start leads to shared_from_this.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(Echo& echo, tcp::socket socket) : echo_(echo), socket_(std::move(socket)) {}

  void Start() {
    const auto& options = echo_.Settings();
    if (options.greet) {
      Message greeting;
      // A greeting answers nothing, so its ids are six zero bytes; in HASH mode its text is still
      // encoded by Answer.
      greeting.ids_and_payload.assign(6, 0);
      greeting.ids_and_payload.insert(greeting.ids_and_payload.end(), options.greet->begin(), options.greet->end());
      Write(echo_.Answer(greeting));
      if (options.close_after_greet) {
        // Nothing is read in this case. The handler of the greeting's write sees the flag once the
        // queue is empty and closes; it cannot run before this line, as Asio does not call
        // handlers from inside the starting call.
        closing_ = true;
        return;
      }
    }
    Read();
  }

 private:
  void Read() {
    socket_.async_read_some(boost::asio::buffer(buffer_), [self = shared_from_this()](
                                                                const boost::system::error_code& error, std::size_t n) {
      if (error) {
        return;
      }
      // TCP keeps no frame borders, so a read may bring part of a frame or several; the bytes
      // gather here until Cut finds whole ones.
      self->pending_.insert(self->pending_.end(), self->buffer_.begin(), self->buffer_.begin() + n);
      if (self->Cut()) {
        self->Read();
      }
    });
  }

  // Answers every whole frame received; false once the connection is given up.
  bool Cut() {
    std::size_t offset = 0;
    while (pending_.size() - offset >= 4) {
      const std::uint32_t length = ReadBigEndian32(pending_.data() + offset);
      // Tested before waiting for the body, so an oversized length ends the connection at once.
      if (length > kMaxLength) {
        std::cerr << "bremecho: a length of " << length << " bytes; closing the connection\n";
        Close();
        return false;
      }
      // With a length of 10 and only 9 body bytes present, the frame stays in pending_ for the
      // next read.
      if (pending_.size() - offset - 4 < length) {
        break;
      }
      if (auto message = echo_.Open(pending_.data() + offset + 4, length)) {
        Reply(*message);
      }
      // Moves on after a damaged frame as well; its length was valid, so the next frame's start is
      // known.
      offset += 4 + length;
    }
    // Removes all the finished frames in one step, which moves the remaining bytes to the front
    // only once.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(offset));
    return !closing_;
  }

  void Reply(const Message& message) {
    const auto& options = echo_.Settings();
    Bytes answer = echo_.Answer(message);
    // Each connection misbehaves once, on its first answer; --close-mid-packet wins when both
    // switches are given.
    if (options.close_mid_packet && !misbehaved_) {
      misbehaved_ = true;
      // A frame of 20 bytes shrinks to 12: the length field still promises 16 bytes of body but 8
      // follow. The smallest frame, 10 bytes, becomes 7, so the length field itself is always sent
      // whole.
      answer.resize(answer.size() / 2 + 2);
      closing_ = true;
    } else if (options.bad_length && !misbehaved_) {
      misbehaved_ = true;
      // Makes the length field 7F FF FF FF, which is 2147483647, while the real body follows
      // unchanged.
      answer[0] = 0x7F;
      answer[1] = answer[2] = answer[3] = 0xFF;
    }
    echo_.Schedule(message, [self = shared_from_this(), answer = std::move(answer)] { self->Write(answer); });
  }

  // Asio allows one async_write at a time on a stream, so only a frame that finds the queue empty
  // starts one. The rest are picked up by the handler in WriteNext.
  void Write(Bytes frame) {
    const bool idle = outbox_.empty();
    outbox_.push_back(std::move(frame));
    if (idle) {
      WriteNext();
    }
  }

  void WriteNext() {
    // The frame stays at the front until the write completes, because the buffer only points at
    // its bytes. Appending to a deque does not move the elements already in it.
    boost::asio::async_write(socket_, boost::asio::buffer(outbox_.front()),
                             [self = shared_from_this()](const boost::system::error_code& error, std::size_t) {
                               self->outbox_.pop_front();
                               if (error) {
                                 // After a failed write the stream may have ended inside a frame,
                                 // so the queued answers are dropped.
                                 self->outbox_.clear();
                                 return;
                               }
                               if (!self->outbox_.empty()) {
                                 self->WriteNext();
                               } else if (self->closing_) {
                                 self->Close();
                               }
                             });
  }

  // Closing makes an outstanding read complete with an error, which releases the shared pointer it
  // holds. The errors are ignored because the client may have left already.
  void Close() {
    boost::system::error_code ignored;
    socket_.shutdown(tcp::socket::shutdown_both, ignored);
    socket_.close(ignored);
  }

  Echo& echo_;
  tcp::socket socket_;
  std::array<std::uint8_t, 65536> buffer_{};
  Bytes pending_;
  std::deque<Bytes> outbox_;
  bool closing_ = false;
  bool misbehaved_ = false;
};

void Echo::Accept() {
  acceptor_.async_accept([this](const boost::system::error_code& error, tcp::socket socket) {
    if (error) {
      return;
    }
    // Turns off Nagle's algorithm, which could hold small answers back and blur the timing the
    // switches set.
    socket.set_option(tcp::no_delay(true));
    if (options_.websocket) {
      bremecho::ServeWebSocket(std::move(socket), tls_, [this](const Bytes& message, std::function<void(Bytes)> send) {
        AnswerMessage(message, send);
      });
    } else {
      std::make_shared<Session>(*this, std::move(socket))->Start();
    }
    Accept();
  });
}

void Echo::ReceiveDatagram() {
  udp_.async_receive_from(boost::asio::buffer(datagram_), udp_peer_,
                          [this](const boost::system::error_code& error, std::size_t n) {
                            // Closing the socket ends the chain of receives; other errors fall
                            // through to the next receive.
                            if (error == boost::asio::error::operation_aborted) {
                              return;
                            }
                            if (!error && kcp_) {
                              kcp_->Datagram(udp_peer_, datagram_.data(), n);
                            } else if (!error && n >= 4 && ReadBigEndian32(datagram_.data()) == n - 4) {
                              if (auto message = Open(datagram_.data() + 4, n - 4)) {
                                auto answer = std::make_shared<Bytes>(Answer(*message));
                                // The next receive overwrites udp_peer_, possibly before a held or
                                // late answer is sent.
                                const udp::endpoint peer = udp_peer_;
                                Schedule(*message, [this, answer, peer] {
                                  boost::system::error_code ignored;
                                  udp_.send_to(boost::asio::buffer(*answer), peer, 0, ignored);
                                });
                              }
                            } else if (!error) {
                              std::cerr << "bremecho: a datagram whose length field is wrong; dropped\n";
                            }
                            ReceiveDatagram();
                          });
}

Bytes KeyBytes(const std::string& key) {
  return Bytes(key.begin(), key.end());
}

}  // namespace

int main(int argc, char** argv) {
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
      std::cout << kUsage;
      return 0;
    }
    const Brem::CryptSettings keys = LoadKeys(options);
    // Without a session key file, both directions use the network key.
    Bytes session_key = KeyBytes(keys.NetMsgKey);
    if (options.session_key_file) {
      std::string text = base::BytesString(base::ReadFileBytes(*options.session_key_file));
      // Drops the line ends that editors leave at the end of a file; spaces are kept as part of
      // the key.
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
        text.pop_back();
      }
      if (text.empty()) {
        throw std::invalid_argument("the session key file is empty");
      }
      session_key = KeyBytes(text);
    }
    boost::asio::io_context io;
    // Built before the listening message is printed, so bad certificates and busy ports end in an
    // error instead.
    Echo echo(io, options, KeyBytes(keys.NetMsgKey), std::move(session_key));
    echo.Start();
    boost::asio::signal_set signals(io, SIGINT, SIGTERM);
    signals.async_wait([&io](const boost::system::error_code&, int) { io.stop(); });
    // Both sockets are bound by now, and endl flushes, so a script waiting for this line can
    // connect at once and read the chosen port from it.
    std::cout << "bremecho listening on " << options.bind << " port " << echo.Port() << std::endl;
    // Commands from standard input; the reader ends with the input (or the process).
    std::thread([&io, &echo] {
      std::string line;
      while (std::getline(std::cin, line)) {
        // The line is copied and handled on the I/O thread, because Command touches the held
        // answers without a lock.
        boost::asio::post(io, [&echo, line] { echo.Command(line); });
      }
    }).detach();
    // Pending accepts and receives keep this running until a signal stops it.
    io.run();
    // The input reader may still be blocked reading: end without running
    // destructors it could race with.
    std::cout.flush();
    std::_Exit(0);
  } catch (const std::invalid_argument& error) {
    std::cerr << "bremecho: " << error.what() << "\n" << kUsage;
    // Status 2 with the usage marks bad arguments, status 1 other failures. This handler has to
    // stand first, since invalid_argument is itself a std::exception.
    return 2;
  } catch (const std::exception& error) {
    std::cerr << "bremecho: " << error.what() << "\n";
    return 1;
  }
}
