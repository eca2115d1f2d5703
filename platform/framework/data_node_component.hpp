#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/framework/framework_component.hpp"

namespace framework {

class DataNodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A named node of the data tree: a value and ordered children.
class DataNode {
 public:
  using Value = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

  DataNode(std::string name, DataNode* parent) : name_(std::move(name)), parent_(parent) {}
  DataNode(const DataNode&) = delete;
  DataNode& operator=(const DataNode&) = delete;

  const std::string& Name() const noexcept { return name_; }
  // The path from below the root, names joined by "." (empty for the root).
  std::string FullName() const;
  DataNode* Parent() const noexcept { return parent_; }

  const Value& GetData() const noexcept { return value_; }
  void SetData(Value value) { value_ = std::move(value); }
  bool HasData() const noexcept { return !std::holds_alternative<std::monostate>(value_); }

  DataNode* GetChild(std::string_view name) const noexcept;
  // Throws DataNodeError for an empty name or one holding a path separator.
  DataNode& GetOrAddChild(std::string_view name);
  bool RemoveChild(std::string_view name);
  std::size_t ChildCount() const noexcept { return children_.size(); }
  DataNode& ChildAt(std::size_t index) const { return *children_.at(index); }
  // Drops the value and every child.
  void Clear() noexcept;

 private:
  std::string name_;
  DataNode* parent_;
  Value value_;
  std::vector<std::unique_ptr<DataNode>> children_;
};

// The data tree. Paths name nodes below a node (the root by default) with
// "." or "/" between names: "Player.Stats.Level".
class DataNodeComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "DataNodeComponent"; }

  DataNode& Root() noexcept { return root_; }
  // Null when a node of the path is missing. Throws DataNodeError for a path
  // with an empty name ("a..b").
  DataNode* GetNode(std::string_view path, DataNode* from = nullptr);
  DataNode& GetOrAddNode(std::string_view path, DataNode* from = nullptr);
  // False when there is no such node; the root cannot be removed.
  bool RemoveNode(std::string_view path, DataNode* from = nullptr);
  // The node's value; none for a missing node.
  DataNode::Value GetData(std::string_view path, DataNode* from = nullptr);
  // Creates the nodes of the path as needed.
  void SetData(std::string_view path, DataNode::Value value, DataNode* from = nullptr);
  void Clear() noexcept { root_.Clear(); }

 protected:
  void OnShutdown() override { root_.Clear(); }

 private:
  DataNode root_{"<Root>", nullptr};
};

}  // namespace framework
