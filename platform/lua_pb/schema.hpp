#pragma once

// The type tables of one "pb" state: built by libprotobuf from descriptor
// sets (which it validates), then read by the codec without libprotobuf.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace lua_pb {

// Wire kinds of fields, numbered as descriptor.proto numbers them.
enum class FieldKind : std::uint8_t {
  Double = 1, Float, Int64, Uint64, Int32, Fixed64, Fixed32, Bool, String, Group, Message, Bytes,
  Uint32, Enum, Sfixed32, Sfixed64, Sint32, Sint64,
};

enum class TypeKind : std::uint8_t { Message, Enum, Map };

struct Type;

struct Field {
  std::string name;
  std::int32_t number = 0;
  int slot = 0;  // 1-based index of the name in the state's cache of Lua strings
  FieldKind kind = FieldKind::Int32;
  bool repeated = false;
  bool packed = false;
  bool required = false;
  bool map = false;            // a map field (repeated entries of a map type)
  bool has_presence = true;    // false: a proto3 implicit-presence scalar
  bool proto3_optional = false;
  bool has_default = false;    // a declared proto2 default
  const Type* type = nullptr;  // message, group, map entry or enum type
  int oneof = -1;              // index into the owner's oneofs
  // The declared or zero default; strings hold string/bytes defaults and
  // enum names, integers hold every integer kind, bools and enum numbers.
  std::int64_t default_integer = 0;
  double default_number = 0;
  std::string default_text;
};

struct EnumValue {
  std::string name;
  std::int32_t number;
  int slot = 0;  // as Field::slot
};

struct Type {
  std::string name;      // full name with the leading dot
  std::string basename;  // the last component
  TypeKind kind = TypeKind::Message;
  bool proto3 = false;
  std::vector<Field> fields;  // in field-number order
  std::vector<std::string> oneofs;
  std::vector<EnumValue> values;  // enums, declaration order
  // Mutable per state: a hook is set for this type's name.
  bool has_hook = false;
  bool has_encode_hook = false;

  const Field* FieldByName(std::string_view field_name) const noexcept;
  const Field* FieldByNumber(std::int32_t number) const noexcept {
    if (number >= 0 && static_cast<std::size_t>(number) < dense.size()) {
      std::int32_t index = dense[static_cast<std::size_t>(number)];
      return index == 0 ? nullptr : &fields[static_cast<std::size_t>(index - 1)];
    }
    return SparseFieldByNumber(number);
  }
  const Field* SparseFieldByNumber(std::int32_t number) const noexcept;
  const EnumValue* ValueByName(std::string_view value_name) const noexcept;
  const EnumValue* ValueByNumber(std::int32_t number) const noexcept;

  // Filled once the fields or values are final: views into their names.
  std::unordered_map<std::string_view, std::size_t> by_name;
  std::unordered_map<std::int32_t, std::size_t> by_number;  // enums: first declared
  std::vector<std::int32_t> dense;  // field number -> index + 1 for small numbers
};

class Schema {
 public:
  Schema();
  ~Schema();
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;

  // Adds the files of a serialized FileDescriptorSet, replacing loaded files
  // of the same names, into a fresh schema. On failure returns nothing,
  // with the offset reached and a message; this schema is left as it was.
  struct LoadResult {
    std::unique_ptr<Schema> schema;
    std::size_t offset = 0;
    std::string error;
  };
  LoadResult Load(const unsigned char* data, std::size_t size) const;
  // A copy without the type NAME (and its hooks' reach).
  std::unique_ptr<Schema> Without(std::string_view name) const;

  // Name with or without the leading dot; hidden and unknown names give null.
  const Type* Find(std::string_view name) const noexcept;
  // Every type, in the order of their names.
  const std::vector<const Type*>& Types() const noexcept { return ordered_; }
  // Fields and enum values of every type, hidden ones too: their slots
  // count 1..NameCount().
  int NameCount() const noexcept { return name_count_; }

 private:
  struct Pool;
  bool Build(std::string& error);

  std::map<std::string, std::string> files_;  // name -> serialized FileDescriptorProto
  std::set<std::string, std::less<>> hidden_;
  std::unique_ptr<Pool> pool_;
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
  };
  // Keys without the leading dot.
  std::unordered_map<std::string, std::unique_ptr<Type>, NameHash, std::equal_to<>> types_;
  std::vector<const Type*> ordered_;
  int name_count_ = 0;
};

}  // namespace lua_pb
