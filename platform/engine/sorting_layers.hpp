#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The named sorting layers, back to front. A canvas on a later layer draws
// over, and is hit before, every canvas on an earlier one, whatever their
// sorting orders. "Default" and "UIOverlay" always exist.
class SortingLayers {
 public:
  static constexpr std::string_view kDefault = "Default";
  static constexpr std::string_view kUIOverlay = "UIOverlay";

  // The layers in drawing order; ["Default", "UIOverlay"] until configured.
  static const std::vector<std::string>& Names();
  // Sets the order from a project's list: "Default" is put first and
  // "UIOverlay" last when the list leaves them out. Throws
  // std::invalid_argument for an empty or repeated name (the order is kept).
  static void Configure(const std::vector<std::string>& names);
  // The position of a layer in the drawing order; a name that is no layer
  // counts as "Default".
  static int Position(std::string_view name);
};

}  // namespace engine
