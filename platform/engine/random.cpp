#include "platform/engine/random.hpp"

#include <chrono>
#include <random>

namespace engine {
namespace {

// splitmix64: spreads any seed, 0 included, over a full state.
std::uint64_t SplitMix(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

std::uint64_t MachineSeed() {
  std::uint64_t seed =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (std::uint64_t{device()} << 32) | device();
  } catch (const std::exception&) {
    // No entropy device: the clock alone still differs from run to run.
  }
  return seed;
}

}  // namespace

Random::Random() {
  InitState(MachineSeed());
}

Random& Random::Default() {
  static Random source;
  return source;
}

void Random::InitState(std::uint64_t seed) noexcept {
  std::uint64_t a = SplitMix(seed);
  std::uint64_t b = SplitMix(seed);
  state_[0] = static_cast<std::uint32_t>(a);
  state_[1] = static_cast<std::uint32_t>(a >> 32);
  state_[2] = static_cast<std::uint32_t>(b);
  state_[3] = static_cast<std::uint32_t>(b >> 32);
  // The all-zero state is the one state the generator never leaves.
  if ((state_[0] | state_[1] | state_[2] | state_[3]) == 0) {
    state_[0] = 1;
  }
}

}  // namespace engine
