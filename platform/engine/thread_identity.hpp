#pragma once

namespace engine {

// An identity of the calling thread that costs no library call (unlike
// std::this_thread::get_id): the address of a thread-local. Like a thread id,
// it may be reused once its thread has ended.
inline const void* ThisThread() noexcept {
  static thread_local const char tag = 0;
  return &tag;
}

}  // namespace engine
