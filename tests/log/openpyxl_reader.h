// Reads an .xlsx file back with openpyxl, an independent reader, for the tests of the .xlsx
// log. Debian's python3-openpyxl is importable from /usr/bin/python3.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/python_script.h"

namespace tavelin::testing {

struct XlsxSheet {
  std::string Name;
  std::string FrozenAt;    // the top left cell of the scrolling part, "" when nothing is frozen
  std::string AutoFilter;  // the range under the autofilter, "" when there is none
  // Every row from the first, each cell as text; numbers are written without a fraction.
  std::vector<std::vector<std::string>> Rows;
};

// With `quick`, openpyxl streams the rows and leaves FrozenAt and AutoFilter empty: for files
// too large to load whole in a test.
inline std::vector<XlsxSheet> ReadWithOpenpyxl(const std::filesystem::path& file,
                                               bool quick = false) {
  static const char* kScript = R"PY(
import json, sys, openpyxl
quick = sys.argv[2] == "quick"
book = openpyxl.load_workbook(sys.argv[1], read_only=quick)
def text(value):
    if value is None: return ""
    if isinstance(value, float) and value.is_integer(): return str(int(value))
    return str(value)
out = []
for sheet in book.worksheets:
    rows = [[text(v) for v in row] for row in sheet.iter_rows(values_only=True)]
    frozen = "" if quick else (sheet.freeze_panes or "")
    auto = "" if quick else (sheet.auto_filter.ref or "")
    out.append({"name": sheet.title, "frozen": frozen, "filter": auto, "rows": rows})
sys.stdout.write(json.dumps(out))
)PY";
  const std::string output = RunPythonScript(kScript, {file.string(), quick ? "quick" : "full"});
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(output);
  } catch (const std::exception&) {
    throw std::runtime_error("openpyxl could not read " + file.string() + ": " + output);
  }
  std::vector<XlsxSheet> sheets;
  for (const auto& s : parsed) {
    XlsxSheet sheet;
    sheet.Name = s["name"];
    sheet.FrozenAt = s["frozen"];
    sheet.AutoFilter = s["filter"];
    sheet.Rows = s["rows"].get<std::vector<std::vector<std::string>>>();
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace tavelin::testing
