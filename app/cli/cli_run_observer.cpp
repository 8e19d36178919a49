/*
 * Prints a run's messages, hints and progress to stderr and answers its questions from two flags
 * fixed at construction. A message is first flattened to a single line, then given its path in
 * front and its reason behind, and a second line follows when the hint table knows its text.
 * Progress is one terminal line rewritten in place. Printing a message wipes that line first, and
 * progressShown_ remembers whether there is one to wipe.
 */
#include "cli_run_observer.h"

#include <unistd.h>

#include <iostream>

#include "shell/message_texts.h"

namespace tavelin::cli {

namespace {

// The length of the longest prefix of at most `bytes` bytes that does not cut a character.
std::size_t utf8Prefix(const std::string& text, std::size_t bytes) {
  // Past this test `bytes` is a valid index into the text, which the loop's first read relies on.
  if (text.size() <= bytes) return text.size();
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
  // With a limit of 50 and a two-byte character at bytes 49 and 50, text[50] is a continuation
  // byte, so the prefix ends at 49 and the character is left out whole.
  return bytes;
}

// A box's lines joined into one.
std::string oneLine(const std::string& text) {
  std::string line;
  // "A\r\n\r\nB\r\n" arrives here as "A\nB\n", becomes "A: B: " and is trimmed to "A: B".
  for (char c : TerminalText(text)) {
    if (c == '\n') {
      line += ": ";
    } else {
      line += c;
    }
  }
  while (line.ends_with(": ")) line.resize(line.size() - 2);
  return line;
}

using namespace messages;

struct Hint {
  const char* Text;
  const char* Hint;
};

// What the user can do, by the message's text.
constexpr Hint kHints[] = {
    {kIncorrectFilename, "give the path of a project descriptor (.ovp) or export file (.xml)"},
    {kProjectNameMissing, "use --dest-name NAME"},
    {kProjectNameTooLong, "use --dest-name NAME with at most 30 characters"},
    {kProjectNameNotPlain, "use --dest-name NAME"},
    {kLocationMissing, "use --dest-folder DIR"},
    {kLocationOverlapsSource, "use --dest-folder DIR outside the source project"},
    {kOverwriteQuestion, "use --overwrite to replace it, or --dest-folder DIR"},
    {kCreateFailed, "use --dest-folder DIR"},
    {kFreeSpaceLow, "use --ignore-low-space to go on all the same"},
    {kFoldersOutsideProject, "use --in-place to convert the project where it is"},
    {kProjectInUse, "wait for that run to end, then run again"},
    {kDestinationInUse, "wait for that run to end, or use --dest-folder DIR"},
    {kFileLocked, "close the program that holds it open, then run again"},
    {kTargetMayBeLocked, "close the program that holds it open, then run again"},
    {kFileNotWritable, "make it writable, then run again"},
    {kDiskFull, "free some space, then run again"},
    {kErrorCreatingFile, "check that its folder exists and may be written, then run again"},
    {kXmlStructureInvalid, "mend the file at that line, then run again"},
    {kNoProgramsRepository, "mend the file or remove it from Progs.xml, then run again"},
    {kProjectWideFileMissing, "restore it, unless the project has none"},
    {kNoProgramsListed, "check that the project's Progs.xml is complete"},
};

// The text's last character picks the joint: "Disk full." with "quota" gives "Disk full. (quota)",
// "Cannot write" gives "Cannot write: quota", and a text that already ends in a colon gets only a
// space.
std::string withReason(const std::string& text, const std::string& reason) {
  if (reason.empty()) return text;
  if (text.empty()) return reason;
  const char last = text.back();
  if (last == '.' || last == '!' || last == '?') return text + " (" + reason + ")";
  if (last == ':') return text + " " + reason;
  return text + ": " + reason;
}

}  // namespace

std::string MessageLine(const RunMessage& message) {
  std::string line;
  if (!message.Path.empty()) {
    line = message.Path;
    // A line number of 0 or less counts as none, and without a path the number is not shown at
    // all.
    if (message.Line > 0) line += ":" + std::to_string(message.Line);
    line += ": ";
  }
  return line + withReason(oneLine(message.Translated), oneLine(message.Reason));
}

std::string HintFor(const std::string& text) {
  for (const Hint& hint : kHints) {
    // The whole text must match, so a translated text or one with a path added finds no hint.
    if (text == hint.Text) return hint.Hint;
  }
  return "";
}

// Progress needs a terminal, because the carriage returns and erase sequences would only litter a
// redirected stderr.
CliRunObserver::CliRunObserver(bool overwrite, bool ignoreLowSpace, bool quiet)
    : overwrite_(overwrite),
      ignoreLowSpace_(ignoreLowSpace),
      showProgress_(!quiet && ::isatty(STDERR_FILENO)) {}

CliRunObserver::~CliRunObserver() {
  clearProgressLine();
}

void CliRunObserver::clearProgressLine() {
  if (!progressShown_) return;
  // The carriage return goes to the start of the line and the escape sequence erases from there to
  // its end.
  std::cerr << "\r\033[K" << std::flush;
  progressShown_ = false;
}

// Counts towards MessagesShown, but looks up no hint and leaves nothing for Reported to find.
void CliRunObserver::ShowMessage(const std::string& text) {
  clearProgressLine();
  std::cerr << "tavelin: " << oneLine(text) << "\n";
  ++messagesShown_;
}

void CliRunObserver::Report(const RunMessage& message) {
  clearProgressLine();
  std::cerr << "tavelin: " << MessageLine(message) << "\n";
  if (const std::string hint = HintFor(message.Text); !hint.empty())
    std::cerr << "tavelin: " << hint << "\n";
  // The untranslated text is the key here and for the hint, so both work in whatever language the
  // message was printed.
  reported_.insert(message.Text);
  ++messagesShown_;
}

// A question the command line cannot ask is answered by its flag; without one the command
// stops, and the stop names the folder and the flag.
Answer CliRunObserver::AskYesNo(const std::string&, const std::string&) {
  return overwrite_ ? Answer::Yes : Answer::No;
}

Answer CliRunObserver::AskAbortIgnore(const std::string&, const std::string&) {
  return ignoreLowSpace_ ? Answer::Ignore : Answer::Abort;
}

void CliRunObserver::ProgramStarted(int, const std::string& name, int position, int total) {
  ShowStep("program", position, total, name);
}

void CliRunObserver::ShowStep(const std::string& step, int position, int total,
                              const std::string& name) {
  // Returning before progressShown_ is set keeps clearProgressLine from writing escape sequences
  // later.
  if (!showProgress_) return;
  // The old line is erased first, as a shorter new one would leave its tail standing.
  std::cerr << "\r\033[K" << step << " " << position << "/" << total;
  // A line that wraps could not be cleared again.
  constexpr std::size_t kLongestName = 50;
  if (!name.empty()) std::cerr << "  " << name.substr(0, utf8Prefix(name, kLongestName));
  std::cerr << std::flush;
  progressShown_ = true;
}

std::string TerminalText(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A carriage return goes only when a line feed follows; one standing alone is kept.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    // The test looks at what was written and not at the input, so a pair of CR LF ends also
    // collapses into one line feed. Of several leading line feeds one stays.
    if (text[i] == '\n' && !lines.empty() && lines.back() == '\n') continue;
    lines += text[i];
  }
  return lines;
}

}  // namespace tavelin::cli
