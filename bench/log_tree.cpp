// How long the log page takes to show a large log: a generated log of 200,000 entries is
// built in each mode of the log view, shown in the tree (offscreen) and painted once; the
// times go to stdout. Run by hand: QT_QPA_PLATFORM=offscreen build/app/gui/bench_log_tree
#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <cstdio>
#include <ctime>
#include <functional>

#include "log/log_view.h"
#include "log_tree_model.h"

using namespace tavelin;

namespace {

constexpr int kEntries = 200000;
constexpr int kPrograms = 400;
constexpr int kTasksPerProgram = 25;

// Entries of every change code, sorted by program and task as a run leaves them.
LogEntryList generateLog() {
  LogEntryList log;
  const int perProgram = kEntries / kPrograms;
  const int perTask = perProgram / kTasksPerProgram;
  for (int i = 0; i < kEntries; ++i) {
    TLogData entry;
    entry.ProgramNumber = i / perProgram + 1;
    entry.TaskNumber = (i % perProgram) / perTask;
    entry.ChangeCode = i % kLastChangeCode + 1;
    entry.TaskDisplayNumber = std::to_string(entry.ProgramNumber) +
                              (entry.TaskNumber ? "." + std::to_string(entry.TaskNumber) : "");
    entry.TaskName = "Task " + std::to_string(entry.TaskNumber) + " of program " +
                     std::to_string(entry.ProgramNumber);
    entry.FormNumber = 1;
    entry.Variable = "Variable" + std::to_string(i % 97);
    entry.NewControlName = "ctlField" + std::to_string(i % 89);
    entry.MovedOperationNumber = i % 50;
    entry.MovedOperationName = "Update";
    entry.Details = "   Operation #" + std::to_string(i % 50) + ":   Update";
    log.push_back(std::move(entry));
  }
  return log;
}

std::vector<TLogData_ViewBy> generateStatus() {
  std::vector<TLogData_ViewBy> status;
  for (int p = 1; p <= kPrograms; ++p) {
    TLogData_ViewBy row;
    row.ProgramNumber = p;
    row.ProgramName = "Program " + std::to_string(p);
    row.Converted = p % 3 != 0;
    row.StatusText = row.Converted ? "Converted" : "No changes";
    status.push_back(row);
  }
  return status;
}

// The processor time of the work: on a shared machine the wall clock also counts the others.
double millisecondsOf(const std::function<void()>& work) {
  const std::clock_t start = std::clock();
  work();
  return 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  LogEntryList log = generateLog();
  std::vector<TLogData_ViewBy> status = generateStatus();
  LogView view(log, status);
  gui::LogTreeModel model(view, nullptr);
  QTreeView tree;
  tree.setUniformRowHeights(true);
  tree.setModel(&model);
  tree.resize(800, 600);
  tree.show();
  QApplication::processEvents();

  struct Mode {
    const char* name;
    std::function<void()> choose;
  };
  const Mode modes[] = {
      {"list, all changes", [&] { view.cbGroupByRangeChange(kLogViewList); }},
      {"list, change 13", [&] { view.cbChangeRangeChange(13); }},
      {"grouped by tasks",
       [&] {
         view.cbChangeRangeChange(0);
         view.cbGroupByRangeChange(kLogViewByTasks);
       }},
      {"grouped by changes", [&] { view.cbGroupByRangeChange(kLogViewByChanges); }},
      {"program status", [&] { view.cbViewRangeChange(kViewShowAll); }},
  };
  std::printf("log of %d entries, %d programs\n", kEntries, kPrograms);
  std::printf("%-20s %10s %10s %10s %10s %12s\n", "mode", "nodes", "build ms", "show ms",
              "paint ms", "node bytes");
  for (const Mode& mode : modes) {
    const double build = millisecondsOf(mode.choose);
    const double show = millisecondsOf([&] { model.Rebuilt(); });
    const double paint = millisecondsOf([&] { tree.viewport()->grab(); });
    // A node holds its row index and its links, never a text.
    const std::size_t nodeBytes = view.Nodes().capacity() * sizeof(LogTreeNode);
    std::printf("%-20s %10zu %10.1f %10.1f %10.1f %12zu\n", mode.name, view.Nodes().size(), build,
                show, paint, nodeBytes);
  }
  const double expand = millisecondsOf([&] {
    view.cbGroupByRangeChange(kLogViewByTasks);
    model.Rebuilt();
    tree.expandAll();
    tree.viewport()->grab();
  });
  std::printf("grouped by tasks, built, expanded and painted: %.1f ms\n", expand);
  return 0;
}
