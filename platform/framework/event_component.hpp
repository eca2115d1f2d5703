#pragma once

#include "platform/framework/event_pool.hpp"
#include "platform/framework/framework_component.hpp"

namespace framework {

// The event pool as a component: queued events are delivered in its update,
// once per frame. Fire is safe from any thread; the rest is main-thread work.
class EventComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "EventComponent"; }

  EventPool& Pool() noexcept { return pool_; }

  void Subscribe(int id, EventHandler handler) { pool_.Subscribe(id, std::move(handler)); }
  bool Unsubscribe(int id, const EventHandler& handler) { return pool_.Unsubscribe(id, handler); }
  bool Check(int id, const EventHandler& handler) const { return pool_.Check(id, handler); }
  std::size_t Count(int id) const { return pool_.Count(id); }
  std::size_t EventCount() const { return pool_.EventCount(); }
  void Fire(std::any sender, std::shared_ptr<GameEventArgs> e) {
    pool_.Fire(std::move(sender), std::move(e));
  }
  void FireNow(const std::any& sender, std::shared_ptr<GameEventArgs> e) {
    pool_.FireNow(sender, std::move(e));
  }

 protected:
  void Update() override { pool_.Update(); }
  void OnShutdown() override { pool_.Shutdown(); }

 private:
  EventPool pool_;
};

}  // namespace framework
