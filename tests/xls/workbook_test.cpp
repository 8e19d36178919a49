/*
 * Builds workbooks in memory, saves them into a temporary folder and compares what xlrd reads back
 * with what was set, so a format mistake is not hidden by a matching one in reading. Rows and
 * columns count from 1 on both sides. Save has to finish before ReadWithXlrd opens the file. The
 * last two tests expect XlsError instead.
 */
#include "xls/workbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "xls/temp_dir.h"
#include "xls/xlrd_reader.h"

using tavelin::testing::ReadWithXlrd;
using tavelin::testing::TempDir;
using tavelin::xls::Workbook;
using tavelin::xls::Worksheet;
using tavelin::xls::XlsError;

namespace {

// A text of `length` characters cycling through one-, two-, three- and four-byte UTF-8
// characters, so that record splits fall on every kind of character, surrogate pairs included.
std::string mixedText(std::size_t length, std::size_t seed) {
  static const char* kPieces[] = {"a", "é", "顧", "😀", "Z", "ü", "客", " "};
  std::string text;
  // 7 and 8 share no factor, so eight steps in a row use each piece once: seed 0 picks indices 0,
  // 7, 6, 5 and so on.
  for (std::size_t i = 0; i < length; ++i) text += kPieces[(i * 7 + seed) % 8];
  return text;
}

TEST(XlsWorkbook, SheetNameFontSizeAndUnicodeTextsReadBack) {
  TempDir dir;
  Workbook book;
  Worksheet& sheet = book.AddSheet("Conversion Log");
  sheet.SetFontSize(8);
  sheet.SetText(2, 1, "3.1  Kunden Übersicht");
  sheet.SetText(3, 2, "New Handler created:   Control Verification on ctlA");
  sheet.SetText(4, 1, "7  顧客マスター保守");
  sheet.SetText(5, 2, "   Operation #12:   Évaluer 😀");
  sheet.SetText(6, 2, "");
  book.Save(dir / "book.xls");

  auto sheets = ReadWithXlrd(dir / "book.xls");
  ASSERT_EQ(sheets.size(), 1u);
  const auto& read = sheets[0];
  EXPECT_EQ(read.Name, "Conversion Log");
  EXPECT_EQ(read.RowCount, 6);
  EXPECT_EQ(read.At(2, 1), "3.1  Kunden Übersicht");
  EXPECT_EQ(read.At(3, 2), "New Handler created:   Control Verification on ctlA");
  EXPECT_EQ(read.At(4, 1), "7  顧客マスター保守");
  EXPECT_EQ(read.At(5, 2), "   Operation #12:   Évaluer 😀");
  EXPECT_EQ(read.At(6, 2), "");
  // At returns an empty string for a missing cell too, so only the count proves that the empty
  // text in row 6 was stored.
  EXPECT_EQ(read.Cells.size(), 5u);
  // 8 points are 160 twips, at 20 to the point.
  EXPECT_EQ(read.FontHeights, std::vector<int>{160});
}

TEST(XlsWorkbook, LargeStringTableSurvivesContinueRecords) {
  TempDir dir;
  Workbook book;
  Worksheet& sheet = book.AddSheet("Big");
  // Lengths from 0 to over 20,000 characters: strings cross record boundaries at every
  // offset, some span several CONTINUE records; repeated texts share one table entry.
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 1500; ++i) {
    // i = 997 gives 0 and i = 50 gives 568 + 20000. Even with two UTF-16 units for each emoji, the
    // longest text stays below the cell limit of 32767, so nothing is cut.
    std::size_t length = (i * 131) % 997 + (i % 50 == 0 ? 20000 : 0);
    texts.push_back(mixedText(length, i));
    sheet.SetText(static_cast<int>(i) + 1, 1, texts.back());
    // i / 2 never exceeds i, so column 2 repeats a text already in column 1: row 8 holds texts[3].
    sheet.SetText(static_cast<int>(i) + 1, 2, texts[i / 2]);
  }
  book.Save(dir / "big.xls");

  auto sheets = ReadWithXlrd(dir / "big.xls");
  ASSERT_EQ(sheets.size(), 1u);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    ASSERT_EQ(sheets[0].At(static_cast<int>(i) + 1, 1), texts[i]) << "row " << i + 1;
    ASSERT_EQ(sheets[0].At(static_cast<int>(i) + 1, 2), texts[i / 2]) << "row " << i + 1;
  }
}

