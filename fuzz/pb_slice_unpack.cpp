// Scripts unpack server payloads with pb.slice. The input is a format (up to
// the first NUL byte) and the bytes it reads.
#include "fuzz/pb_fuzz_host.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static pb_fuzz::Host host(R"lua(
    local slice = require "pb.slice"
    return function(input)
      local nul = input:find("\0", 1, true) or 0
      local format = input:sub(1, math.min(nul - 1, 32))
      local s = slice.new(input:sub(nul + 1))
      for i = 1, 8 do
        pcall(s.unpack, s, format, 1, 2, -1, 3, 0)
        if i % 3 == 0 then pcall(s.enter, s, i, -i) else pcall(s.enter, s) end
      end
      s:level(2)
      s:result(2, -2)
      s:leave(3)
      pcall(s.unpack, s, format, 4, 5, 6)
    end
  )lua");
  host.Run(data, size);
  return 0;
}
