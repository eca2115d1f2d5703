#pragma once

#include <algorithm>
#include <vector>

#include "platform/engine/callback.hpp"

namespace engine {

// Listeners of a UI notification (a click, a value change), called in the
// order added. A listener added or removed during a call takes effect from the
// next call.
template <class... Args>
class UIEvent {
 public:
  using Listener = Callback<void(Args...)>;

  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  // Removes every listener equal to this one (same identity).
  void RemoveListener(const Listener& listener) { std::erase(listeners_, listener); }
  void RemoveAllListeners() noexcept { listeners_.clear(); }
  int ListenerCount() const noexcept { return static_cast<int>(listeners_.size()); }

  void Invoke(Args... args) const {
    std::vector<Listener> listeners = listeners_;
    for (const Listener& listener : listeners) {
      listener(args...);
    }
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace engine
