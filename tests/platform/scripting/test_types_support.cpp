/*
 * Supplies the out-of-line members of the shared test types and registers those types, with a set
 * of small native functions, for use from Lua. RegisterTestTypes runs the class registrations and
 * then the function registrations, and the fixture calls it before it builds an environment.
 * Widgets created by scripts go into one process-wide scene, which owns them while scripts receive
 * handles. That scene, the Registry statics and the function-local statics outlive a single test,
 * so what one test leaves there the next can see.
 */
#include <algorithm>
#include <mutex>
#include <sstream>
#include <thread>

#include "tests/platform/scripting/test_types.hpp"
#include "tests/support/error_message.hpp"

namespace scripting_test {

using scripting::Class;
using scripting::Defaults;
using scripting::Op;

// Handlers are compared by equality, so subscribing an equal callback twice keeps one entry and
// Fire runs it once.
void EventHub::Subscribe(Handler handler) {
  if (std::find(handlers_.begin(), handlers_.end(), handler) == handlers_.end()) {
    handlers_.push_back(std::move(handler));
  }
}

// Subscribe admits no duplicates, so erasing the first match removes the handler entirely. An
// unknown handler is ignored.
void EventHub::Unsubscribe(const Handler& handler) {
  auto it = std::find(handlers_.begin(), handlers_.end(), handler);
  if (it != handlers_.end()) {
    handlers_.erase(it);
  }
}

int EventHub::Fire(int value) {
  // Iterates over a copy, because a handler may subscribe or unsubscribe while it runs, which
  // would invalidate iterators into handlers_. Such changes take effect from the next Fire, and
  // the returned count is that of the copy.
  std::vector<Handler> handlers = handlers_;
  for (const Handler& handler : handlers) {
    handler(value);
  }
  return static_cast<int>(handlers.size());
}

Scene& TestScene() {
  // Built on first use and kept until the process ends, so widgets stay listed across tests unless
  // a test removes them.
  static Scene scene;
  return scene;
}

std::string BindingTest::ErrorOf(const std::string& code) {
  return test_support::MessageOf<scripting::LuaError>([&] { env_->DoString(code, "test"); });
}

namespace {

void RegisterClasses() {
  // Add is overloaded, so the casts pick which member each registration means. The two give
  // different sums, which reveals the one that ran: from 0, Add(2) yields 2, while Add(0.5) goes
  // through the double version and yields 5.
  Class<Counter>("Brem.Counter")
      .Constructor<>()
      .Constructor<int>()
      .Method("Add", static_cast<int (Counter::*)(int)>(&Counter::Add))
      .Method("Add", static_cast<double (Counter::*)(double)>(&Counter::Add))
      .Property("Value", &Counter::Value, &Counter::SetValue)
      .Property("Twice", [](const Counter& c) { return c.value * 2; })
      .Field("label", &Counter::label)
      .Method("ToString", [](const Counter& c) { return "Counter(" + std::to_string(c.value) + ")"; })
      .Static("Make", [](int start) { return std::make_shared<Counter>(start); })
      .Constant("Limit", 99)
      .Constant("Title", "counter");

  Class<Widget>("Engine.Widget")
      .Property("name", &Widget::GetName, &Widget::SetName)
      .Property("Size", &Widget::Size)
      .Method("Destroy", &Widget::Destroy)
      .Method("Grow",
              [](Widget* widget, int by) {
                // Size is registered with a getter alone, so this is the way for a script to
                // change it.
                widget->size += by;
                return widget->size;
              })
      .Static("Find",
              [](const std::string& name) -> Widget* {
                // Names need not be unique; the widget added first wins.
                for (const auto& widget : TestScene().widgets) {
                  if (widget->GetName() == name) {
                    return widget.get();
                  }
                }
                return nullptr;
              })
      .Static("Create", [](const std::string& name) { return engine::Handle<Widget>(TestScene().Add(name)); })
      .Static("Same", [](engine::Handle<Widget> a, engine::Handle<Widget> b) { return a == b; })
      .Static("IsNone", [](engine::Handle<Widget> a) { return a == nullptr; });
  Class<Button>("Engine.Button")
      .Base<Widget>()
      .Method("Label", &Button::Label)
      .Static("Create", [](const std::string& name) {
        auto button = std::make_shared<Button>(name);
        // The scene's shared pointer keeps the button alive once the local one is gone.
        TestScene().widgets.push_back(button);
        return engine::Handle<Widget>(button);  // declared as a widget, is a button
      });

  // Adopt hides a Dog behind a pointer to Animal, and Speak takes the base by reference. The
  // virtual call still answers "woof" for it.
  Class<Animal>("Brem.Animal")
      .Method("Sound", &Animal::Sound)
      .Static("Adopt", []() -> std::shared_ptr<Animal> { return std::make_shared<Dog>(); })
      .Static("Speak", [](const Animal& animal) { return animal.Sound(); });
  Class<Dog>("Brem.Dog").Base<Animal>().Constructor<>().Method("Fetch", &Dog::Fetch);

  Class<Vec2>("Engine.Vec2", scripting::kValueType)
      .Constructor<float, float>()
      .Constructor<>()
      .Field("x", &Vec2::x)
      .Field("y", &Vec2::y)
      .Method("Length", [](const Vec2& v) { return std::sqrt(v.x * v.x + v.y * v.y); })
      .Method("Normalize",
              [](Vec2& v) {
                // The length is taken once, before either division; working it out again after x
                // has changed would scale y wrongly. (3, 4) has length 5 and becomes (0.6, 0.8) in
                // place.
                float length = std::sqrt(v.x * v.x + v.y * v.y);
                v.x /= length;
                v.y /= length;
              })
      .Operator(Op::Add,
                [](const Vec2& a, const Vec2& b) {
                  return Vec2{a.x + b.x, a.y + b.y};
                })
      .Operator(Op::Mul,
                [](const Vec2& a, float k) {
                  return Vec2{a.x * k, a.y * k};
                })
      .Operator(Op::Mul,
                [](float k, const Vec2& a) {
                  // Operand order matters to overload choice, so 2 * v needs its own entry beside
                  // v * 2.
                  return Vec2{a.x * k, a.y * k};
                })
      .Operator(Op::Unm,
                [](const Vec2& a) {
                  return Vec2{-a.x, -a.y};
                })
      .Operator(Op::ToString, [](const Vec2& a) {
        std::ostringstream text;
        // Streaming drops trailing zeros, so the vector 3, 4 prints as "(3, 4)"; std::to_string
        // would print six decimals.
        text << "(" << a.x << ", " << a.y << ")";
        return text.str();
      });

  scripting::Enum<Mode>("Brem.Mode")
      .Value("Off", Mode::Off)
      .Value("Slow", Mode::Slow)
      .Value("Fast", Mode::Fast);

  // No constructor is registered: scripts get a Routine from StartRoutine and hand it to
  // RunRoutine, which takes it by value and so must move it.
  Class<Routine>("Engine.Routine").Property("Name", &Routine::Name);

  // Same returns the very pointer it was given, so a script can check that an object survives the
  // round trip through native code with its identity intact.
  Class<CEntity>("CEntity")
      .Constructor<const Config&>()
      .Field("config", &CEntity::config)
      .Static("Same", [](std::shared_ptr<CEntity> entity) { return entity; });
  Class<Roster>("Brem.Roster")
      .Constructor<>()
      .Field("ids", &Roster::ids)
      .Static("Same", [](std::shared_ptr<Roster> roster) { return roster; });
  // Registered after CEntity, although CEntity's constructor and its config field already use this
  // type.
  Class<Config>("CEntity.Config").Constructor<>().Field("name", &Config::name).Field("level", &Config::level);

  Class<RecordBase>("Brem.RecordBase").Field("Version", &RecordBase::Version);
  Class<BuildRecord>("Brem.BuildRecord")
      .Base<RecordBase>()
      .Constructor<>()
      .Field("InternalGameVersion", &BuildRecord::InternalGameVersion)
      .Property("Name", &BuildRecord::GetName, &BuildRecord::SetName)
      .Field("Force", &BuildRecord::Force)
      .Field("Ratio", &BuildRecord::Ratio)
      .ReadOnlyField("Hash", &BuildRecord::Hash);

  Class<EventHub>("Brem.EventHub")
      .Constructor<>()
      .Method("Subscribe", &EventHub::Subscribe)
      .Method("Unsubscribe", &EventHub::Unsubscribe)
      .Method("Fire", &EventHub::Fire)
      .Property("Count", [](const EventHub& hub) { return static_cast<int>(hub.Count()); })
      .Field("mOnDone", &EventHub::mOnDone)
      .Method("Done", [](EventHub& hub) {
        // An unset callback makes Done a no-op.
        if (hub.mOnDone) {
          hub.mOnDone();
        }
      });

  // Lua hands out the shared Counter itself, not a copy, so changes to its value persist.
  // LuaHeadName is bound to the static string's address, so reads and writes go straight to
  // Registry.
  scripting::StaticClass("Brem.Game")
      .StaticProperty("Lua", [] { return Registry::lua_component; })
      .StaticField("LuaHeadName", &Registry::head_name)
      .Static("Version", [] { return std::string("1.2.3"); });
}

void RegisterFunctions() {
  using scripting::Out;
  // Each Pick returns the name of its own overload, so a test sees which was chosen. A Dog fits
  // both the Animal and the Dog version.
  scripting::StaticClass("Brem.Calls")
      // Overloads told apart by count, Lua type, integer/float and class.
      .Static("Pick", [](int) { return std::string("int"); })
      .Static("Pick", [](double) { return std::string("double"); })
      .Static("Pick", [](const std::string&) { return std::string("string"); })
      .Static("Pick", [](bool) { return std::string("bool"); })
      .Static("Pick", [](int, int) { return std::string("int,int"); })
      .Static("Pick", [](const Animal&) { return std::string("animal"); })
      .Static("Pick", [](const Dog&) { return std::string("dog"); })
      .Static("Pick", [](const Widget&) { return std::string("widget"); })
      .Static("Pick", [](const scripting::LuaTable&) { return std::string("table"); })
      .Static("Int32", [](std::int32_t value) { return value; })
      .Static("UInt8", [](std::uint8_t value) { return value; })
      .Static("Int64", [](std::int64_t value) { return value; })
      .Static("UInt64", [](std::uint64_t value) { return value; })
      .Static("UInt64Max", [] { return std::numeric_limits<std::uint64_t>::max(); })
      .Static("Float", [](float value) { return value; })
      .Static("Mode", [](Mode mode) { return static_cast<int>(mode); })
      .Static("ModeOf", [](int value) { return static_cast<Mode>(value); })
      .Static("Reverse",
              [](std::vector<std::uint8_t> bytes) {
                // The vector came in by value, so only the function's own copy is reversed.
                std::reverse(bytes.begin(), bytes.end());
                return bytes;
              })
      .Static("Length", [](const std::string& text) { return static_cast<int>(text.size()); })
      .Static("TryParse",
              [](const std::string& text, int& value) {
                try {
                  // std::stoi stops at the first character that is not part of the number: "12abc"
                  // gives 12 and true. With no digits, or a number too large for int, it throws
                  // before the assignment, so value keeps what it had.
                  value = std::stoi(text);
                  return true;
                } catch (const std::exception&) {
                  return false;
                }
              })
      .Static("Split",
              [](const std::string& text, Out<std::string> head, Out<std::string> tail) {
                // Splits at the first space only: "a b c" gives "a" and "b c". Without a space,
                // find returns npos, which makes head the whole text and tail empty.
                auto space = text.find(' ');
                *head = text.substr(0, space);
                *tail = space == std::string::npos ? "" : text.substr(space + 1);
              })
      .Static(
          "Greet",
          [](const std::string& name, const std::string& greeting, int times) {
            std::string text;
            // With the defaults, Greet("x") gives "hello x;". A count of zero or less gives an
            // empty string.
            for (int i = 0; i < times; ++i) {
              text += greeting + " " + name + ";";
            }
            return text;
          },
          Defaults(std::string("hello"), 1))
      .Static("Maybe", [](std::optional<int> value) { return value ? *value : -1; })
      .Static("NoneIfNegative",
              [](int value) { return value < 0 ? std::nullopt : std::optional<int>(value); })
      .Static("Throw", [](const std::string& message) -> int { throw std::runtime_error(message); })
      .Static("TypeName",
              [](const scripting::TypeInfo* type) {
                return type == nullptr ? std::string("none") : type->FullName();
              })
      .Static("FindType", [](const std::string& name) { return scripting::TypeRegistry::Find(name); })
      .Static("Names",
              [] {
                return std::vector<std::string>{"a", "b", "c"};
              })
      .Static("Sum",
              [](const std::vector<int>& values) {
                int sum = 0;
                for (int value : values) {
                  sum += value;
                }
                return sum;
              })
      .Static("Widgets",
              [] {
                std::vector<engine::Handle<Widget>> list;
                for (const auto& widget : TestScene().widgets) {
                  // The list carries handles, so a script that holds it does not become an owner
                  // of the widgets.
                  list.emplace_back(widget);
                }
                return list;
              })
      .Static("Shared",
              [] {
                // Each call returns the same vector, so an element changed through one result
                // shows in the next, also in later tests.
                static auto list = std::make_shared<std::vector<int>>(std::vector<int>{1, 2});
                return list;
              })
      .Static("StartRoutine", [](const std::string& name) { return Routine(name); })
      .Static("RunRoutine", [](Routine routine) { return "ran " + routine.Name(); })
      .Static("Epoch", [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1700000000)); })
      .Static("After", [](std::chrono::system_clock::time_point time,
                          std::chrono::milliseconds delay) { return time + delay; })
      .Static("Describe",
              [](const std::any& value) -> std::string {
                if (!value.has_value()) {
                  return "none";
                }
                if (value.type() == typeid(bool)) {
                  return std::any_cast<bool>(value) ? "true" : "false";
                }
                // The type match is exact: an any holding a plain int would fall through to
                // "other", so integers must arrive as std::int64_t. Checking type() first also
                // keeps the any_cast from throwing.
                if (value.type() == typeid(std::int64_t)) {
                  return "int " + std::to_string(std::any_cast<std::int64_t>(value));
                }
                if (value.type() == typeid(double)) {
                  return "double";
                }
                if (value.type() == typeid(std::string)) {
                  return "string " + std::any_cast<std::string>(value);
                }
                if (value.type() == typeid(std::shared_ptr<Counter>)) {
                  return "counter " + std::to_string(std::any_cast<std::shared_ptr<Counter>>(value)->value);
                }
                if (value.type() == typeid(engine::Handle<Widget>)) {
                  return "widget";
                }
                if (value.type() == typeid(scripting::LuaValue)) {
                  return "lua value";
                }
                return "other";
              })
      .Static("AnyOf",
              [](const std::string& kind) -> std::any {
                if (kind == "int") {
                  return 7;
                }
                if (kind == "string") {
                  // Wrapped explicitly, since a bare literal would be stored in the any as a const
                  // char*.
                  return std::string("seven");
                }
                if (kind == "counter") {
                  return std::make_shared<Counter>(7);
                }
                // Any other kind yields an empty any.
                return {};
              })
      .Static("Guarded",
              [](const engine::Callback<void()>& callback) {
                // Constructed before the call, so its destructor runs and is counted even when the
                // callback leaves by an exception.
                Guard guard;
                callback();
              })
      .Static("Adder",
              [](int base) { return engine::Callback<int(int)>::Make([base](int x) { return base + x; }); })
      .Static("Apply", [](const engine::Callback<int(int)>& callback, int value) { return callback(value); })
      // The calling script's traceback: now, after a nested script call, and
      // as another thread sees it during the call.
      .Static("Traceback", [] { return scripting::CurrentTraceback(); })
      .Static("TracebackAfter",
              [](const engine::Callback<void()>& callback) {
                callback();
                return scripting::CurrentTraceback();
              })
      .Static("TracebackOnAnotherThread",
              [] {
                // A starting text that differs from an empty traceback shows whether the thread
                // wrote its result.
                std::string traceback = "unset";
                // Joining before the return lets the lambda capture the local by reference and
                // ensures the write is finished when it is read.
                std::thread([&] { traceback = scripting::CurrentTraceback(); }).join();
                return traceback;
              })
      .Static("Keep", [](const scripting::LuaValue& value) {
        // Static, so the value is held past the call until the next Keep replaces it.
        static scripting::LuaValue kept;
        kept = value;
        return kept;
      });
}

}  // namespace

void RegisterTestTypes() {
  scripting::RegisterOnce([] {
    // Classes go first, so types such as Dog, Widget and Mode are registered by the time functions
    // that take them are added.
    RegisterClasses();
    RegisterFunctions();
  });
}

}  // namespace scripting_test
