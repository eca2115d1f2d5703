// Reading and checking a template (docs/formats.md, "Scene templates"). A
// template is downloaded data: every fault is a TemplateError naming the
// template and the JSON path, found before anything reaches a scene.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/base/json_text.hpp"
#include "platform/engine/scene_template_data.hpp"
#include "platform/engine/transform.hpp"

namespace engine {

namespace {

using Json = nlohmann::json;

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// Member and Index grow the JSON path that errors report: from "$.root", Member with "children"
// and then Index with 2 give "$.root.children[2]".
std::string Member(const std::string& path, std::string_view key) {
  return path + "." + std::string(key);
}

std::string Index(const std::string& path, std::size_t index) {
  return path + "[" + std::to_string(index) + "]";
}

// A reference or binding waiting for its template's whole tree.
struct PendingReference {
  // Positions rather than pointers, because the vectors they lead into may reallocate while the
  // rest of the tree loads. ResolvePending follows node, component, assignment and target back to
  // the slot that AddReference reserved.
  int node;
  std::size_t component;
  std::size_t assignment;
  std::size_t target;
  // The slash-separated route from the template's root to the target, as written in the reference;
  // json_path is where the reference itself stands, kept for the error message.
  std::string path;
  std::string json_path;
  const ComponentType* type;  // named by the reference itself, or null
};

// The counterpart for one event call. Its type is never null, because LoadEvents refuses an
// unknown component type before it queues the binding.
struct PendingBinding {
  int node;
  std::size_t component;
  std::size_t binding;
  std::string path;
  const ComponentType* type;
  std::string json_path;
};

// Fills one Data in a depth-first walk. Each LoadTemplate keeps a Level on its stack and points
// level_ to it; references and bindings met in that template are queued there and resolved once
// its tree is complete. Nested templates append to the same node list, so a node index means the
// same at every level. Fail does not put level_ and chain_ back, so a Loader must not be used
// again after an error.
class Loader {
 public:
  Loader(const TemplateResolvers& resolvers, SceneTemplate::Data& data)
      : resolvers_(resolvers), data_(data) {}

  // Appends the template's tree under parent (the root when -1).
  void LoadTemplate(const std::string& name, std::string_view text, int parent, int depth,
                    const std::string& context);

 private:
  struct Level {
    std::string context;  // "template 'A'", with the templates including it
    // Index in data_.nodes of this template's own root, where the paths of its references start.
    // It is 0 only for the outermost template.
    int root = 0;
    std::vector<PendingReference> references;
    std::vector<PendingBinding> bindings;
  };

  // Reads level_, so it may be called only while a LoadTemplate is in progress.
  [[noreturn]] void Fail(const std::string& json_path, const std::string& what) const {
    throw TemplateError(level_->context + ": " + json_path + ": " + what);
  }

  const Json& Require(const Json& object, std::string_view key, const std::string& path) const;
  void CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed,
                 const std::string& path) const;
  void LoadNode(const Json& node, int parent, int depth, const std::string& path);
  void LoadNestedTemplate(const Json& node, int parent, int depth, const std::string& path);
  void LoadComponent(const Json& component, int node, const std::string& path);
  void LoadProperty(const ComponentType& type, const std::string& key, const Json& value, int node,
                    std::size_t component, const std::string& path);
  PropertyValue PlainValue(const PropertyDescription& property, const Json& value,
                           const std::string& path) const;
  float Float(const Json& value, const std::string& path) const;
  std::int64_t Integer(const Json& value, std::int64_t min, std::int64_t max, const std::string& path) const;
  std::vector<float> Floats(const Json& value, std::size_t count, const std::string& path) const;
  void AddReference(const Json& value, const PropertyDescription& property, bool nullable, int node,
                    std::size_t component, std::size_t assignment, const std::string& path);
  void LoadEvents(const ComponentType& type, const Json& events, int node, std::size_t component,
                  const std::string& path);
  void ResolvePending();
  int FindNode(std::string_view path) const;
  // The declared component of the node that is a `type`, the undeclared
  // transform, or none.
  std::optional<int> FindComponent(int node, const ComponentType* type) const;

