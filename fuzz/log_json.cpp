// The run log reader: any input is read or refused with a LogFileError; what it reads is
// written and read back to the same records.
#include "log/log_json.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz_input.h"

using namespace tavelin;

namespace {

std::string written(const RunLogFile& log) {
  std::ostringstream out;
  StreamLogJson(out, log.Entries, log.Programs);
  return out.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  RunLogFile log;
  try {
    log = ParseLogJson(input.Rest());
  } catch (const LogFileError&) {
    return 0;
  }
  const std::string text = written(log);
  RunLogFile again;
  try {
    again = ParseLogJson(text);
  } catch (const LogFileError& error) {
    fuzz::Finding(std::string("a written log does not read back: ") + error.what());
  }
  if (written(again) != text) fuzz::Finding("a written log reads back to other records");
  return 0;
}
