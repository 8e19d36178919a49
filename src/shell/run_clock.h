// The clock that stamps a converted program's last-update date.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace tavelin {

// The moment a SOURCE_DATE_EPOCH value names (whole seconds since 1970), or nothing when the
// value is not a plain non-negative number. Reproducible builds use that variable to ask for
// fixed time stamps, so that two runs give the same bytes.
std::optional<std::chrono::system_clock::time_point> ParseSourceDateEpoch(std::string_view value);

// SOURCE_DATE_EPOCH when it is set and valid, else the current time.
std::chrono::system_clock::time_point RunClockNow();

}  // namespace tavelin
