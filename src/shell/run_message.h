// A message of the run in its parts: the system's text, whole, which is the key of its
// translation; the file or folder it is about and the line there; and the system's reason. Each
// front end lays the parts out its own way: the window in a message box, in the layout the text
// has always had there, the command line on one line that names the file first.
#pragma once

#include <string>
#include <utility>

namespace tavelin {

struct RunMessage {
  // How a message box shows the parts.
  enum class Box {
    TextOnly,                      // text
    TextAndReason,                 // text reason
    PathOnNextLine,                // text, path below it
    PathAndReasonOnNextLines,      // text, path below it, reason below that
    ReasonOnNextLine,              // text, reason below it
    ReasonThenPathAfterBlankLine,  // text reason, a blank line, path
    ErrorDashPath,                 // Error: path - text
    ErrorDashPathAndReason,        // Error: path - text reason
  };

  // The text stands untranslated until the run translates it for its observer.
  explicit RunMessage(std::string text, std::string path = {}, std::string reason = {},
                      Box layout = Box::TextOnly, int line = 0)
      : Text(std::move(text)),
        Translated(Text),
        Path(std::move(path)),
        Line(line),
        Reason(std::move(reason)),
        Layout(layout) {}

  std::string Text;        // the system's text, untranslated
  std::string Translated;  // the text as the user reads it
  std::string Path;        // the file or folder it is about; empty when none
  int Line = 0;            // the line in Path; 0 when none
  std::string Reason;      // the system's reason or what follows the text; empty when none
  Box Layout = Box::TextOnly;
};

// The message as its box shows it.
std::string BoxText(const RunMessage& message);

}  // namespace tavelin
