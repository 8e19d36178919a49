#include "rule_sources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>

#include "base/text.h"
#include "conversion_rules.h"

namespace tavelin::cli {

namespace {

// Twelve rules take a few hundred bytes; anything near this is not a settings file.
constexpr std::uintmax_t kMaxSettingsFileBytes = std::uintmax_t{1} << 20;

struct FileText {
  std::optional<std::string> Text;
  std::string Failure;  // why there is no text, in the system's words
  bool Missing = false;
};

FileText failure(std::string reason, bool missing = false) {
  return {std::nullopt, std::move(reason), missing};
}

// The whole text of a regular file. A FIFO or a device is opened without waiting and refused,
// so that a run is never held up by what a mistyped path names.
FileText readRegularFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return failure(std::strerror(errno), errno == ENOENT);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0) return failure(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return failure("not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxSettingsFileBytes)
    return failure(std::to_string(status.st_size) + " bytes, too large for a settings file");
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure(std::strerror(errno));
    if (got == 0) break;  // the file shrank meanwhile
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return {std::move(text), "", false};
}

std::string unreadable(const std::filesystem::path& file, const FileText& read) {
  std::string problem = "the settings file " + file.string() + " cannot be read: " + read.Failure;
  if (read.Missing)
    problem +=
        "; 'tavelin settings --store --settings " + file.string() + " NAME=VALUE...' makes one";
  return problem;
}

bool isBlankOrComment(std::string_view line) {
  const std::string_view trimmed = Trim(line);
  return trimmed.empty() || trimmed.front() == '#';
}

// Reads one "Name=value" line into `settings`; `firstLineOf` remembers the line that set each
// rule, so that a rule set twice is told rather than the later value silently winning.
bool applyLine(ConversionSettings& settings, std::string_view line, int number,
               std::map<std::string, int>& firstLineOf, std::string& problem) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    problem = "a line holds NAME=VALUE or a # comment, not \"" + std::string(line) + "\"";
    return false;
  }
  const std::string name(line.substr(0, equals));
  const ConversionRule* rule = FindConversionRule(name);
  if (!rule) {
    problem = "no rule is named " + name + "; 'tavelin settings' lists them";
    return false;
  }
  const auto [first, isFirst] = firstLineOf.emplace(rule->Name, number);
  if (!isFirst) {
    problem = std::string(rule->Name) + " is set again; line " + std::to_string(first->second) +
              " sets it first";
    return false;
  }
  std::optional<std::string> value = DecodeStoredValue(line.substr(equals + 1));
  if (!value) {
    problem = "the value of " + name + " holds a backslash that starts none of \\\\, \\n, \\r";
    return false;
  }
  return ApplyTypedRule(settings, std::string(rule->Name) + "=" + *value, problem);
}

}  // namespace

bool ApplyProjectSettingsFile(ConversionSettings& settings, const std::filesystem::path& file,
                              std::string& problem) {
  const FileText read = readRegularFile(file);
  if (!read.Text) {
    problem = unreadable(file, read);
    return false;
  }
  const std::string& text = *read.Text;
  std::map<std::string, int> firstLineOf;
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    ++number;
    if (isBlankOrComment(line)) continue;
    if (!applyLine(settings, line, number, firstLineOf, problem)) {
      problem = file.string() + ":" + std::to_string(number) + ": " + problem;
      return false;
    }
  }
  return true;
}

bool AssembleSettings(const RuleSources& sources, ConversionSettings& settings,
                      std::string& problem) {
  settings = sources.Stored ? LoadStartSettings(*sources.Stored) : ConversionSettings{};
  if (sources.ProjectFile && !ApplyProjectSettingsFile(settings, *sources.ProjectFile, problem))
    return false;
  for (const std::string& assignment : sources.Typed) {
    if (!ApplyTypedRule(settings, assignment, problem)) return false;
  }
  return true;
}

}  // namespace tavelin::cli
