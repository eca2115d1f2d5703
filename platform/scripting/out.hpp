#pragma once

namespace scripting {

// An output parameter: Lua callers leave it out of the arguments and receive
// its value after the result, in declaration order. (A non-const reference to
// a number, string or other non-class value is an output parameter too.)
template <class T>
class Out {
 public:
  explicit Out(T& value) : value_(&value) {}
  T& operator*() const noexcept { return *value_; }
  T* operator->() const noexcept { return value_; }
  Out& operator=(T value) {
    *value_ = std::move(value);
    return *this;
  }

 private:
  T* value_;
};

}  // namespace scripting
