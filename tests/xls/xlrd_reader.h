// Reads an .xls file back with xlrd, an independent reader, for the tests of the writer
// and of the log export. Debian's python3-xlrd is importable from /usr/bin/python3.
#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "support/python_script.h"

namespace tavelin::testing {

struct XlrdSheet {
  std::string Name;
  int RowCount = 0;  // xlrd's nrows: the last used row, 1-based
  // (1-based row, 1-based column) -> text
  std::map<std::pair<int, int>, std::string> Cells;
  std::vector<int> FontHeights;  // twips, of every cell's font

  std::string At(int row, int column) const {
    auto it = Cells.find({row, column});
    return it == Cells.end() ? std::string() : it->second;
  }
};

inline std::vector<XlrdSheet> ReadWithXlrd(const std::filesystem::path& file) {
  static const char* kScript = R"PY(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True, ragged_rows=True)
out = []
for sheet in book.sheets():
    cells, heights = [], set()
    for r in range(sheet.nrows):
        for c, cell in enumerate(sheet.row(r)):
            if cell.ctype == xlrd.XL_CELL_EMPTY:
                continue
            cells.append([r + 1, c + 1, cell.value])
            heights.add(book.font_list[book.xf_list[cell.xf_index].font_index].height)
    out.append({"name": sheet.name, "nrows": sheet.nrows, "cells": cells,
                "heights": sorted(heights)})
sys.stdout.write(json.dumps(out))
)PY";
  const std::string output = RunPythonScript(kScript, {file.string()});
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(output);
  } catch (const std::exception&) {
    throw std::runtime_error("xlrd could not read " + file.string() + ": " + output);
  }
  std::vector<XlrdSheet> sheets;
  for (const auto& s : parsed) {
    XlrdSheet sheet;
    sheet.Name = s["name"];
    sheet.RowCount = s["nrows"];
    for (const auto& c : s["cells"]) sheet.Cells[{c[0], c[1]}] = c[2].get<std::string>();
    for (const auto& h : s["heights"]) sheet.FontHeights.push_back(h);
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace tavelin::testing
