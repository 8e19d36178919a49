/*
 * Replaces the Level comparisons inside a task's expression texts and flags the program when a
 * text changed. ChangeLevelToMainLevel goes from the item's TaskLogic up to the task, then down to
 * each expression, where rewriteExpression filters, substitutes, logs and sets ProgramChanged. The
 * substitution works on plain text: one PCRE2 pattern, compiled on first use and shared by later
 * calls, runs over the whole string. ReplaceLevelComparisons offers that step alone, without the
 * filter or the log.
 */
#include "refinements/level_to_main_level.h"

// Must stand before the include: it maps the generic pcre2_ names to the 8-bit functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <string_view>

#include "base/text.h"
#include "repository/element_names.h"

namespace tavelin {

namespace {

// Groups 2, 4, 6, 8 and 10 are the runs of blanks that the template drops.
constexpr std::string_view kLevelComparisonPattern =
    R"((\bLevel\b)([ ]*)(\()([ ]*)([0-9])([ ]*)(\))([ ]*)([=<>]{1,2})([ ]*)('RM'))";
// The odd groups carry what is kept, so Level ( 0 ) = 'RM' becomes MainLevel(0)='RM'. Group 5 is a
// single digit, so Level(10) does not match.
constexpr std::string_view kMainLevelTemplate = "MainLevel$3$5$7$9$11";

constexpr std::string_view kLevelFunctionName = "Level";

struct CodeDeleter {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};
using CompiledPattern = std::unique_ptr<pcre2_code, CodeDeleter>;

CompiledPattern compileLevelComparison() {
  int errorCode = 0;
  PCRE2_SIZE errorOffset = 0;
  return CompiledPattern(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kLevelComparisonPattern.data()),
                                       kLevelComparisonPattern.size(), PCRE2_CASELESS, &errorCode,
                                       &errorOffset, nullptr));
}

// Compiled once; never changed afterwards.
const pcre2_code* levelComparison() {
  static const CompiledPattern compiled = compileLevelComparison();
  return compiled.get();
}

// Every match, left to right and without overlap, replaced by the template; a text the
// engine cannot handle is returned unchanged.
std::string substituteAll(const std::string& text) {
  const pcre2_code* code = levelComparison();
  if (!code) return text;
  std::unique_ptr<pcre2_match_data, MatchDataDeleter> matchData(
      pcre2_match_data_create_from_pattern(code, nullptr));
  if (!matchData) return text;

  std::string output(text.size() + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    PCRE2_SIZE outputLength = output.size();
    // outputLength goes in as the capacity and comes back as the length written or, when the
    // buffer is too small, as the size needed with the closing zero, which the second attempt then
    // uses.
    int result = pcre2_substitute(
        code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0,
        PCRE2_SUBSTITUTE_GLOBAL | PCRE2_SUBSTITUTE_OVERFLOW_LENGTH, matchData.get(), nullptr,
        reinterpret_cast<PCRE2_SPTR>(kMainLevelTemplate.data()), kMainLevelTemplate.size(),
        reinterpret_cast<PCRE2_UCHAR*>(output.data()), &outputLength);
    if (result >= 0) {
      output.resize(outputLength);
      return output;
    }
    if (result != PCRE2_ERROR_NOMEMORY) return text;
    output.assign(outputLength, '\0');
  }
  return text;
}

void rewriteExpression(ConversionRun& run, xml::Node expressionSyntax, int expressionNumber) {
  const std::string oldText(expressionSyntax.Attribute(kVal));
  std::string_view trimmed = Trim(oldText);
  // The pre-test is case-sensitive on purpose: "LEVEL" is left alone.
  if (trimmed.empty() || trimmed.find(kLevelFunctionName) == std::string_view::npos) return;

  // The untrimmed text goes in, so outer blanks survive. The pattern ignores case, so
  // LEVEL(0)='RM' is rewritten too when Level stands elsewhere in the text.
  const std::string newText = ReplaceLevelComparisons(oldText);
  expressionSyntax.SetAttribute(kVal, newText);
  if (newText == oldText) return;
  LogLevelFunctionChanged(run.Log(), expressionNumber, oldText);
  run.ProgramChanged = true;
}

}  // namespace

std::string ReplaceLevelComparisons(const std::string& expressionText) {
  return substituteAll(expressionText);
}

void ChangeLevelToMainLevel(ConversionRun& run, TaskWorkItem& item) {
  xml::Node task = item.TaskLogic.Parent();
  if (!task) return;
  for (xml::Node child = task.FirstChild(); child; child = child.NextSibling()) {
    if (!EqualsIgnoreCase(child.Name(), kExpressions)) continue;
    int expressionNumber = 0;
    for (xml::Node expression = child.FirstChild(); expression;
         expression = expression.NextSibling()) {
      // Counted before the syntax check, so an expression without one still uses up its number in
      // the log.
      ++expressionNumber;
      xml::Node syntax = expression.FirstChildByName(kExpSyntax);
      if (syntax) rewriteExpression(run, syntax, expressionNumber);
    }
  }
}

}  // namespace tavelin
