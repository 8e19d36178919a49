// A user interface that records the messages it is asked to show.
#pragma once

#include <string>
#include <vector>

#include "shell/user_interface.h"

namespace tavelin::testing {

class RecordingUi : public SilentUserInterface {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  std::vector<std::string> Messages;
};

}  // namespace tavelin::testing
