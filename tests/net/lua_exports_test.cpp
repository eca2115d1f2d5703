/*
 * Runs short Lua scripts against the tables that RegisterNetExports installs and checks what comes
 * back to C++. The scripts reach the crypt helpers, memory streams, HTTP helpers and the network
 * channel helper under their script names. Values are checked through Eval, while refused input
 * has to surface as an exception whose text a script author can use. No network connection is
 * opened here.
 */
#include "net/lua_exports.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/error_message.hpp"
#include "tests/support/script_host.hpp"

namespace brem_test {
namespace {

// gtest builds a new fixture for each test, so globals set by one test's script are gone in the
// next.
class NetExportsTest : public testing::Test {
 protected:
  template <class T>
  T Eval(std::string_view code) {
    return host_.Eval<T>(code);
  }
  test_support::ScriptHost host_{Brem::RegisterNetExports};
};

TEST_F(NetExportsTest, ScriptsSeeTheCryptHelpersUnderTheirNames) {
  // The value agrees with hash = hash * 131 + byte, starting from 0: 97, then 12805, then 1677554.
  EXPECT_EQ(Eval<int>("return Brem.Crypt.BDKRHash32('abc')"), 1677554);
  EXPECT_EQ(Eval<int>("return Brem.Crypt.BDKRHash32(nil)"), 0);
  EXPECT_EQ(Eval<std::string>("return Brem.Crypt.EnMD5('')"), "D41D8CD98F00B204E9800998ECF8427E");
  EXPECT_TRUE(Eval<bool>(R"lua(
    local plain = "print('héllo')"
    local sealed = Brem.Crypt.EncryptLuaScripts(plain)
    return sealed:sub(1, 9) == Brem.Crypt.LuaHeadName and Brem.Crypt.DecryptLuaScripts(sealed) == plain)lua"));
  // XOR with zero bytes shows the key itself. Offset 3 and length 2 leave the first three bytes
  // alone, and the key starts with 'A' at the offset, not at the start of the data. The expected
  // string needs its explicit size because it begins with zero bytes.
  EXPECT_EQ(Eval<std::string>("return Brem.Crypt.XorEncryptDecrypt('\\0\\0\\0\\0\\0', 3, 2, 'AB')"),
            std::string("\0\0\0AB", 5));
}

TEST_F(NetExportsTest, HeaderAndKeysAreSetThroughTheClassTable) {
  // The script puts the old header back before it returns, so the changed value does not outlast
  // the check.
  EXPECT_TRUE(Eval<bool>(R"lua(
    local old = Brem.Crypt.LuaHeadName
    Brem.Crypt.LuaHeadName = "_other_"
    local ok = Brem.Crypt.LuaHeadName == "_other_"
    Brem.Crypt.LuaHeadName = old
    return ok)lua"));
  EXPECT_THROW(Eval<bool>("Brem.Crypt.LuaHeadName = '' return true"), std::exception);
  EXPECT_THROW(Eval<bool>("Brem.Crypt.ABPassWord = 'x' return true"), std::exception);
}

// A negative or huge position, length or capacity from a script is refused with
// a clear error; it never wraps into a write past the buffer.
TEST_F(NetExportsTest, MemoryStreamRefusesNegativeAndHugeSizes) {
  struct Case {
    const char* code;
    const char* message;
  };
  // 4294967297 is 2^32 + 1 and 1 << 40 is 1099511627776, so a cut to 32 bits would turn them into
  // 1 and 0 and hide the mistake. In the last case the position itself is accepted; the write is
  // refused because 4294967295 + 2 passes 4294967296.
  const Case cases[] = {
      {"local s = Framework.MemoryStream() s.Position = -1 s:Write('ab')", "position must not be negative, got -1"},
      {"local s = Framework.MemoryStream() s:SetLength(-1)", "length must not be negative, got -1"},
      {"local s = Framework.MemoryStream(-5)", "capacity must not be negative, got -5"},
      {"local s = Framework.MemoryStream() s.Position = 4294967297", "memory stream position 4294967297 is above"},
      {"local s = Framework.MemoryStream() s:SetLength(1 << 40)", "memory stream length 1099511627776 is above"},
      {"local s = Framework.MemoryStream(1 << 40)", "memory stream capacity 1099511627776 is above"},
      {"local s = Framework.MemoryStream() s.Position = 4294967295 s:Write('ab')",
       "memory stream write of 2 bytes at 4294967295 would pass 4294967296"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.code);
    EXPECT_THAT(test_support::MessageOf([&] { host_.Run(test.code); }), testing::HasSubstr(test.message));
  }
  // Writing inside the stream overwrites and then extends it: 'c' replaces 'b' at position 1 and
  // 'd' is appended.
  EXPECT_EQ(Eval<std::string>("local s = Framework.MemoryStream() s:Write('ab') s.Position = 1 s:Write('cd') "
                              "return s:ToArray()"),
            "acd");
}

TEST_F(NetExportsTest, HttpPayloadsAndEscaping) {
  EXPECT_EQ(Eval<int>("return #Brem.HttpUtils.MarshalHttpData('')"), 20);
  // Lua counts from 1, so sub(5) drops the first four bytes of the marshalled body;
  // UnmarshalHttpData expects what follows them.
  EXPECT_EQ(Eval<std::string>(R"lua(
    local body = Brem.HttpUtils.MarshalHttpData('{"a":1}')
    return Brem.HttpUtils.UnmarshalHttpData(body:sub(5)))lua"),
            "{\"a\":1}");
  // Escaping works on UTF-8 bytes, so 'é' becomes the two escapes %C3%A9, while '~' stays as it
  // is.
  EXPECT_EQ(Eval<std::string>("return Brem.WebUtility.EscapeString('a b~é')"), "a%20b~%C3%A9");
}

}  // namespace
}  // namespace brem_test

namespace brem_test {
namespace {

TEST(NetChannelHelperExportsTest, ScriptsDecodeAndFrameWithTheHelperAndSeeItsMembers) {
  test_support::ScriptHost host(Brem::RegisterNetExports);
  // What C++ returns through its custom error argument reaches the script as a second result. The
  // body of 8 bytes holds the ids 1, 2 and 0xFFFE, read as the signed value -2, and then "hi".
  // Serializing that packet gives 4 length bytes + 6 id bytes + 2 payload bytes = 12. The last
  // body has just two bytes, too few for the ids, so the packet is nil and the error text is set.
  EXPECT_EQ(host.Eval<std::string>(R"lua(
    local H = Brem.NetworkChannelHelper
    local helper = H()
    assert(H.PacketHeaderLength == 4 and H.XXXMode == Brem.NetCryptMode.None and H.MsgLoginID == 0)
    assert(helper.XXXKey == Brem.Crypt.NetMsgKeyBytes and helper.mCachedStream.Capacity == 1048576)
    assert(#helper.mHeaderLengthBytes == 4 and #helper.mDecodeBytes == 2 and helper.mNetworkChannel == nil)
    assert(not helper:SendHeartBeat())
    helper.DoSendHeartBeat = function() return true end
    assert(helper:SendHeartBeat())
    helper.XXXKey = nil
    assert(helper.XXXKey == Brem.Crypt.NetMsgKeyBytes)

    local source = Framework.MemoryStream()
    source:Write("\0\0\0\8")
    source.Position = 0
    local header, headerError = helper:DeserializePacketHeader(source)
    assert(header.PacketLength == 8 and headerError == nil)
    local body = Framework.MemoryStream()
    body:Write("\0\1\0\2\255\254hi")
    body.Position = 0
    local packet, packetError = helper:DeserializePacket(header, body)
    assert(packetError == nil and packet.Id == Brem.ProtoPacket.EventId)
    local heard
    helper.OnReceiveMessage = function(cli, svr, id, data) heard = cli .. "/" .. svr .. "/" .. id .. " " .. data end
    helper:Handle(nil, packet)
    local out = Framework.MemoryStream()
    assert(helper:Serialize(packet, out))
    local short = Framework.MemoryStream()
    short:Write("\0\1")
    short.Position = 0
    local none, shortError = helper:DeserializePacket(nil, short)
    return heard .. " " .. #out:ToArray() .. " " .. tostring(none) .. " " .. shortError)lua"),
            "1/2/-2 hi 12 nil DeserializePacket error");
}

}  // namespace
}  // namespace brem_test
