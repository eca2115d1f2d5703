/*
 * Tests how entities are shown, hidden, pooled, attached, updated and shut down, and how the
 * settings that define entity groups are read. A noting logic writes each notification it gets
 * into a list owned by the fixture, and two event handlers write success and failure events into a
 * second list. A test makes requests, steps the world by 0.1 s so that loads and events can
 * complete, then compares both lists with the exact expected order. Taking the notes empties their
 * list, so each comparison covers only what happened since the last one. Hooks on the noting logic
 * let a test hide entities or raise from inside a notification.
 */
#include <gtest/gtest.h>

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/component_types.hpp"
#include "platform/engine/world.hpp"
#include "platform/framework/entity_component.hpp"
#include "platform/framework/event_component.hpp"
#include "platform/framework/game_entry.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "platform/framework/resource_component.hpp"
#include "tests/platform/framework/asset_files_support.hpp"
#include "tests/support/framework_root.hpp"
#include "tests/support/log_capture.hpp"

namespace framework_test {
namespace {

using namespace framework;
using Notes = std::vector<std::string>;

// Points at the running fixture's notes. The fixture's constructor sets it and its destructor
// clears it, so entities torn down with the framework write nowhere.
Notes* g_entity_notes = nullptr;
bool g_note_updates = false;  // updates run every frame: noted only where a test looks at them

// Notes every notification as "<name> <notification>[ <other entity>][ <user data>]".
class NotingEntity : public EntityLogic {
 public:
  std::string_view TypeName() const noexcept override { return "NotingEntity"; }
  std::function<void()> on_update;
  std::function<void()> on_detach_from;
  // Because it runs ahead of EntityLogic::OnShow, a hook that hides the entity here makes the base
  // handling continue on an entity that is already recycled.
  std::function<void()> before_show;  // runs before the base show, as script logics do
  // Matched as a prefix of the note's text: "show" also matches "show gift", and "hide" also
  // matches "hide!", while "attach-to" does not match "attached Sword at Hand". Empty means
  // nothing is raised.
  std::string throw_in;               // a notification that raises after its base handling

 protected:
  void OnInit(const std::any& ud) override {
    EntityLogic::OnInit(ud);
    Note("init" + Data(ud));
  }
  void OnShow(const std::any& ud) override {
    if (before_show) {
      before_show();
    }
    EntityLogic::OnShow(ud);
    Note("show" + Data(ud));
  }
  void OnHide(bool is_shutdown, const std::any& ud) override {
    EntityLogic::OnHide(is_shutdown, ud);
    // The exclamation mark is the only trace of is_shutdown in the notes, so "hide!" and "hide"
    // tell a framework shutdown from an ordinary hide.
    Note((is_shutdown ? "hide!" : "hide") + Data(ud));
  }
  void OnAttached(EntityLogic& child, engine::Transform& at, const std::any& ud) override {
    EntityLogic::OnAttached(child, at, ud);
    Note("attached " + child.Name() + " at " + at.GetGameObject().GetName() + Data(ud));
  }
  void OnDetached(EntityLogic& child, const std::any& ud) override {
    EntityLogic::OnDetached(child, ud);
    Note("detached " + child.Name() + Data(ud));
  }
  void OnAttachTo(EntityLogic& parent, engine::Transform& at, const std::any& ud) override {
    EntityLogic::OnAttachTo(parent, at, ud);
    Note("attach-to " + parent.Name() + Data(ud));
  }
  void OnDetachFrom(EntityLogic& parent, const std::any& ud) override {
    EntityLogic::OnDetachFrom(parent, ud);
    Note("detach-from " + parent.Name() + Data(ud));
    if (on_detach_from) {
      on_detach_from();
    }
  }
  void OnUpdate(float elapse, float) override {
    if (g_note_updates) {
      // Turns seconds into whole milliseconds. Adding 0.5 before the cast rounds to nearest, so a
      // float slightly under 0.05 still gives 50 rather than 49.
      Note("update " + std::to_string(static_cast<int>(elapse * 1000.0f + 0.5f)));
    }
    // Called whether or not updates are being noted, and after the note, so whatever the hook
    // causes is listed behind this entity's own update.
    if (on_update) {
      on_update();
    }
  }
  void OnRecycle() override {
    // Noted before the base call, unlike the other notifications. A raise from Note here therefore
    // leaves EntityLogic::OnRecycle unrun.
    Note("recycle");
    EntityLogic::OnRecycle();
  }

