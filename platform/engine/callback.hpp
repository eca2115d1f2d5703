#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

namespace engine {

// A callable with an identity. Two callbacks are equal when they have the same
// identity, so a handler can be unsubscribed with a second callback made from
// the same source (the script binding gives the same Lua function the same
// identity each time it is handed over).
template <class Signature>
class Callback;

template <class R, class... Args>
class Callback<R(Args...)> {
 public:
  using Function = std::function<R(Args...)>;

  Callback() = default;
  Callback(std::nullptr_t) {}  // NOLINT(google-explicit-constructor)

  // A callback with an explicit identity: equal to every other callback made
  // with the same identity pointer.
  Callback(Function function, const void* identity)
      : function_(std::make_shared<const Function>(std::move(function))), identity_(identity) {}

  // A callback whose identity is its own: equal only to its copies.
  template <class F>
  requires std::is_invocable_r_v<R, F&, Args...>
  static Callback Make(F&& function) {
    Callback callback;
    callback.function_ = std::make_shared<const Function>(std::forward<F>(function));
    callback.identity_ = callback.function_.get();
    return callback;
  }

  R operator()(Args... args) const {
    if (!function_) {
      throw std::logic_error("call of an empty callback");
    }
    return (*function_)(std::forward<Args>(args)...);
  }

  explicit operator bool() const noexcept { return function_ != nullptr; }
  const void* Identity() const noexcept { return identity_; }

  friend bool operator==(const Callback& a, const Callback& b) noexcept { return a.identity_ == b.identity_; }
  friend bool operator==(const Callback& a, std::nullptr_t) noexcept { return !a; }

 private:
  std::shared_ptr<const Function> function_;
  const void* identity_ = nullptr;
};

}  // namespace engine
