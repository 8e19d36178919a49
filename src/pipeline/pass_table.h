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

// Runs one pass over every work item it applies to, or once on the document root.
void RunConversionPass(ConversionRun& run, const PassEntry& pass, xml::Node documentRoot);

// Runs every pass of the table that applies, in order, over the work items of the program
// whose document root is given; the window may repaint before and after each pass.
void RunConversionPasses(ConversionRun& run, xml::Node documentRoot);

}  // namespace tavelin