 private:
  static std::string Data(const std::any& ud) {
    // The pointer form of any_cast gives null for an empty any or another type instead of
    // throwing. Only a std::string matches, not a string literal, which is why the tests wrap
    // their user data in std::string.
    const auto* text = std::any_cast<std::string>(&ud);
    return text != nullptr ? " " + *text : "";
  }
  // The text is stored before the raise, so a notification that throws still appears in the
  // expected lists. The object's name is read at the time of the call, so a renamed entity is
  // noted under its new name.
  void Note(const std::string& what) {
    if (g_entity_notes != nullptr) {  // none once the fixture is going
      g_entity_notes->push_back(GetGameObject().GetName() + " " + what);
    }
    if (!throw_in.empty() && what.starts_with(throw_in)) {
      throw std::runtime_error("raised in " + what);
    }
  }
};

// A second logic type that behaves the same but is registered by name. It lets a test ask for the
// same asset with a different logic and see that a pooled instance is not shared between the two.
class OtherEntity final : public NotingEntity {
 public:
  std::string_view TypeName() const noexcept override { return "OtherEntity"; }
};

// A component that can be created by name but is no EntityLogic, for checking that such a type is
// refused as a logic.
class PlainComponent final : public engine::Component {
 public:
  std::string_view TypeName() const noexcept override { return "PlainComponent"; }
};

// Made straight from the C++ type with a name of its own, without an entry in the component
// registry. Events report this name, "Noting", where a registered type reports one such as
// "Test.OtherEntity".
const EntityLogicType kNoting = EntityLogicType::Of<NotingEntity>("Noting");

// Hero has a hand to hold things: "Body/Hand".
constexpr const char* kHero =
    R"({"version": 1, "root": {"name": "Authored", "children": [{"name": "Body", "children": [{"name": "Hand"}]}]}})";
// Shares the root name "Authored" with the hero template, so an entity called "Sword" can only
// have got that name from its asset.
constexpr const char* kPlain = R"({"version": 1, "root": {"name": "Authored"}})";

// Googletest builds a new fixture for each test, so each one starts with its own framework, empty
// lists and freshly applied groups. The members are constructed before the constructor body runs,
// which is why the body can already look up framework components.
class EntityManager : public testing::Test {
 protected:
  EntityManager() {
    static std::once_flag once;
    // The component type registry outlives a single fixture, so the types are entered once per
    // process. The two base types are looked up first because they may have been described
    // already, and they must be known before a derived type names them as its base.
    std::call_once(once, [] {
      if (engine::ComponentTypes::Find<engine::Component>() == nullptr) {
        engine::ComponentTypes::Describe<engine::Component>("Engine.Component");
      }
      if (engine::ComponentTypes::Find<EntityLogic>() == nullptr) {
        engine::ComponentTypes::Describe<EntityLogic>("Framework.EntityLogic").Base<engine::Component>();
      }
      engine::ComponentTypes::Register<OtherEntity>("Test.OtherEntity").Base<EntityLogic>();
      engine::ComponentTypes::Register<PlainComponent>("Test.PlainComponent").Base<engine::Component>();
    });
    g_entity_notes = &notes;
    // Assets come from this in-memory table, so no files are needed. A path left out of it, such
    // as "Entities/Gone.prefab", fails to load, and the Broken entry loads as text that does not
    // parse as a template.
    GameEntry::GetComponent<ResourceComponent>()->SetAssetSource(std::make_shared<TableAssetSource>(
        std::map<std::string, std::string>{{"Entities/Hero.prefab", kHero},
                                           {"Entities/Sword.prefab", kPlain},
                                           {"Entities/Shield.prefab", kPlain},
                                           {"Entities/Broken.prefab", "{not a template"}}));
    EntitySettings settings;
    // Name, instance capacity, expiry in seconds. Actors keeps up to 4 unused instances for 2 s.
    // Items has capacity 0, so its unused instances go at the next step, long before their 60 s
    // are over. Several tests depend on these numbers.
    settings.groups = {{"Actors", 4, 2.0f}, {"Items", 0, 60.0f}};
    Entities().ApplySettings(settings);
    auto* events = GameEntry::GetComponent<EventComponent>();
    events->Subscribe(ShowEntitySuccessEventArgs::EventId(),
                      EventHandler(
                          [this](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
                            // The cast needs no check because the handler is subscribed under this
                            // type's event id. The entity reference is tested when the event is
                            // delivered, which can be later than the show, and "(gone)" would
                            // expose one that no longer refers to an entity.
                            const auto& r = static_cast<const ShowEntitySuccessEventArgs&>(*e);
                            events_seen.push_back("shown " + std::to_string(r.EntityId) + " " +
                                                  r.EntityAssetName + " " + r.EntityGroupName + " " +
                                                  r.EntityLogicTypeName + (r.Entity ? "" : " (gone)"));
                          },
                          this));
    events->Subscribe(ShowEntityFailureEventArgs::EventId(),
                      EventHandler(
                          [this](const std::any&, const std::shared_ptr<GameEventArgs>& e) {
                            const auto& r = static_cast<const ShowEntityFailureEventArgs&>(*e);
                            const auto* text = std::any_cast<std::string>(&r.UserData);
                            events_seen.push_back("failed " + std::to_string(r.EntityId) + " " +
                                                  r.EntityAssetName + (text != nullptr ? " " + *text : ""));
                          },
                          this));
  }
  ~EntityManager() override {
    // This body runs before the members are destroyed, so the pointer is already null when the
    // framework goes down and hides what is left. The update switch is reset too, or it would
    // carry over into the next test.
    g_entity_notes = nullptr;
    g_note_updates = false;
  }

