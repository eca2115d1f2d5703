/*
 * Gives each object, copies included, its own id from an atomic counter that starts at 1.
 */
#include "platform/engine/object.hpp"

#include <atomic>

namespace engine {

namespace {
std::atomic<ObjectId> next_id{1};
}  // namespace

Object::Object(std::string name)
    : id_(next_id.fetch_add(1, std::memory_order_relaxed)), name_(std::move(name)) {}

// The destroyed flag is not copied, so a clone of a destroyed object starts alive.
Object::Object(const Object& other)
    : enable_shared_from_this(other),
      id_(next_id.fetch_add(1, std::memory_order_relaxed)),
      name_(other.name_) {}

Object::~Object() = default;

}  // namespace engine
