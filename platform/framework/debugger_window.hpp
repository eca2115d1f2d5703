#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/engine/vector2.hpp"

namespace framework {

// One element of a debugger page as it was last drawn.
struct DebuggerElement {
  enum class Kind { Label, ScrollView, HorizontalBox, Button };

  Kind kind = Kind::Label;
  std::string text;                 // label and button
  std::string style;                // horizontal box
  float height = 0.0f;              // button
  engine::Vector2 scroll_position;  // scroll view
  std::vector<DebuggerElement> children;
};

// The drawing calls of a page, made each time the debugger draws it; what
// they draw is kept as a tree of elements, and a button answers true in the
// draw that follows its press.
class DebuggerDraw {
 public:
  void Label(std::string text);
  // Returns the scroll offset the page keeps for the next draw.
  engine::Vector2 BeginScrollView(engine::Vector2 position);
  void EndScrollView() { End(DebuggerElement::Kind::ScrollView); }
  void BeginHorizontal(std::string style);
  void EndHorizontal() { End(DebuggerElement::Kind::HorizontalBox); }
  bool Button(std::string text, float height);

 private:
  friend class DebuggerComponent;
  explicit DebuggerDraw(std::optional<std::size_t> pressed_button) : pressed_button_(pressed_button) {}
  DebuggerElement& Add(DebuggerElement element);
  // Throws std::logic_error unless the innermost open group is of KIND.
  void End(DebuggerElement::Kind kind);
  // The drawn tree; throws std::logic_error when a group was left open.
  std::vector<DebuggerElement> Finish();

  std::vector<DebuggerElement> roots_;
  // The open groups, innermost last.
  std::vector<DebuggerElement*> open_;
  std::size_t next_button_ = 0;
  std::optional<std::size_t> pressed_button_;
};

// A page of the in-game debugger.
class DebuggerWindow {
 public:
  virtual ~DebuggerWindow() = default;
  // When the page is registered, and when the debugger shuts down.
  virtual void Initialize() {}
  virtual void Shutdown() {}
  virtual void OnDraw(DebuggerDraw& draw) = 0;
};

}  // namespace framework
