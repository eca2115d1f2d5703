/*
 * Stores a line's points, checks counts and indices, and converts points to world space on
 * request. Both ways of changing the count pass through the same limit, which also keeps the count
 * within an int.
 */
#include "platform/engine/line_renderer.hpp"

#include <stdexcept>
#include <string>

#include "platform/engine/transform.hpp"

namespace engine {

namespace {

void RequireCount(std::size_t count) {
  if (count > static_cast<std::size_t>(LineRenderer::kMaxPositions)) {
    throw std::invalid_argument("a line renderer holds at most " + std::to_string(LineRenderer::kMaxPositions) +
                                " positions, not " + std::to_string(count));
  }
}

}  // namespace

void LineRenderer::SetPositionCount(int count) {
  // Clamped before the cast, since -1 as an unsigned size would become a huge count.
  std::size_t size = count > 0 ? static_cast<std::size_t>(count) : 0;
  // Checked before resizing, so a refused count leaves the current positions as they were.
  RequireCount(size);
  positions_.resize(size);
}

void LineRenderer::SetPositions(std::vector<Vector3> positions) {
  RequireCount(positions.size());
  positions_ = std::move(positions);
}

bool LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= PositionCount()) {
    return false;
  }
  positions_[static_cast<std::size_t>(index)] = position;
  return true;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= PositionCount()) {
    throw std::out_of_range("line position index outside the position count");
  }
  return positions_[static_cast<std::size_t>(index)];
}

Vector3 LineRenderer::GetWorldPosition(int index) const {
  // GetPosition does the index check, so a bad index throws in either space.
  Vector3 position = GetPosition(index);
  return use_world_space_ ? position : GetTransform().TransformPoint(position);
}

}  // namespace engine
