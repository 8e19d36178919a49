// `tavelin settings`: lists the twelve conversion rules with their values, and stores rules
// in the user's settings file.
#pragma once

#include <string>
#include <vector>

namespace tavelin::cli {

int RunSettingsCommand(const std::vector<std::string>& args);

}  // namespace tavelin::cli
