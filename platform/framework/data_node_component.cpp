/*
 * Finds, creates and changes values in a tree of named nodes by walking a path one name at a time.
 * SplitPath cuts up the whole path before the first step, so a malformed one throws with the tree
 * untouched. Lookups step down with GetChild and give up at the first gap, while GetOrAddNode
 * fills gaps through GetOrAddChild. Parents own their children, and the pointer back up is what
 * FullName climbs.
 */
#include "platform/framework/data_node_component.hpp"

#include <algorithm>

namespace framework {

namespace {

constexpr std::string_view kSeparators = "./";

std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> names;
  if (path.empty()) {
    return names;
  }
  std::size_t start = 0;
  while (true) {
    const auto end = path.find_first_of(kSeparators, start);
    // "a.b/c" gives "a" (start 0, end 1), "b" (start 2, end 3) and, with end at npos, the rest
    // from 4, "c". A trailing separator leaves an empty last piece and throws just like a doubled
    // one.
    const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (name.empty()) {
      throw DataNodeError("data node path \"" + std::string(path) + "\" has an empty name");
    }
    names.push_back(name);
    if (end == std::string_view::npos) {
      return names;
    }
    start = end + 1;
  }
}

}  // namespace

std::string DataNode::FullName() const {
  if (parent_ == nullptr) {
    return {};
  }
  // The root answers with an empty string, so its own name stays out and "Player" below it gets no
  // leading dot.
  const std::string above = parent_->FullName();
  return above.empty() ? name_ : above + "." + name_;
}

DataNode* DataNode::GetChild(std::string_view name) const noexcept {
  for (const auto& child : children_) {
    if (child->name_ == name) {
      return child.get();
    }
  }
  return nullptr;
}

DataNode& DataNode::GetOrAddChild(std::string_view name) {
  if (name.empty() || name.find_first_of(kSeparators) != std::string_view::npos) {
    throw DataNodeError("data node name \"" + std::string(name) + "\" is empty or holds a separator");
  }
  if (DataNode* child = GetChild(name)) {
    return *child;
  }
  // Nodes sit behind unique_ptr, so references handed out earlier survive growth of the vector.
  children_.push_back(std::make_unique<DataNode>(std::string(name), this));
  return *children_.back();
}

bool DataNode::RemoveChild(std::string_view name) {
  return std::erase_if(children_, [&](const auto& child) { return child->name_ == name; }) > 0;
}

void DataNode::Clear() noexcept {
  value_ = std::monostate{};
  children_.clear();
}

DataNode* DataNodeComponent::GetNode(std::string_view path, DataNode* from) {
  DataNode* node = from != nullptr ? from : &root_;
  for (std::string_view name : SplitPath(path)) {
    node = node->GetChild(name);
    if (node == nullptr) {
      return nullptr;
    }
  }
  return node;
}

DataNode& DataNodeComponent::GetOrAddNode(std::string_view path, DataNode* from) {
  DataNode* node = from != nullptr ? from : &root_;
  for (std::string_view name : SplitPath(path)) {
    node = &node->GetOrAddChild(name);
  }
  return *node;
}

bool DataNodeComponent::RemoveNode(std::string_view path, DataNode* from) {
  DataNode* node = GetNode(path, from);
  if (node == nullptr || node->Parent() == nullptr) {
    return false;
  }
  return node->Parent()->RemoveChild(node->Name());
}

DataNode::Value DataNodeComponent::GetData(std::string_view path, DataNode* from) {
  const DataNode* node = GetNode(path, from);
  // A missing node and one without a value look the same to the caller.
  return node == nullptr ? DataNode::Value{} : node->GetData();
}

void DataNodeComponent::SetData(std::string_view path, DataNode::Value value, DataNode* from) {
  GetOrAddNode(path, from).SetData(std::move(value));
}

}  // namespace framework
