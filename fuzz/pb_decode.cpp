// Payloads decoded by pb come from game servers. The first byte picks the
// message type and the options; the rest is the payload.
#include "fuzz/pb_fuzz_host.hpp"

// Decodes the payload as one of eight message types and, when that works, encodes the table and
// decodes it again. Only the first decode is under pcall, so an error in the later steps leaves
// the driver and aborts in Host::Run. A first byte of 9 picks brem.test3.Maps with enum_as_value
// and decode_default_array; the other pairs use their first name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and kept; options outlast an input, so the driver sets all six pairs
  // each time.
  static pb_fuzz::Host host(std::string("SCHEMA = '") + BREM_PB_FUZZ_SCHEMA + R"lua('
    local pb = require "pb"
    assert(pb.load(assert(require("pb.io").read(SCHEMA))))
    local types = { "brem.test3.Plain", "brem.test3.Maps", "brem.test3.Choice", "brem.test.Scalars",
                    "brem.test.Lists", "brem.test.Node", "brem.test.WithDefaults", "brem.test.Scalars.Pair" }
    local options = { { "enum_as_name", "enum_as_value" }, { "int64_as_number", "int64_as_string" },
                      { "auto_default_values", "use_default_metatable" }, { "no_decode_default_array", "decode_default_array" },
                      { "no_decode_default_message", "decode_default_message" }, { "disable_hooks", "enable_hooks" } }
    pb.hook("brem.test.Node", function(t) return t end)
    return function(input)
      if #input == 0 then return end
      local pick = input:byte(1)
      for i, pair in ipairs(options) do pb.option(pair[((pick >> (i - 1)) & 1) + 1]) end
      local name = types[(pick % #types) + 1]
      local ok, t = pcall(pb.decode, name, input:sub(2))
      if ok then
        local again = pb.encode(name, t)
        assert(pb.decode(name, again))
      end
    end
  )lua");
  host.Run(data, size);
  return 0;
}
