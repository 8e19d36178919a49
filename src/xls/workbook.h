// A small writer for binary Excel 97 workbooks (.xls): BIFF8 records in the "Workbook"
// stream of an OLE2 compound file. Cells hold texts only, which is all the log export needs.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavelin::xls {

class XlsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The grid of a BIFF8 worksheet.
constexpr int kMaxRows = 65536;
constexpr int kMaxColumns = 256;
// Excel keeps at most this many UTF-16 units in a cell; longer texts are cut.
constexpr std::size_t kMaxCellTextUnits = 32767;

class Worksheet {
 public:
  explicit Worksheet(std::string name);

  const std::string& Name() const { return name_; }
  // Throws XlsError for a name Excel would refuse (empty, over 31 characters, : \ / ? * [ ]).
  void SetName(std::string name);

  // The font size of every cell of the sheet, in points (1..409).
  void SetFontSize(int points);
  int FontSize() const { return fontSize_; }

  // Sets the text of the cell at the 1-based `row` and `column`, replacing what was there;
  // false when the cell lies outside the sheet.
  bool SetText(int row, int column, std::string_view text);
  // The text of a cell, or nullptr when it has none.
  const std::string* Text(int row, int column) const;
  std::size_t CellCount() const { return cells_.size(); }

 private:
  friend class Workbook;
  // Key: zero-based row * 256 + zero-based column, so the map iterates in row order.
  std::map<uint32_t, std::string> cells_;
  std::string name_;
  int fontSize_ = 10;
};

class Workbook {
 public:
  // Appends a sheet; throws XlsError when the name is invalid or already taken.
  Worksheet& AddSheet(std::string name);
  std::size_t SheetCount() const { return sheets_.size(); }

  // The BIFF8 "Workbook" stream of the workbook as it stands.
  std::string WorkbookStream() const;
  // Writes the workbook as an .xls file; throws XlsError when the file cannot be written.
  void Save(const std::filesystem::path& file) const;

 private:
  std::deque<Worksheet> sheets_;  // a deque keeps handed-out references valid
};

}  // namespace tavelin::xls
