#include "shell/translation.h"

#include <iconv.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "base/text.h"

namespace tavelin {

namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

// Language files written with the Japanese Windows code page are CP932; a byte that does
// not decode is dropped rather than losing the whole file.
std::string cp932ToUtf8(std::string_view bytes) {
  iconv_t converter = iconv_open("UTF-8", "CP932");
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::string(bytes);
  std::string result;
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char buffer[4096];
  while (inLeft > 0) {
    char* out = buffer;
    std::size_t outLeft = sizeof buffer;
    std::size_t done = iconv(converter, &in, &inLeft, &out, &outLeft);
    result.append(buffer, static_cast<std::size_t>(out - buffer));
    if (done != static_cast<std::size_t>(-1)) continue;
    if (errno == E2BIG) continue;
    // An invalid or incomplete sequence: skip one byte and go on.
    ++in;
    --inLeft;
  }
  iconv_close(converter);
  return result;
}

std::string decodeLanguageFile(std::string_view bytes) {
  if (bytes.substr(0, kUtf8ByteOrderMark.size()) == kUtf8ByteOrderMark)
    bytes.remove_prefix(kUtf8ByteOrderMark.size());
  if (IsValidUtf8(bytes)) return std::string(bytes);
  return cp932ToUtf8(bytes);
}

// Lines end with LF or CR LF; a final line end does not start another line.
std::vector<std::string> splitLines(std::string_view text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

Translator::Translator() {
  setLines({});
}

void Translator::setLines(std::vector<std::string> lines) {
  lines_ = std::move(lines);
  // Start-up appends an empty line, so the file's last line never has a translation.
  lines_.emplace_back();
  firstPosition_.clear();
  for (std::size_t i = 0; i < lines_.size(); ++i) firstPosition_.emplace(lines_[i], i);
}

Translator Translator::FromFileContent(std::string_view content, int charset) {
  Translator translator;
  translator.setLines(splitLines(decodeLanguageFile(content)));
  translator.charset_ = charset;
  return translator;
}

Translator Translator::ForLanguage(std::string_view language,
                                   const std::filesystem::path& programFolder) {
  if (ToUpperAscii(language) != "JA") return Translator();
  std::ifstream in(programFolder / kJapaneseLanguageFile, std::ios::binary);
  if (!in) {
    Translator english;
    english.charset_ = kShiftJisCharset;
    return english;
  }
  std::ostringstream content;
  content << in.rdbuf();
  return FromFileContent(content.str(), kShiftJisCharset);
}

std::string Translator::TranslateText(const std::string& text) const {
  if (IsBlank(text)) return text;
  auto found = firstPosition_.find(text);
  if (found == firstPosition_.end()) return text;
  std::size_t next = found->second + 1;
  if (next >= lines_.size() || lines_[next].empty()) return text;
  return lines_[next];
}

std::filesystem::path ProgramFolder() {
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable.parent_path();
}

}  // namespace tavelin
