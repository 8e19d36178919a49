// The conversion passes in the order in which they run over a program.
#pragma once

#include <span>

#include "conversion/run.h"

namespace tavelin {

struct PassEntry {
  int Number;
  const char* Name;
  bool (*RunsWhen)(const ConversionRun&);  // nothing: always
  bool HonoursSkipMark;
  void (*OnItem)(ConversionRun&, TaskWorkItem&);
  bool RunsOnDocumentRoot = false;
  void (*OnRoot)(ConversionRun&, xml::Node) = nullptr;
};

std::span<const PassEntry> ConversionPasses();

}  // namespace tavelin
