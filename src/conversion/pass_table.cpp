#include "conversion/pass_table.h"

#include "conversion/record_main.h"

namespace tavelin {

namespace {

bool programChanged(const ConversionRun& run) {
  return run.ProgramChanged;
}

constexpr bool kSkip = true;
constexpr bool kNoSkip = false;

// Reading this table top to bottom is reading the order of the conversion.
const PassEntry kPasses[] = {
    {11, "Record Main conversion", nullptr, kSkip, RecordMainConversionPass},
};

}  // namespace

std::span<const PassEntry> ConversionPasses() {
  return kPasses;
}

}  // namespace tavelin
