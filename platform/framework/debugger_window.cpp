/*
 * Records a page's drawing calls as a tree of elements. A Begin call adds a group and makes it the
 * parent of what follows until its End call; Finish then hands the tree over. Buttons are numbered
 * in call order across all groups, which is how a press finds its button.
 */
#include "platform/framework/debugger_window.hpp"

#include <stdexcept>

namespace framework {

namespace {

DebuggerElement Element(DebuggerElement::Kind kind) {
  DebuggerElement element;
  element.kind = kind;
  return element;
}

}  // namespace

// The returned reference lasts only until the next element is added to the same siblings, which
// may move them.
DebuggerElement& DebuggerDraw::Add(DebuggerElement element) {
  std::vector<DebuggerElement>& siblings = open_.empty() ? roots_ : open_.back()->children;
  siblings.push_back(std::move(element));
  return siblings.back();
}

void DebuggerDraw::Label(std::string text) {
  DebuggerElement& label = Add(Element(DebuggerElement::Kind::Label));
  label.text = std::move(text);
}

engine::Vector2 DebuggerDraw::BeginScrollView(engine::Vector2 position) {
  // Only elements inside the innermost open group are added, so the pointers
  // to the open groups stay valid.
  DebuggerElement& view = Add(Element(DebuggerElement::Kind::ScrollView));
  view.scroll_position = position;
  open_.push_back(&view);
  return position;
}

void DebuggerDraw::BeginHorizontal(std::string style) {
  DebuggerElement& box = Add(Element(DebuggerElement::Kind::HorizontalBox));
  box.style = std::move(style);
  open_.push_back(&box);
}

bool DebuggerDraw::Button(std::string text, float height) {
  DebuggerElement& button = Add(Element(DebuggerElement::Kind::Button));
  button.text = std::move(text);
  button.height = height;
  // Every call uses up a number, pressed or not; with no pressed button the empty optional equals
  // none of them.
  return pressed_button_ == next_button_++;
}

void DebuggerDraw::End(DebuggerElement::Kind kind) {
  if (open_.empty() || open_.back()->kind != kind) {
    throw std::logic_error("a debugger page ended a group it did not begin");
  }
  open_.pop_back();
}

std::vector<DebuggerElement> DebuggerDraw::Finish() {
  if (!open_.empty()) {
    throw std::logic_error("a debugger page left a group open");
  }
  return std::move(roots_);
}

}  // namespace framework
