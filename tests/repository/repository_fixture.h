// Shared set-up for the repository tests: a run, and XML parsed from a string.
#pragma once

#include <memory>
#include <string>

#include "conversion/run.h"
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
};

}  // namespace tavelin::testing
