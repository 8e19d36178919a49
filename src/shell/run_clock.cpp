/*
 * Picks the moment that counts as now: RunClockNow reads the environment anew on each call, and a
 * value the strict parser refuses falls back silently to the system clock.
 */
#include "shell/run_clock.h"

#include <charconv>
#include <cstdlib>

namespace tavelin {

std::optional<std::chrono::system_clock::time_point> ParseSourceDateEpoch(std::string_view value) {
  long long seconds = 0;
  const char* end = value.data() + value.size();
  auto [at, error] = std::from_chars(value.data(), end, seconds);
  // from_chars skips no blanks and takes no plus sign, so "+12" and "12x" both fail.
  if (value.empty() || error != std::errc() || at != end || seconds < 0) return std::nullopt;
  // Beyond year 9999 the program's date fields have no meaning.
  constexpr long long kLastSecond = 253402300799LL;
  if (seconds > kLastSecond) return std::nullopt;
  return std::chrono::system_clock::time_point(std::chrono::seconds(seconds));
}

std::chrono::system_clock::time_point RunClockNow() {
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) {
    if (auto moment = ParseSourceDateEpoch(epoch)) return *moment;
  }
  return std::chrono::system_clock::now();
}

}  // namespace tavelin
