// Opening a sealed script against a bare EVP AES-128-ECB decrypt of the same
// cipher text (with its own context and a fresh output buffer), and the BKDR
// hash and the XOR scrambler against memcpy of the same bytes. Each figure is
// the best of several rounds, all measured in this run.
//
//   crypt_bench [SCRIPT_MIB] [BULK_MIB]   (defaults 4 and 64)

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>

#include "net/crypt.hpp"
#include "platform/base/bytes.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// Best wall time of ROUNDS calls, in milliseconds.
double BestMs(int rounds, const std::function<void()>& work) {
  double best = 1e300;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return best;
}

base::Bytes BareEcbDecrypt(const std::uint8_t* cipher, std::size_t size, const std::uint8_t* key) {
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  base::Bytes out(size + 16);
  int length = 0;
  int final_length = 0;
  if (context == nullptr || EVP_DecryptInit_ex(context, EVP_aes_128_ecb(), nullptr, key, nullptr) != 1 ||
      EVP_DecryptUpdate(context, out.data(), &length, cipher, static_cast<int>(size)) != 1 ||
      EVP_DecryptFinal_ex(context, out.data() + length, &final_length) != 1) {
    EVP_CIPHER_CTX_free(context);
    throw std::runtime_error("bare decrypt failed");
  }
  EVP_CIPHER_CTX_free(context);
  out.resize(static_cast<std::size_t>(length + final_length));
  return out;
}

void Report(const char* what, double ours, const char* baseline_name, double baseline) {
  std::printf("%-34s %9.3f ms   %-26s %9.3f ms   ratio %.3f\n", what, ours, baseline_name, baseline,
              ours / baseline);
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t script_mib = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 4;
  const std::size_t bulk_mib = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 64;
  std::mt19937 random(1);
  const auto fill = [&](base::Bytes& bytes) {
    for (auto& b : bytes) {
      b = static_cast<std::uint8_t>(random() % 95 + 32);  // printable, like a script
    }
  };

  base::Bytes script(script_mib << 20);
  fill(script);
  const base::Bytes sealed = Brem::Crypt::EncryptLuaScripts(script);
  const std::size_t header = Brem::Crypt::LuaHeadName().size();
  const base::SharedBytes key = Brem::Crypt::GlobalKey();

  std::size_t sink = 0;
  const double open = BestMs(20, [&] { sink += Brem::Crypt::DecryptLuaScripts(sealed).size(); });
  const double bare = BestMs(20, [&] {
    sink += BareEcbDecrypt(sealed.data() + header, sealed.size() - header, key->data()).size();
  });
  if (Brem::Crypt::DecryptLuaScripts(sealed) != script) {
    std::fprintf(stderr, "round trip failed\n");
    return 1;
  }

  base::Bytes bulk(bulk_mib << 20);
  fill(bulk);
  base::Bytes copy(bulk.size());
  const base::Bytes xor_key(Brem::Crypt::NetMsgKeyBytes()->begin(), Brem::Crypt::NetMsgKeyBytes()->end());
  const double memcpy_ms = BestMs(10, [&] {
    std::memcpy(copy.data(), bulk.data(), bulk.size());
    sink += copy[sink % copy.size()];
  });
  const double hash_ms = BestMs(10, [&] { sink += static_cast<std::size_t>(Brem::Crypt::BDKRHash32(bulk)); });
  const double xor_ms = BestMs(10, [&] {
    Brem::Crypt::XorEncryptDecrypt(bulk, 0, static_cast<std::int64_t>(bulk.size()), xor_key);
    sink += bulk[sink % bulk.size()];
  });

  std::printf("script %zu MiB, bulk %zu MiB (best of rounds)\n", script_mib, bulk_mib);
  Report("DecryptLuaScripts (AES envelope)", open, "bare EVP AES-128-ECB", bare);
  Report("BDKRHash32", hash_ms, "memcpy", memcpy_ms);
  Report("XorEncryptDecrypt", xor_ms, "memcpy", memcpy_ms);
  return sink == 0xFFFFFFFF ? 1 : 0;
}