  const TemplateResolvers& resolvers_;
  SceneTemplate::Data& data_;
  std::vector<std::string> chain_;  // names of the templates being loaded, outermost first
  // Grows over the whole load and is never reduced when a nested template ends.
  std::size_t text_read_ = 0;
  Level* level_ = nullptr;
};

// Checks presence only: a member that is null counts as present, and the caller checks its type.
// The result refers into the document, so it lives no longer than that.
const Json& Loader::Require(const Json& object, std::string_view key, const std::string& path) const {
  auto it = object.find(key);
  if (it == object.end()) {
    Fail(path, "the member " + Quoted(key) + " is missing");
  }
  return *it;
}

// Refuses a misspelt optional key, such as "layers" for "layer", which would otherwise leave the
// default in place without a word.
void Loader::CheckKeys(const Json& object, std::initializer_list<std::string_view> allowed,
                       const std::string& path) const {
  for (const auto& [key, value] : object.items()) {
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      Fail(Member(path, key), "unknown member");
    }
  }
}

// Loads one template text, outermost or nested, in this order: make its Level current, refuse
// cycles and excessive inclusion, parse, append the tree, resolve the queued references, then
// return to the including template's Level. The context is passed in ready-made because it names
// the chain of including templates, which this method does not know.
void Loader::LoadTemplate(const std::string& name, std::string_view text, int parent, int depth,
                          const std::string& context) {
  Level level;
  level.context = context;
  Level* outer = level_;
  level_ = &level;
  // Only templates still being loaded are in chain_, so including the same one twice side by side
  // is allowed. If A includes B and B includes A, the message ends in "A" -> "B" -> "A".
  if (std::find(chain_.begin(), chain_.end(), name) != chain_.end()) {
    std::string cycle;
    for (const auto& link : chain_) {
      cycle += Quoted(link) + " -> ";
    }
    level_ = outer;
    throw TemplateError(context + ": the templates include each other: " + cycle + Quoted(name));
  }
  // LoadNode's depth test would not stop this: a template whose root is itself a nested template
  // adds a link to the chain but no object level. With a limit of 32, a template with 32 others
  // around it still loads and one with 33 is refused.
  if (chain_.size() > static_cast<std::size_t>(kTemplateDepthLimit)) {
    level_ = outer;
    throw TemplateError(context + ": templates included more than " + std::to_string(kTemplateDepthLimit) +
                        " deep");
  }
  chain_.push_back(name);
  // Counted before parsing, so text over the limit is never parsed. A 1 MiB template included 16
  // times is refused at the 16th inclusion, because the including text comes on top of the 16 MiB.
  text_read_ += text.size();
  if (text_read_ > kTemplateTextLimit) {
    Fail("$",
         "more than " + std::to_string(kTemplateTextLimit) + " bytes of template text, nested ones included");
  }

  Json document;
  try {
    document = base::ParseJson(text);
  } catch (const base::JsonTextError& error) {
    Fail("$", error.what());
  }
  if (!document.is_object()) {
    Fail("$", "a template is a JSON object");
  }
  CheckKeys(document, {"version", "root"}, "$");
  const Json& version = Require(document, "version", "$");
  if (base::JsonInt32(version) != kTemplateFormatVersion) {
    Fail("$.version",
         "unknown format version (this host reads version " + std::to_string(kTemplateFormatVersion) + ")");
  }
  // The next node to be appended is this template's root, also when that root is in turn a nested
  // template. It must be set before ResolvePending, since FindNode starts from it.
  level.root = static_cast<int>(data_.nodes.size());
  LoadNode(Require(document, "root", "$"), parent, depth, "$.root");
  // Runs only now because a reference may name an object that comes later in the text. It must
  // also come before level_ moves back, as it works on the current Level's lists.
  ResolvePending();

  chain_.pop_back();
  level_ = outer;
}

