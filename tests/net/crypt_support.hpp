#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "net/crypt.hpp"
#include "platform/base/bytes.hpp"

namespace brem_test {

base::Bytes FromHex(std::string_view hex);
base::Bytes FromText(std::string_view text);

// Runs each test with the default keys and header, and puts back what was
// there before.
class CryptDefaults : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

 private:
  Brem::Crypt::State saved_ = Brem::Crypt::Save();
};

}  // namespace brem_test
