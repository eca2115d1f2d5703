// Records are filled from JSON that servers and files send: any text fills a
// record or raises JsonError, never a crash, and what a record holds after a
// fill is written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/scripting/class_builder.hpp"
#include "tools/lit_json_helper.hpp"

namespace {

// A member of every kind the helper reads and writes.
struct Record {
  std::string Name;
  int Level = 0;
  std::uint8_t Flags = 0;
  std::int64_t Score = 0;
  std::uint64_t Id = 0;
  bool Enabled = false;
  float Ratio = 0;
  double Scale = 0;
};

const scripting::TypeInfo& RecordType() {
  static const scripting::TypeInfo& type = *scripting::Class<Record>("Brem.Fuzz.Record")
                                                .Field("Name", &Record::Name)
                                                .Field("Level", &Record::Level)
                                                .Field("Flags", &Record::Flags)
                                                .Field("Score", &Record::Score)
                                                .Field("Id", &Record::Id)
                                                .Field("Enabled", &Record::Enabled)
                                                .Field("Ratio", &Record::Ratio)
                                                .Field("Scale", &Record::Scale)
                                                .Type();
  return type;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const scripting::TypeInfo& type = RecordType();
  Record record;
  try {
    Brem::LitJsonHelper::Fill(type, &record, std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const Brem::JsonError&) {
  }
  const std::string written = Brem::LitJsonHelper::ToJson(type, &record);
  Record copy;
  Brem::LitJsonHelper::Fill(type, &copy, written);
  if (Brem::LitJsonHelper::ToJson(type, &copy) != written) {
    __builtin_trap();
  }
  return 0;
}
