/*
 * Checks how the program's arguments are split into deep links and what is passed on. Each case
 * builds an argument array like the one main receives, constructs a LaunchCommandLine from it and
 * compares the remaining arguments and the links. One link is enough to drop everything but the
 * program name; without a link the arguments pass through unchanged.
 */
#include "app/shell/launch_command_line.h"

#include "tests/support/qt_printers.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace tirva::test {
namespace {

struct CommandLineCase {
  const char* name;
  std::vector<std::string> given;
  std::vector<std::string> passedOn;
  // Links exactly as given, neither trimmed nor changed in case.
  QStringList links;
};

void PrintTo(const CommandLineCase& c, std::ostream* out) {
  *out << c.name;
}

class LaunchCommandLineTest : public testing::TestWithParam<CommandLineCase> {};

TEST_P(LaunchCommandLineTest, ALinkStartPassesOnOnlyTheProgramAndKeepsEveryLinkInItsOrder) {
  // A copy, because argv needs writable characters. The pointers lead into these strings, so the
  // vector must stay alive and unchanged while commandLine is used.
  std::vector<std::string> given = GetParam().given;
  std::vector<char*> argv;
  for (std::string& argument : given) argv.push_back(argument.data());
  // Ends the array as main's argv ends; the count passed below leaves this entry out.
  argv.push_back(nullptr);

  LaunchCommandLine commandLine(static_cast<int>(given.size()), argv.data());

  std::vector<std::string> passedOn;
  for (int i = 0; i < commandLine.count(); ++i) passedOn.emplace_back(commandLine.arguments()[i]);
  EXPECT_EQ(passedOn, GetParam().passedOn);
  // Dropping arguments must move the closing null too: with one argument left, entry 1 is null.
  EXPECT_EQ(commandLine.arguments()[commandLine.count()], nullptr);
  EXPECT_EQ(commandLine.links(), GetParam().links);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, LaunchCommandLineTest,
    testing::Values(
        CommandLineCase{"LinkFirst",
                        {"scribe_app", "tirva://duria?patient_id=7"},
                        {"scribe_app"},
                        {"tirva://duria?patient_id=7"}},
        CommandLineCase{"TwoLinks",
                        {"scribe_app", "tirva://duria?patient_id=7", "tirva://duria?patient_id=8"},
                        {"scribe_app"},
                        {"tirva://duria?patient_id=7", "tirva://duria?patient_id=8"}},
        CommandLineCase{"LinksAmongToolkitOptions",
                        {"scribe_app", "-platform", "offscreen", "-qmljsdebugger=port:9",
                         " TIRVA:duria?patient_id=7", "-style", "fusion", "tirva://second"},
                        {"scribe_app"},
                        {" TIRVA:duria?patient_id=7", "tirva://second"}},
        // A link whose quote ended the protocol command's argument early.
        CommandLineCase{"LinkSplitByAQuote",
                        {"scribe_app", "tirva://duria?patient_id=7", "-plugin", "evdevmouse"},
                        {"scribe_app"},
                        {"tirva://duria?patient_id=7"}},
        CommandLineCase{"NoLink",
                        {"scribe_app", "-platform", "offscreen", "tirvax://y"},
                        {"scribe_app", "-platform", "offscreen", "tirvax://y"},
                        {}},
        CommandLineCase{"ProgramOnly", {"scribe_app"}, {"scribe_app"}, {}}),
    [](const testing::TestParamInfo<CommandLineCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tirva::test