// Appends one object, then its components, then its children, which gives the parents-first order
// that Instantiate depends on. Depth is 0 at the outermost root and grows by one per child level,
// so with a limit of 32 an object at depth 32 is accepted and one at 33 is not.
void Loader::LoadNode(const Json& node, int parent, int depth, const std::string& path) {
  if (!node.is_object()) {
    Fail(path, "a scene object is a JSON object");
  }
  if (depth > kTemplateDepthLimit) {
    Fail(path, "scene objects nested deeper than " + std::to_string(kTemplateDepthLimit) + " levels");
  }
  // Tested before CheckKeys because an including node has a different set of members: it cannot
  // give a layer, components or children of its own.
  if (node.contains("template")) {
    LoadNestedTemplate(node, parent, depth, path);
    return;
  }
  CheckKeys(node, {"name", "active", "layer", "components", "children"}, path);
  // Counts the nodes of all templates in this load together, which also keeps every index well
  // within an int.
  if (data_.nodes.size() >= kTemplateObjectLimit) {
    Fail(path, "more than " + std::to_string(kTemplateObjectLimit) + " scene objects");
  }
  // Kept as an index and looked up again where needed, since loading children appends to
  // data_.nodes and may move its elements.
  const int index = static_cast<int>(data_.nodes.size());
  {
    TemplateNode loaded;
    loaded.parent = parent;
    const Json& name = Require(node, "name", path);
    if (!name.is_string()) {
      Fail(Member(path, "name"), "expected a text");
    }
    loaded.name = name.get<std::string>();
    if (auto it = node.find("active"); it != node.end()) {
      if (!it->is_boolean()) {
        Fail(Member(path, "active"), "expected a boolean");
      }
      loaded.active = it->get<bool>();
    }
    if (auto it = node.find("layer"); it != node.end()) {
      // The range is inclusive: 31 is accepted, while 32, -1 and 2.0 are refused.
      loaded.layer = static_cast<int>(Integer(*it, 0, 31, Member(path, "layer")));
    }
    data_.nodes.push_back(std::move(loaded));
  }
  // Also links the root of a nested template to the including object, so paths of the outer
  // template can go on into the nested one. Children are listed in text order, which FindNode uses
  // when names repeat.
  if (parent >= 0) {
    data_.nodes[static_cast<std::size_t>(parent)].children.push_back(index);
  }
  if (auto it = node.find("components"); it != node.end()) {
    const std::string components_path = Member(path, "components");
    if (!it->is_array()) {
      Fail(components_path, "expected an array of components");
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      LoadComponent((*it)[i], index, Index(components_path, i));
    }
  }
  if (auto it = node.find("children"); it != node.end()) {
    const std::string children_path = Member(path, "children");
    if (!it->is_array()) {
      Fail(children_path, "expected an array of scene objects");
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      LoadNode((*it)[i], index, depth + 1, Index(children_path, i));
    }
  }
}

// Splices another template's tree in at this place and then lets the including node override the
// root's name and active flag. The depth is passed on unchanged, because the nested root takes the
// place of this node instead of lying below it.
void Loader::LoadNestedTemplate(const Json& node, int parent, int depth, const std::string& path) {
  CheckKeys(node, {"template", "name", "active"}, path);
  const Json& name = node["template"];
  if (!name.is_string()) {
    Fail(Member(path, "template"), "expected the name of a template");
  }
  const std::string nested = name.get<std::string>();
  std::optional<std::string> text;
  // An empty resolver leaves text unset, so it fails in the same way as an unknown name.
  if (resolvers_.template_text) {
    text = resolvers_.template_text(nested);
  }
  if (!text) {
    Fail(Member(path, "template"), "no template is named " + Quoted(nested));
  }
  // The nested root will land at this index, so it has to be read before the load appends
  // anything.
  const auto root = static_cast<std::size_t>(data_.nodes.size());
  LoadTemplate(nested, *text, parent, depth,
               "template " + Quoted(nested) + " (included by " + level_->context + " at " + path + ")");
  // Taken only after the nested load, which may have reallocated the nodes. The nested template's
  // own references are already resolved and never spell its root's name, so renaming cannot break
  // them; the outer template's paths are resolved later and must use the new name.
  TemplateNode& loaded = data_.nodes[root];
  if (auto it = node.find("name"); it != node.end()) {
    if (!it->is_string()) {
      Fail(Member(path, "name"), "expected a text");
    }
    loaded.name = it->get<std::string>();
  }
  if (auto it = node.find("active"); it != node.end()) {
    if (!it->is_boolean()) {
      Fail(Member(path, "active"), "expected a boolean");
    }
    loaded.active = it->get<bool>();
  }
}

