// Where the time of a conversion goes: converts every program of a project as the driver
// does (load, read, global Zoom event and convertibility check, the passes in the order of
// the pass table, log merge, writing the readable layout) and adds up the time of each
// step over all programs. Nothing is written to disk; the rules can be set as with
// `tavelin convert --set`.
//
//   pass_times SOURCE_FOLDER [--set NAME=VALUE]...
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "conversion/convertibility_check.h"
#include "conversion/global_zoom_event.h"
#include "conversion/run.h"
#include "log/log_entries.h"
#include "pipeline/pass_table.h"
#include "pipeline/program_loading.h"
#include "project/run_command.h"
#include "shell/settings_store.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Seconds per step, in the order in which the steps were first met.
class StepTimes {
 public:
  template <typename Step>
  void Time(const std::string& name, Step step) {
    const auto start = Clock::now();
    step();
    add(name, std::chrono::duration<double>(Clock::now() - start).count());
  }

  void Print(std::ostream& out) const {
    double total = 0;
    for (const auto& [name, seconds] : order_) total += seconds;
    out << std::fixed;
    for (const auto& [name, seconds] : order_)
      out << std::setw(9) << std::setprecision(3) << seconds << " s " << std::setw(6)
          << std::setprecision(1) << 100 * seconds / total << " %  " << name << "\n";
    out << std::setw(9) << std::setprecision(3) << total << " s  total\n";
  }

 private:
  void add(const std::string& name, double seconds) {
    auto found = index_.find(name);
    if (found == index_.end()) {
      index_.emplace(name, order_.size());
      order_.emplace_back(name, seconds);
    } else {
      order_[found->second].second += seconds;
    }
  }

  std::map<std::string, std::size_t> index_;
  std::vector<std::pair<std::string, double>> order_;
};

std::string passLabel(const tavelin::PassEntry& pass) {
  std::string number = std::to_string(pass.Number);
  return "pass " + std::string(number.size() < 2 ? " " : "") + number + "  " + pass.Name;
}

void convertProgram(tavelin::ConversionRun& run, const fs::path& file, int programCount,
                    StepTimes& times) {
  using namespace tavelin;
  std::unique_ptr<xml::Document> doc;
  times.Time("load", [&] { doc = LoadProgramDocument(run, file); });
  if (!doc) return;
  times.Time("empty the per-program tables", [&] { StartProgram(run, programCount); });
  times.Time("read into the repository", [&] {
    xml::Node repository = doc->Root().FirstChildByName("ProgramsRepository");
    xml::Node last = ReadProgramElements(run, repository);
    FinishReadingProgram(run);
    const int programNumber = run.Repo.Reading.ProgramNo - 1;
    const bool isMain = programNumber >= 0 &&
                        programNumber < static_cast<int>(run.Repo.Programs.size()) &&
                        run.Repo.Programs[programNumber].IsMainProgram;
    if (isMain && last.FirstChildByName("Task"))
      EnsureGlobalZoomEvent(run, last.FirstChildByName("Task"));
  });
  times.Time("convertibility check", [&] {
    for (TaskWorkItem& item : run.TaskWorkList)
      CheckConvertible(run, item.ProgramNo, item.TaskNo, item.TaskLogic);
  });
  // As the driver does: the Record Main conversion may move operations for the clean-up.
  run.MovedOperations.Enable(true);
  for (const PassEntry& pass : ConversionPasses()) {
    if (pass.RunsWhen && !pass.RunsWhen(run)) continue;
    times.Time(passLabel(pass), [&] { RunConversionPass(run, pass, doc->Root()); });
  }
  run.MovedOperations.End();
  times.Time("log sort and merge", [&] {
    SortConversionLog(run.ConversionLog);
    for (TLogData& entry : run.ConversionLog) {
      entry.HandlerNode = xml::Node();
      run.RunLog.push_back(std::move(entry));
    }
    run.ConversionLog.clear();
  });
  times.Time("write the readable layout", [&] { doc->ToString(xml::Layout::Readable); });
  times.Time("free the document", [&] {
    run.TaskWorkList.clear();
    doc.reset();
  });
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tavelin;
  if (argc < 2) {
    std::cerr << "usage: pass_times SOURCE_FOLDER [--set NAME=VALUE]...\n";
    return 2;
  }
  ConversionRun run;
  run.SourceFolder = argv[1];
  run.Options.ConvertToDestinationFolder = false;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (std::string(argv[i]) != "--set" || !ApplyStoredSetting(run.Settings, argv[i + 1])) {
      std::cerr << "pass_times: cannot apply " << argv[i] << " " << argv[i + 1] << "\n";
      return 2;
    }
  }

  // As a run does before it converts: the combine rule sets the forward and backward copies.
  SetCombineFlags(run);

  StepTimes times;
  bool loaded = false;
  times.Time("models and data sources", [&] { loaded = LoadProjectWideTables(run); });
  std::unique_ptr<xml::Document> outline = LoadOutline(run);
  xml::Node programs =
      outline ? outline->Root().Path("ProgramsRepositoryOutLine/Programs") : xml::Node();
  if (!loaded || !programs) {
    std::cerr << "pass_times: " << run.SourceFolder << " holds no readable project\n";
    return 1;
  }
  const int programCount = programs.ChildCount();
  run.Repo.Reading.ProgramNo = 1;
  for (xml::Node entry = programs.FirstChild(); entry; entry = entry.NextSibling()) {
    const fs::path file = run.SourceFolder / ("Prg_" + std::string(entry.Attribute("id")) + ".xml");
    if (fs::exists(file)) convertProgram(run, file, programCount, times);
  }
  times.Print(std::cout);
  std::cout << "log entries: " << run.RunLog.size() << "\n";
  return 0;
}
