#pragma once

#include <filesystem>

namespace Brem {

// Where the script loader looks; Game exports the same values to scripts.
struct ScriptPaths {
  static constexpr const char* ProductPath = "Product";
  static constexpr const char* ABExt = ".dat";
  static constexpr const char* LuaPath = "Lua";
  static constexpr const char* LuaUIPath = "game_lua/UI";

  // ProductPath resolved against the current directory.
  static std::filesystem::path EditorProductPath() { return std::filesystem::absolute(ProductPath); }
};

}  // namespace Brem
