/*
 * Loads a JSON project and answers typed lookups by section and key. Load finds and reads the
 * file, FromText parses it and checks the top level and format, and the getters reach values
 * through Member and Section. A missing section and a missing key both lead to the caller's
 * fallback, while a value of the wrong type throws. Types are checked at lookup, so a bad member
 * goes unnoticed until its getter is called.
 */
#include "platform/framework/project_file.hpp"

#include <limits>
#include <stdexcept>
#include <system_error>

#include "platform/base/files.hpp"
#include "platform/base/json_text.hpp"

namespace framework {

namespace {

// Section returns a reference, so the empty object must outlive the call; a static one serves
// every absent section.
const nlohmann::ordered_json& EmptyObject() {
  static const nlohmann::ordered_json empty = nlohmann::ordered_json::object();
  return empty;
}

std::string Where(std::string_view section, std::string_view key) {
  return std::string(section) + "." + std::string(key);
}

}  // namespace

ProjectFile ProjectFile::Load(const std::filesystem::path& path) {
  std::filesystem::path file = path;
  // A path that does not exist is not a directory, so it is kept as given and the read below
  // reports it.
  if (std::filesystem::is_directory(path)) {
    file = path / kFileName;
  }
  std::string text;
  try {
    text = base::ReadFileText(file);
  } catch (const std::system_error&) {
    throw std::runtime_error("cannot open project file " + file.string());
  }
  try {
    // Made absolute before taking the parent: a bare "project.json" has an empty parent path, and
    // relative members would then follow later changes of the working directory.
    ProjectFile project = FromText(text, std::filesystem::absolute(file).parent_path());
    project.file_ = std::filesystem::absolute(file);
    return project;
  } catch (const std::exception& error) {
    throw std::runtime_error("project file " + file.string() + ": " + error.what());
  }
}

ProjectFile ProjectFile::FromText(std::string_view text, std::filesystem::path folder) {
  ProjectFile project;
  project.folder_ = std::move(folder);
  // The error names the place only: the file may hold keys.
  project.json_ = base::ParseOrderedJson(text);
  if (!project.json_.is_object()) {
    throw std::runtime_error("the top level must be a JSON object");
  }
  const auto format = project.json_.find("format");
  // A file without "format" is accepted. The message shows the value just when it is an integer,
  // such as 2, so other content is not echoed.
  if (format != project.json_.end() && base::JsonInt32(*format) != kFormat) {
    const std::string shown = format->is_number_integer() ? " " + format->dump() : "";
    throw std::runtime_error("unsupported \"format\"" + shown + " (this host reads format " +
                             std::to_string(kFormat) + ")");
  }
  return project;
}

const nlohmann::ordered_json& ProjectFile::Section(std::string_view name) const {
  const auto it = json_.find(std::string(name));
  if (it == json_.end()) {
    return EmptyObject();
  }
  if (!it->is_object()) {
    throw std::runtime_error("project section \"" + std::string(name) + "\" must be an object");
  }
  return *it;
}

// The pointer refers into json_ and is null for an absent member. A member written as JSON null is
// present, so the getters reject it as a wrong type and do not use the fallback.
const nlohmann::ordered_json* ProjectFile::Member(std::string_view section, std::string_view key) const {
  const auto& object = Section(section);
  const auto it = object.find(std::string(key));
  return it == object.end() ? nullptr : &*it;
}

std::string ProjectFile::GetString(std::string_view section, std::string_view key,
                                   std::string_view fallback) const {
  const auto* value = Member(section, key);
  if (value == nullptr) {
    return std::string(fallback);
  }
  if (!value->is_string()) {
    throw std::runtime_error("project member " + Where(section, key) + " must be a string");
  }
  return value->get<std::string>();
}

bool ProjectFile::GetBool(std::string_view section, std::string_view key, bool fallback) const {
  const auto* value = Member(section, key);
  if (value == nullptr) {
    return fallback;
  }
  if (!value->is_boolean()) {
    throw std::runtime_error("project member " + Where(section, key) + " must be true or false");
  }
  return value->get<bool>();
}

double ProjectFile::GetNumber(std::string_view section, std::string_view key, double fallback) const {
  const auto* value = Member(section, key);
  if (value == nullptr) {
    return fallback;
  }
  // Integers pass too: 3 is returned as 3.0.
  if (!value->is_number()) {
    throw std::runtime_error("project member " + Where(section, key) + " must be a number");
  }
  return value->get<double>();
}

std::int64_t ProjectFile::GetInteger(std::string_view section, std::string_view key,
                                     std::int64_t fallback) const {
  const auto* value = Member(section, key);
  if (value == nullptr) {
    return fallback;
  }
  // A number written with a fraction is refused even when it is whole, such as 2.0.
  if (!value->is_number_integer()) {
    throw std::runtime_error("project member " + Where(section, key) + " must be an integer");
  }
  // The parser stores non-negative integers as unsigned, so 9223372036854775808 gets this far and
  // would turn negative in the conversion below. Negative values are stored signed and already
  // fit.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    throw std::runtime_error("project member " + Where(section, key) + " is out of range");
  }
  return value->get<std::int64_t>();
}

std::filesystem::path ProjectFile::GetPath(std::string_view section, std::string_view key,
                                           const std::filesystem::path& fallback) const {
  const auto* value = Member(section, key);
  std::filesystem::path path = fallback;
  if (value != nullptr) {
    if (!value->is_string()) {
      throw std::runtime_error("project member " + Where(section, key) + " must be a path string");
    }
    path = value->get<std::string>();
  }
  // An empty path stays empty; joined to the folder it would name the folder itself and no longer
  // mean "none given".
  if (path.empty() || path.is_absolute()) {
    return path;
  }
  // With folder /games/demo, "../shared/a.txt" becomes /games/shared/a.txt. This works on the text
  // alone, without looking at the disk or resolving links. A relative fallback is resolved the
  // same way.
  return (folder_ / path).lexically_normal();
}

}  // namespace framework
