/*
 * Maps layer numbers to names through one process-wide table that starts with the defaults and can
 * be renamed or reset. Access by number throws when out of range, while a search by name answers
 * -1, which GetMask uses to skip that name.
 */
#include "platform/engine/layers.hpp"

#include <array>
#include <stdexcept>

namespace engine {

namespace {

std::array<std::string, Layers::kCount> DefaultNames() {
  std::array<std::string, Layers::kCount> names;
  names[0] = "Default";
  names[1] = "TransparentFX";
  names[2] = "Ignore Raycast";
  names[4] = "Water";
  names[5] = "UI";
  names[8] = "Hide";
  return names;
}

// Built on first use and returned by reference, so the setters write straight into the shared
// table.
std::array<std::string, Layers::kCount>& Names() {
  static std::array<std::string, Layers::kCount> names = DefaultNames();
  return names;
}

void CheckLayer(int layer) {
  if (layer < 0 || layer >= Layers::kCount) {
    throw std::out_of_range("layer " + std::to_string(layer) + " is outside 0..31");
  }
}

}  // namespace

std::string Layers::LayerToName(int layer) {
  CheckLayer(layer);
  return Names()[static_cast<std::size_t>(layer)];
}

int Layers::NameToLayer(std::string_view name) noexcept {
  // Unnamed layers hold empty text, so without this test an empty name would match the first of
  // them, layer 3 by default.
  if (name.empty()) {
    return -1;
  }
  const auto& names = Names();
  // When two layers share a name, the lower number wins.
  for (int i = 0; i < kCount; ++i) {
    if (names[static_cast<std::size_t>(i)] == name) {
      return i;
    }
  }
  return -1;
}

// "Default" and "UI" give bits 0 and 5, so 1 | 32 = 33. A repeated name changes nothing.
std::uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) noexcept {
  std::uint32_t mask = 0;
  for (std::string_view name : names) {
    if (int layer = NameToLayer(name); layer >= 0) {
      mask |= 1U << static_cast<unsigned>(layer);
    }
  }
  return mask;
}

void Layers::SetLayerName(int layer, std::string name) {
  CheckLayer(layer);
  Names()[static_cast<std::size_t>(layer)] = std::move(name);
}

void Layers::ResetToDefaults() {
  Names() = DefaultNames();
}

}  // namespace engine
