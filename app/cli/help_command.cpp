/*
 * Turns a help topic into a context number, finds the manual's index file and prints that file
 * with the address built from both. RunHelpCommand settles the usage cases first, then asks
 * HelpContextOfTopic for the number and only then looks for the manual. The table of rule names
 * ties the two together: a rule's place gives its number, and the table's length gives the end of
 * the accepted range.
 */
#include "help_command.h"

#include <array>
#include <charconv>
#include <iostream>

#include "base/text.h"
#include "shell/manual_location.h"

namespace tavelin::cli {

namespace {

constexpr int kExitFound = 0;
constexpr int kExitNoManual = 1;
constexpr int kExitUsage = 2;

constexpr int kStartContext = 1;
constexpr int kChangeOfBehaviourContext = 12;
constexpr int kFirstRuleContext = 101;

// The conversion rules in the order of the settings page: the first one's help icon opens
// context 101, the last one's 112.
constexpr std::array<std::string_view, 12> kRulesInPageOrder = {
    "GlobalZoomEventName",  "AddNextFieldToZoomAfter",     "AddNextFieldToZoomBefore",
    "ZoomHandlerPropagate", "ConvertCombineInto",          "ConvertVerifyErrorInto",
    "FixBlankControlNames", "RemoveNonExecutedOperations", "ChangeTheProgramsLastUpdateDate",
    "SortEventHandlers",    "DeleteEmptyHandlers",         "ConvertEmptyForms",
};

constexpr const char* kHelpUsage =
    "usage: tavelin help [TOPIC]\n"
    "\n"
    "Prints where the HTML manual is and the address that opens it at TOPIC: a help context\n"
    "(1 the manual's start, 12 change of behaviour, 101-112 the conversion rules) or a rule's\n"
    "name such as ConvertEmptyForms.\n";

// The upper bound follows the table's length: 101 + 12 = 113 is the first number refused after the
// rules.
bool isManualContext(int context) {
  return context == kStartContext || context == kChangeOfBehaviourContext ||
         (context >= kFirstRuleContext &&
          context < kFirstRuleContext + static_cast<int>(kRulesInPageOrder.size()));
}

// Counts as a number only when from_chars uses up the whole text: "12" gives 12, while "12a",
// "+12" or a value too large for int gives nothing and is then tried as a rule name.
std::optional<int> contextNumber(std::string_view topic) {
  int number = 0;
  auto [end, error] = std::from_chars(topic.data(), topic.data() + topic.size(), number);
  if (error != std::errc() || end != topic.data() + topic.size()) return std::nullopt;
  return number;
}

bool sameName(std::string_view a, std::string_view b) {
  return ToUpperAscii(a) == ToUpperAscii(b);
}

}  // namespace

std::optional<int> HelpContextOfTopic(std::string_view topic) {
  if (topic.empty()) return kStartContext;
  // A number is settled here: 13 is refused without a look at the names.
  if (std::optional<int> number = contextNumber(topic))
    return isManualContext(*number) ? number : std::nullopt;
  // ConvertEmptyForms is at index 11, so it gives 101 + 11 = 112.
  for (std::size_t i = 0; i < kRulesInPageOrder.size(); ++i)
    if (sameName(topic, kRulesInPageOrder[i])) return kFirstRuleContext + static_cast<int>(i);
  return std::nullopt;
}

int RunHelpCommand(const std::vector<std::string>& args,
                   const std::filesystem::path& programFolder) {
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << kHelpUsage;
    return kExitFound;
  }
  if (args.size() > 1) {
    std::cerr << "tavelin: help takes one topic\n" << kHelpUsage;
    return kExitUsage;
  }
  std::string topic = args.empty() ? "" : args[0];
  std::optional<int> context = HelpContextOfTopic(topic);
  // Checked before the manual is looked for, so an unknown topic returns 2 even where no manual is
  // installed.
  if (!context) {
    std::cerr << "tavelin: no help topic " << topic << "\n" << kHelpUsage;
    return kExitUsage;
  }
  std::filesystem::path index = ManualIndexFile(programFolder);
  if (index.empty()) {
    // Built for the message only, so it has to be kept in step with the places ManualIndexFile
    // searches. With the program in /opt/bin, the first place reads
    // /opt/share/tavelin/manual/index.html.
    const std::filesystem::path folder = programFolder.lexically_normal();
    std::cerr << "tavelin: no manual found: looked for "
              << (folder / ".." / "share" / "tavelin" / "manual" / "index.html").lexically_normal()
              << " and for docs/manual/index.html in the source tree one or two levels above "
              << folder << "\n";
    return kExitNoManual;
  }
  std::cout << index.string() << "\n" << ManualAddress(index, *context) << "\n";
  return kExitFound;
}

}  // namespace tavelin::cli
