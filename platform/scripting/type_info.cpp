/*
 * Holds the process-wide registry of types exported to Lua and merges each type's members with
 * those of its bases. A type is made by Create, filled through Declare and sealed by the first
 * call to Sealed, after which Declare throws. Native code takes another path: Properties walks the
 * declarations without sealing, and each PropertyInfo reaches its member through a chain of base
 * casts. The registry's mutex guards the lookup tables, while each type has its own mutex for
 * sealing.
 */
#include "platform/scripting/type_info.hpp"

#include <algorithm>
#include <deque>
#include <shared_mutex>
#include <stdexcept>
#include <unordered_map>

#include "platform/scripting/detail/members.hpp"

namespace scripting {

namespace detail {

// Tries the direct bases in declaration order and returns the first cast that reaches `to`, or
// null. The pointer is adjusted at every step because a base subobject may lie at a different
// address than the whole object.
void* UpCastToBase(const TypeInfo* from, void* object, const TypeInfo* to) {
  for (const ResolvedBase& base : from->Sealed().bases) {
    if (void* cast = UpCast(base.type, base.cast(object), to)) {
      return cast;
    }
  }
  return nullptr;
}

// Returns the fewest steps up to `to`, or -1 when no base leads there. If one base is 2 steps away
// from it and another is `to` itself, best goes from 3 to 1.
int DistanceToBase(const TypeInfo* from, const TypeInfo* to) {
  int best = -1;
  for (const ResolvedBase& base : from->Sealed().bases) {
    int distance = Distance(base.type, to);
    if (distance >= 0 && (best < 0 || distance + 1 < best)) {
      best = distance + 1;
    }
  }
  return best;
}

}  // namespace detail

namespace {

// Adds the overloads of `name` to the set of that name, creating it in order.
void AddOverloads(detail::SealedMembers& sealed, std::vector<detail::MethodSet*>& sets,
                  const std::string& qualified, const std::vector<const detail::Overload*>& overloads) {
  for (detail::MethodSet* existing : sets) {
    if (existing->name == qualified) {
      // Appending keeps precedence: whatever was added earlier stays ahead in the set.
      existing->overloads.insert(existing->overloads.end(), overloads.begin(), overloads.end());
      return;
    }
  }
  sealed.method_sets.push_back({qualified, overloads});
  // The pointer is kept for good, so method_sets must leave its elements in place as it grows.
  sets.push_back(&sealed.method_sets.back());
}

std::string Qualify(const std::string& type, std::string_view member) {
  std::string name = type;
  name += '.';
  name += member;
  return name;
}

// Gives "Button" for "game.ui.Button". Without a dot, rfind returns npos, adding 1 wraps to 0 and
// the whole name comes back. The view borrows from `qualified`, which must outlive it.
std::string_view ShortName(const std::string& qualified) {
  return std::string_view(qualified).substr(qualified.rfind('.') + 1);
}

// Builds the merged members, the type's own first and then those of each base in order. It runs
// under the type's seal mutex and seals the bases on the way, so locks are taken from derived to
// base. When it throws, nothing has been stored and a later call to Sealed starts again.
std::unique_ptr<detail::SealedMembers> Seal(const TypeInfo& type, const detail::DeclaredMembers& declared) {
  auto sealed = std::make_unique<detail::SealedMembers>();
  for (const detail::BaseLink& link : declared.bases) {
    // The slot is read only now, so a base may be registered after the derived type as long as it
    // is there before sealing.
    if (*link.slot == nullptr) {
      throw std::logic_error("base class of '" + type.FullName() + "' is not registered");
    }
    sealed->bases.push_back({*link.slot, link.cast});
  }

  // Methods declared under the same name end up as overloads of one set.
  auto own_sets = [&](const std::vector<detail::DeclaredMethod>& methods,
                      std::vector<detail::MethodSet*>& sets) {
    for (const detail::DeclaredMethod& method : methods) {
      AddOverloads(*sealed, sets, Qualify(type.FullName(), method.name), {method.overload});
    }
  };
  own_sets(declared.methods, sealed->methods);
  own_sets(declared.static_methods, sealed->static_methods);
  for (const detail::DeclaredProperty& property : declared.properties) {
    sealed->properties.push_back({property.name, property.getter, property.setter});
  }
  for (const detail::DeclaredStaticProperty& property : declared.static_properties) {
    sealed->static_properties.push_back({property.name, property.getter, property.setter});
  }
  sealed->constants = declared.constants;
  // Constructors come from this type alone; the base loop below leaves them out.
  sealed->constructors.name = type.FullName();
  sealed->constructors.overloads = declared.constructors;
  // The first overload of an operator creates its set and later ones join it.
  for (const auto& [op, overload] : declared.operators) {
    auto it = std::find_if(sealed->operators.begin(), sealed->operators.end(),
                           [op = op](const auto& entry) { return entry.first == op; });
    if (it == sealed->operators.end()) {
      sealed->method_sets.push_back({type.FullName(), {overload}});
      sealed->operators.emplace_back(op, &sealed->method_sets.back());
    } else {
      it->second->overloads.push_back(overload);
    }
  }
  sealed->index_get = declared.index_get;
  sealed->index_set = declared.index_set;

  // Base members: derived overloads come first, so they win ties.
  for (const detail::ResolvedBase& base : sealed->bases) {
    // This already contains everything the base inherited, so one level of bases is enough.
    const detail::SealedMembers& inherited = base.type->Sealed();
    auto merge_sets = [&](const std::vector<detail::MethodSet*>& from,
                          std::vector<detail::MethodSet*>& into) {
      for (const detail::MethodSet* set : from) {
        // Renames the base's set to this type so that it meets the type's own: "Base.Move" becomes
        // "Derived.Move", and its overloads are appended to an existing "Derived.Move".
        AddOverloads(*sealed, into, Qualify(type.FullName(), ShortName(set->name)), set->overloads);
      }
    };
    merge_sets(inherited.methods, sealed->methods);
    merge_sets(inherited.static_methods, sealed->static_methods);
    auto merge_properties = [](const std::deque<detail::PropertyMember>& from,
                               std::deque<detail::PropertyMember>& into) {
      for (const detail::PropertyMember& property : from) {
        // Properties, unlike methods, do not combine: the first one of a name hides the rest, so
        // the type's own beats a base's and an earlier base beats a later one. Constants follow
        // the same rule.
        if (std::none_of(into.begin(), into.end(),
                         [&](const auto& own) { return own.name == property.name; })) {
          into.push_back(property);
        }
      }
    };
    merge_properties(inherited.properties, sealed->properties);
    merge_properties(inherited.static_properties, sealed->static_properties);
    for (const detail::DeclaredConstant& constant : inherited.constants) {
      if (std::none_of(sealed->constants.begin(), sealed->constants.end(),
                       [&](const auto& own) { return own.name == constant.name; })) {
        sealed->constants.push_back(constant);
      }
    }
    for (const auto& [op, set] : inherited.operators) {
      auto it = std::find_if(sealed->operators.begin(), sealed->operators.end(),
                             [op = op](const auto& entry) { return entry.first == op; });
      if (it == sealed->operators.end()) {
        // Copied rather than shared, because a later base may append overloads and the inherited
        // set must not change with it.
        sealed->method_sets.push_back(*set);
        sealed->operators.emplace_back(op, &sealed->method_sets.back());
      } else {
        it->second->overloads.insert(it->second->overloads.end(), set->overloads.begin(),
                                     set->overloads.end());
      }
    }
    // Getter and setter are taken as a pair, so a type with its own getter does not pick up a
    // base's setter.
    if (sealed->index_get == nullptr) {
      sealed->index_get = inherited.index_get;
      sealed->index_set = inherited.index_set;
    }
  }
  return sealed;
}

// `types` owns the objects and the maps only point to them. Entries are never removed, so a
// TypeInfo pointer handed out stays valid for the life of the process.
struct RegistryData {
  mutable std::shared_mutex mutex;
  std::deque<std::unique_ptr<TypeInfo>> types;
  std::unordered_map<std::string, TypeInfo*> by_name;
  std::unordered_map<std::type_index, TypeInfo*> by_native;
  std::unordered_map<std::type_index, TypeRegistry::AnyPusher> any_pushers;
};

// Never destroyed: environments and handles may outlive static destruction order.
RegistryData& Registry() {
  static auto* data = new RegistryData;
  return *data;
}

}  // namespace

// Applies the casts in order from the object's own type up to the one that declares the property.
// An empty path, for a property of the type itself, returns the pointer unchanged.
void* PropertyInfo::Resolve(const void* object) const {
  void* cast = const_cast<void*>(object);
  for (detail::CastFn step : path_) {
    cast = step(cast);
  }
  return cast;
}

const std::string& PropertyInfo::Name() const noexcept {
  return property_->name;
}

bool PropertyInfo::IsField() const noexcept {
  return property_->is_field;
}

FieldKind PropertyInfo::Kind() const noexcept {
  return property_->native.kind;
}

bool PropertyInfo::CanWrite() const noexcept {
  return property_->native.set_any != nullptr;
}

// The accessor is passed as an untyped pointer; the function stored beside it knows how to use it
// on the resolved object.
FieldValue PropertyInfo::Get(const void* object) const {
  const detail::PropertyNative& native = property_->native;
  return native.get(native.access.get(), Resolve(object));
}

void PropertyInfo::Set(void* object, const FieldValue& value) const {
  const detail::PropertyNative& native = property_->native;
  if (native.set == nullptr) {
    throw std::logic_error("property '" + property_->name + "' is read-only");
  }
  native.set(native.access.get(), Resolve(object), value);
}

std::any PropertyInfo::GetAny(const void* object) const {
  const detail::PropertyNative& native = property_->native;
  if (native.get_any == nullptr) {
    throw std::logic_error("property '" + property_->name + "' cannot be copied out");
  }
  return native.get_any(native.access.get(), Resolve(object));
}

void PropertyInfo::SetAny(void* object, const std::any& value) const {
  const detail::PropertyNative& native = property_->native;
  if (native.set_any == nullptr) {
    throw std::logic_error("property '" + property_->name + "' is read-only");
  }
  native.set_any(native.access.get(), Resolve(object), value);
}

TypeInfo::TypeInfo(std::string full_name, TypeKind kind, std::optional<std::type_index> native_type)
    : full_name_(std::move(full_name)),
      kind_(kind),
      native_type_(native_type),
      value_ops_(std::make_unique<detail::ValueOps>()),
      declared_(std::make_unique<detail::DeclaredMembers>()) {}

// Defined here because the unique_ptr members need the complete detail types, which the header
// only forward-declares.
TypeInfo::~TypeInfo() = default;

void TypeInfo::SetValueOps(const detail::ValueOps& ops) {
  *value_ops_ = ops;
}

// Callers must be ready for an empty std::any, the answer for other kinds and for values that
// cannot be default-constructed.
std::any TypeInfo::MakeDefault() const {
  if (kind_ != TypeKind::Value || value_ops_->make_default == nullptr) {
    return {};
  }
  return value_ops_->make_default();
}

std::string_view TypeInfo::Name() const noexcept {
  return ShortName(full_name_);
}

bool TypeInfo::IsA(const TypeInfo* other) const {
  return detail::Distance(this, other) >= 0;
}

// The lock covers the check, not the use of the returned reference, so finish registering a type
// before anything can seal it.
detail::DeclaredMembers& TypeInfo::Declare() {
  std::lock_guard lock(seal_mutex_);
  if (sealed_) {
    throw std::logic_error("type '" + full_name_ +
                           "' is already used by a Lua environment; register its members before");
  }
  return *declared_;
}

const detail::SealedMembers& TypeInfo::Sealed() const {
  // Fast path without the mutex. The acquire load pairs with the release store below, so a thread
  // that sees the pointer also sees the finished members.
  if (const detail::SealedMembers* view = sealed_view_.load(std::memory_order_acquire)) {
    return *view;
  }
  std::lock_guard lock(seal_mutex_);
  // Checked again under the lock, since another thread may have sealed the type after the load
  // above.
  if (!sealed_) {
    sealed_ = Seal(*this, *declared_);
    sealed_view_.store(sealed_.get(), std::memory_order_release);
  }
  return *sealed_;
}

void TypeInfo::CollectProperties(std::vector<PropertyInfo>& out,
                                 const std::vector<detail::CastFn>& path) const {
  for (const detail::BaseLink& link : declared_->bases) {
    // A base that is not registered is skipped here, whereas sealing throws for it.
    if (*link.slot != nullptr) {
      std::vector<detail::CastFn> base_path = path;
      // Each level adds its cast at the end, which gives the derived-to-base order that Resolve
      // needs.
      base_path.push_back(link.cast);
      (*link.slot)->CollectProperties(out, base_path);
    }
  }
  for (const detail::DeclaredProperty& property : declared_->properties) {
    PropertyInfo info(&property, path);
    // A redeclared property replaces the base's entry in place: with x and y in the base and y and
    // z in the derived type, the result is x, the derived y, z.
    auto same =
        std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.Name() == property.name; });
    if (same != out.end()) {
      *same = std::move(info);
    } else {
      out.push_back(std::move(info));
    }
  }
}

