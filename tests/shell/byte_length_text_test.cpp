/*
 * Checks the small pure helpers behind the resource updates: byte counts as text, download
 * progress as a fraction and the speed as a 32-bit integer. They are called directly with tables
 * of values, without booting a game. The tables sit on the edges where units change or a float
 * leaves the integer range.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "shell/byte_length_text.hpp"
#include "shell/procedure_update_resource.hpp"
#include "shell/procedure_update_resources.hpp"

namespace brem_test {
namespace {

TEST(ByteLengthTextTest, BothResourceUpdatesNameSizesInSinglePrecisionWithTwoDecimals) {
  constexpr std::int64_t KB = 1024;
  constexpr std::int64_t GB = KB * KB * KB;
  const struct {
    // Counts below 1024, negative ones too, print whole with no decimals. Above that the count is
    // divided by its unit: 10000000 / 1048576 is 9.5367, printed as 9.54 MB.
    std::int64_t bytes;
    const char* plural;    // ProcedureUpdateResources
    const char* singular;  // ProcedureUpdateResource, which stops at GB
  } cases[] = {
      {-5, "-5 Bytes", "-5 Bytes"},
      {0, "0 Bytes", "0 Bytes"},
      {1023, "1023 Bytes", "1023 Bytes"},
      {1024, "1.00 KB", "1.00 KB"},
      {1536, "1.50 KB", "1.50 KB"},
      {KB * KB - 1, "1024.00 KB", "1024.00 KB"},  // 1048575 / 1024 rounds up in two decimals
      {KB * KB, "1.00 MB", "1.00 MB"},
      {10000000, "9.54 MB", "9.54 MB"},
      {GB, "1.00 GB", "1.00 GB"},
      {GB * KB, "1.00 TB", "1024.00 GB"},
      {GB * KB * KB * 3, "3.00 PB", "3145728.00 GB"},
      // Floats print from their shortest digits (docs/formats.md).
      {GB * GB, "1.00 EB", "1073741800.00 GB"},
      // 2^63 - 1 is 2^63 in single precision: 8 EB.
      {std::numeric_limits<std::int64_t>::max(), "8.00 EB", "8589935000.00 GB"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.bytes);
    EXPECT_EQ(Brem::ProcedureUpdateResources::GetByteLengthString(row.bytes), row.plural);
    EXPECT_EQ(Brem::ProcedureUpdateResource::GetByteLengthString(row.bytes), row.singular);
  }
}

TEST(ByteLengthTextTest, ProgressOfANothingToDownloadIsWholeNotNaN) {
  // With a total of 0 the plain division would give NaN for 0 / 0 and infinity for 5 / 0; both
  // must come out as exactly 1.
  EXPECT_EQ(Brem::ProcedureUpdateResources::Progress(0, 0), 1.0f);
  EXPECT_EQ(Brem::ProcedureUpdateResources::Progress(5, 0), 1.0f);
  EXPECT_FLOAT_EQ(Brem::ProcedureUpdateResources::Progress(1, 4), 0.25f);
}

TEST(ByteLengthTextTest, TheDownloadSpeedIsTruncatedWithinThe32BitRange) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  // Fractions are cut toward zero, so -3.7 becomes -3. Values outside the range stop at its nearer
  // end, and NaN, which has no nearer end, becomes 0.
  const struct {
    float speed;
    std::int32_t truncated;
  } cases[] = {
      {0.0f, 0},
      {1536.9f, 1536},
      {-3.7f, -3},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {2147483648.0f, kMax},        // 2^31: the bare cast would be undefined
      {1e20f, kMax},
      {kInfinity, kMax},
      {-2147483648.0f, kMin},
      {-1e20f, kMin},
      {-kInfinity, kMin},
      {std::numeric_limits<float>::quiet_NaN(), 0},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.speed);
    EXPECT_EQ(Brem::TruncatedSpeed(row.speed), row.truncated);
  }
}

}  // namespace
}  // namespace brem_test