// Checks the type first, since the properties and events are looked up in it. The component is
// then appended to its node before they are read, because LoadProperty, LoadEvents and
// AddReference all address it by node and index.
void Loader::LoadComponent(const Json& component, int node, const std::string& path) {
  if (!component.is_object()) {
    Fail(path, "a component is a JSON object");
  }
  CheckKeys(component, {"type", "enabled", "properties", "events"}, path);
  const Json& type_name = Require(component, "type", path);
  if (!type_name.is_string()) {
    Fail(Member(path, "type"), "expected the name of a component type");
  }
  const ComponentType* type = ComponentTypes::Find(type_name.get<std::string>());
  if (type == nullptr) {
    Fail(Member(path, "type"), "unknown component type " + Quoted(type_name.get<std::string>()));
  }
  if (!type->CanCreate()) {
    Fail(Member(path, "type"), "the component type " + type->Name() +
                                   " cannot be added: it is abstract or created only by its owner");
  }
  // This reference stays valid to the end of the method: reading properties and events adds no
  // nodes.
  TemplateNode& owner = data_.nodes[static_cast<std::size_t>(node)];
  // Holds for transform types of every sort: once one is declared, a second is refused even if its
  // type differs.
  if (type->IsTransform() &&
      std::any_of(owner.components.begin(), owner.components.end(),
                  [](const TemplateComponent& other) { return other.type->IsTransform(); })) {
    Fail(Member(path, "type"), "a scene object has one transform");
  }
  TemplateComponent loaded;
  loaded.type = type;
  if (auto it = component.find("enabled"); it != component.end()) {
    if (!it->is_boolean()) {
      Fail(Member(path, "enabled"), "expected a boolean");
    }
    loaded.enabled = it->get<bool>();
  }
  owner.components.push_back(std::move(loaded));
  const std::size_t index = owner.components.size() - 1;

  if (auto it = component.find("properties"); it != component.end()) {
    const std::string properties_path = Member(path, "properties");
    if (!it->is_object()) {
      Fail(properties_path, "expected an object of property values");
    }
    // The default nlohmann object is sorted by key, so properties are stored, and later set on the
    // component, in key order and not in the order of the text.
    for (const auto& [key, value] : it->items()) {
      LoadProperty(*type, key, value, node, index, Member(properties_path, key));
    }
  }
  if (auto it = component.find("events"); it != component.end()) {
    LoadEvents(*type, *it, node, index, Member(path, "events"));
  }
}

// Adds one assignment to the component. Plain values are converted at once; references only
// reserve their target slots here and get their node and component in ResolvePending.
void Loader::LoadProperty(const ComponentType& type, const std::string& key, const Json& value, int node,
                          std::size_t component, const std::string& path) {
  const PropertyDescription* property = type.FindProperty(key);
  if (property == nullptr) {
    Fail(path, type.Name() + " has no property " + Quoted(key));
  }
  TemplateAssignment assignment;
  assignment.property = property;
  const bool is_reference =
      property->kind == PropertyKind::Reference || property->kind == PropertyKind::ReferenceArray;
  if (!is_reference) {
    assignment.value = PlainValue(*property, value, path);
  }
  // Appended before its references are read, as AddReference finds the assignment through its
  // index.
  auto& assignments = data_.nodes[static_cast<std::size_t>(node)].components[component].assignments;
  assignments.push_back(std::move(assignment));
  const std::size_t index = assignments.size() - 1;
  if (property->kind == PropertyKind::Reference) {
    AddReference(value, *property, property->nullable, node, component, index, path);
  } else if (property->kind == PropertyKind::ReferenceArray) {
    if (!value.is_array()) {
      Fail(path, "expected " + std::string(PropertyKindName(property->kind)));
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
      // Elements are never nullable, whatever the property says. An empty array is accepted and
      // leaves an empty target list.
      AddReference(value[i], *property, false, node, component, index, Index(path, i));
    }
  }
}

