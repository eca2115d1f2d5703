// "pb.conv": the integer and bit-pattern conversions of the wire kinds.

#include "platform/lua_pb/module.hpp"
#include "platform/lua_pb/wire.hpp"

namespace lua_pb {

namespace {

std::uint64_t Arg(lua_State* L) { return CheckInt64(L, 1, "conv"); }

// An int32 travels as its sign-extended 64-bit varint.
int EncodeInt32(lua_State* L) {
  // The first cast drops the upper 32 bits and the second restores the sign, so 0xFFFFFFFF gives
  // -1.
  lua_pushinteger(L, static_cast<std::int32_t>(static_cast<std::uint32_t>(Arg(L))));
  return 1;
}
int EncodeUint32(lua_State* L) {
  // The unsigned result fits a 64-bit Lua integer, so -1 gives 4294967295.
  lua_pushinteger(L, static_cast<lua_Integer>(static_cast<std::uint32_t>(Arg(L))));
  return 1;
}
int EncodeSint32(lua_State* L) {
  // ZigZag keeps small magnitudes small: 0, -1, 1, -2 become 0, 1, 2, 3.
  lua_pushinteger(L, static_cast<lua_Integer>(wire::ZigZag32(static_cast<std::int32_t>(Arg(L)))));
  return 1;
}
int DecodeSint32(lua_State* L) {
  lua_pushinteger(L, wire::UnZigZag32(static_cast<std::uint32_t>(Arg(L))));
  return 1;
}
int EncodeSint64(lua_State* L) {
  // Results with the top bit set appear as negative Lua integers, since Lua has no unsigned type;
  // the bits are unchanged.
  lua_pushinteger(L, static_cast<lua_Integer>(wire::ZigZag(static_cast<std::int64_t>(Arg(L)))));
  return 1;
}
int DecodeSint64(lua_State* L) {
  lua_pushinteger(L, wire::UnZigZag(Arg(L)));
  return 1;
}
int EncodeFloat(lua_State* L) {
  // Narrowing to float comes first and may round; 1.0 gives 0x3F800000.
  lua_pushinteger(L, static_cast<lua_Integer>(wire::FloatBits(static_cast<float>(luaL_checknumber(L, 1)))));
  return 1;
}
int DecodeFloat(lua_State* L) {
  // Only the low 32 bits count, so a sign-extended pattern decodes to the same float.
  lua_pushnumber(L, wire::BitsFloat(static_cast<std::uint32_t>(Arg(L))));
  return 1;
}
int EncodeDouble(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(wire::DoubleBits(static_cast<double>(luaL_checknumber(L, 1)))));
  return 1;
}
int DecodeDouble(lua_State* L) {
  lua_pushnumber(L, wire::BitsDouble(Arg(L)));
  return 1;
}

}  // namespace

int OpenConv(lua_State* L) {
  // The int32 and uint32 conversions serve both directions, because truncating an already
  // converted value changes nothing.
  const luaL_Reg functions[] = {
      {"encode_int32", EncodeInt32},   {"decode_int32", EncodeInt32},   {"encode_uint32", EncodeUint32},
      {"decode_uint32", EncodeUint32}, {"encode_sint32", EncodeSint32}, {"decode_sint32", DecodeSint32},
      {"encode_sint64", EncodeSint64}, {"decode_sint64", DecodeSint64}, {"encode_float", EncodeFloat},
      {"decode_float", DecodeFloat},   {"encode_double", EncodeDouble}, {"decode_double", DecodeDouble},
      {nullptr, nullptr}};
  luaL_newlib(L, functions);
  return 1;
}

}  // namespace lua_pb
