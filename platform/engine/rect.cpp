/*
 * Writes a rectangle's corner and size as stored, so an inverted one shows negative sizes.
 */
#include "platform/engine/rect.hpp"

#include <ostream>

namespace engine {

std::ostream& operator<<(std::ostream& out, Rect r) {
  return out << "(x:" << r.x << ", y:" << r.y << ", width:" << r.width << ", height:" << r.height << ')';
}

}  // namespace engine
