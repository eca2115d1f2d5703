// Pooled elements are copies of their template: a copied binder and item
// name the copy's own parts, and what lies outside the template stays.

#include <gtest/gtest.h>

#include "lua_host/ui_binder.hpp"
#include "lua_host/ui_item.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/image.hpp"
#include "platform/engine/rect_transform.hpp"
#include "platform/engine/world.hpp"
#include "tests/support/process_settings.hpp"

namespace brem_test {
namespace {

TEST(UIBinderCopies, BindComponentsNameTheCopysOwnPartsThroughACopyOfACopy) {
  test_support::ScopedProcessSettings settings;
  engine::World world;
  // This object has no parent and lies beside the template, so copying the template does not copy
  // it.
  engine::GameObject& outside = world.CreateGameObject("Root");
  engine::GameObject& element = world.CreateGameObject("Template");
  auto& rect = element.AddComponent<engine::RectTransform>();
  engine::GameObject& leaf = world.CreateGameObject("Leaf", &rect);
  auto& icon = leaf.AddComponent<engine::Image>();
  auto& binder = element.AddComponent<Brem::UIBinder>();
  // The three handles cover a child object, a component on that child and an object outside the
  // template. The first two must be redirected to the copy's parts, while the third must keep its
  // target.
  binder.BindComponents = {engine::MakeHandle<engine::Object>(&leaf),
                           engine::MakeHandle<engine::Object>(&icon),
                           engine::MakeHandle<engine::Object>(&outside)};
  element.AddComponent<Brem::UIItem>().RectTransform = engine::MakeHandle(&rect);

  engine::GameObject* source = &element;
  // The first pass copies the template and the second copies that copy, so a handle that still
  // named the template's leaf, or the first copy's leaf, would fail the comparisons below.
  for (int generation = 1; generation <= 2; ++generation) {
    SCOPED_TRACE(generation);
    engine::GameObject& copy = world.Instantiate(*source);
    engine::GameObject& copied_leaf = copy.GetTransform().Find("Leaf")->GetGameObject();
    const auto& bound = copy.GetComponent<Brem::UIBinder>()->BindComponents;
    ASSERT_EQ(bound.size(), 3u);
    EXPECT_EQ(bound[0].Get(), &copied_leaf);
    EXPECT_EQ(bound[1].Get(), copied_leaf.GetComponent<engine::Image>());
    EXPECT_EQ(bound[2].Get(), &outside);
    EXPECT_EQ(copy.GetComponent<Brem::UIItem>()->RectTransform.Get(), &copy.GetTransform());
    source = &copy;
  }
  // Copying must not rewrite the source: after two generations the template's own binder still
  // names its own leaf.
  EXPECT_EQ(binder.BindComponents[0].Get(), &leaf);
}

}  // namespace
}  // namespace brem_test
