/*
 * Drives object pools through the component held by GameEntry and reads what happened from one
 * shared list. The test objects append their name to it when a pool notifies them of release, so a
 * comparison checks the order and number of notifications at once. Surplus and expired objects go
 * while the world is stepped; the explicit release calls, destroying a pool and framework shutdown
 * drop objects at the call itself.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/framework/game_entry.hpp"
#include "platform/framework/object_pool_component.hpp"
#include "tests/support/framework_root.hpp"

namespace framework_test {
namespace {

using namespace framework;

// Notes each release with the shutdown flag.
class Noted final : public ObjectBase {
 public:
  Noted(std::string name, std::vector<std::string>& released) : ObjectBase(name, name), released_(released) {}

 protected:
  // Gives "kept" for an ordinary release and "kept!" for one during shutdown, so a single list
  // shows both.
  void Release(bool is_shutdown) override { released_.push_back(Name() + (is_shutdown ? "!" : "")); }

 private:
  std::vector<std::string>& released_;
};

class ObjectPools : public testing::Test {
 protected:
  ObjectPoolComponent& Pools() { return *GameEntry::GetComponent<ObjectPoolComponent>(); }
  // The pool takes ownership, so the returned reference is good just as long as the pool keeps the
  // object.
  ObjectBase& Add(ObjectPool& pool, const std::string& name, bool spawned) {
    return pool.Register(std::make_unique<Noted>(name, released), spawned);
  }
  // Members are destroyed in reverse order: declared first, the list is still there if tearing
  // down the framework releases objects.
  std::vector<std::string> released;  // outlives the pools
  test_support::FrameworkRoot framework;
};

TEST_F(ObjectPools, SpawnTakesAnUnusedObjectOfTheNameAndUnspawnGivesItBack) {
  ObjectPool& pool = Pools().CreateSingleSpawnObjectPool("forms", 8);
  EXPECT_EQ(pool.Spawn("a"), nullptr);
  ObjectBase& a = Add(pool, "a", false);
  Add(pool, "b", true);
  EXPECT_EQ(pool.UsedCount(), 1u);
  EXPECT_EQ(pool.UnusedCount(), 1u);
  EXPECT_EQ(pool.Spawn("b"), nullptr);  // the only b is spawned already
  EXPECT_EQ(pool.Spawn("a"), &a);
  EXPECT_EQ(pool.Spawn("a"), nullptr);  // single spawn
  EXPECT_EQ(pool.Find(std::string("a")), &a);
  EXPECT_TRUE(pool.Unspawn(a));
  EXPECT_FALSE(pool.Unspawn(a));
  EXPECT_TRUE(pool.CanSpawn("a"));
  EXPECT_EQ(pool.UnusedCount(), 1u);
  EXPECT_TRUE(released.empty());
}

TEST_F(ObjectPools, UnusedObjectsBeyondTheCapacityGoLongestUnusedFirst) {
  ObjectPool& pool = Pools().CreateSingleSpawnObjectPool("forms", 2);
  // With capacity 2, a, b and c are one too many, but all are spawned. Adding d unspawned makes
  // four, and d is the one object free to go. Unspawning b then leaves a surplus of one, so b
  // goes; unspawning a leaves two objects, so a stays, unused.
  for (const char* name : {"a", "b", "c"}) {
    Add(pool, name, true);
  }
  framework.World().Step(0.1f);
  Add(pool, "d", false);
  // Spawned objects stay even beyond the capacity.
  framework.World().Step(0.1f);
  EXPECT_EQ(released, (std::vector<std::string>{"d"}));
  ASSERT_TRUE(pool.Unspawn(*pool.Find(std::string("b"))));
  framework.World().Step(0.1f);
  ASSERT_TRUE(pool.Unspawn(*pool.Find(std::string("a"))));
  framework.World().Step(0.1f);
  EXPECT_EQ(released, (std::vector<std::string>{"d", "b"}));
  EXPECT_EQ(pool.Count(), 2u);
  EXPECT_EQ(pool.UnusedCount(), 1u);
}

TEST_F(ObjectPools, ExpiryRunsOnUnscaledTime) {
  ObjectPool& pool = Pools().CreateSingleSpawnObjectPool("forms", 8, 1.0f);
  framework.World().Step(0.1f);
  Add(pool, "a", false);
  // At scale 0 scaled time stands still, so only unscaled time can reach the 1 s expiry: 0.8 s
  // keeps the object, 1.2 s drops it.
  framework.World().SetTimeScale(0.0f);
  framework.World().Step(0.4f);
  framework.World().Step(0.4f);
  EXPECT_TRUE(released.empty());  // unused for 0.8 s
  framework.World().Step(0.4f);
  EXPECT_EQ(released, (std::vector<std::string>{"a"}));
  EXPECT_THROW(pool.SetExpireTime(-1.0f), std::invalid_argument);
}

TEST_F(ObjectPools, EveryDroppedObjectIsNotifiedOnce) {
  ObjectPool& first = Pools().CreateSingleSpawnObjectPool("first", 8);
  ObjectPool& second = Pools().CreateSingleSpawnObjectPool("second", 8);
  Add(first, "unused", false);
  Add(first, "used", true);
  Add(second, "kept", true);
  Add(second, "other", false);
  Pools().ReleaseAllUnused();
  EXPECT_EQ(released, (std::vector<std::string>{"unused", "other"}));
  EXPECT_TRUE(Pools().DestroyObjectPool("first"));
  EXPECT_FALSE(Pools().DestroyObjectPool("first"));
  EXPECT_FALSE(Pools().HasObjectPool("first"));
  // Destroying a pool also drops its spawned objects, with the shutdown flag false, and does not
  // notify "unused" again.
  EXPECT_EQ(released, (std::vector<std::string>{"unused", "other", "used"}));
  EXPECT_THROW(Pools().CreateSingleSpawnObjectPool("second", 1), std::invalid_argument);
  EXPECT_THROW(Pools().CreateSingleSpawnObjectPool("", 1), std::invalid_argument);
  ObjectPoolComponent& pools = Pools();
  GameEntry::ShutdownFramework();
  EXPECT_EQ(released, (std::vector<std::string>{"unused", "other", "used", "kept!"}));
  EXPECT_EQ(pools.Count(), 0u);
}

TEST_F(ObjectPools, ReleaseWhereDropsThePickedObjectsSpawnedOrNot) {
  ObjectPool& pool = Pools().CreateSingleSpawnObjectPool("forms", 8);
  Add(pool, "used gone", true);
  Add(pool, "unused gone", false);
  Add(pool, "used", true);
  Add(pool, "unused", false);
  // Notifications follow the order of registration here, whatever the spawn state, and the result
  // counts the objects dropped.
  EXPECT_EQ(pool.ReleaseWhere([](const ObjectBase& object) { return object.Name().ends_with("gone"); }), 2u);
  EXPECT_EQ(released, (std::vector<std::string>{"used gone", "unused gone"}));
  EXPECT_EQ(pool.UsedCount(), 1u);
  EXPECT_EQ(pool.UnusedCount(), 1u);
  EXPECT_EQ(pool.ReleaseWhere([](const ObjectBase&) { return false; }), 0u);
  EXPECT_EQ(released.size(), 2u);
}

// A release notification that destroys its own pool and spawns from another.
TEST_F(ObjectPools, ReleaseNotificationsMayChangeThePools) {
  class Destroyer final : public ObjectBase {
   public:
    Destroyer(ObjectPoolComponent& pools) : ObjectBase("x", 0), pools_(pools) {}

   protected:
    void Release(bool) override {
      // The member pools_ is read again after this call, so destroying the pool must leave the
      // object being notified alive until its Release returns.
      pools_.DestroyObjectPool("self");
      pools_.GetObjectPool("other")->Spawn("o");
    }

   private:
    ObjectPoolComponent& pools_;
  };
  // Capacity 0 makes both objects surplus, so the step releases them. After the step this
  // reference names a destroyed pool and must not be used.
  ObjectPool& self = Pools().CreateSingleSpawnObjectPool("self", 0);
  ObjectPool& other = Pools().CreateSingleSpawnObjectPool("other", 8);
  self.Register(std::make_unique<Destroyer>(Pools()), false);
  Add(self, "y", false);
  // Must be registered before the step, because the notification spawns it.
  Add(other, "o", false);
  framework.World().Step(0.1f);
  EXPECT_FALSE(Pools().HasObjectPool("self"));
  EXPECT_EQ(released, (std::vector<std::string>{"y"}));
  EXPECT_EQ(other.UsedCount(), 1u);
}

}  // namespace
}  // namespace framework_test
