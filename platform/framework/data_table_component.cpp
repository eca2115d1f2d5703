/*
 * Turns tab-separated text into rows keyed by integer id and keeps such tables by name. ParseData
 * splits each line into fields, takes the first as the id and passes the rest to AddDataRow, whose
 * refusal of a taken id also ends the parse. Tables live on the heap under their component, so a
 * reference from CreateDataTable stays good until that table is destroyed.
 */
#include "platform/framework/data_table_component.hpp"

#include <charconv>

#include "platform/framework/data_lines.hpp"
#include "platform/framework/log.hpp"
#include "platform/framework/text_format.hpp"

namespace framework {

bool DataTable::AddDataRow(int id, Row fields) {
  return rows_.emplace(id, std::move(fields)).second;
}

bool DataTable::ParseData(std::string_view text) {
  return ForEachDataLine(text, [this](std::string_view line, std::size_t line_number) {
    Row fields;
    std::size_t start = 0;
    while (true) {
      const auto tab = line.find('\t', start);
      // Empty fields keep their place: with tabs shown as |, "7|Sword||3" gives "7", "Sword", ""
      // and "3".
      fields.emplace_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
      if (tab == std::string_view::npos) {
        break;
      }
      start = tab + 1;
    }
    int id = 0;
    const std::string& id_text = fields.front();
    const auto [id_end, error] = std::from_chars(id_text.data(), id_text.data() + id_text.size(), id);
    // The whole field must be a number: for "12x" from_chars succeeds but stops at the x, which
    // the second test catches.
    if (error != std::errc() || id_end != id_text.data() + id_text.size()) {
      Log::Warning(Format("Can not parse data table '{0}' line {1}: '{2}' is no row id.", name_, line_number,
                          id_text));
      return false;
    }
    // Field 0 of the stored row is the one after the id; id_text must not be used past this point.
    fields.erase(fields.begin());
    if (!AddDataRow(id, std::move(fields))) {
      Log::Warning(Format("Can not parse data table '{0}' line {1}: row id {2} is already taken.", name_,
                          line_number, id));
      return false;
    }
    return true;
  });
}

const DataTable::Row* DataTable::GetDataRow(int id) const {
  const auto found = rows_.find(id);
  return found == rows_.end() ? nullptr : &found->second;
}

DataTable& DataTableComponent::CreateDataTable(std::string name) {
  if (name.empty() || HasDataTable(name)) {
    throw DataTableError(Format("data table name '{0}' is empty or already taken", name));
  }
  auto table = std::make_unique<DataTable>(name);
  DataTable& result = *table;
  tables_.emplace(std::move(name), std::move(table));
  return result;
}

DataTable* DataTableComponent::GetDataTable(std::string_view name) const {
  const auto found = tables_.find(name);
  return found == tables_.end() ? nullptr : found->second.get();
}

bool DataTableComponent::DestroyDataTable(std::string_view name) {
  const auto found = tables_.find(name);
  if (found == tables_.end()) {
    return false;
  }
  tables_.erase(found);
  return true;
}

}  // namespace framework
