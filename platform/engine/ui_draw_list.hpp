#pragma once

#include <vector>

#include "platform/engine/rect.hpp"
#include "platform/engine/vector2.hpp"
#include "platform/engine/vector3.hpp"

namespace engine {

class Canvas;
class Graphic;
class World;

// One graphic the UI draws now, with its canvas and its screen box in
// top-left coordinates (x right, y down), as pictures and windows use them.
struct UIDrawItem {
  const Graphic* graphic = nullptr;
  const Canvas* canvas = nullptr;
  Rect box;
};

// Every graphic of every enabled canvas in drawing order (sorting layer,
// sorting order, then hierarchy). Graphics on a layer their canvas's camera
// does not see, or on the "Hide" layer for screen canvases, are left out.
// Lays the canvases out first. The pointers hold until the scene changes.
std::vector<UIDrawItem> CollectUIDrawList(const World& world);

// A point of the graphic's local space on the screen, in top-left
// coordinates of a screen screen_height pixels high.
Vector2 ScreenPointTopLeft(const Graphic& graphic, const Canvas& canvas, Vector3 local_point,
                           float screen_height);

}  // namespace engine
