#pragma once

// Native classes exported for the binding's tests, and a fixture with a fresh
// environment per test.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/callback.hpp"
#include "platform/engine/object.hpp"
#include "platform/scripting/scripting.hpp"

namespace scripting_test {

// A record (shared between Lua and native code) counting its live instances.
struct Counter {
  static inline int live = 0;
  Counter() { ++live; }
  explicit Counter(int start) : value(start) { ++live; }
  Counter(const Counter& other) : value(other.value), label(other.label) { ++live; }
  ~Counter() { --live; }

  int Add(int amount) { return value += amount; }
  double Add(double amount) { return value += static_cast<int>(amount * 10); }
  int Value() const { return value; }
  void SetValue(int v) { value = v; }

  int value = 0;
  std::string label = "counter";
};

// Engine objects: destroyed by their owner, held weakly by Lua.
class Widget : public engine::Object {
 public:
  explicit Widget(std::string name) : engine::Object(std::move(name)) {}
  std::string_view TypeName() const noexcept override { return "Widget"; }
  void Destroy() { MarkDestroyed(); }
  int Size() const { return size; }
  int size = 3;
};

class Button : public Widget {
 public:
  using Widget::Widget;
  std::string Label() const { return "button " + GetName(); }
};

// A polymorphic record family, pushed through base pointers.
struct Animal {
  virtual ~Animal() = default;
  virtual std::string Sound() const { return "..."; }
};
struct Dog : Animal {
  std::string Sound() const override { return "woof"; }
  std::string Fetch() const { return "stick"; }
};

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

enum class Mode { Off = 0, Slow = 1, Fast = 2 };

// A move-only routine, started once.
class Routine {
 public:
  explicit Routine(std::string name) : name_(std::move(name)) {}
  Routine(Routine&&) = default;
  Routine& operator=(Routine&&) = default;
  Routine(const Routine&) = delete;
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

struct Config {
  std::string name = "default";
  int level = 1;
};

// A class with a nested class: CEntity(cfg), CEntity.Config.
struct CEntity {
  explicit CEntity(const Config& initial) : config(initial) {}
  Config config;
};

// A record whose first member is a list: the two share an address.
struct Roster {
  std::vector<int> ids;
  int size = 0;
};

// The shape of a JSON record: properties and fields, a base class.
struct RecordBase {
  std::string Version = "1.0";
};
struct BuildRecord : RecordBase {
  int InternalGameVersion = 7;
  bool Force = false;
  double Ratio = 0.5;
  std::uint32_t Hash = 42;
  std::string GetName() const { return name; }
  void SetName(std::string value) { name = std::move(value); }
  std::string name = "brem";
};

// Subscriptions by callback identity, as the event pool keeps them.
class EventHub {
 public:
  using Handler = engine::Callback<void(int)>;
  void Subscribe(Handler handler);
  void Unsubscribe(const Handler& handler);
  int Fire(int value);  // returns how many handlers ran
  std::size_t Count() const { return handlers_.size(); }
  engine::Callback<void()> mOnDone;

 private:
  std::vector<Handler> handlers_;
};

// Holds a destructor count, to show that native frames unwind.
struct Guard {
  static inline int destroyed = 0;
  ~Guard() { ++destroyed; }
};

// Static members read and written from Lua.
struct Registry {
  static inline std::string head_name = "_wqkdkxu_";
  static inline std::shared_ptr<Counter> lua_component = std::make_shared<Counter>(5);
};

// Registers the classes above once per process.
void RegisterTestTypes();

// Owns the test widgets (as a scene would).
struct Scene {
  std::vector<std::shared_ptr<Widget>> widgets;
  std::shared_ptr<Widget> Add(std::string name) {
    return widgets.emplace_back(std::make_shared<Widget>(std::move(name)));
  }
};
Scene& TestScene();

class BindingTest : public ::testing::Test {
 protected:
  BindingTest() {
    RegisterTestTypes();
    env_ = std::make_unique<scripting::LuaEnvironment>();
  }

  // Runs code and returns its first result.
  scripting::LuaValue Eval(const std::string& code) { return env_->DoString(code, "test")[0]; }
  // The message of the error the code raises.
  std::string ErrorOf(const std::string& code);

  std::unique_ptr<scripting::LuaEnvironment> env_;
};

}  // namespace scripting_test
