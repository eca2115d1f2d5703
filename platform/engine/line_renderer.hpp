#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/color.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/material.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

// A polyline drawn through its positions, from the start width and colour to
// the end ones. Positions are world points, or points in the object's own
// space while UseWorldSpace is off.
class LineRenderer : public Cloneable<LineRenderer> {
 public:
  // The most positions a line keeps: a script's count is allocated at once.
  static constexpr int kMaxPositions = 100'000;

  LineRenderer() = default;
  LineRenderer(const LineRenderer& other) = default;
  std::string_view TypeName() const noexcept override { return "LineRenderer"; }

  int PositionCount() const noexcept { return static_cast<int>(positions_.size()); }
  // Negative counts as 0; new positions are the origin, a shorter count drops
  // the last ones. Throws std::invalid_argument over kMaxPositions.
  void SetPositionCount(int count);
  // False (nothing written) for an index outside 0..count-1.
  bool SetPosition(int index, Vector3 position);
  // Throws std::out_of_range outside 0..count-1.
  Vector3 GetPosition(int index) const;
  // Sets the count to the list's size and every position; throws
  // std::invalid_argument over kMaxPositions.
  void SetPositions(std::vector<Vector3> positions);
  const std::vector<Vector3>& GetPositions() const noexcept { return positions_; }
  // The position in world space, whichever space it is kept in; throws
  // std::out_of_range outside 0..count-1.
  Vector3 GetWorldPosition(int index) const;

  bool UseWorldSpace() const noexcept { return use_world_space_; }
  void SetUseWorldSpace(bool world) noexcept { use_world_space_ = world; }
  float StartWidth() const noexcept { return start_width_; }
  void SetStartWidth(float width) noexcept { start_width_ = width; }
  float EndWidth() const noexcept { return end_width_; }
  void SetEndWidth(float width) noexcept { end_width_ = width; }
  float WidthMultiplier() const noexcept { return width_multiplier_; }
  void SetWidthMultiplier(float multiplier) noexcept { width_multiplier_ = multiplier; }
  Color StartColor() const noexcept { return start_color_; }
  void SetStartColor(Color color) noexcept { start_color_ = color; }
  Color EndColor() const noexcept { return end_color_; }
  void SetEndColor(Color color) noexcept { end_color_ = color; }
  // Shared: every line of the material changes with it.
  const std::shared_ptr<Material>& SharedMaterial() const noexcept { return material_; }
  void SetSharedMaterial(std::shared_ptr<Material> material) { material_ = std::move(material); }
  int SortingOrder() const noexcept { return sorting_order_; }
  void SetSortingOrder(int order) noexcept { sorting_order_ = order; }

 private:
  std::vector<Vector3> positions_;
  bool use_world_space_ = true;
  float start_width_ = 1.0f;
  float end_width_ = 1.0f;
  float width_multiplier_ = 1.0f;
  Color start_color_ = Color::White();
  Color end_color_ = Color::White();
  std::shared_ptr<Material> material_;
  int sorting_order_ = 0;
};

}  // namespace engine