TEST(XlsWorkbook, WholeGridIsAddressableAndNothingBeyondIt) {
  TempDir dir;
  Workbook book;
  Worksheet& sheet = book.AddSheet("Grid");
  EXPECT_TRUE(sheet.SetText(1, 1, "first"));
  EXPECT_TRUE(sheet.SetText(65536, 256, "last"));
  // Outside the grid SetText returns false instead of throwing; the final count of 2 cells shows
  // that nothing was stored.
  EXPECT_FALSE(sheet.SetText(65537, 1, "below"));
  EXPECT_FALSE(sheet.SetText(1, 257, "right"));
  EXPECT_FALSE(sheet.SetText(0, 1, "above"));
  EXPECT_FALSE(sheet.SetText(1, 0, "left"));
  EXPECT_TRUE(sheet.SetText(1, 1, "replaced"));
  book.Save(dir / "grid.xls");

  auto sheets = ReadWithXlrd(dir / "grid.xls");
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].RowCount, 65536);
  EXPECT_EQ(sheets[0].At(1, 1), "replaced");
  EXPECT_EQ(sheets[0].At(65536, 256), "last");
  EXPECT_EQ(sheets[0].Cells.size(), 2u);
}

TEST(XlsWorkbook, SeveralSheetsKeepTheirOwnCellsAndFonts) {
  TempDir dir;
  Workbook book;
  // This reference is used after the second AddSheet, so adding a sheet must not invalidate
  // earlier ones.
  Worksheet& first = book.AddSheet("Eins");
  Worksheet& second = book.AddSheet("Zwei ü");
  first.SetFontSize(8);
  second.SetFontSize(12);
  first.SetText(1, 1, "shared");
  second.SetText(3, 3, "shared");
  second.SetText(4, 1, "own");
  book.Save(dir / "two.xls");

  auto sheets = ReadWithXlrd(dir / "two.xls");
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[0].Name, "Eins");
  EXPECT_EQ(sheets[1].Name, "Zwei ü");
  EXPECT_EQ(sheets[0].Cells.size(), 1u);
  EXPECT_EQ(sheets[1].At(3, 3), "shared");
  EXPECT_EQ(sheets[1].At(4, 1), "own");
  EXPECT_EQ(sheets[0].FontHeights, std::vector<int>{160});
  EXPECT_EQ(sheets[1].FontHeights, std::vector<int>{240});
}

TEST(XlsWorkbook, OverlongTextIsCutToExcelsCellLimit) {
  TempDir dir;
  Workbook book;
  Worksheet& sheet = book.AddSheet("Long");
  sheet.SetText(1, 1, std::string(40000, 'x'));
  // A surrogate pair straddling the limit is dropped whole, never halved.
  sheet.SetText(2, 1, std::string(32766, 'y') + "😀");
  book.Save(dir / "long.xls");

  auto sheets = ReadWithXlrd(dir / "long.xls");
  EXPECT_EQ(sheets[0].At(1, 1), std::string(32767, 'x'));
  // 32766 units plus two for the pair make 32768, one over the limit.
  EXPECT_EQ(sheets[0].At(2, 1), std::string(32766, 'y'));
}

TEST(XlsWorkbook, MalformedUtf8BecomesReplacementCharacters) {
  TempDir dir;
  Workbook book;
  // The lone lead byte C3 becomes one replacement character and the space after it survives; FF
  // and the three bytes of the encoded surrogate give one each. "end" is joined separately because
  // its e would extend the hex escape \x80.
  book.AddSheet("S").SetText(1, 1, std::string("ok\xC3 \xFF") + "\xED\xA0\x80" + "end");
  book.Save(dir / "bad.xls");
  EXPECT_EQ(ReadWithXlrd(dir / "bad.xls")[0].At(1, 1), "ok\uFFFD \uFFFD\uFFFD\uFFFD\uFFFDend");
}

TEST(XlsWorkbook, RefusesWhatExcelWouldNotOpen) {
  Workbook book;
  for (const char* name :
       {"", "a:b", "a/b", "a[1]", "what?", "'quoted'", "this name is far too long for excel"})
    EXPECT_THROW(book.AddSheet(name), XlsError) << name;
  book.AddSheet("Log");
  // Sheet names that differ only in case count as duplicates.
  EXPECT_THROW(book.AddSheet("LOG"), XlsError);
  EXPECT_THROW(book.AddSheet("Other").SetFontSize(0), XlsError);
  EXPECT_THROW(Workbook().WorkbookStream(), XlsError);
}

TEST(XlsWorkbook, SaveReportsAFileThatCannotBeWritten) {
  TempDir dir;
  Workbook book;
  book.AddSheet("S").SetText(1, 1, "x");
  EXPECT_THROW(book.Save(dir / "missing" / "book.xls"), XlsError);
  // A folder already bearing the target's name must make the save fail, although its parent
  // exists.
  std::filesystem::create_directory(dir / "folder.xls");
  EXPECT_THROW(book.Save(dir / "folder.xls"), XlsError);
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
}

}  // namespace
