#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

// The 32 render layers and their names. Names are scene data: a host sets
// them from its project file; the defaults name 0 "Default", 1
// "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI" and 8 "Hide", the
// others are unnamed. Main thread only.
class Layers {
 public:
  static constexpr int kCount = 32;

  // The empty text for an unnamed layer; throws std::out_of_range outside
  // 0..31.
  static std::string LayerToName(int layer);
  // -1 for an unknown name.
  static int NameToLayer(std::string_view name) noexcept;
  // Bit mask of the named layers; unknown names add nothing.
  static std::uint32_t GetMask(std::initializer_list<std::string_view> names) noexcept;
  // Throws std::out_of_range outside 0..31.
  static void SetLayerName(int layer, std::string name);
  static void ResetToDefaults();
};

}  // namespace engine
