/*
 * Turns serialized protobuf file descriptors into types that can be looked up by name and number,
 * with libprotobuf's descriptor pool doing the validation. Load and Without leave their schema
 * untouched: they copy its file bytes and hidden names into a new one, and Build makes all types
 * of that one afresh. Build first creates every type and then fills in the messages, so that
 * fields can point at any type. Files whose imports have not arrived stay among the stored bytes
 * and are tried again at the next load.
 */
#include "platform/lua_pb/schema.hpp"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/stubs/logging.h>

#include <algorithm>
#include <utility>

#include "platform/lua_pb/wire.hpp"

namespace lua_pb {

namespace gp = google::protobuf;

// by_name holds positions in fields for a message and in values for an enum, so the kind is
// checked before the position is used.
const Field* Type::FieldByName(std::string_view field_name) const noexcept {
  auto found = by_name.find(field_name);
  return found == by_name.end() || kind == TypeKind::Enum ? nullptr : &fields[found->second];
}

const Field* Type::SparseFieldByNumber(std::int32_t number) const noexcept {
  auto found = by_number.find(number);
  return found == by_number.end() ? nullptr : &fields[found->second];
}

const EnumValue* Type::ValueByName(std::string_view value_name) const noexcept {
  auto found = by_name.find(value_name);
  return found == by_name.end() || kind != TypeKind::Enum ? nullptr : &values[found->second];
}

// When several names share a number this finds the first declared, because Index does not
// overwrite an entry.
const EnumValue* Type::ValueByNumber(std::int32_t number) const noexcept {
  auto found = by_number.find(number);
  return found == by_number.end() || kind != TypeKind::Enum ? nullptr : &values[found->second];
}

namespace {

// Keeps the first error, in the form "file: element: message", and drops those that follow.
class Collector : public gp::DescriptorPool::ErrorCollector {
 public:
  void AddError(const std::string& filename, const std::string& element_name, const gp::Message*,
                ErrorLocation, const std::string& message) override {
    if (text.empty()) {
      text = filename + ": " + (element_name.empty() ? "" : element_name + ": ") + message;
    }
  }
  std::string text;
};

// Type::name starts with a dot but the keys of types_ and hidden_ do not, so ".pkg.Msg" and
// "pkg.Msg" must meet as "pkg.Msg".
std::string_view WithoutDot(std::string_view name) {
  return !name.empty() && name.front() == '.' ? name.substr(1) : name;
}

void Index(Type& type) {
  if (type.kind == TypeKind::Enum) {
    for (std::size_t i = 0; i < type.values.size(); ++i) {
      type.by_name.emplace(type.values[i].name, i);
      type.by_number.emplace(type.values[i].number, i);  // keeps the first alias
    }
    return;
  }
  // Sorting comes before the maps are filled because they store positions. The number order is
  // also what pb.pack and pb.unpack go by.
  std::sort(type.fields.begin(), type.fields.end(),
            [](const Field& a, const Field& b) { return a.number < b.number; });
  std::int32_t largest = type.fields.empty() ? 0 : type.fields.back().number;
  // The direct table is built when it stays small or well filled. With a largest number of 300,
  // 100 fields get one (300 < 400) and 10 fields do not (300 >= 40).
  if (largest < 256 || static_cast<std::size_t>(largest) < 4 * type.fields.size()) {
    type.dense.assign(static_cast<std::size_t>(largest) + 1, 0);
  }
  for (std::size_t i = 0; i < type.fields.size(); ++i) {
    type.by_name.emplace(type.fields[i].name, i);
    type.by_number.emplace(type.fields[i].number, i);
    if (!type.dense.empty()) {
      // Positions are stored plus one, so 0 means that no field has the number.
      type.dense[static_cast<std::size_t>(type.fields[i].number)] = static_cast<std::int32_t>(i + 1);
    }
  }
}

// has_default tells whether a default was declared, but the value is filled in either way:
// libprotobuf gives zero, an empty string or the first enum value otherwise.
void SetDefault(Field& field, const gp::FieldDescriptor& descriptor) {
  field.has_default = descriptor.has_default_value();
  switch (descriptor.cpp_type()) {
    case gp::FieldDescriptor::CPPTYPE_INT32: field.default_integer = descriptor.default_value_int32(); break;
    case gp::FieldDescriptor::CPPTYPE_INT64: field.default_integer = descriptor.default_value_int64(); break;
    case gp::FieldDescriptor::CPPTYPE_UINT32: field.default_integer = descriptor.default_value_uint32(); break;
    case gp::FieldDescriptor::CPPTYPE_UINT64:
      // The cast keeps the bits: 2^64-1 is stored as -1.
      field.default_integer = static_cast<std::int64_t>(descriptor.default_value_uint64());
      break;
    case gp::FieldDescriptor::CPPTYPE_DOUBLE: field.default_number = descriptor.default_value_double(); break;
    case gp::FieldDescriptor::CPPTYPE_FLOAT: field.default_number = descriptor.default_value_float(); break;
    case gp::FieldDescriptor::CPPTYPE_BOOL: field.default_integer = descriptor.default_value_bool() ? 1 : 0; break;
    case gp::FieldDescriptor::CPPTYPE_STRING: field.default_text = descriptor.default_value_string(); break;
    case gp::FieldDescriptor::CPPTYPE_ENUM:
      if (const gp::EnumValueDescriptor* value = descriptor.default_value_enum()) {
        field.default_integer = value->number();
        field.default_text = value->name();
      }
      break;
    case gp::FieldDescriptor::CPPTYPE_MESSAGE: break;
  }
}

template <class Visit>
void ForEachMessage(const gp::Descriptor& message, Visit& visit) {
  visit(message);
  for (int i = 0; i < message.nested_type_count(); ++i) {
    ForEachMessage(*message.nested_type(i), visit);
  }
}

// Visits every message (nested ones too) and every enum of FILE.
template <class OnMessage, class OnEnum>
void ForEachType(const gp::FileDescriptor& file, OnMessage on_message, OnEnum on_enum) {
  auto visit = [&](const gp::Descriptor& message) {
    on_message(message);
    for (int i = 0; i < message.enum_type_count(); ++i) {
      on_enum(*message.enum_type(i));
    }
  };
  for (int i = 0; i < file.message_type_count(); ++i) {
    ForEachMessage(*file.message_type(i), visit);
  }
  for (int i = 0; i < file.enum_type_count(); ++i) {
    on_enum(*file.enum_type(i));
  }
}

}  // namespace

struct Schema::Pool {
  gp::DescriptorPool pool;
};

Schema::Schema() = default;
Schema::~Schema() = default;

// A hidden type is reported as absent but stays in types_, since fields of other types may still
// point to it.
const Type* Schema::Find(std::string_view name) const noexcept {
  name = WithoutDot(name);
  auto found = types_.find(name);
  if (found == types_.end() || (!hidden_.empty() && hidden_.find(name) != hidden_.end())) {
    return nullptr;
  }
  return found->second.get();
}

bool Schema::Build(std::string& error) {
  gp::LogSilencer silence;  // see Load
  pool_ = std::make_unique<Pool>();
  types_.clear();
  ordered_.clear();
  name_count_ = 0;
  std::vector<gp::FileDescriptorProto> protos(files_.size());
  std::size_t index = 0;
  for (const auto& [name, bytes] : files_) {
    protos[index++].ParseFromString(bytes);  // checked when the file was loaded
  }
  // Files build once their imports have; the others wait for a later load
  // to bring what they import.
  std::vector<const gp::FileDescriptor*> built;
  std::vector<bool> done(protos.size(), false);
  // Repeats until a round builds nothing. If a file comes before the one it imports, round one
  // builds the import, round two the file, and round three ends the loop. A file with a missing
  // import is left out without an error.
  for (bool progress = true; progress;) {
    progress = false;
    for (std::size_t i = 0; i < protos.size(); ++i) {
      if (done[i]) {
        continue;
      }
      bool ready = std::all_of(protos[i].dependency().begin(), protos[i].dependency().end(),
                               [&](const std::string& dependency) {
                                 return pool_->pool.FindFileByName(dependency) != nullptr;
                               });
      if (!ready) {
        continue;
      }
      Collector collector;
      const gp::FileDescriptor* file = pool_->pool.BuildFileCollectingErrors(protos[i], &collector);
      // One invalid file fails the whole build.
      if (file == nullptr) {
        error = collector.text.empty() ? "invalid descriptor " + protos[i].name() : collector.text;
        return false;
      }
      done[i] = true;
      progress = true;
      built.push_back(file);
    }
  }

  // Creates the message without its fields: these may refer to types not yet created, or to the
  // message itself.
  auto add_message = [&](const gp::Descriptor& message) {
    auto type = std::make_unique<Type>();
    type->name = "." + message.full_name();
    type->basename = message.name();
    type->kind = message.options().map_entry() ? TypeKind::Map : TypeKind::Message;
    type->proto3 = message.file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3;
    types_.emplace(message.full_name(), std::move(type));
  };
  auto add_enum = [&](const gp::EnumDescriptor& enumeration) {
    auto type = std::make_unique<Type>();
    type->name = "." + enumeration.full_name();
    type->basename = enumeration.name();
    type->kind = TypeKind::Enum;
    type->proto3 = enumeration.file()->syntax() == gp::FileDescriptor::SYNTAX_PROTO3;
    for (int i = 0; i < enumeration.value_count(); ++i) {
      type->values.push_back({enumeration.value(i)->name(), enumeration.value(i)->number()});
    }
    Index(*type);
    types_.emplace(enumeration.full_name(), std::move(type));
  };
  for (const gp::FileDescriptor* file : built) {
    ForEachType(*file, add_message, add_enum);
  }
  auto fill_message = [&](const gp::Descriptor& message) {
    Type& type = *types_.find(message.full_name())->second;
    // libprotobuf places the synthetic oneofs of proto3 optional fields after the real ones, so
    // positions here equal the oneof->index() stored below.
    for (int i = 0; i < message.real_oneof_decl_count(); ++i) {
      type.oneofs.push_back(message.oneof_decl(i)->name());
    }
    for (int i = 0; i < message.field_count(); ++i) {
      const gp::FieldDescriptor& descriptor = *message.field(i);
      Field field;
      field.name = descriptor.name();
      field.number = descriptor.number();
      // Relies on FieldKind having the same numbers as libprotobuf's field types.
      field.kind = static_cast<FieldKind>(descriptor.type());
      field.repeated = descriptor.is_repeated();
      field.packed = descriptor.is_packed();
      field.required = descriptor.is_required();
      field.map = descriptor.is_map();
      field.has_presence = descriptor.has_presence();
      field.proto3_optional = descriptor.containing_oneof() != nullptr && descriptor.real_containing_oneof() == nullptr;
      if (const gp::OneofDescriptor* oneof = descriptor.real_containing_oneof()) {
        field.oneof = oneof->index();
      }
      if (descriptor.message_type() != nullptr) {
        // The entry exists: a file is built after its imports, and the first pass covered all
        // built files. The pointer stays valid because types_ holds each Type through a
        // unique_ptr.
        field.type = types_.find(descriptor.message_type()->full_name())->second.get();
      } else if (descriptor.enum_type() != nullptr) {
        field.type = types_.find(descriptor.enum_type()->full_name())->second.get();
      }
      SetDefault(field, descriptor);
      type.fields.push_back(std::move(field));
    }
    Index(type);
  };
  for (const gp::FileDescriptor* file : built) {
    ForEachType(*file, fill_message, [](const gp::EnumDescriptor&) {});
  }
  for (const auto& [name, type] : types_) {
    ordered_.push_back(type.get());
  }
  std::sort(ordered_.begin(), ordered_.end(), [](const Type* a, const Type* b) { return a->name < b->name; });
  name_count_ = 0;
  for (const auto& [name, type] : types_) {
    // Fields and enum values share one numbering from 1: two fields and three values take slots 1
    // to 5. PushName reads the Lua table of names at these indexes.
    for (Field& field : type->fields) {
      field.slot = ++name_count_;
    }
    for (EnumValue& value : type->values) {
      value.slot = ++name_count_;
    }
  }
  return true;
}

// Adds the files in DATA to a copy of this schema. On failure the result has a null schema, an
// error and the offset of the record that failed.
Schema::LoadResult Schema::Load(const unsigned char* data, std::size_t size) const {
  // Failures reach the script as pb.load's results; libprotobuf's own log
  // lines (invalid UTF-8 in names, ...) would only be noise on stderr.
  gp::LogSilencer silence;
  LoadResult result;
  auto schema = std::make_unique<Schema>();
  schema->files_ = files_;
  schema->hidden_ = hidden_;
  std::vector<std::string> loaded;
  const unsigned char* p = data;
  const unsigned char* end = data + size;
  while (p < end) {
    // Taken before the record is read, so that an error points at its start.
    result.offset = static_cast<std::size_t>(p - data);
    std::uint64_t tag = 0;
    if (!wire::ReadVarint(p, end, tag) || (tag >> 3) == 0) {
      result.error = "malformed descriptor set";
      return result;
    }
    // Field 1 of a FileDescriptorSet holds a file; other fields are skipped.
    if (tag != ((1u << 3) | wire::kLength)) {
      if (!wire::SkipValue(p, end, tag, wire::kMaxDepth)) {
        result.error = "malformed descriptor set";
        return result;
      }
      continue;
    }
    const unsigned char* begin = nullptr;
    std::size_t length = 0;
    gp::FileDescriptorProto file;
    // ParseFromArray takes an int, hence the upper limit on the length.
    if (!wire::ReadLength(p, end, begin, length) || length > 0x7FFFFFFF ||
        !file.ParseFromArray(begin, static_cast<int>(length))) {
      result.error = "malformed file descriptor";
      return result;
    }
    loaded.push_back(file.name());
    // A file loaded again under the same name replaces the earlier one.
    schema->files_[file.name()] = file.SerializeAsString();
  }
  // Build errors belong to no single record, so the offset is then the input's full size.
  result.offset = size;
  if (!schema->Build(result.error)) {
    return result;
  }
  // Loading a file again makes its hidden types visible. A file still waiting for imports is not
  // in the pool, so its names stay hidden.
  for (const std::string& name : loaded) {
    if (const gp::FileDescriptor* file = schema->pool_->pool.FindFileByName(name)) {
      ForEachType(
          *file, [&](const gp::Descriptor& message) { schema->hidden_.erase(message.full_name()); },
          [&](const gp::EnumDescriptor& enumeration) { schema->hidden_.erase(enumeration.full_name()); });
    }
  }
  result.schema = std::move(schema);
  return result;
}

// Hides the type instead of removing its file, which may define other types. The name is stored
// without the dot, as Find looks it up.
std::unique_ptr<Schema> Schema::Without(std::string_view name) const {
  auto schema = std::make_unique<Schema>();
  schema->files_ = files_;
  schema->hidden_ = hidden_;
  schema->hidden_.emplace(WithoutDot(name));
  std::string ignored;
  schema->Build(ignored);  // the same files built before
  return schema;
}

}  // namespace lua_pb
