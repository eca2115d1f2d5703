#pragma once

#include <typeindex>

#include "platform/framework/reference_pool.hpp"

namespace framework {

// Base of every record that travels on the event pool, the framework's and
// the program's alike. Records come from the reference pool and go back to it
// after delivery.
class GameEventArgs : public Reference {
 public:
  // The id the event pool dispatches on: EventIdOf<the record's type>().
  virtual int Id() const = 0;
};

// The event id of a record type: taken once per process and type, unique
// among all types that ask. It derives from the type's name, so it is neither
// small nor sequential and does not collide with ids that scripts pick by hand
// for their own events; scripts still read it from the record class, never
// hard-code it.
int EventIdOf(std::type_index type);

template <class T>
int EventIdOf() {
  static const int id = EventIdOf(typeid(T));
  return id;
}

}  // namespace framework
