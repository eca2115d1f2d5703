// Engine.Color and Engine.Rect: copied values.

#include "platform/engine/color.hpp"
#include "platform/engine/rect.hpp"
#include "platform/exports/groups.hpp"
#include "platform/exports/support.hpp"
#include "platform/scripting/class_builder.hpp"

namespace exports {

namespace {

using engine::Color;
using engine::Rect;
using engine::Vector2;
using engine::Vector3;

// The whole binding is one chained expression on a temporary builder that lasts until the closing
// semicolon, so a new member has to be added inside the chain. Member pointers are used where a
// Color member fits as it stands; lambdas fix the exact signature for constructors, operators and
// the indexer.
void RegisterColor() {
  using scripting::Op;
  // The constructor default fills the last parameter, so a script passing 0.2, 0.4, 0.6 gets an
  // alpha of 1. The index goes to Color's own operator[] with no range check here, and the setter
  // takes a non-const reference so that the write reaches the color it was called on. Mul has
  // three overloads because a scalar may stand on either side, while Div accepts a scalar on the
  // right only.
  scripting::Class<Color>("Engine.Color", scripting::kValueType)
      .Constructor([] { return Color(); })
      .Constructor([](float r, float g, float b, float a) { return Color(r, g, b, a); },
                   scripting::Defaults(1.0f))
      .Field("r", &Color::r)
      .Field("g", &Color::g)
      .Field("b", &Color::b)
      .Field("a", &Color::a)
      .Property("grayscale", &Color::Grayscale)
      .Property("maxColorComponent", &Color::MaxColorComponent)
      .Method("ToString", [](const Color& c) { return ToText(c); })
      .Indexer([](const Color& c, int index) { return c[index]; },
               [](Color& c, int index, float value) { c[index] = value; })
      .Operator(Op::Add, [](Color x, Color y) { return x + y; })
      .Operator(Op::Sub, [](Color x, Color y) { return x - y; })
      .Operator(Op::Mul, [](Color x, Color y) { return x * y; })
      .Operator(Op::Mul, [](Color x, float s) { return x * s; })
      .Operator(Op::Mul, [](float s, Color x) { return s * x; })
      .Operator(Op::Div, [](Color x, float s) { return x / s; })
      .StaticProperty("red", &Color::Red)
      .StaticProperty("green", &Color::Green)
      .StaticProperty("blue", &Color::Blue)
      .StaticProperty("white", &Color::White)
      .StaticProperty("black", &Color::Black)
      .StaticProperty("yellow", &Color::Yellow)
      .StaticProperty("cyan", &Color::Cyan)
      .StaticProperty("magenta", &Color::Magenta)
      .StaticProperty("gray", &Color::Gray)
      .StaticProperty("grey", &Color::Grey)
      .StaticProperty("clear", &Color::Clear)
      .Static("Lerp", &Color::Lerp)
      .Static("LerpUnclamped", &Color::LerpUnclamped)
      // Hue, saturation and value come back as three results.
      .Static("RGBToHSV", &Color::RGBToHSV)
      .Static("HSVToRGB", &Color::HSVToRGB, scripting::Defaults(true));
}

// Plain fields are bound directly, while edges, corners, center and size go through getter and
// setter pairs, so a script's write to them runs Rect's own logic.
void RegisterRect() {
  // Contains is registered once per point type, and each typed lambda settles which C++ call is
  // made. Leaving out the last argument passes false for allow_inverse.
  scripting::Class<Rect>("Engine.Rect", scripting::kValueType)
      .Constructor([] { return Rect(); })
      .Constructor([](float x, float y, float width, float height) { return Rect(x, y, width, height); })
      .Constructor([](Vector2 position, Vector2 size) { return Rect(position, size); })
      .Field("x", &Rect::x)
      .Field("y", &Rect::y)
      .Field("width", &Rect::width)
      .Field("height", &Rect::height)
      .Property("xMin", &Rect::XMin, &Rect::SetXMin)
      .Property("yMin", &Rect::YMin, &Rect::SetYMin)
      .Property("xMax", &Rect::XMax, &Rect::SetXMax)
      .Property("yMax", &Rect::YMax, &Rect::SetYMax)
      .Property("min", &Rect::Min, &Rect::SetMin)
      .Property("max", &Rect::Max, &Rect::SetMax)
      .Property("position", &Rect::Position, &Rect::SetPosition)
      .Property("center", &Rect::Center, &Rect::SetCenter)
      .Property("size", &Rect::Size, &Rect::SetSize)
      .Method(
          "Contains",
          [](const Rect& r, Vector2 point, bool allow_inverse) { return r.Contains(point, allow_inverse); },
          scripting::Defaults(false))
      .Method(
          "Contains",
          [](const Rect& r, Vector3 point, bool allow_inverse) { return r.Contains(point, allow_inverse); },
          scripting::Defaults(false))
      .Method("Overlaps", &Rect::Overlaps, scripting::Defaults(false))
      .Method("ToString", [](const Rect& r) { return ToText(r); })
      .StaticProperty("zero", &Rect::Zero)
      .Static("MinMaxRect", &Rect::MinMaxRect);
}

}  // namespace

// The one function here visible outside the unnamed namespace. Neither binding mentions the
// other's type in its signatures.
void RegisterColorAndRect() {
  RegisterColor();
  RegisterRect();
}

}  // namespace exports
