#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "net/aes.hpp"

namespace Brem {

// The process-wide key material: configuration, never logged or printed.
// Defaults are the values the shipped scripts and the game servers were
// prepared with; the default initialisation vector must match the servers'.
struct CryptSettings {
  // Environment variables read by FromEnvironment.
  static constexpr const char* kGlobalKeyVariable = "BREM_CRYPT_GLOBAL_KEY";
  static constexpr const char* kNetMsgKeyVariable = "BREM_CRYPT_NET_MSG_KEY";
  static constexpr const char* kIvVariable = "BREM_CRYPT_IV";
  // The section of the project file.
  static constexpr std::string_view kSection = "crypt";

  // Key of the script envelope and of the game configuration data.
  std::string GlobalKey = "hxangez#5733~m&l";
  // Default key of network messages and HTTP payloads.
  std::string NetMsgKey = "p%tqix!7345~RWBN";
  // Initialisation vector of the AES helpers that take a mode.
  AesIv Iv = {0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF, 0x12, 0x34, 0x56, 0x78, 0x90, 0xAB, 0xCD, 0xEF};

  // Raises CryptError unless both keys are ASCII of 16, 24 or 32 characters.
  void Validate() const;

  // Each loader starts from BASE, replaces the members it finds, and validates
  // the result. Members: "globalKey", "netMsgKey" (text), "iv" (32 hex digits).
  static CryptSettings FromJson(const nlohmann::ordered_json& section, CryptSettings base);
  static CryptSettings FromJson(const nlohmann::ordered_json& section);
  // A key file is a JSON object with the members of the "crypt" section.
  static CryptSettings FromKeyFile(const std::filesystem::path& path, CryptSettings base);
  static CryptSettings FromKeyFile(const std::filesystem::path& path);
  // The variables that are set replace the matching members.
  static CryptSettings FromEnvironment(CryptSettings base);
  static CryptSettings FromEnvironment();

  // "iv" text: exactly 32 hexadecimal digits.
  static AesIv ParseIv(std::string_view hex);
};

}  // namespace Brem
