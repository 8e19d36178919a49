/*
 * Joins the parts of a message into the one string a box shows, with the layout value choosing
 * their order and separators.
 */
#include "shell/run_message.h"

namespace tavelin {

namespace {

// The space comes only with a reason, so a message without one has no trailing blank.
std::string withReason(const RunMessage& message) {
  return message.Reason.empty() ? message.Translated : message.Translated + " " + message.Reason;
}

}  // namespace

std::string BoxText(const RunMessage& message) {
  switch (message.Layout) {
    case RunMessage::Box::TextOnly:
      return message.Translated;
    case RunMessage::Box::TextAndReason:
      return withReason(message);
    case RunMessage::Box::PathOnNextLine:
      return message.Translated + "\r\n" + message.Path;
    case RunMessage::Box::PathAndReasonOnNextLines:
      return message.Translated + "\r\n" + message.Path + "\r\n" + message.Reason;
    case RunMessage::Box::ReasonOnNextLine:
      return message.Reason.empty() ? message.Translated
                                    : message.Translated + "\r\n" + message.Reason;
    case RunMessage::Box::ReasonThenPathAfterBlankLine:
      return withReason(message) + "\r\n\r\n" + message.Path;
    case RunMessage::Box::ErrorDashPath:
      return "Error: " + message.Path + " - " + message.Translated;
    case RunMessage::Box::ErrorDashPathAndReason:
      return "Error: " + message.Path + " - " + withReason(message);
  }
  // Reached only by a value outside the enum, since every case above returns; a new layout needs
  // its own case.
  return message.Translated;
}

}  // namespace tavelin
