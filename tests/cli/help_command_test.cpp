// `tavelin help [TOPIC]`: the manual's file and its address at a help context, and the manual
// it points at: an anchor for every help context and every change code with its message.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "log/log_entries.h"
#include "support/test_project.h"

namespace tavelin {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

struct Result {
  int exitCode;
  std::string out;  // stdout and stderr together
};

Result run(const std::string& program, const std::string& arguments) {
  std::string command = "'" + program + "' help " + arguments + " 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  Result result{-1, ""};
  std::array<char, 4096> buffer{};
  while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe))
    result.out.append(buffer.data(), n);
  int status = ::pclose(pipe);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

const std::filesystem::path kSourceManual = std::filesystem::weakly_canonical(
    std::filesystem::path(TAVELIN_SOURCE_DIR) / "docs" / "manual" / "index.html");

std::string expectedOutput(const std::filesystem::path& index, int context) {
  return index.string() + "\nfile://" + index.string() + "#context-" + std::to_string(context) +
         "\n";
}

// Every help context that the window opens, by number and by the rule's name (any case).
TEST(HelpCommand, PrintsTheManualAndItsAddressAtEveryHelpContext) {
  struct Case {
    std::string topic;
    int context;
  };
  const std::vector<Case> cases = {
      {"", 1},
      {"1", 1},
      {"12", 12},
      {"101", 101},
      {"112", 112},
      {"GlobalZoomEventName", 101},
      {"AddNextFieldToZoomAfter", 102},
      {"AddNextFieldToZoomBefore", 103},
      {"ZoomHandlerPropagate", 104},
      {"ConvertCombineInto", 105},
      {"ConvertVerifyErrorInto", 106},
      {"FixBlankControlNames", 107},
      {"RemoveNonExecutedOperations", 108},
      {"ChangeTheProgramsLastUpdateDate", 109},
      {"SortEventHandlers", 110},
      {"DeleteEmptyHandlers", 111},
      {"convertemptyforms", 112},
  };
  const std::string manual = ReadFile(kSourceManual);
  for (const Case& c : cases) {
    Result r = run(TAVELIN_CLI_PATH, c.topic);
    EXPECT_EQ(r.exitCode, 0) << c.topic << ": " << r.out;
    EXPECT_EQ(r.out, expectedOutput(kSourceManual, c.context)) << c.topic;
    EXPECT_NE(manual.find("id=\"context-" + std::to_string(c.context) + "\""), std::string::npos)
        << "the manual has no anchor for help context " << c.context;
  }
}

TEST(HelpCommand, RefusesTopicsThatAreNoHelpContextOrRule) {
  for (const std::string topic : {"0", "2", "13", "100", "113", "101x", "Zoom", "'1 2'"}) {
    Result r = run(TAVELIN_CLI_PATH, topic);
    EXPECT_EQ(r.exitCode, 2) << topic << ": " << r.out;
    EXPECT_NE(r.out.find("usage: tavelin help [TOPIC]"), std::string::npos) << r.out;
  }
  EXPECT_EQ(run(TAVELIN_CLI_PATH, "101 102").exitCode, 2);
}

// A program installed in <prefix>/bin finds the manual in <prefix>/share/tavelin/manual; with
// no manual there (and no source tree above it) it says where it looked.
TEST(HelpCommand, FindsTheInstalledManualOrSaysWhereItLooked) {
  TempFolder prefix;
  std::filesystem::create_directories(prefix / "bin");
  std::filesystem::copy_file(TAVELIN_CLI_PATH, prefix / "bin" / "tavelin");
  const std::string program = (prefix / "bin" / "tavelin").string();

  Result missing = run(program, "ConvertEmptyForms");
  EXPECT_EQ(missing.exitCode, 1) << missing.out;
  EXPECT_NE(missing.out.find("no manual found"), std::string::npos) << missing.out;
  EXPECT_NE(missing.out.find((prefix / "share" / "tavelin" / "manual" / "index.html").string()),
            std::string::npos)
      << missing.out;

  const std::filesystem::path installed = prefix / "share" / "tavelin" / "manual" / "index.html";
  WriteFile(installed, "<html></html>");
  Result found = run(program, "ConvertEmptyForms");
  EXPECT_EQ(found.exitCode, 0) << found.out;
  EXPECT_EQ(found.out, expectedOutput(std::filesystem::weakly_canonical(installed), 112));
}

// The log section of the manual has one entry per change code, headed by the message exactly
// as the log writes it.
TEST(HelpCommand, ManualListsEveryChangeCodeWithItsMessage) {
  const std::string manual = ReadFile(kSourceManual);
  for (int code = kFirstChangeCode; code <= kLastChangeCode; ++code) {
    const std::string anchor = "<dt id=\"change-" + std::to_string(code) + "\">";
    std::size_t start = manual.find(anchor);
    ASSERT_NE(start, std::string::npos) << "no entry for change " << code;
    std::string heading = manual.substr(start, manual.find("</dt>", start) - start);
    EXPECT_NE(
        heading.find("<span class=\"message\">" + std::string(CatalogueMessage(code)) + "</span>"),
        std::string::npos)
        << heading;
  }
}

}  // namespace
}  // namespace tavelin