// The range is tested on the double, because converting one beyond the float range is undefined:
// 1e39 is refused here. Values within range are rounded to the nearest float.
float Loader::Float(const Json& value, const std::string& path) const {
  if (!value.is_number()) {
    Fail(path, "expected a number");
  }
  const double number = value.get<double>();
  if (!std::isfinite(number) || std::abs(number) > std::numeric_limits<float>::max()) {
    Fail(path, "the number is out of range");
  }
  return static_cast<float>(number);
}

// Accepts JSON integers only, so 3.0 is refused although its value is whole. The parser stores
// non-negative integers as unsigned and negative ones as signed, hence the two branches.
std::int64_t Loader::Integer(const Json& value, std::int64_t min, std::int64_t max,
                             const std::string& path) const {
  const std::string range = " " + std::to_string(min) + ".." + std::to_string(max);
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // Compared as unsigned, because 18446744073709551615 would turn into -1 if converted first. A
    // negative max is tested separately: converted to unsigned it would become a huge bound and
    // let everything through.
    if (max < 0 || number > static_cast<std::uint64_t>(max)) {
      Fail(path, "expected an integer" + range);
    }
    return static_cast<std::int64_t>(number);
  }
  if (!value.is_number_integer()) {
    Fail(path, "expected an integer" + range);
  }
  const auto number = value.get<std::int64_t>();
  if (number < min || number > max) {
    Fail(path, "expected an integer" + range);
  }
  return number;
}

// Exactly count elements, neither more nor fewer, so callers may index the result without a
// further check.
std::vector<float> Loader::Floats(const Json& value, std::size_t count, const std::string& path) const {
  if (!value.is_array() || value.size() != count) {
    Fail(path, "expected an array of " + std::to_string(count) + " numbers");
  }
  std::vector<float> numbers;
  numbers.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    numbers.push_back(Float(value[i], Index(path, i)));
  }
  return numbers;
}

