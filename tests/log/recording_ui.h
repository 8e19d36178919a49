// A user interface that records the messages it is asked to show.
#pragma once

#include <string>
#include <vector>

#include "shell/run_observer.h"

namespace tavelin::testing {

class RecordingUi : public SilentRunObserver {
 public:
  void ShowMessage(const std::string& text) override { Messages.push_back(text); }
  std::vector<std::string> Messages;
};

}  // namespace tavelin::testing
