#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/framework_component.hpp"

namespace framework {

class DataTableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table of rows by integer id; a row is its fields as text.
class DataTable {
 public:
  using Row = std::vector<std::string>;

  explicit DataTable(std::string name) : name_(std::move(name)) {}

  const std::string& Name() const noexcept { return name_; }
  // False, adding nothing, when the id is taken.
  bool AddDataRow(int id, Row fields);
  // Rows from a text: one per line, the id, then its fields, all separated
  // by tabs; empty lines and "#" lines skipped. False (after a warning) at the
  // first line with no valid id or a taken one, keeping the rows before it.
  bool ParseData(std::string_view text);
  bool HasDataRow(int id) const { return rows_.find(id) != rows_.end(); }
  // Null when there is no row of the id.
  const Row* GetDataRow(int id) const;
  bool RemoveDataRow(int id) { return rows_.erase(id) > 0; }
  void RemoveAllDataRows() noexcept { rows_.clear(); }
  std::size_t Count() const noexcept { return rows_.size(); }
  // Rows in ascending id order.
  const std::map<int, Row>& GetAllDataRows() const noexcept { return rows_; }

 private:
  std::string name_;
  std::map<int, Row> rows_;
};

// Data tables by name.
class DataTableComponent final : public FrameworkComponent {
 public:
  std::string_view TypeName() const noexcept override { return "DataTableComponent"; }

  // Throws DataTableError for an empty or taken name.
  DataTable& CreateDataTable(std::string name);
  bool HasDataTable(std::string_view name) const { return tables_.find(name) != tables_.end(); }
  // Null when there is none.
  DataTable* GetDataTable(std::string_view name) const;
  bool DestroyDataTable(std::string_view name);
  std::size_t Count() const noexcept { return tables_.size(); }

 protected:
  void OnShutdown() override { tables_.clear(); }

 private:
  std::map<std::string, std::unique_ptr<DataTable>, std::less<>> tables_;
};

}  // namespace framework