std::vector<PropertyInfo> TypeInfo::Properties() const {
  std::vector<PropertyInfo> out;
  CollectProperties(out, {});
  return out;
}

// Builds the whole property list on every call, so code that looks up many names does better to
// call Properties once.
std::optional<PropertyInfo> TypeInfo::FindProperty(std::string_view name) const {
  for (PropertyInfo& property : Properties()) {
    if (property.Name() == name) {
      return std::move(property);
    }
  }
  return std::nullopt;
}

const TypeInfo* TypeRegistry::Find(std::string_view full_name) {
  RegistryData& data = Registry();
  std::shared_lock lock(data.mutex);
  // The map is keyed by std::string, so the view has to be copied for the lookup.
  auto it = data.by_name.find(std::string(full_name));
  return it == data.by_name.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index native_type) {
  RegistryData& data = Registry();
  std::shared_lock lock(data.mutex);
  auto it = data.by_native.find(native_type);
  return it == data.by_native.end() ? nullptr : it->second;
}

// Returns a snapshot in registration order; types created later are not in it.
std::vector<const TypeInfo*> TypeRegistry::All() {
  RegistryData& data = Registry();
  std::shared_lock lock(data.mutex);
  std::vector<const TypeInfo*> all;
  for (const auto& type : data.types) {
    all.push_back(type.get());
  }
  return all;
}