  EntityComponent& Entities() { return *GameEntry::GetComponent<EntityComponent>(); }
  ObjectPool& Pool(const std::string& group) {
    ObjectPool* pool = GameEntry::GetComponent<ObjectPoolComponent>()->GetObjectPool(
        std::string(EntityComponent::kInstancePoolPrefix) + group);
    // Throwing turns a mistyped group name into a failed test with a readable message instead of a
    // null dereference.
    if (pool == nullptr) {
      throw std::logic_error("no pool of group " + group);
    }
    return *pool;
  }
  NotingEntity& Entity(int id) {
    // The cast gives null both for an id that is not shown and for an entity with a logic other
    // than NotingEntity or a type derived from it. Either way the test stops here.
    auto* entity = dynamic_cast<NotingEntity*>(Entities().GetEntity(id));
    if (entity == nullptr) {
      throw std::logic_error("no shown entity " + std::to_string(id));
    }
    return *entity;
  }
  void Step() { framework.World().Step(0.1f); }
  // Shows and lets the template load.
  NotingEntity& ShowNow(int id, const std::string& asset, const std::string& group = "Actors",
                        std::any ud = {}) {
    // One step is enough for the table source to load a template. If the show failed, Entity
    // throws and ends the test. The returned reference stays usable after a hide only while the
    // instance remains in its pool.
    Entities().ShowEntity(id, kNoting, asset, group, 0, std::move(ud));
    Step();
    return Entity(id);
  }
  Notes TakeNotes() { return std::exchange(notes, {}); }

