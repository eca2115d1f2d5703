/*
 * Keeps one shared list of layer names in which a name's index is its place in the drawing order.
 * Configure builds and completes a new list on the side, then replaces the shared one that Names
 * and Position read. The reference from Names therefore shows a later Configure, which can
 * invalidate iterators into the list.
 */
#include "platform/engine/sorting_layers.hpp"

#include <algorithm>
#include <stdexcept>

namespace engine {

namespace {

std::vector<std::string>& Layers() {
  static std::vector<std::string> names{std::string(SortingLayers::kDefault),
                                        std::string(SortingLayers::kUIOverlay)};
  return names;
}

bool Has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

const std::vector<std::string>& SortingLayers::Names() {
  return Layers();
}

void SortingLayers::Configure(const std::vector<std::string>& names) {
  std::vector<std::string> ordered;
  for (const std::string& name : names) {
    if (name.empty()) {
      throw std::invalid_argument("a sorting layer needs a name");
    }
    if (Has(ordered, name)) {
      throw std::invalid_argument("sorting layer \"" + name + "\" is named twice");
    }
    ordered.push_back(name);
  }
  if (!Has(ordered, kDefault)) {
    ordered.insert(ordered.begin(), std::string(kDefault));
  }
  if (!Has(ordered, kUIOverlay)) {
    ordered.emplace_back(kUIOverlay);
  }
  // Reached once each name has passed, so a throw above leaves the shared list untouched.
  Layers() = std::move(ordered);
}

int SortingLayers::Position(std::string_view name) {
  const auto& names = Layers();
  auto found = std::find(names.begin(), names.end(), name);
  if (found == names.end()) {
    // Configure keeps "Default" in the list, so this search succeeds: in ["Back", "Default",
    // "UIOverlay"] an unknown name gives 1.
    found = std::find(names.begin(), names.end(), kDefault);
  }
  return static_cast<int>(found - names.begin());
}

}  // namespace engine