// Converts a value of any kind except references, which LoadProperty keeps away from here. The
// kind decides the type stored in the PropertyValue, and there is no conversion between JSON
// types: the text "1" is not taken for an integer, nor 1 for a boolean.
PropertyValue Loader::PlainValue(const PropertyDescription& property, const Json& value,
                                 const std::string& path) const {
  const auto expected = [&] { Fail(path, "expected " + std::string(PropertyKindName(property.kind))); };
  switch (property.kind) {
    case PropertyKind::Boolean:
      if (!value.is_boolean()) {
        expected();
      }
      return value.get<bool>();
    case PropertyKind::Integer:
      return Integer(value, property.min, property.max, path);
    case PropertyKind::Number:
      // Goes through float before it is widened, so 0.1 is stored as about 0.100000001 and a
      // number beyond the float range is refused.
      return static_cast<double>(Float(value, path));
    case PropertyKind::Text:
      if (!value.is_string()) {
        expected();
      }
      return value.get<std::string>();
    case PropertyKind::TextArray: {
      if (!value.is_array()) {
        expected();
      }
      std::vector<std::string> texts;
      texts.reserve(value.size());
      for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_string()) {
          Fail(Index(path, i), "expected a text");
        }
        texts.push_back(value[i].get<std::string>());
      }
      return texts;
    }
    case PropertyKind::Enumeration: {
      if (!value.is_string()) {
        expected();
      }
      const auto& text = value.get_ref<const std::string&>();
      // The comparison is exact, including case. On a miss the accepted names are gathered for the
      // message.
      for (const auto& [name, number] : property.enumerators) {
        if (name == text) {
          return number;
        }
      }
      std::string names;
      for (const auto& [name, number] : property.enumerators) {
        names += (names.empty() ? "" : ", ") + name;
      }
      Fail(path, "unknown name " + Quoted(text) + " (one of: " + names + ")");
    }
    case PropertyKind::Vector2: {
      auto v = Floats(value, 2, path);
      return Vector2(v[0], v[1]);
    }
    case PropertyKind::Vector3: {
      auto v = Floats(value, 3, path);
      return Vector3(v[0], v[1], v[2]);
    }
    case PropertyKind::Vector4: {
      auto v = Floats(value, 4, path);
      return Vector4(v[0], v[1], v[2], v[3]);
    }
    case PropertyKind::Color: {
      auto v = Floats(value, 4, path);
      return Color(v[0], v[1], v[2], v[3]);
    }
    case PropertyKind::Color32: {
      if (!value.is_array() || value.size() != 4) {
        expected();
      }
      std::uint8_t channels[4];
      for (std::size_t i = 0; i < 4; ++i) {
        channels[i] = static_cast<std::uint8_t>(Integer(value[i], 0, 255, Index(path, i)));
      }
      return Color32(channels[0], channels[1], channels[2], channels[3]);
    }
    case PropertyKind::Rect: {
      auto v = Floats(value, 4, path);
      return Rect(v[0], v[1], v[2], v[3]);
    }
    case PropertyKind::Quaternion: {
      auto v = Floats(value, 4, path);
      return Quaternion(v[0], v[1], v[2], v[3]);
    }
    case PropertyKind::Asset: {
      // An explicit null gives an empty pointer if the property allows it. That differs from an
      // asset name that is not found, which is an error even for a nullable property.
      if (value.is_null()) {
        if (!property.nullable) {
          Fail(path, "this asset cannot be null");
        }
        return std::shared_ptr<Object>();
      }
      // Exactly one member is required, so an extra key is refused here without CheckKeys.
      if (!value.is_object() || value.size() != 1 || !value.contains("asset") ||
          !value["asset"].is_string()) {
        expected();
      }
      const auto& name = value["asset"].get_ref<const std::string&>();
      std::shared_ptr<Object> asset;
      if (resolvers_.asset) {
        asset = resolvers_.asset(property.asset_kind, name);
      }
      if (!asset) {
        Fail(path, "no " + property.asset_kind + " asset is named " + Quoted(name));
      }
      // The resolver returns a plain Object, so the property's own test, where it has one, decides
      // whether the asset fits.
      if (property.accepts_asset != nullptr && !property.accepts_asset(*asset)) {
        Fail(path, "the asset " + Quoted(name) + " is not a " + property.asset_kind);
      }
      return asset;
    }
    case PropertyKind::Reference:
    case PropertyKind::ReferenceArray:
      break;
  }
  // The lambda always throws through Fail, but its type does not say so; the return after it only
  // satisfies the compiler.
  expected();
  return {};
}

// Reserves a target slot for one reference and queues the lookup. For a single reference the
// caller passes the property's own nullable flag, for an array element false.
void Loader::AddReference(const Json& value, const PropertyDescription& property, bool nullable, int node,
                          std::size_t component, std::size_t assignment, const std::string& path) {
  auto& targets =
      data_.nodes[static_cast<std::size_t>(node)].components[component].assignments[assignment].targets;
  // Pushed before anything is checked, so target i belongs to element i. A slot left as it is has
  // node -1, which Copy::Resolve turns into null.
  targets.push_back({});
  if (value.is_null()) {
    if (!nullable) {
      Fail(path, "this reference cannot be null");
    }
    return;
  }
  if (!value.is_object() || !value.contains("ref") || !value["ref"].is_string()) {
    Fail(path, "expected " + std::string(PropertyKindName(PropertyKind::Reference)));
  }
  CheckKeys(value, {"ref", "component"}, path);
  const ComponentType* type = nullptr;
  if (auto it = value.find("component"); it != value.end()) {
    // A component may be named only where the property takes any object. Elsewhere the wanted type
    // comes from the property, in ResolvePending.
    if (!property.any_object) {
      Fail(Member(path, "component"), "this reference takes the property's own type; it names no component");
    }
    if (!it->is_string()) {
      Fail(Member(path, "component"), "expected the name of a component type");
    }
    type = ComponentTypes::Find(it->get<std::string>());
    if (type == nullptr) {
      Fail(Member(path, "component"), "unknown component type " + Quoted(it->get<std::string>()));
    }
  }
  // The slot just pushed is the last one, hence size minus one.
  level_->references.push_back(
      {node, component, assignment, targets.size() - 1, value["ref"].get<std::string>(), path, type});
}

