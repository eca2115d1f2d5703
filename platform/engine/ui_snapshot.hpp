#pragma once

#include <string>

namespace engine {

class World;

// An SVG picture of what the UI would draw now, for people to look at
// (docs/tools.md, "UI snapshot"): the screen's size, every graphic of every
// enabled canvas in drawing order, grouped by canvas; images and other
// graphics as rectangles in their colour (with their sprite's name), texts as
// text. Graphics on a layer their canvas's camera does not see, or on the
// "Hide" layer for screen canvases, are left out. Lays the canvases out
// first.
std::string UISnapshotSvg(const World& world);

}  // namespace engine
