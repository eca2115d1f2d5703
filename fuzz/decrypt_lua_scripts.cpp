// Script envelope opening on arbitrary bytes: a clear error or a result, never
// a crash; and every plain input survives sealing and opening (both forms).
#include <cstdint>
#include <cstdlib>

#include "net/crypt.hpp"
#include "net/crypt_error.hpp"
#include "platform/base/bytes.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const base::ByteSpan input(data, size);
  try {
    Brem::Crypt::DecryptLuaScripts(input);
  } catch (const Brem::CryptError&) {
    // A damaged envelope is refused; a wrong key may also pass its padding.
  }
  Brem::Crypt::DecryptLuaScripts2(input);
  if (!Brem::Crypt::IsSealed(input)) {
    if (Brem::Crypt::DecryptLuaScripts(Brem::Crypt::EncryptLuaScripts(input)) !=
        base::Bytes(input.begin(), input.end())) {
      std::abort();
    }
    base::Bytes copy(input.begin(), input.end());
    const base::Bytes sealed = Brem::Crypt::EncryptLuaScripts2(copy);
    if (sealed.size() > Brem::Crypt::LuaHeadName().size() &&
        Brem::Crypt::DecryptLuaScripts2(sealed) != base::Bytes(input.begin(), input.end())) {
      std::abort();
    }
  }
  return 0;
}