// Reads an object that maps event names to arrays of calls. Event, component type and method are
// checked here; whether the path leads to an object that has such a component can only be told
// once the tree is complete, so each call is stored with an empty target and queued.
void Loader::LoadEvents(const ComponentType& type, const Json& events, int node, std::size_t component,
                        const std::string& path) {
  if (!events.is_object()) {
    Fail(path, "expected an object of event bindings");
  }
  for (const auto& [key, calls] : events.items()) {
    const std::string event_path = Member(path, key);
    const EventDescription* event = type.FindEvent(key);
    if (event == nullptr) {
      Fail(event_path, type.Name() + " has no event " + Quoted(key));
    }
    if (!calls.is_array()) {
      Fail(event_path, "expected an array of calls");
    }
    for (std::size_t i = 0; i < calls.size(); ++i) {
      const Json& call = calls[i];
      const std::string call_path = Index(event_path, i);
      if (!call.is_object()) {
        Fail(call_path, "a call is a JSON object");
      }
      CheckKeys(call, {"ref", "component", "method"}, call_path);
      const Json& ref = Require(call, "ref", call_path);
      const Json& component_name = Require(call, "component", call_path);
      const Json& method_name = Require(call, "method", call_path);
      if (!ref.is_string()) {
        Fail(Member(call_path, "ref"), "expected the path of a scene object");
      }
      if (!component_name.is_string()) {
        Fail(Member(call_path, "component"), "expected the name of a component type");
      }
      if (!method_name.is_string()) {
        Fail(Member(call_path, "method"), "expected the name of a method");
      }
      const ComponentType* target_type = ComponentTypes::Find(component_name.get<std::string>());
      if (target_type == nullptr) {
        Fail(Member(call_path, "component"),
             "unknown component type " + Quoted(component_name.get<std::string>()));
      }
      // Looked up in the type the call names. FindComponent may later pick a component of a
      // derived type, which has the method as well.
      const MethodDescription* method = target_type->FindMethod(method_name.get<std::string>());
      if (method == nullptr) {
        Fail(Member(call_path, "method"),
             target_type->Name() + " has no bindable method " + Quoted(method_name.get<std::string>()));
      }
      auto& bindings = data_.nodes[static_cast<std::size_t>(node)].components[component].bindings;
      bindings.push_back({event, {}, method});
      level_->bindings.push_back(
          {node, component, bindings.size() - 1, ref.get<std::string>(), target_type, call_path});
    }
  }
}

// Walks down from the current template's root, one name per segment, and returns the node index or
// -1. The empty path is the root itself, whose name is never part of a path: "Panel/Icon" is the
// child Icon of the root's child Panel. Among children with the same name the first one wins.
int Loader::FindNode(std::string_view path) const {
  int node = level_->root;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view segment = path.substr(0, slash);
    const auto& children = data_.nodes[static_cast<std::size_t>(node)].children;
    auto it = std::find_if(children.begin(), children.end(), [&](int child) {
      return data_.nodes[static_cast<std::size_t>(child)].name == segment;
    });
    if (it == children.end()) {
      return -1;
    }
    node = *it;
    // Without a slash this was the last segment and the loop ends. For "Panel/" the rest is empty
    // although a slash was found, which the next test catches before it could pass for the end of
    // the path.
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (slash != std::string_view::npos && path.empty()) {
      return -1;  // a trailing slash names nothing
    }
  }
  return node;
}

