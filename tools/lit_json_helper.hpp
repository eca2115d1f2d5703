#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>

#include "platform/framework/json_helper.hpp"
#include "platform/scripting/type_info.hpp"

namespace Brem {

// Raised for the slot that this helper does not provide.
class NotSupportedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// Raised for JSON text that does not parse or does not fit the record.
class JsonError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The framework's pluggable JSON reader and writer. Records are types
// registered with the script binding: their properties and fields, found by
// exact name, are what is read and written, in declaration order. Members are
// booleans, integers, numbers and text; a JSON null leaves a member as it is,
// JSON members without a property are skipped. Text is written with every
// non-ASCII character escaped (\uXXXX).
class LitJsonHelper {
 public:
  // The framework's JSON slot filled with this helper.
  class FrameworkSlot;

  // Slot 1: the JSON text of a registered record.
  template <class T>
  static std::string ToJson(const T& obj) {
    return ToJson(RecordType(typeid(T)), &obj);
  }
  static std::string ToJson(const scripting::TypeInfo& type, const void* obj);

  // Slot 2: a record of type T read from JSON; raises JsonError with the
  // parser's message on a syntax error.
  template <class T>
  static T ToObject(std::string_view json) {
    T record{};
    Fill(RecordType(typeid(T)), &record, json);
    return record;
  }
  static void Fill(const scripting::TypeInfo& type, void* obj, std::string_view json);

  // Slot 3: always raises NotSupportedError.
  [[noreturn]] static void ToObject(const scripting::TypeInfo* objectType, std::string_view json);

 private:
  static const scripting::TypeInfo& RecordType(std::type_index type);
};

class LitJsonHelper::FrameworkSlot final : public framework::JsonHelper {
 public:
  std::string ToJson(std::type_index type, const void* object) const override {
    return LitJsonHelper::ToJson(RecordType(type), object);
  }
  void FillFromJson(std::type_index type, void* object, std::string_view json) const override {
    LitJsonHelper::Fill(RecordType(type), object, json);
  }
};

}  // namespace Brem