// The name and native type are checked before anything is inserted, so a rejected registration
// leaves the registry as it was. "game.Unit" passes, while an empty name, ".Unit", "game." and
// "game..Unit" throw.
TypeInfo& TypeRegistry::Create(std::string full_name, TypeKind kind,
                               std::optional<std::type_index> native_type) {
  RegistryData& data = Registry();
  std::unique_lock lock(data.mutex);
  if (full_name.empty() || full_name.front() == '.' || full_name.back() == '.' ||
      full_name.find("..") != std::string::npos) {
    throw std::logic_error("bad type name '" + full_name + "'");
  }
  if (data.by_name.count(full_name) != 0) {
    throw std::logic_error("type '" + full_name + "' is registered twice");
  }
  // A native type may back only one registered type. Types without one skip this check, so there
  // can be several of them.
  if (native_type && data.by_native.count(*native_type) != 0) {
    throw std::logic_error("native type of '" + full_name + "' is already registered as '" +
                           data.by_native.at(*native_type)->FullName() + "'");
  }
  auto& type = data.types.emplace_back(std::make_unique<TypeInfo>(full_name, kind, native_type));
  // The name is moved only now, after the TypeInfo has taken its own copy.
  data.by_name.emplace(std::move(full_name), type.get());
  if (native_type) {
    data.by_native.emplace(*native_type, type.get());
  }
  return *type;
}

void TypeRegistry::AddAnyPusher(std::type_index held_type, AnyPusher pusher) {
  RegistryData& data = Registry();
  std::unique_lock lock(data.mutex);
  // Unlike Create, a second registration for the same held type silently replaces the first.
  data.any_pushers[held_type] = pusher;
}

// Returns null when nothing is registered for the held type, so check before calling the result.
TypeRegistry::AnyPusher TypeRegistry::FindAnyPusher(std::type_index held_type) {
  RegistryData& data = Registry();
  std::shared_lock lock(data.mutex);
  auto it = data.any_pushers.find(held_type);
  return it == data.any_pushers.end() ? nullptr : it->second;
}

}  // namespace scripting
