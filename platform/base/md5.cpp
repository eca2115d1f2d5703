/*
 * Computes MD5 through OpenSSL's EVP interface, keeping the library context behind State. The
 * static helpers run the whole sequence of construct, Update and Final on a local object.
 */
#include "platform/base/md5.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace base {

struct Md5::State {
  EVP_MD_CTX* context = EVP_MD_CTX_new();
  ~State() { EVP_MD_CTX_free(context); }
};

Md5::Md5() : state_(std::make_unique<State>()) {
  // If this throws, state_ is already built, so its destructor still frees the context; freeing a
  // null one does nothing.
  if (state_->context == nullptr || EVP_DigestInit_ex(state_->context, EVP_md5(), nullptr) != 1) {
    throw std::runtime_error("MD5: cannot initialise the digest");
  }
}

Md5::~Md5() = default;

void Md5::Update(ByteSpan bytes) {
  // An empty span may hold a null pointer; skipping it leaves the digest unchanged.
  if (!bytes.empty() && EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("MD5: digest update failed");
  }
}

Md5Digest Md5::Final() {
  Md5Digest digest{};
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &length) != 1 || length != digest.size()) {
    throw std::runtime_error("MD5: digest failed");
  }
  return digest;
}

Md5Digest Md5::Of(ByteSpan bytes) {
  Md5 md5;
  md5.Update(bytes);
  return md5.Final();
}

Md5Digest Md5::Of(std::string_view text) {
  return Of(ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Md5::Hex(std::string_view text, HexCase letter_case) {
  return ToHex(Of(text), letter_case);
}

}  // namespace base
