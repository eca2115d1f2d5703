/*
 * Builds the script-side class for a std::vector of T: count, insertion, removal, indexing and,
 * where elements compare equal, search. ListTypeOf runs RegisterList once per element type and
 * hands out the same pointer afterwards. Positions are zero-based, and the bounds checks go
 * through ListIndex, which throws std::out_of_range.
 */
#pragma once

// The exported type of each native list, registered on first use. Included
// at the bottom of class_builder.hpp: a list type is a Class of its own.

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scripting/class_builder.hpp"
#include "platform/scripting/detail/convert_list.hpp"

namespace scripting::detail {

// The sign is tested before the cast, since -1 as an unsigned number would be huge. With size 3,
// indices 0 to 2 pass while -1 and 3 throw; an empty list rejects every index.
inline std::size_t ListIndex(std::int64_t index, std::size_t size) {
  if (index < 0 || static_cast<std::uint64_t>(index) >= size) {
    throw std::out_of_range("index " + std::to_string(index) + " is out of range (Count " +
                            std::to_string(size) + ")");
  }
  return static_cast<std::size_t>(index);
}

template <class T>
const TypeInfo* RegisterList() {
  using List = std::vector<T>;
  std::string name = "List<" + ElementName<T>() + ">";
  // A name that is already registered makes this list use the native type name of its element
  // instead.
  if (TypeRegistry::Find(name) != nullptr) {
    name = "List<" + NativeTypeName<T>() + ">";
  }
  auto count = [](const List& list) { return static_cast<std::int64_t>(list.size()); };
  Class<List> list(name);
  list.Property("Count", count)
      .Property("Length", count)
      .Method("Add", [](List& items, T item) { items.push_back(std::move(item)); })
      .Method("Insert",
              [](List& items, std::int64_t index, T item) {
                // An index equal to the size appends, which ListIndex would reject: with 3 items,
                // 0 to 3 are accepted and 4 throws. ListIndex is called here just for its check.
                if (index != static_cast<std::int64_t>(items.size())) {
                  ListIndex(index, items.size());
                }
                items.insert(items.begin() + index, std::move(item));
              })
      .Method("RemoveAt",
              [](List& items, std::int64_t index) {
                items.erase(items.begin() + ListIndex(index, items.size()));
              })
      .Method("Clear", [](List& items) { items.clear(); })
      .Operator(Op::Len, count)
      // Elements are read as values: a reference into the vector would not
      // survive its growth.
      .Indexer(
          [](const List& items, std::int64_t index) -> T { return items[ListIndex(index, items.size())]; },
          [](List& items, std::int64_t index, T item) {
            items[ListIndex(index, items.size())] = std::move(item);
          });
  // Element types without == still register, but get neither IndexOf nor Contains.
  if constexpr (std::equality_comparable<T>) {
    auto index_of = [](const List& items, const T& item) -> std::int64_t {
      auto it = std::find(items.begin(), items.end(), item);
      // Gives the first match; -1 means absent, because 0 is a valid position.
      return it == items.end() ? -1 : static_cast<std::int64_t>(it - items.begin());
    };
    list.Method("IndexOf", index_of).Method("Contains", [index_of](const List& items, const T& item) {
      return index_of(items, item) >= 0;
    });
  }
  return list.Type();
}

template <class T>
const TypeInfo* ListTypeOf() {
  // The static is initialized once per T; if registration throws, it stays unset and the next call
  // tries again.
  static const TypeInfo* type = RegisterList<T>();
  return type;
}

}  // namespace scripting::detail
