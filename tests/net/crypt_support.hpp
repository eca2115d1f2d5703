#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "platform/base/bytes.hpp"

namespace Brem::testing {

base::Bytes FromHex(std::string_view hex);
base::Bytes FromText(std::string_view text);

// Restores the default keys and header around each test.
class CryptDefaults : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace Brem::testing
