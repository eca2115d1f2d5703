#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace framework {

// A project: a folder holding "project.json" (the boot scene as data) plus the
// project's scripts and resources. Each subsystem reads its own section.
class ProjectFile {
 public:
  static constexpr std::string_view kFileName = "project.json";
  static constexpr int kFormat = 1;

  // PATH is the project folder or the project file itself. Throws
  // std::runtime_error naming the file on a missing file, bad JSON (by its
  // line and column only, never its text) or JSON nested deeper than 256
  // levels, a format this host does not know, or a top level that is not an
  // object.
  static ProjectFile Load(const std::filesystem::path& path);
  // A project from JSON text (tests); relative paths resolve against FOLDER.
  static ProjectFile FromText(std::string_view text, std::filesystem::path folder);

  const std::filesystem::path& Folder() const noexcept { return folder_; }
  const std::filesystem::path& FilePath() const noexcept { return file_; }
  const nlohmann::ordered_json& Json() const noexcept { return json_; }

  // The named top-level object, or an empty object when absent. Throws when the
  // member exists but is not an object.
  const nlohmann::ordered_json& Section(std::string_view name) const;

  // Typed members of a section with defaults; a member of the wrong type
  // throws naming "section.key".
  std::string GetString(std::string_view section, std::string_view key, std::string_view fallback) const;
  bool GetBool(std::string_view section, std::string_view key, bool fallback) const;
  double GetNumber(std::string_view section, std::string_view key, double fallback) const;
  std::int64_t GetInteger(std::string_view section, std::string_view key, std::int64_t fallback) const;
  // A path member resolved against the project folder (absolute paths kept).
  std::filesystem::path GetPath(std::string_view section, std::string_view key,
                                const std::filesystem::path& fallback) const;

 private:
  const nlohmann::ordered_json* Member(std::string_view section, std::string_view key) const;

  std::filesystem::path folder_;
  std::filesystem::path file_;
  nlohmann::ordered_json json_ = nlohmann::ordered_json::object();
};

}  // namespace framework
