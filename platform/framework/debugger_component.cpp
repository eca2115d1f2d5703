/*
 * Keeps debugger pages by path and drives their drawing: a draw runs the page's OnDraw against a
 * fresh DebuggerDraw and stores the resulting tree. A click is a lookup in that stored tree
 * followed by a second draw, with the button identified by its position among the buttons. That
 * works only while FindButton and DebuggerDraw::Button count in the same order.
 */
#include "platform/framework/debugger_component.hpp"

#include <stdexcept>
#include <utility>

namespace framework {

namespace {

// The position of the first button with TEXT among the buttons of ELEMENTS,
// in drawing order, counted on from COUNT.
std::optional<std::size_t> FindButton(const std::vector<DebuggerElement>& elements, std::string_view text,
                                      std::size_t& count) {
  for (const DebuggerElement& element : elements) {
    if (element.kind == DebuggerElement::Kind::Button) {
      if (element.text == text) {
        // The shared count carries on through the recursion: with button A, then B inside a box,
        // then C, B is 1 and C is 2.
        return count;
      }
      ++count;
    }
    if (const auto found = FindButton(element.children, text, count)) {
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace

void DebuggerComponent::RegisterDebuggerWindow(std::string path, std::shared_ptr<DebuggerWindow> window) {
  if (path.empty() || window == nullptr) {
    throw std::invalid_argument("a debugger page needs a path and a window");
  }
  if (pages_.contains(path)) {
    throw std::invalid_argument("the debugger already has a page at \"" + path + "\"");
  }
  // A page whose Initialize throws is never stored, so OnShutdown will not call its Shutdown.
  window->Initialize();
  pages_.emplace(std::move(path), Page{std::move(window), {}});
}

std::shared_ptr<DebuggerWindow> DebuggerComponent::GetDebuggerWindow(std::string_view path) const {
  const auto found = pages_.find(path);
  return found == pages_.end() ? nullptr : found->second.window;
}

std::vector<std::string> DebuggerComponent::GetDebuggerWindowPaths() const {
  std::vector<std::string> paths;
  for (const auto& [path, page] : pages_) {
    paths.push_back(path);
  }
  return paths;
}

DebuggerComponent::Page& DebuggerComponent::Find(std::string_view path) {
  return const_cast<Page&>(std::as_const(*this).Find(path));
}

const DebuggerComponent::Page& DebuggerComponent::Find(std::string_view path) const {
  const auto found = pages_.find(path);
  if (found == pages_.end()) {
    throw std::invalid_argument("the debugger has no page at \"" + std::string(path) + "\"");
  }
  return found->second;
}

const std::vector<DebuggerElement>& DebuggerComponent::Draw(Page& page,
                                                            std::optional<std::size_t> pressed_button) {
  DebuggerDraw draw(pressed_button);
  page.window->OnDraw(draw);
  // Assigned only after OnDraw and Finish succeed, so a page that throws keeps its previous
  // elements.
  page.drawn = draw.Finish();
  return page.drawn;
}

const std::vector<DebuggerElement>& DebuggerComponent::DrawDebuggerWindow(std::string_view path) {
  return Draw(Find(path), std::nullopt);
}

const std::vector<DebuggerElement>& DebuggerComponent::DrawnElements(std::string_view path) const {
  return Find(path).drawn;
}

bool DebuggerComponent::ClickDebuggerButton(std::string_view path, std::string_view text) {
  Page& page = Find(path);
  if (page.drawn.empty()) {
    Draw(page, std::nullopt);
  }
  std::size_t count = 0;
  const auto button = FindButton(page.drawn, text, count);
  if (!button) {
    return false;
  }
  // The press reaches the right button only if the page draws its buttons in the same order as
  // before.
  Draw(page, button);
  return true;
}

void DebuggerComponent::OnShutdown() {
  // The pages leave the map first, so a Shutdown that calls back into the debugger finds no pages.
  auto pages = std::move(pages_);
  pages_.clear();
  for (auto& [path, page] : pages) {
    page.window->Shutdown();
  }
}

}  // namespace framework
