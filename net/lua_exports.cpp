/*
 * Publishes the crypt, HTTP and URL helpers, the packet records, the channel helper and the
 * WebSocket channel to Lua scripts. Each Register function describes one group through the
 * scripting class builder, and RegisterNetExports runs them together. Most bindings are thin
 * lambdas that adapt argument types: optional values stand for nil, and byte arrays travel by
 * copy. The channel helper's bindings also keep scripts away from buffers that the receiving
 * thread writes, either by refusing the read or by calling the ForScript variants.
 */
#include "net/lua_exports.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "net/crypt.hpp"
#include "net/http_utils.hpp"
#include "net/network_channel_helper.hpp"
#include "net/proto_packet_handler.hpp"
#include "net/web_utility.hpp"
#include "net/wss_network_channel.hpp"
#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/out.hpp"

namespace Brem {

namespace {

// Byte arrays reach scripts as Lua strings, so the text and byte forms of an
// operation are one export taking the string's bytes as they are. Operations
// that change an array in place hand the changed copy back.
base::Bytes Copy(const base::SharedBytes& bytes) {
  // A null array becomes an empty one, so a script cannot tell an unset key from an empty key.
  return bytes ? *bytes : base::Bytes{};
}

// Properties given only a getter, such as ABPassWord and GlobalKey, offer scripts no way to assign
// them, while LuaHeadName and the NetMsgKey pair have setters too. Lambdas that take base::Bytes
// by value own a private copy, so an operation working in place cannot alter the caller's string.
void RegisterCrypt() {
  scripting::StaticClass("Brem.Crypt")
      .StaticProperty(
          "LuaHeadName", [] { return Crypt::LuaHeadName(); },
          [](const std::string& header) { Crypt::LuaHeadName(header); })
      .StaticProperty("ABPassWord", [] { return Crypt::ABPassWord(); })
      .StaticProperty("GlobalKey", [] { return Copy(Crypt::GlobalKey()); })
      .StaticProperty(
          "NetMsgKey", [] { return Crypt::NetMsgKey(); },
          [](const std::string& key) { Crypt::NetMsgKey(key); })
      .StaticProperty(
          "NetMsgKeyBytes", [] { return Copy(Crypt::NetMsgKeyBytes()); },
          [](const base::Bytes& key) { Crypt::NetMsgKeyBytes(key); })
      .Static("AESEncrypt",
              [](const base::Bytes& data, const std::string& password) {
                // The span only views data, which lives until the call returns, so the result must
                // not refer back to it.
                return Crypt::AESEncrypt(base::ByteSpan(data), password);
              })
      .Static("AESDecrypt", [](const base::Bytes& data,
                               const std::string& password) { return Crypt::AESDecrypt(data, password); })
      .Static("AesEncryptByMode",
              [](const base::Bytes& data, const base::Bytes& key, int mode) {
                return Crypt::AesEncryptByMode(base::ByteSpan(data), key, mode);
              })
      .Static("AesDecryptByMode", [](const base::Bytes& data, const base::Bytes& key,
                                     int mode) { return Crypt::AesDecryptByMode(data, key, mode); })
      .Static(
          "TextEncrypt2",
          [](base::Bytes data, const std::string& secretKey) { return Crypt::TextEncrypt2(data, secretKey); })
      .Static(
          "TextDecrypt2",
          [](base::Bytes data, const std::string& secretKey) { return Crypt::TextDecrypt2(data, secretKey); })
      .Static("XorEncryptDecrypt",
              [](std::optional<base::Bytes> data, std::int64_t offset, std::int64_t size,
                 const base::Bytes& key) -> std::optional<base::Bytes> {
                // Nil in gives nil out, and offset, size and key are then not looked at. Otherwise
                // the work is done on the lambda's own copy of the data, and the script has to use
                // the returned value to see the change.
                if (!data) {
                  return std::nullopt;
                }
                return Crypt::XorEncryptDecrypt(*data, offset, size, key);
              })
      .Static("EnMD5", [](const std::string& text) { return Crypt::EnMD5(text); })
      .Static("BDKRHash32",
              [](const std::optional<base::Bytes>& data) {
                // Nil hashes to 0 instead of raising an error, so a result of 0 does not prove
                // that there was data.
                return data ? Crypt::BDKRHash32(base::ByteSpan(*data)) : 0;
              })
      .Static("EncryptLuaScripts",
              [](base::Bytes bytes) { return Crypt::EncryptLuaScripts(std::move(bytes)); })
      .Static("DecryptLuaScripts",
              [](base::Bytes bytes) { return Crypt::DecryptLuaScripts(std::move(bytes)); })
      .Static("EncryptLuaScripts2", [](base::Bytes bytes) { return Crypt::EncryptLuaScripts2(bytes); })
      .Static("DecryptLuaScripts2",
              [](base::Bytes bytes) { return Crypt::DecryptLuaScripts2(std::move(bytes)); })
      .Static("EncryptLuaScriptsStr", [](const std::string& str) { return Crypt::EncryptLuaScriptsStr(str); })
      .Static("DecryptLuaScriptsStr",
              [](const std::string& str) { return Crypt::DecryptLuaScriptsStr(str); });
}

void RegisterHttp() {
  // A missing key (nil) means the network message key.
  scripting::StaticClass("Brem.HttpUtils")
      .Static(
          "MarshalHttpData",
          [](const std::string& inData, const std::optional<base::Bytes>& key) {
            // The test is for presence, not length: an empty string is still a key and is passed
            // on as an empty span. Only nil or an omitted argument takes the overload without a
            // key.
            return key ? HttpUtils::MarshalHttpData(inData, base::ByteSpan(*key))
                       : HttpUtils::MarshalHttpData(inData);
          },
          scripting::Defaults(std::optional<base::Bytes>()))
      .Static(
          "UnmarshalHttpData",
          [](const base::Bytes& data, const std::optional<base::Bytes>& key) {
            // The key is chosen as in MarshalHttpData, so data packed with an explicit key has to
            // be unpacked with that same key passed here.
            return key ? HttpUtils::UnmarshalHttpData(data, base::ByteSpan(*key))
                       : HttpUtils::UnmarshalHttpData(data);
          },
          scripting::Defaults(std::optional<base::Bytes>()))
      .Static("UnmarshalGameCfg", [](const base::Bytes& data) { return HttpUtils::UnmarshalGameCfg(data); });
  // Text goes in and out as plain strings, with no optional arguments, so nil has no special
  // meaning for these two.
  scripting::StaticClass("Brem.WebUtility")
      .Static("EscapeString", [](const std::string& text) { return WebUtility::EscapeString(text); })
      .Static("UnescapeString", [](const std::string& text) { return WebUtility::UnescapeString(text); });
}

// The channel's scratch bytes are written by its receiving thread while it is
// connected.
void RequireNoReceivingThread(const NetworkChannelHelper& helper, const char* member) {
  // Locking the handle keeps the channel alive for the test. A helper that serves no channel
  // passes, because then no channel is there to be receiving into its buffers; a connected one
  // raises std::logic_error naming the member that was asked for.
  const auto channel = helper.mNetworkChannel.Lock();
  if (channel && channel->Connected()) {
    throw std::logic_error(std::string("NetworkChannelHelper.") + member +
                           " cannot be read while its channel is connected");
  }
}

// The packet records and the channel helper; the framework side (channels,
// records, Framework.MemoryStream) is exported by platform/exports.
void RegisterChannelHelper() {
  scripting::Enum<NetCryptMode>("Brem.NetCryptMode").Value("None", NetCryptMode::None).Value("HASH", NetCryptMode::HASH);
  // The fields are bound straight to the record's members, and no constructor is registered for
  // this class or for PacketHeader here.
  scripting::Class<ProtoPacket>("Brem.ProtoPacket")
      .Base<framework::Packet>()
      .Constant("EventId", ProtoPacket::EventId())
      .Field("ProtoData", &ProtoPacket::ProtoData)
      .Field("CliSyncID", &ProtoPacket::CliSyncID)
      .Field("SvrSyncID", &ProtoPacket::SvrSyncID)
      .Field("ProtoID", &ProtoPacket::ProtoID);
  scripting::Class<PacketHeader>("Brem.PacketHeader")
      .Base<framework::PacketHeaderBase>()
      .Property("PacketLength", &PacketHeader::PacketLength, &PacketHeader::SetPacketLength);
  scripting::Class<ProtoPacketHandler>("Brem.ProtoPacketHandler")
      .Base<framework::IPacketHandler>()
      .Constructor([](std::shared_ptr<NetworkChannelHelper> helper) {
        // A null helper is refused when the handler is built, so the script sees the error at its
        // own call and not later, when a packet arrives.
        if (!helper) {
          throw std::invalid_argument("ProtoPacketHandler needs its helper");
        }
        return std::make_shared<ProtoPacketHandler>(std::move(helper));
      });
  using Helper = NetworkChannelHelper;
  // Mode and login ids are static properties, so one assignment affects every helper. The On...
  // callbacks and DoSendHeartBeat are fields of one helper and have to be set on each.
  scripting::Class<Helper>("Brem.NetworkChannelHelper")
      .Base<framework::INetworkChannelHelper>()
      .Constructor<>()
      .Constant("PacketHeaderLength", Helper::kPacketHeaderLength)
      .StaticProperty(
          "XXXMode", [] { return Helper::XXXMode(); }, [](NetCryptMode mode) { Helper::XXXMode(mode); })
      .StaticProperty(
          "MsgLoginID", [] { return Helper::MsgLoginID(); }, [](std::int32_t id) { Helper::MsgLoginID(id); })
      .StaticProperty(
          "MsgReLoginID", [] { return Helper::MsgReLoginID(); }, [](std::int32_t id) { Helper::MsgReLoginID(id); })
      .Property(
          "XXXKey", [](const Helper& helper) { return Copy(helper.XXXKey()); },
          [](Helper& helper, const std::optional<base::Bytes>& key) {
            // Nil leaves the present key in place, while an empty string replaces it with an empty
            // key. A new array is made and the old one is never edited, so code still holding the
            // earlier shared key keeps reading unchanged bytes.
            if (key) {
              helper.XXXKey(std::make_shared<const base::Bytes>(*key));
            }
          })
      .Field("DoSendHeartBeat", &Helper::DoSendHeartBeat)
      .Field("OnNetConnected", &Helper::OnNetConnected)
      .Field("OnNetClose", &Helper::OnNetClose)
      .Field("OnNetError", &Helper::OnNetError)
      .Field("OnMissHeartBeat", &Helper::OnMissHeartBeat)
      .Field("OnNetCustomError", &Helper::OnNetCustomError)
      .Field("OnReceiveMessage", &Helper::OnReceiveMessage)
      .Property("mNetworkChannel", [](const Helper& helper) { return helper.mNetworkChannel; })
      .Property("mCachedStream", &Helper::mCachedStream)
      .Property("mHeaderLengthBytes",
                [](const Helper& helper) {
                  // The check has to come before the copy: reading the array while the receiving
                  // thread fills it would be a data race.
                  RequireNoReceivingThread(helper, "mHeaderLengthBytes");
                  return base::Bytes(helper.mHeaderLengthBytes().begin(), helper.mHeaderLengthBytes().end());
                })
      .Property("mDecodeBytes",
                [](const Helper& helper) {
                  // Same rule as for the header bytes, since these two bytes are rewritten for
                  // each id of an incoming packet.
                  RequireNoReceivingThread(helper, "mDecodeBytes");
                  return base::Bytes(helper.mDecodeBytes().begin(), helper.mDecodeBytes().end());
                })
      .Method("Initialize", &Helper::Initialize)
      .Method("Shutdown", &Helper::Shutdown)
      .Method("PrepareForConnecting", &Helper::PrepareForConnecting)
      .Method("SendHeartBeat", &Helper::SendHeartBeat)
      // The scripts' forms: the channel's own share its receiving thread's
      // scratch bytes and hand records back to the pool.
      .Method("Serialize", &Helper::SerializeForScript)
      .Method("DeserializePacketHeader",
              [](const Helper& helper, framework::MemoryStream& source, scripting::Out<std::any> customErrorData) {
                // On failure the result is null and the out value holds the error text; on success
                // the out value is left empty.
                return helper.DeserializePacketHeaderForScript(source, *customErrorData);
              })
      .Method("DeserializePacket",
              [](const Helper& helper, const std::shared_ptr<framework::PacketHeaderBase>& /*header*/,
                 framework::MemoryStream& source, scripting::Out<std::any> customErrorData) {
                // The header is accepted to keep the call's shape but is not used: the body is
                // decoded from whatever remains in source. It is not released either, so it stays
                // with the script.
                return helper.DeserializePacketForScript(source, *customErrorData);
              })
      .Method("SendMessage", &Helper::SendMessage, scripting::Defaults(std::optional<base::Bytes>()))
      .Method("Handle", &Helper::Handle);
}

// The WebSocket channel's own members beside those of every channel.
void RegisterWebSocketChannel() {
  // Naming the base class gives scripts the members every channel has, so only the additions are
  // listed. Address has no setter.
  scripting::Class<WssNetworkChannel>("Brem.WssNetworkChannel")
      .Base<framework::NetworkChannel>()
      .Method("ConnectByDomain", &WssNetworkChannel::ConnectByDomain)
      .Property("Address", [](const WssNetworkChannel& channel) { return channel.Address(); });
}

}  // namespace

// Covers all four groups, including the packet records, the channel helper and the WebSocket
// channel. A new group needs its own call in the callback below, or scripts will not see it.
void RegisterNetExports() {
  scripting::RegisterOnce([] {
    RegisterCrypt();
    RegisterHttp();
    RegisterChannelHelper();
    RegisterWebSocketChannel();
  });
}

}  // namespace Brem
