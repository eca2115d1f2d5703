/*
 * Checks the debugger's pages through a test page that draws a fixed tree and records what happens
 * to it. A page is registered under a path, drawn into a tree of elements and clicked by button
 * text, after which the button call inside OnDraw returns true for one draw. Shape turns the tree
 * into text so that a whole page can be compared at once. The second test covers refused
 * registrations, unknown pages and a page that ends a group it did not begin.
 */
#include "platform/framework/debugger_component.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/game_entry.hpp"
#include "tests/support/error_message.hpp"
#include "tests/support/framework_root.hpp"

namespace framework_test {
namespace {

using framework::DebuggerComponent;
using framework::DebuggerDraw;
using framework::DebuggerElement;
using Kind = DebuggerElement::Kind;

// A page whose drawing the test chooses; it notes its presses and its calls.
class TestPage final : public framework::DebuggerWindow {
 public:
  void Initialize() override { calls.push_back("initialize"); }
  void Shutdown() override { calls.push_back("shutdown"); }
  void OnDraw(DebuggerDraw& draw) override {
    // Passes in the stored position and keeps the returned one, so the scroll position lasts from
    // one draw to the next.
    scroll = draw.BeginScrollView(scroll);
    draw.Label("title");
    for (const char* row : {"row1", "row2"}) {
      draw.BeginHorizontal(row);
      for (const char* text : {"A", "B"}) {
        if (draw.Button(std::string(row) + text, 20)) {
          calls.push_back(std::string("press ") + row + text);
        }
      }
      draw.EndHorizontal();
    }
    draw.Button("A", 40);  // same text as no other button: texts are what a click names
    // Both rows are closed by now and just the scroll view is open, so this extra end has no
    // horizontal group to match.
    if (unbalanced) {
      draw.EndHorizontal();
    }
    draw.EndScrollView();
  }

  engine::Vector2 scroll{0, 5};
  bool unbalanced = false;
  std::vector<std::string> calls;
};

// The tree as text: kind, then text, style or height, children in brackets.
std::string Shape(const std::vector<DebuggerElement>& elements) {
  std::string out;
  for (const DebuggerElement& element : elements) {
    switch (element.kind) {
      case Kind::Label:
        out += "label:" + element.text;
        break;
      case Kind::ScrollView:
        // The cast drops decimals, so 5.0 prints as 5.
        out += "scroll@" + std::to_string(static_cast<int>(element.scroll_position.y));
        break;
      case Kind::HorizontalBox:
        out += "box:" + element.style;
        break;
      case Kind::Button:
        out += "button:" + element.text + "/" + std::to_string(static_cast<int>(element.height));
        break;
    }
    if (!element.children.empty()) {
      out += "[" + Shape(element.children) + "]";
    }
    // Each element ends with a space, the last one too, which is why the expected text has a space
    // before each closing bracket.
    out += " ";
  }
  return out;
}

class DebuggerComponentTest : public ::testing::Test {
 protected:
  DebuggerComponent& Debugger() { return *framework::GameEntry::GetComponent<DebuggerComponent>(); }

  test_support::FrameworkRoot framework_;
  std::shared_ptr<TestPage> page_ = std::make_shared<TestPage>();
};

TEST_F(DebuggerComponentTest, KeepsWhatAPageDrewAndPressesItsButtonsByText) {
  Debugger().RegisterDebuggerWindow("Other/Test", page_);
  EXPECT_EQ(Debugger().GetDebuggerWindow("Other/Test"), page_);
  EXPECT_EQ(Debugger().GetDebuggerWindow("Other"), nullptr);
  EXPECT_THAT(Debugger().GetDebuggerWindowPaths(), testing::ElementsAre("Other/Test"));
  EXPECT_TRUE(Debugger().DrawnElements("Other/Test").empty());

  EXPECT_EQ(Shape(Debugger().DrawDebuggerWindow("Other/Test")),
            "scroll@5[label:title box:row1[button:row1A/20 button:row1B/20 ] box:row2[button:row2A/20 "
            "button:row2B/20 ] button:A/40 ] ");
  EXPECT_TRUE(Debugger().ClickDebuggerButton("Other/Test", "row2A"));
  EXPECT_TRUE(Debugger().ClickDebuggerButton("Other/Test", "row1B"));
  EXPECT_FALSE(Debugger().ClickDebuggerButton("Other/Test", "row3A"));
  // A press is seen by the one draw after it.
  Debugger().DrawDebuggerWindow("Other/Test");
  // OnDraw visits row1 before row2, so two presses delivered in one draw would be noted with row1B
  // first. The order here shows that row2A was delivered in an earlier draw than row1B, and that
  // no later draw repeated either press.
  EXPECT_THAT(page_->calls, testing::ElementsAre("initialize", "press row2A", "press row1B"));
  EXPECT_EQ(Shape(Debugger().DrawnElements("Other/Test")),
            Shape(Debugger().DrawDebuggerWindow("Other/Test")));

  framework::GameEntry::ShutdownFramework();
  EXPECT_EQ(page_->calls.back(), "shutdown");
  EXPECT_TRUE(Debugger().GetDebuggerWindowPaths().empty());
}

TEST_F(DebuggerComponentTest, RefusesBadRegistrationsUnknownPagesAndUnbalancedGroups) {
  Debugger().RegisterDebuggerWindow("Page", page_);
  EXPECT_THROW(Debugger().RegisterDebuggerWindow("Page", std::make_shared<TestPage>()),
               std::invalid_argument);
  EXPECT_THROW(Debugger().RegisterDebuggerWindow("", std::make_shared<TestPage>()), std::invalid_argument);
  EXPECT_THROW(Debugger().RegisterDebuggerWindow("Empty", nullptr), std::invalid_argument);
  EXPECT_THROW(Debugger().DrawDebuggerWindow("Missing"), std::invalid_argument);
  EXPECT_THROW(Debugger().ClickDebuggerButton("Missing", "A"), std::invalid_argument);

  // A good draw comes first, so there is a kept tree to look at after the failure. Its single root
  // is the scroll view, hence the size of 1 below.
  Debugger().DrawDebuggerWindow("Page");
  page_->unbalanced = true;
  EXPECT_THAT(test_support::MessageOf<std::logic_error>([&] { Debugger().DrawDebuggerWindow("Page"); }),
              testing::HasSubstr("did not begin"));
  // The failed draw leaves the last good one.
  EXPECT_EQ(Debugger().DrawnElements("Page").size(), 1u);
}

}  // namespace
}  // namespace framework_test
