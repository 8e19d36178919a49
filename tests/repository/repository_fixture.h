// Shared set-up for the repository tests: a run, and XML parsed from a string.
#pragma once

#include <memory>
#include <string>

#include "conversion/run.h"
#include "repository/readers.h"
#include "xml/document.h"

namespace tavelin::testing {

// A run with an empty repository; the document is kept alive beside it.
struct ReaderFixture {
  ConversionRun run;
  std::unique_ptr<xml::Document> doc;

  ReaderFixture() { run.Repo.StartRun(); }

  xml::Node Parse(const std::string& text) {
    doc = xml::Document::Parse(text);
    return doc->Root();
  }

  // Reads a program file whose Programs element holds `tasks`, as the driver does, and
  // returns the Programs element.
  xml::Node ReadProgram(const std::string& tasks) {
    xml::Node root = Parse("<Application><ProgramsRepository><Programs>" + tasks +
                           "</Programs></ProgramsRepository></Application>");
    run.Repo.InitPrograms();
    run.TaskWorkList.clear();
    xml::Node repository = root.FirstChild();
    for (xml::Node child = repository.FirstChild(); child; child = child.NextSibling())
      ReadProgramElement(run.ReaderContext(), child);
    run.Repo.SetProgramArrays();
    return repository.FirstChild();
  }
};

}  // namespace tavelin::testing
