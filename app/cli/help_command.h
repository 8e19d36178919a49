// `tavelin help [TOPIC]`: where the HTML manual is and the address that opens it at a topic.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelin::cli {

// The help context of a topic: a context number that the manual has (1, 12, 101-112) or the
// name of a conversion rule (without regard to case), whose settings-page help icon opens
// 101-112 in the order of the settings page. No topic is context 1, the manual's start.
std::optional<int> HelpContextOfTopic(std::string_view topic);

// Prints the manual's index file and its address at the topic's context. Returns the exit
// code: 0 found, 1 no manual where it looked, 2 unknown topic or too many arguments.
int RunHelpCommand(const std::vector<std::string>& args,
                   const std::filesystem::path& programFolder);

}  // namespace tavelin::cli
