// The program reader and every conversion pass on one program, as the driver runs them, under
// conversion rules drawn from the first bytes of the input. The converted document must still
// save as XML that parses.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

#include "conversion/convertibility_check.h"
#include "conversion/global_zoom_event.h"
#include "conversion/run.h"
#include "fuzz_input.h"
#include "pipeline/pass_table.h"
#include "pipeline/program_loading.h"
#include "xml/document.h"

using namespace tavelin;

namespace {

// Two bytes choose every check box and list of the rules.
ConversionSettings rulesFrom(fuzz::FuzzInput& input) {
  const unsigned flags = input.Byte();
  const unsigned lists = input.Byte();
  auto flag = [&](int bit) { return (flags >> bit & 1u) != 0; };
  ConversionSettings rules;
  rules.AddNextFieldToZoomAfter = flag(0);
  rules.AddNextFieldToZoomBefore = flag(1);
  rules.FixBlankControlNames = flag(2);
  rules.RemoveNonExecutedOperations = flag(3);
  rules.ChangeTheProgramsLastUpdateDate = flag(4);
  rules.DeleteEmptyHandlers = flag(5);
  rules.ZoomHandlerPropagate = flag(6) ? 1 : 0;
  rules.SortEventHandlers = flag(7) ? kSortGroupEventsTogether : kSortGroupByControlName;
  rules.ConvertCombineInto = static_cast<int>(lists % 3);
  rules.ConvertVerifyErrorInto = static_cast<int>(lists / 3 % 2);
  rules.ConvertEmptyForms = static_cast<int>(lists / 6 % 3);
  if (lists / 18 % 2 != 0) rules.GlobalZoomEventName = "";
  return rules;
}

void convert(ConversionRun& run, xml::Document& document) {
  xml::Node repository = document.Root().FirstChildByName("ProgramsRepository");
  if (!repository) return;
  StartProgram(run, 1);
  const xml::Node lastProgramElement = ReadProgramElements(run, repository);
  FinishReadingProgram(run);
  const bool mainProgram = run.Repo.Programs.size() > 1 && run.Repo.Programs[1].IsMainProgram;
  if (xml::Node mainTask = lastProgramElement.FirstChildByName("Task"); mainProgram && mainTask)
    EnsureGlobalZoomEvent(run, mainTask);
  for (TaskWorkItem& item : run.TaskWorkList)
    CheckConvertible(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
  RunConversionPasses(run, document.Root());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzInput input(data, size);
  ConversionRun run;
  run.Settings = rulesFrom(input);
  run.Clock = [] { return std::chrono::system_clock::time_point(std::chrono::hours(500000)); };
  run.Repo.StartRun();
  run.Repo.Reading.ProgramNo = 1;
  std::unique_ptr<xml::Document> document;
  try {
    document = xml::Document::Parse(input.Rest(), "Prg_1.xml");
  } catch (const xml::ParseError&) {
    return 0;
  }
  try {
    convert(run, *document);
  } catch (const std::exception&) {
    // The driver files these as an undefined error of the program and goes on.
    return 0;
  }
  try {
    xml::Document::Parse(document->ToString(), "converted.xml");
  } catch (const xml::ParseError& error) {
    fuzz::Finding(std::string("a converted program does not parse: ") + error.what());
  }
  return 0;
}