  Notes notes;  // outlives the entities
  Notes events_seen;
  // Declared last so that it is destroyed first. The event handlers captured this and write to
  // events_seen, which therefore has to exist for as long as the framework does.
  test_support::FrameworkRoot framework;
};

TEST_F(EntityManager, AnEntityShowsFromItsLoadedTemplateNamedAfterTheAsset) {
  Entities().ShowEntity(7, kNoting, "Entities/Hero.prefab", "Actors", 0, std::string("gift"));
  EXPECT_TRUE(Entities().IsLoadingEntity(7));
  EXPECT_FALSE(Entities().HasEntity(7));
  // Neither init nor show may be heard before the template has loaded. The request alone only
  // marks the id as loading.
  EXPECT_TRUE(notes.empty());
  Step();
  EXPECT_FALSE(Entities().IsLoadingEntity(7));
  NotingEntity& hero = Entity(7);
  EXPECT_EQ(hero.Id(), 7);
  // The name is the asset's file name without folder and extension: "Entities/Hero.prefab" gives
  // "Hero", replacing the template's root name "Authored".
  EXPECT_EQ(hero.Name(), "Hero");
  EXPECT_EQ(hero.EntityAssetName(), "Entities/Hero.prefab");
  EXPECT_EQ(hero.EntityGroupName(), "Actors");
  EXPECT_EQ(hero.EntityLogicTypeName(), "Noting");
  EXPECT_TRUE(hero.Available());
  EXPECT_TRUE(hero.Visible());
  EXPECT_EQ(hero.CachedGameObject(), &hero.GetGameObject());
  EXPECT_EQ(hero.CachedTransform(), &hero.GetTransform());
  EXPECT_EQ(hero.GetTransform().Parent(), Entities().GetEntityGroup("Actors")->GroupTransform());
  // A new instance gets init and then show, both with the user data of the request.
  EXPECT_EQ(TakeNotes(), (Notes{"Hero init gift", "Hero show gift"}));
  Step();
  EXPECT_EQ(events_seen, (Notes{"shown 7 Entities/Hero.prefab Actors Noting"}));
  hero.SetVisible(false);
  EXPECT_FALSE(hero.GetGameObject().ActiveSelf());
  EXPECT_FALSE(hero.Visible());
}

TEST_F(EntityManager, RequestsTheManagerRefusesThrowAndChangeNothing) {
  ShowNow(1, "Entities/Hero.prefab");
  // Not followed by a step, so id 2 stays loading throughout the cases below. Id 1 is shown and id
  // 3 is unused, which covers the three states a request can meet.
  Entities().ShowEntity(2, kNoting, "Entities/Sword.prefab", "Items");
  struct Case {
    const char* what;
    std::function<void()> request;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"unknown group", [&] { Entities().ShowEntity(3, kNoting, "Entities/Hero.prefab", "Nowhere"); },
       "entity group 'Nowhere' does not exist"},
      {"shown id", [&] { Entities().ShowEntity(1, kNoting, "Entities/Sword.prefab", "Items"); },
       "entity id 1 is shown already"},
      {"loading id", [&] { Entities().ShowEntity(2, kNoting, "Entities/Sword.prefab", "Items"); },
       "entity id 2 is loading already"},
      {"no asset", [&] { Entities().ShowEntity(3, kNoting, "", "Items"); },
       "an entity shows from an asset name"},
      {"no maker",
       [&] {
         Entities().ShowEntity(3, EntityLogicType{"Empty", {}}, "Entities/Sword.prefab", "Items");
       },
       "entity logic type 'Empty' has no maker"},
  };
  for (const Case& c : cases) {
    try {
      c.request();
      ADD_FAILURE() << c.what << ": nothing thrown";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << c.what;
    }
  }
  EXPECT_FALSE(Entities().IsLoadingEntity(3));
  // Id 2 is listed once: the refused second request neither added an entry nor cancelled the first
  // load.
  EXPECT_EQ(Entities().GetAllLoadingEntityIds(), (std::vector<int>{2}));
  EXPECT_EQ(Entities().GetAllLoadedEntities().size(), 1u);
}

TEST_F(EntityManager, AHiddenInstanceServesTheNextShowOfItsAssetAndLogicInsideTheRequest) {
  NotingEntity& first = ShowNow(1, "Entities/Hero.prefab");
  // The address is kept to recognise the instance later. Hiding moves the object to the pool
  // without destroying it, so the pointer and the reference stay valid while no step can expire
  // it.
  engine::GameObject* object = &first.GetGameObject();
  ASSERT_TRUE(Entities().HideEntity(1, std::string("bye")));
  EXPECT_FALSE(object->ActiveSelf());
  EXPECT_FALSE(first.Available());
  EXPECT_EQ(first.Id(), 0);
  EXPECT_EQ(TakeNotes(), (Notes{"Hero init", "Hero show", "Hero hide bye", "Hero recycle"}));
  EXPECT_EQ(Pool("Actors").UnusedCount(), 1u);
  Entities().ShowEntity(2, kNoting, "Entities/Hero.prefab", "Actors", 0, std::string("again"));
  // Shown before the call returns, without a new init.
  EXPECT_EQ(TakeNotes(), (Notes{"Hero show again"}));
  EXPECT_FALSE(Entities().IsLoadingEntity(2));
  EXPECT_EQ(&Entity(2).GetGameObject(), object);
  EXPECT_TRUE(object->ActiveSelf());
  EXPECT_EQ(Pool("Actors").UsedCount(), 1u);
  EXPECT_EQ(Pool("Actors").UnusedCount(), 0u);
  // Another logic type does not take the instance.
  ASSERT_TRUE(Entities().HideEntity(2));
  // Drops the hide and recycle notes, so the check below sees only the new instance. Its "init"
  // shows that a second object was made although an unused Hero was waiting in the pool.
  TakeNotes();
  Entities().ShowEntity(3, EntityLogicType::Registered("Test.OtherEntity"), "Entities/Hero.prefab", "Actors");
  EXPECT_TRUE(Entities().IsLoadingEntity(3));
  Step();
  EXPECT_NE(&Entity(3).GetGameObject(), object);
  EXPECT_NE(dynamic_cast<OtherEntity*>(&Entity(3)), nullptr);
  EXPECT_EQ(TakeNotes(), (Notes{"Hero init", "Hero show"}));
  Step();
  EXPECT_EQ(events_seen,
            (Notes{"shown 1 Entities/Hero.prefab Actors Noting", "shown 2 Entities/Hero.prefab Actors Noting",
                   "shown 3 Entities/Hero.prefab Actors Test.OtherEntity"}));
}

TEST_F(EntityManager, RegisteredLogicTypesMustBeCreatableEntityLogics) {
  // Three reasons to refuse: the name is unknown, the type is described but not registered for
  // creation, or it can be created but does not derive from EntityLogic.
  EXPECT_THROW(EntityLogicType::Registered("Test.Nothing"), std::invalid_argument);
  EXPECT_THROW(EntityLogicType::Registered(engine::ComponentTypes::Find<EntityLogic>()->Name()),
               std::invalid_argument);  // described only
  EXPECT_THROW(EntityLogicType::Registered("Test.PlainComponent"), std::invalid_argument);
  EXPECT_EQ(EntityLogicType::Registered("Test.OtherEntity").name, "Test.OtherEntity");
}

TEST_F(EntityManager, UnusedInstancesExpireAndTheirObjectsAreDestroyed) {
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  // A handle rather than a raw pointer, because it turns false once the object is destroyed. After
  // the expiry, the hero reference must not be used.
  const engine::Handle<engine::GameObject> object = engine::MakeHandle(&hero.GetGameObject());
  ASSERT_TRUE(Entities().HideEntity(1));
  // Actors keep an unused instance 2 s.
  for (int frame = 0; frame < 15; ++frame) {
    Step();
  }
  EXPECT_TRUE(object);
  EXPECT_EQ(Pool("Actors").UnusedCount(), 1u);
  for (int frame = 0; frame < 10; ++frame) {
    Step();
  }
  EXPECT_FALSE(object);
  EXPECT_EQ(Pool("Actors").Count(), 0u);
  // Items keep none: the instance goes at the next frame.
  NotingEntity& sword = ShowNow(2, "Entities/Sword.prefab", "Items");
  const engine::Handle<engine::GameObject> sword_object = engine::MakeHandle(&sword.GetGameObject());
  ASSERT_TRUE(Entities().HideEntity(2));
  Step();
  EXPECT_FALSE(sword_object);
  Entities().ShowEntity(3, kNoting, "Entities/Sword.prefab", "Items");
  // With the pool empty, the show has to go through loading again instead of completing inside the
  // request.
  EXPECT_TRUE(Entities().IsLoadingEntity(3));
}

TEST_F(EntityManager, HidingAnEntityStillLoadingCancelsItsShow) {
  Entities().ShowEntity(1, kNoting, "Entities/Hero.prefab", "Actors");
  // Hiding returns true for an id that is only loading, and frees that id at once for another
  // request.
  ASSERT_TRUE(Entities().HideEntity(1));
  EXPECT_FALSE(Entities().IsLoadingEntity(1));
  // The same id shown again: only the second request completes.
  Entities().ShowEntity(1, kNoting, "Entities/Sword.prefab", "Items");
  Step();
  Step();
  // No Hero notes at all: the cancelled request must not complete under the reused id when its
  // template arrives.
  EXPECT_EQ(TakeNotes(), (Notes{"Sword init", "Sword show"}));
  EXPECT_EQ(Entity(1).EntityAssetName(), "Entities/Sword.prefab");
  EXPECT_EQ(events_seen, (Notes{"shown 1 Entities/Sword.prefab Items Noting"}));
  EXPECT_EQ(Entities().GetEntityGroup("Actors")->EntityCount(), 0u);
  EXPECT_EQ(Pool("Actors").Count(), 0u);  // the cancelled load made no instance
}

TEST_F(EntityManager, ATemplateThatCannotBeLoadedFiresTheFailureEvent) {
  test_support::LogCapture log;
  Entities().ShowEntity(4, kNoting, "Entities/Gone.prefab", "Actors", 0, std::string("ud"));
  Entities().ShowEntity(5, kNoting, "Entities/Broken.prefab", "Actors");
  // This one fails after its template has loaded, when the logic is being made. The lambda spells
  // out its return type because a body that only throws would be deduced as returning void.
  Entities().ShowEntity(
      6,
      EntityLogicType{
          "Raising", [](engine::GameObject&) -> EntityLogic& { throw std::runtime_error("no logic today"); }},
      "Entities/Sword.prefab", "Items");
  Step();
  Step();
  // Only the first request carried user data, so only its line ends in "ud".
  EXPECT_EQ(events_seen, (Notes{"failed 4 Entities/Gone.prefab ud", "failed 5 Entities/Broken.prefab",
                                "failed 6 Entities/Sword.prefab"}));
  for (const int id : {4, 5, 6}) {
    EXPECT_FALSE(Entities().HasEntity(id));
    EXPECT_FALSE(Entities().IsLoadingEntity(id));
  }
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Show entity 4 'Entities/Gone.prefab' failed:"));
  EXPECT_TRUE(log.Contains(
      LogLevel::Error,
      "Show entity 6 'Entities/Sword.prefab' failed: the logic 'Raising' was not made: no logic today"));
  // The instance whose logic could not be made must not end up in the pool, where a later show
  // would pick it up.
  EXPECT_EQ(Pool("Items").Count(), 0u);
  EXPECT_TRUE(notes.empty());
}

TEST_F(EntityManager, AttachAndDetachMoveTheChildAndNotifyChildThenParent) {
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  NotingEntity& sword = ShowNow(2, "Entities/Sword.prefab", "Items");
  NotingEntity& shield = ShowNow(3, "Entities/Shield.prefab", "Items");
  TakeNotes();
  // A path selects a transform inside the parent, here noted as "at Hand". Without one the child
  // goes directly under the parent's own transform, noted as "at Hero".
  Entities().AttachEntity(2, 1, "Body/Hand", std::string("grip"));
  Entities().AttachEntity(3, 1);
  EXPECT_EQ(TakeNotes(), (Notes{"Sword attach-to Hero grip", "Hero attached Sword at Hand grip",
                                "Shield attach-to Hero", "Hero attached Shield at Hero"}));
  EXPECT_EQ(sword.GetTransform().Parent(), hero.GetTransform().Find("Body/Hand"));
  EXPECT_EQ(shield.GetTransform().Parent(), &hero.GetTransform());
  EXPECT_EQ(Entities().GetParentEntity(2), &hero);
  EXPECT_EQ(Entities().GetChildEntities(1), (std::vector<EntityLogic*>{&sword, &shield}));
  // Attached elsewhere: detached first.
  Entities().AttachEntity(3, 2);
  EXPECT_EQ(TakeNotes(), (Notes{"Shield detach-from Hero", "Hero detached Shield", "Shield attach-to Sword",
                                "Sword attached Shield at Sword"}));
  ASSERT_TRUE(Entities().DetachEntity(3, std::string("drop")));
  EXPECT_EQ(TakeNotes(), (Notes{"Shield detach-from Sword drop", "Sword detached Shield drop"}));
  // A detached entity returns to its group's transform instead of staying under the former parent.
  EXPECT_EQ(shield.GetTransform().Parent(), Entities().GetEntityGroup("Items")->GroupTransform());
  EXPECT_EQ(Entities().GetParentEntity(3), nullptr);
  // False covers both a shown entity without a parent and an id that is not shown. Neither is an
  // error.
  EXPECT_FALSE(Entities().DetachEntity(3));
  EXPECT_FALSE(Entities().DetachEntity(99));
  Entities().DetachChildEntities(1);
  EXPECT_EQ(TakeNotes(), (Notes{"Sword detach-from Hero", "Hero detached Sword"}));
  EXPECT_TRUE(Entities().GetChildEntities(1).empty());
}

TEST_F(EntityManager, AttachRequestsTheManagerRefusesChangeNothing) {
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  NotingEntity& sword = ShowNow(2, "Entities/Sword.prefab", "Items");
  ShowNow(3, "Entities/Shield.prefab", "Items");
  Entities().AttachEntity(2, 1, "Body/Hand");
  // Builds the chain Hero, Sword, Shield. Attaching Hero to Shield, the last case below, would
  // close it into a loop.
  Entities().AttachEntity(3, 2);
  TakeNotes();
  engine::Transform* hand = hero.GetTransform().Find("Body/Hand");
  struct Case {
    int child;
    int parent;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {2, 1, "Body/Foot", "entity 1 has no child transform 'Body/Foot'"},
      {9, 1, "", "attach entity 9 to 1: entity 9 is not shown"},
      {2, 9, "", "attach entity 2 to 9: entity 9 is not shown"},
      {1, 1, "", "entity 1 cannot be attached to itself"},
      {1, 3, "", "entity 1 cannot be attached to its own descendant 3"},
  };
  for (const Case& c : cases) {
    try {
      Entities().AttachEntity(c.child, c.parent, c.path);
      ADD_FAILURE() << c.message << ": nothing thrown";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  // The Foot case asks to move a sword that is already attached. An empty list shows that the path
  // is checked before the old attachment is undone.
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(sword.GetTransform().Parent(), hand);
  EXPECT_EQ(Entities().GetParentEntity(2), &hero);
  EXPECT_EQ(Entities().GetParentEntity(1), nullptr);
}

TEST_F(EntityManager, HidingAParentHidesItsChildrenFirstEachDetached) {
  ShowNow(1, "Entities/Hero.prefab");
  NotingEntity& sword = ShowNow(2, "Entities/Sword.prefab", "Items");
  ShowNow(3, "Entities/Shield.prefab", "Items");
  NotingEntity& mount = ShowNow(4, "Entities/Hero.prefab");
  // Entity 4 comes from the same asset as entity 1, so without a new name the notes could not tell
  // the two Heroes apart.
  mount.SetName("Mount");
  Entities().AttachEntity(2, 1, "Body/Hand");
  Entities().AttachEntity(3, 2);
  Entities().AttachEntity(1, 4);
  TakeNotes();
  // The chain is Mount, Hero, Sword, Shield. Hiding Hero works from the far end upwards: each
  // entity is detached, hidden and recycled before the one that held it, and the user data "x"
  // reaches all of them. Mount only loses its child.
  ASSERT_TRUE(Entities().HideEntity(1, std::string("x")));
  EXPECT_EQ(TakeNotes(),
            (Notes{"Shield detach-from Sword x", "Sword detached Shield x", "Shield hide x", "Shield recycle",
                   "Sword detach-from Hero x", "Hero detached Sword x", "Sword hide x", "Sword recycle",
                   "Hero detach-from Mount x", "Mount detached Hero x", "Hero hide x", "Hero recycle"}));
  for (const int id : {1, 2, 3}) {
    EXPECT_FALSE(Entities().HasEntity(id)) << id;
  }
  EXPECT_TRUE(Entities().HasEntity(4));
  EXPECT_TRUE(mount.ChildEntities().empty());
  // Back under their groups' objects, ready for the pools.
  EXPECT_EQ(sword.GetTransform().Parent(), Entities().GetEntityGroup("Items")->GroupTransform());
  // Items has capacity 0, yet both instances are still counted, because unused ones are released
  // during a step and none has run since the hide.
  EXPECT_EQ(Pool("Items").UnusedCount(), 2u);
  EXPECT_EQ(Pool("Actors").UnusedCount(), 1u);
}

TEST_F(EntityManager, AParentHiddenByItsChildsDetachHearsNoMore) {
  ShowNow(1, "Entities/Hero.prefab");
  NotingEntity& sword = ShowNow(2, "Entities/Sword.prefab", "Items");
  Entities().AttachEntity(2, 1);
  // The hide runs inside DetachEntity, between the child's notification and the parent's. Hiding a
  // parent also hides its attached children, so Sword staying shown means the link is already cut
  // when its notification runs.
  sword.on_detach_from = [&] { Entities().HideEntity(1); };
  TakeNotes();
  ASSERT_TRUE(Entities().DetachEntity(2));
  // Hero, hidden by Sword's notification, hears no detached.
  EXPECT_EQ(TakeNotes(), (Notes{"Sword detach-from Hero", "Hero hide", "Hero recycle"}));
  sword.on_detach_from = {};
  EXPECT_TRUE(Entities().HasEntity(2));
  EXPECT_FALSE(Entities().HasEntity(1));
}

TEST_F(EntityManager, ShownEntitiesAreUpdatedInShowOrderAndOneHiddenMeanwhileIsSkipped) {
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  ShowNow(2, "Entities/Sword.prefab", "Items");
  ShowNow(3, "Entities/Shield.prefab", "Actors");
  hero.on_update = [&] { Entities().HideEntity(3); };
  TakeNotes();
  g_note_updates = true;
  // A step of 0.1 s at half speed reaches the entities as 0.05 s, noted as 50. Hero is updated
  // first and hides Shield before Shield's turn, so Shield gets no update in this step.
  framework.World().SetTimeScale(0.5f);
  Step();
  EXPECT_EQ(TakeNotes(), (Notes{"Hero update 50", "Shield hide", "Shield recycle", "Sword update 50"}));
  hero.on_update = {};
}

TEST_F(EntityManager, ShutdownHidesEveryEntityAsShutdown) {
  ShowNow(1, "Entities/Hero.prefab");
  ShowNow(2, "Entities/Sword.prefab", "Items");
  Entities().AttachEntity(2, 1);
  // Still loading when the framework shuts down. It has no instance yet, so it must not appear in
  // the notes.
  Entities().ShowEntity(3, kNoting, "Entities/Shield.prefab", "Items");
  TakeNotes();
  GameEntry::ShutdownFramework();
  EXPECT_EQ(TakeNotes(), (Notes{"Sword detach-from Hero", "Hero detached Sword", "Sword hide!",
                                "Sword recycle", "Hero hide!", "Hero recycle"}));
}

TEST_F(EntityManager, ARaisingNotificationLeavesTheBookkeepingComplete) {
  test_support::LogCapture log;
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  NotingEntity& sword = ShowNow(2, "Entities/Sword.prefab", "Items");
  sword.throw_in = "attach-to";
  Entities().AttachEntity(2, 1);
  // The exception is logged instead of reaching the caller, and the attachment still stands
  // afterwards.
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Entity 'Sword' failed in OnAttachTo: raised in attach-to Hero"));
  EXPECT_EQ(Entities().GetParentEntity(2), &hero);
  hero.throw_in = "hide";
  // Sword raises before its base recycle handling and Hero raises in its hide. Neither may stop
  // the rest: the list below is complete, both ids are gone and both instances are back in their
  // pools.
  sword.throw_in = "recycle";
  TakeNotes();
  ASSERT_TRUE(Entities().HideEntity(1));
  EXPECT_EQ(TakeNotes(), (Notes{"Sword detach-from Hero", "Hero detached Sword", "Sword hide",
                                "Sword recycle", "Hero hide", "Hero recycle"}));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Entity 'Hero' failed in OnHide: raised in hide"));
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Entity 'Sword' failed in OnRecycle: raised in recycle"));
  EXPECT_FALSE(Entities().HasEntity(1));
  EXPECT_FALSE(Entities().HasEntity(2));
  EXPECT_EQ(Pool("Actors").UnusedCount(), 1u);
  EXPECT_EQ(Pool("Items").UnusedCount(), 1u);
}

TEST_F(EntityManager, AnEntityHiddenByItsOwnShowStaysHiddenInItsPool) {
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  ASSERT_TRUE(Entities().HideEntity(1));
  // The pooled instance shows inside the request and hides itself before
  // its base show handling runs.
  hero.before_show = [this] { Entities().HideEntity(2); };
  TakeNotes();
  Entities().ShowEntity(2, kNoting, "Entities/Hero.prefab", "Actors");
  EXPECT_EQ(TakeNotes(), (Notes{"Hero hide", "Hero recycle", "Hero show"}));
  EXPECT_FALSE(Entities().HasEntity(2));
  EXPECT_FALSE(hero.Available());
  EXPECT_FALSE(hero.Visible());
  EXPECT_FALSE(hero.GetGameObject().ActiveSelf());
  EXPECT_EQ(Pool("Actors").UnusedCount(), 1u);
  // It was never shown to anyone: no success event with a recycled entity.
  Step();
  EXPECT_EQ(events_seen, (Notes{"shown 1 Entities/Hero.prefab Actors Noting"}));
  // The next show takes it from the pool and shows it as usual.
  hero.before_show = nullptr;
  Entities().ShowEntity(3, kNoting, "Entities/Hero.prefab", "Actors");
  EXPECT_TRUE(hero.Available());
  EXPECT_TRUE(hero.GetGameObject().ActiveSelf());
}

TEST_F(EntityManager, AShowWhoseNotificationRaisesFailsAndHidesTheEntityAgain) {
  test_support::LogCapture log;
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  ASSERT_TRUE(Entities().HideEntity(1));
  // Lets the pending success event of entity 1 arrive before the list is cleared, so that only the
  // failure is left to compare at the end.
  Step();
  events_seen.clear();
  hero.throw_in = "show";
  TakeNotes();
  Entities().ShowEntity(2, kNoting, "Entities/Hero.prefab", "Actors", 0, std::string("gift"));
  // A show that raises is undone with a normal hide and recycle, which get the same user data as
  // the show.
  EXPECT_EQ(TakeNotes(), (Notes{"Hero show gift", "Hero hide gift", "Hero recycle"}));
  EXPECT_TRUE(
      log.Contains(LogLevel::Error, "Show entity 2 'Entities/Hero.prefab' failed: raised in show gift"));
  EXPECT_FALSE(Entities().HasEntity(2));
  EXPECT_EQ(hero.Id(), 0);
  EXPECT_FALSE(hero.Available());
  EXPECT_FALSE(hero.GetGameObject().ActiveSelf());
  EXPECT_EQ(Pool("Actors").UnusedCount(), 1u);
  Step();
  EXPECT_EQ(events_seen, (Notes{"failed 2 Entities/Hero.prefab gift"}));
  // The pooled instance serves the next show as usual.
  hero.throw_in.clear();
  Entities().ShowEntity(3, kNoting, "Entities/Hero.prefab", "Actors");
  EXPECT_EQ(&Entity(3), &hero);
  EXPECT_TRUE(hero.Available());
}

TEST_F(EntityManager, APooledInstanceIsNamedAfterItsAssetAgain) {
  NotingEntity& hero = ShowNow(1, "Entities/Hero.prefab");
  hero.SetName("Renamed by its user");
  ASSERT_TRUE(Entities().HideEntity(1));
  Entities().ShowEntity(2, kNoting, "Entities/Hero.prefab", "Actors");
  ASSERT_EQ(&Entity(2), &hero);
  // Reuse sets the name from the asset again, so a name given by the previous user does not leak
  // into the next show.
  EXPECT_EQ(hero.Name(), "Hero");
}

TEST(EntitySettingsTest, TheEntitySectionIsReadAndCheckedMemberByMember) {
  // Wraps the given text as the "entity" member of a small project file, so each case only spells
  // out the section under test.
  const auto read = [](const std::string& entity) {
    return ReadEntitySettings(ProjectFile::FromText(R"({"format": 1, "entity": )" + entity + "}", "/tmp"));
  };
  const EntitySettings settings = read(R"({"groups": [{"name": "Actors", "instanceCapacity": 4,
      "instanceExpireTime": 2.5}, {"name": "Items"}]})");
  ASSERT_EQ(settings.groups.size(), 2u);
  EXPECT_EQ(settings.groups[0].name, "Actors");
  EXPECT_EQ(settings.groups[0].instance_capacity, 4u);
  EXPECT_FLOAT_EQ(settings.groups[0].instance_expire_time, 2.5f);
  // Items gives only its name, so these are the defaults: 16 instances and 60 seconds.
  EXPECT_EQ(settings.groups[1].instance_capacity, 16u);
  EXPECT_FLOAT_EQ(settings.groups[1].instance_expire_time, 60.0f);
  EXPECT_TRUE(read("{}").groups.empty());
  // In order: groups that are not an array, a missing name, an empty name, a negative capacity, a
  // fractional capacity, a negative expiry, an expiry that is text, two groups of the same name,
  // and a section that is an array instead of an object.
  for (const char* bad :
       {R"({"groups": {}})", R"({"groups": [{"instanceCapacity": 1}]})", R"({"groups": [{"name": ""}]})",
        R"({"groups": [{"name": "A", "instanceCapacity": -1}]})",
        R"({"groups": [{"name": "A", "instanceCapacity": 1.5}]})",
        R"({"groups": [{"name": "A", "instanceExpireTime": -2}]})",
        R"({"groups": [{"name": "A", "instanceExpireTime": "long"}]})",
        R"({"groups": [{"name": "A"}, {"name": "A"}]})", R"([])"}) {
    EXPECT_THROW(read(bad), std::runtime_error) << bad;
  }
}

}  // namespace
}  // namespace framework_test
