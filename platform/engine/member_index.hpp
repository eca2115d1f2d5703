#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace engine::detail {

// The member at index of a record whose members are listed in index order,
// const or not: the one body of both index operators of a vector or colour.
// Throws std::out_of_range naming the type.
template <class Self, class Record, class Member, std::size_t N>
auto& MemberAt(Self& self, int index, const char* type, Member Record::*const (&members)[N]) {
  if (index < 0 || static_cast<std::size_t>(index) >= N) {
    throw std::out_of_range(std::string(type) + " index out of range: " + std::to_string(index));
  }
  return self.*members[index];
}

}  // namespace engine::detail
