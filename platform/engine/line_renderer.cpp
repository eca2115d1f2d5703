#include "platform/engine/line_renderer.hpp"

#include <stdexcept>

#include "platform/engine/transform.hpp"

namespace engine {

void LineRenderer::SetPositionCount(int count) {
  positions_.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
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
  Vector3 position = GetPosition(index);
  return use_world_space_ ? position : GetTransform().TransformPoint(position);
}

}  // namespace engine
