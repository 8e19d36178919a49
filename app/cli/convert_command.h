// `tavelin convert` and `tavelin inspect`.
#pragma once

#include <string>
#include <vector>

namespace tavelin::cli {

int RunConvertCommand(const std::vector<std::string>& args);
int RunInspectCommand(const std::vector<std::string>& args);

}  // namespace tavelin::cli
