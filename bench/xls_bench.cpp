// Times a full log export of the largest sheet the export writes: 65,534 rows.
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "log/log_export.h"

int main(int argc, char** argv) {
  using namespace tavelin;
  std::filesystem::path file =
      argc > 1 ? std::filesystem::path(argv[1])
               : std::filesystem::temp_directory_path() / "tavelin_xls_bench.xls";

  // Tasks of seven changes, as many as fill rows 2..65534 (one heading and seven changes
  // take eight rows); names and details in several scripts so that the strings are 16-bit.
  LogEntryList log;
  for (int i = 0; log.size() / 7 * 8 + log.size() % 7 < kLastExportRow - 1; ++i) {
    TLogData entry;
    entry.ChangeCode = 1 + i % 21;
    entry.ProgramNumber = 1 + i / 700;
    entry.TaskNumber = (i / 7) % 100;
    entry.TaskDisplayNumber = std::to_string(entry.ProgramNumber) + "." + std::to_string(i / 7);
    entry.TaskName = "Kunden Übersicht 顧客 " + std::to_string(i / 7);
    entry.Details = "   Operation #" + std::to_string(i) + ":   Update Élément";
    log.push_back(std::move(entry));
  }

  auto start = std::chrono::steady_clock::now();
  LogExportOutcome outcome = ExportFullLog(log, file);
  auto elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
  if (outcome.Result != LogExportResult::Saved) {
    std::cerr << "xls_bench: " << outcome.Error << "\n";
    return 1;
  }
  std::cout << "wrote " << outcome.LinesWritten << " rows (" << log.size() << " entries, "
            << std::filesystem::file_size(file) << " bytes) to " << file.string() << " in "
            << elapsed.count() << " s\n";
  return 0;
}
