// Reads a program text through the real reading path, as the driver does before its passes.
#pragma once

#include <memory>
#include <string>

#include "conversion/run.h"
#include "pipeline/program_loading.h"
#include "xml/document.h"

namespace tavelin::testing {

inline std::unique_ptr<xml::Document> ReadProgramIntoRun(ConversionRun& run,
                                                         const std::string& programXml,
                                                         int programCount = 1) {
  auto doc = xml::Document::Parse(programXml, "Prg_1.xml");
  if (run.Repo.Reading.ProgramNo < 1) run.Repo.Reading.ProgramNo = 1;
  StartProgram(run, programCount);
  ReadProgramElements(run, doc->Root().FirstChildByName("ProgramsRepository"));
  FinishReadingProgram(run);
  return doc;
}

}  // namespace tavelin::testing
