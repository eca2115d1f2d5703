/*
 * Signs and verifies bytes with Ed25519 keys read from PEM text through OpenSSL. Both directions
 * load the key with ReadKey, then use OpenSSL's one-shot calls with no digest named, since Ed25519
 * does its own hashing and takes the whole message at once. The OpenSSL objects sit in
 * unique_ptrs, so a throw frees them.
 */
#include "platform/framework/resource_signature.hpp"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <stdexcept>

#include "platform/base/files.hpp"

namespace framework {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const noexcept { EVP_PKEY_free(key); }
};
struct BioFree {
  void operator()(BIO* bio) const noexcept { BIO_free(bio); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;

// Asked for a passphrase, OpenSSL would prompt on the terminal and wait; an
// encrypted key is refused instead.
int RefusePassphrase(char*, int, int, void* asked) {
  *static_cast<bool*>(asked) = true;
  // A negative length makes the PEM read fail, so ReadKey returns null with ENCRYPTED set.
  return -1;
}

Key ReadKey(const std::string& pem, bool private_key, bool& encrypted) {
  encrypted = false;
  // The BIO reads the text in place, so PEM must stay alive until the key is parsed.
  const std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  if (!bio) {
    return nullptr;
  }
  Key key(private_key ? PEM_read_bio_PrivateKey(bio.get(), nullptr, RefusePassphrase, &encrypted)
                      : PEM_read_bio_PUBKEY(bio.get(), nullptr, RefusePassphrase, &encrypted));
  // PEM can hold an RSA or EC key just as well; such a key becomes null here.
  if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) {
    key.reset();
  }
  return key;
}

}  // namespace

base::Bytes SignResource(base::ByteSpan bytes, const std::filesystem::path& key_file) {
  bool encrypted = false;
  const Key key = ReadKey(base::ReadFileText(key_file), true, encrypted);
  // Tested before the null check: an encrypted key is null as well and would get the less helpful
  // message.
  if (encrypted) {
    throw std::runtime_error("the signing key " + key_file.string() + " is encrypted; give an unencrypted key");
  }
  if (!key) {
    throw std::runtime_error(key_file.string() + " holds no Ed25519 private key in PEM form");
  }
  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  base::Bytes signature(64);
  std::size_t length = signature.size();
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature.data(), &length, bytes.data(), bytes.size()) != 1) {
    throw std::runtime_error("signing with " + key_file.string() + " failed");
  }
  signature.resize(length);
  return signature;
}

bool VerifyResourceSignature(base::ByteSpan bytes, base::ByteSpan signature, const std::string& public_key_pem) {
  bool encrypted = false;
  const Key key = ReadKey(public_key_pem, false, encrypted);
  if (!key) {
    throw std::runtime_error("the version list key is no Ed25519 public key in PEM form");
  }
  const std::unique_ptr<EVP_MD_CTX, ContextFree> context(EVP_MD_CTX_new());
  // Compared with 1, as OpenSSL reports a mismatch as 0 and may report other errors as negative
  // values; all of them give false.
  return context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
         EVP_DigestVerify(context.get(), signature.data(), signature.size(), bytes.data(), bytes.size()) == 1;
}

}  // namespace framework
