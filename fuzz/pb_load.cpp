// Descriptor sets come with downloaded resource packs.
#include "fuzz/pb_fuzz_host.hpp"

// Loads the input as a descriptor set, then decodes an empty payload as each non-enum type,
// encodes the result and looks up its fields. pb.state(nil) comes first so that no input sees an
// earlier one's types.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static pb_fuzz::Host host(R"lua(
    local pb = require "pb"
    return function(input)
      pb.state(nil)
      if pb.load(input) then
        for name, _, kind in pb.types() do
          if kind ~= "enum" then
            local ok, t = pcall(pb.decode, name, "")
            if ok then pcall(pb.encode, name, t) end
            for field in pb.fields(name) do pb.field(name, field) end
          end
        end
      end
    end
  )lua");
  host.Run(data, size);
  return 0;
}
