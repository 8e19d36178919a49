// Message translation: a language file of line pairs (an English text, then its
// translation) turns the program's English texts into the user's language.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavelin {

// The language file's name, in the program's folder.
inline constexpr const char* kJapaneseLanguageFile = "japanese.txt";
// Font character sets given to translated controls.
inline constexpr int kDefaultCharset = 0;
inline constexpr int kShiftJisCharset = 128;

class Translator {
 public:
  // No language file: every text stays English.
  Translator();

  // The translator for a stored language value: "JA" in any case loads japanese.txt from
  // `programFolder` when it exists; any other value gives English.
  static Translator ForLanguage(std::string_view language,
                                const std::filesystem::path& programFolder);
  // A translator over the content of a language file: UTF-8, or CP932 when the bytes are
  // not valid UTF-8; lines end with CR LF or LF.
  static Translator FromFileContent(std::string_view content, int charset = kShiftJisCharset);

  // The line that follows the first line equal to `text`; `text` itself when it is blank,
  // not found, or followed by an empty line.
  std::string TranslateText(const std::string& text) const;

  int LanguageCharset() const { return charset_; }
  const std::vector<std::string>& LanguageLines() const { return lines_; }

 private:
  void setLines(std::vector<std::string> lines);

  std::vector<std::string> lines_;
  // Each distinct line with the position of its first occurrence.
  std::unordered_map<std::string, std::size_t> firstPosition_;
  int charset_ = kDefaultCharset;
};

// The folder of the running executable; empty when it cannot be found.
std::filesystem::path ProgramFolder();

}  // namespace tavelin
