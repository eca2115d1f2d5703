#pragma once

#include <string>
#include <string_view>
#include <typeindex>

namespace framework {

// The framework's pluggable JSON conversion of records (the Base component's
// slot, which the host fills): a record is known by its native type, and the
// helper decides which of its members are written and read.
class JsonHelper {
 public:
  virtual ~JsonHelper() = default;
  // The JSON text of the record at OBJECT, of type TYPE.
  virtual std::string ToJson(std::type_index type, const void* object) const = 0;
  // Sets the members of the record at OBJECT that JSON names; raises for
  // text that is not JSON or does not fit the record.
  virtual void FillFromJson(std::type_index type, void* object, std::string_view json) const = 0;

  template <class T>
  std::string ToJson(const T& object) const {
    return ToJson(typeid(T), &object);
  }
  template <class T>
  T ToObject(std::string_view json) const {
    T record{};
    FillFromJson(typeid(T), &record, json);
    return record;
  }
};

}  // namespace framework
