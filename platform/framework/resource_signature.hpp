#pragma once

#include <filesystem>
#include <string>

#include "platform/base/bytes.hpp"

namespace framework {

// Ed25519 signatures over the compressed version list, kept beside it in
// "<list file>.sig" (the 64 raw signature bytes). Keys are PEM files.

// Signs BYTES with the private key in the PEM file at KEY_FILE. Throws
// std::runtime_error naming the file (never its content) when it holds no
// Ed25519 private key.
base::Bytes SignResource(base::ByteSpan bytes, const std::filesystem::path& key_file);

// Whether SIGNATURE is a valid signature of BYTES by the public key in the
// PEM text PUBLIC_KEY_PEM. Throws std::runtime_error when the text holds no
// Ed25519 public key.
bool VerifyResourceSignature(base::ByteSpan bytes, base::ByteSpan signature, const std::string& public_key_pem);

}  // namespace framework