// Returns the position of the first declared component that is of the type or derived from it.
// Declared components are tried before the implicit transform, so kTransform is returned only when
// none of them matches.
std::optional<int> Loader::FindComponent(int node, const ComponentType* type) const {
  const auto& components = data_.nodes[static_cast<std::size_t>(node)].components;
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (components[i].type->IsA(*type)) {
      return static_cast<int>(i);
    }
  }
  // Every object has a transform; the plain one need not be declared.
  const ComponentType* plain = ComponentTypes::Find<Transform>();
  // A declared transform has its own index and has already been tried above, so the implicit one
  // counts only for a node that declares none.
  const bool declares_transform = std::any_of(
      components.begin(), components.end(), [](const TemplateComponent& c) { return c.type->IsTransform(); });
  if (plain != nullptr && plain->IsA(*type) && !declares_transform) {
    return TemplateTarget::kTransform;
  }
  return std::nullopt;
}

// Fills the targets that AddReference and LoadEvents left open, for the current template only. A
// nested template has resolved its own by the time the outer one gets here, each starting from its
// own root. The first target that cannot be found ends the load.
void Loader::ResolvePending() {
  for (const PendingReference& pending : level_->references) {
    TemplateAssignment& assignment = data_.nodes[static_cast<std::size_t>(pending.node)]
                                         .components[pending.component]
                                         .assignments[pending.assignment];
    const int target_node = FindNode(pending.path);
    if (target_node < 0) {
      Fail(pending.json_path, "the path " + Quoted(pending.path) + " names no scene object of the template");
    }
    TemplateTarget& target = assignment.targets[pending.target];
    target.node = target_node;
    // The component named by the reference goes first, then the type the property asks for. With
    // neither, the target keeps kObject and means the scene object itself.
    const ComponentType* type = pending.type;
    if (type == nullptr && assignment.property->target) {
      type = ComponentTypes::Find(*assignment.property->target);
    } else if (type == nullptr) {
      continue;  // the scene object itself
    }
    // The type can still be null here, when the property's wanted type is not among the known
    // component types; that is reported like a missing component.
    std::optional<int> component = type != nullptr ? FindComponent(target_node, type) : std::nullopt;
    if (!component) {
      Fail(pending.json_path,
           "the scene object " + Quoted(pending.path) + " has no " +
               (type != nullptr ? type->Name() : std::string("component of the wanted type")));
    }
    target.component = *component;
  }
  for (const PendingBinding& pending : level_->bindings) {
    const int target_node = FindNode(pending.path);
    if (target_node < 0) {
      Fail(Member(pending.json_path, "ref"),
           "the path " + Quoted(pending.path) + " names no scene object of the template");
    }
    std::optional<int> component = FindComponent(target_node, pending.type);
    if (!component) {
      Fail(Member(pending.json_path, "component"),
           "the scene object " + Quoted(pending.path) + " has no " + pending.type->Name());
    }
    // The component is an index or kTransform, never kObject, which the cast in SetUp depends on.
    data_.nodes[static_cast<std::size_t>(pending.node)]
        .components[pending.component]
        .bindings[pending.binding]
        .target = {target_node, *component};
  }
}

}  // namespace

// The loader writes into a Data that no one else holds yet. It becomes const and shared only on
// return, so an error drops it whole. Parent -1 and depth 0 make the template's root node 0, the
// one Instantiate takes as the copy's root. The resolvers are used only during this call.
SceneTemplate SceneTemplate::Load(std::string name, std::string_view json,
                                  const TemplateResolvers& resolvers) {
  auto data = std::make_shared<Data>();
  data->name = name;
  Loader loader(resolvers, *data);
  loader.LoadTemplate(name, json, -1, 0, "template " + Quoted(name));
  return SceneTemplate(std::move(data));
}

}  // namespace engine
