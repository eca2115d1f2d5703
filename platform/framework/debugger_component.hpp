#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/debugger_window.hpp"
#include "platform/framework/framework_component.hpp"

namespace framework {

// The in-game debugger: pages registered by path, drawn on request. A
// headless host has no screen, so what a page drew is kept for tests and
// tools to read, and its buttons are pressed by their text.
class DebuggerComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "DebuggerComponent"; }

  // Registers and initialises the page. Throws std::invalid_argument for an
  // empty path, no page, or a path already taken.
  void RegisterDebuggerWindow(std::string path, std::shared_ptr<DebuggerWindow> window);
  // The page at PATH, or none.
  std::shared_ptr<DebuggerWindow> GetDebuggerWindow(std::string_view path) const;
  std::vector<std::string> GetDebuggerWindowPaths() const;

  // Draws the page and returns what it drew (kept until its next draw).
  // Throws std::invalid_argument for an unknown path, std::logic_error for a
  // page whose groups do not match.
  const std::vector<DebuggerElement>& DrawDebuggerWindow(std::string_view path);
  // What the page drew last; empty before its first draw.
  const std::vector<DebuggerElement>& DrawnElements(std::string_view path) const;
  // Presses the first button with TEXT on the page as last drawn (drawing it
  // first if it never was), then draws the page again, in which that button
  // answers true. False, drawing nothing more, when the page has no such
  // button.
  bool ClickDebuggerButton(std::string_view path, std::string_view text);

 protected:
  void OnShutdown() override;

 private:
  struct Page {
    std::shared_ptr<DebuggerWindow> window;
    std::vector<DebuggerElement> drawn;
  };
  Page& Find(std::string_view path);
  const Page& Find(std::string_view path) const;
  static const std::vector<DebuggerElement>& Draw(Page& page, std::optional<std::size_t> pressed_button);

  std::map<std::string, Page, std::less<>> pages_;
};

}  // namespace framework
