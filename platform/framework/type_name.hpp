#pragma once

#include <string>
#include <typeindex>

namespace framework {

// The readable name of a C++ type ("Brem::LuaSendEventArgs"), for messages,
// statistics and type identities that must not depend on the address of the
// type information.
std::string DemangledName(std::type_index type);

}  // namespace framework
