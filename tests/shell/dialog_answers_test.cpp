/*
 * Checks how the --answer option turns a comma-separated list into dialog buttons, and that
 * malformed lists throw.
 */
#include "shell/dialog_answers.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "shell/host_options.hpp"

namespace brem_test {
namespace {

using Brem::DialogButton;

TEST(DialogAnswersTest, ReadsNumbersAndNamesAndRefusesEverythingElse) {
  // The numbers 1, 2 and 3 stand for confirm, cancel and other, and may be mixed with the names.
  EXPECT_EQ(Brem::HostOptions::Parse({"--answer", "2,confirm,3,cancel,1,other"}).answers,
            (std::vector<DialogButton>{DialogButton::Cancel, DialogButton::Confirm, DialogButton::Other,
                                       DialogButton::Cancel, DialogButton::Confirm, DialogButton::Other}));
  // No option leaves the answers unset, whereas an empty list is an error.
  EXPECT_FALSE(Brem::HostOptions::Parse({}).answers.has_value());
  for (const std::string bad : {"", "0", "4", "1,", ",1", "1,,2", "Confirm", " 1", "1 ", "yes"}) {
    EXPECT_THROW(Brem::ParseDialogAnswers(bad), std::invalid_argument) << bad;
  }
  EXPECT_THROW(Brem::HostOptions::Parse({"--answer"}), std::invalid_argument);
}

}  // namespace
}  // namespace brem_test
