#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// 1..128 characters of letters, digits, '-', '_' and '.'.
bool IsValidDeviceId(std::string_view id) noexcept;

// The device id kept in `folder`/device_id: read when the file holds a valid
// one, otherwise created (32 random hexadecimal digits) and stored. When
// several processes create it at once, all of them end with the one stored
// first. When the folder cannot be written, the new id lasts for this process
// only and a warning is reported.
std::string LoadOrCreateDeviceId(const std::filesystem::path& folder);

}  // namespace engine
