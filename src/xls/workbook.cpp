#include "xls/workbook.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "base/text.h"

namespace tavelin::xls {

namespace {

// Record identifiers of the BIFF8 records written here.
constexpr uint16_t kRecordBof = 0x0809;
constexpr uint16_t kRecordEof = 0x000A;
constexpr uint16_t kRecordCodepage = 0x0042;
constexpr uint16_t kRecordWindow1 = 0x003D;
constexpr uint16_t kRecordFont = 0x0031;
constexpr uint16_t kRecordXf = 0x00E0;
constexpr uint16_t kRecordStyle = 0x0293;
constexpr uint16_t kRecordBoundSheet = 0x0085;
constexpr uint16_t kRecordSst = 0x00FC;
constexpr uint16_t kRecordContinue = 0x003C;
constexpr uint16_t kRecordExtSst = 0x00FF;
constexpr uint16_t kRecordDimensions = 0x0200;
constexpr uint16_t kRecordWindow2 = 0x023E;
constexpr uint16_t kRecordLabelSst = 0x00FD;

constexpr uint16_t kBiff8Version = 0x0600;
constexpr uint16_t kBofGlobals = 0x0005;
constexpr uint16_t kBofWorksheet = 0x0010;
constexpr uint16_t kCodepageUtf16 = 1200;

// A record holds at most this many data bytes; the rest goes into CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
// Excel wants a Workbook stream of at least one big OLE block, not one in the mini stream.
constexpr std::size_t kMinStreamSize = 4096;

constexpr int kDefaultFontCount = 4;  // fonts 0..3; index 4 does not exist in BIFF
constexpr int kStyleXfCount = 15;     // the built-in style XFs Excel expects
constexpr int kDefaultCellXf = 15;
constexpr uint16_t kTwipsPerPoint = 20;
constexpr int kDefaultFontPoints = 10;
constexpr char kFontName[] = "Arial";
constexpr std::size_t kMaxSheetNameUnits = 31;
constexpr std::string_view kForbiddenSheetNameChars = ":\\/?*[]";

class Bytes {
 public:
  void U8(uint8_t v) { data_.push_back(static_cast<char>(v)); }
  void U16(uint16_t v) {
    U8(v & 0xFF);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Units(const std::u16string& text) {
    for (char16_t unit : text) U16(static_cast<uint16_t>(unit));
  }
  void Append(const std::string& bytes) { data_ += bytes; }
  void PatchU32(std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  }
  std::size_t Size() const { return data_.size(); }
  std::string& Data() { return data_; }

 private:
  std::string data_;
};

void appendRecord(Bytes& out, uint16_t id, const std::string& data) {
  out.U16(id);
  out.U16(static_cast<uint16_t>(data.size()));
  out.Append(data);
}

// Decodes UTF-8; a malformed sequence becomes U+FFFD so that no text is refused.
std::u16string utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    auto lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80           ? 1
                 : (lead >> 5) == 0x6  ? 2
                 : (lead >> 4) == 0xE  ? 3
                 : (lead >> 3) == 0x1E ? 4
                                       : 0;
    char32_t cp = length == 1   ? lead
                  : length == 2 ? lead & 0x1F
                  : length == 3 ? lead & 0x0F
                                : lead & 0x07;
    bool valid = length > 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next & 0xC0) == 0x80;
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && cp >= kSmallest[length] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
    if (!valid) {
      out.push_back(u'\uFFFD');
      ++i;
      continue;
    }
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += length;
  }
  return out;
}

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

// Cuts a text to `maxUnits` UTF-16 units without separating a surrogate pair.
void truncateUnits(std::u16string& text, std::size_t maxUnits) {
  if (text.size() <= maxUnits) return;
  std::size_t keep = maxUnits;
  if (keep > 0 && isHighSurrogate(text[keep - 1])) --keep;
  text.resize(keep);
}

std::string bofData(uint16_t type) {
  Bytes b;
  b.U16(kBiff8Version);
  b.U16(type);
  b.U16(0x0DBB);  // build
  b.U16(0x07CC);  // year
  b.U32(0);       // file history
  b.U32(0x0006);  // lowest version that reads every record: BIFF8
  return b.Data();
}

std::string window1Data() {
  Bytes b;
  b.U16(0);       // horizontal position
  b.U16(0);       // vertical position
  b.U16(0x4000);  // width in twips
  b.U16(0x2000);  // height in twips
  b.U16(0x0038);  // scroll bars and sheet tabs shown
  b.U16(0);       // active sheet
  b.U16(0);       // first visible tab
  b.U16(1);       // selected sheets
  b.U16(0x0258);  // tab bar width
  return b.Data();
}

std::string fontData(int points) {
  Bytes b;
  b.U16(static_cast<uint16_t>(points * kTwipsPerPoint));
  b.U16(0);       // no bold, italic...
  b.U16(0x7FFF);  // window text colour
  b.U16(400);     // normal weight
  b.U16(0);       // no escapement
  b.U8(0);        // no underline
  b.U8(2);        // Swiss family
  b.U8(0);        // ANSI character set; the cells' texts are Unicode anyway
  b.U8(0);
  b.U8(static_cast<uint8_t>(sizeof(kFontName) - 1));
  b.U8(0);  // 8-bit characters
  for (const char* c = kFontName; *c; ++c) b.U8(static_cast<uint8_t>(*c));
  return b.Data();
}

std::string xfData(uint16_t font, bool styleXf) {
  Bytes b;
  b.U16(font);
  b.U16(0);                          // General number format
  b.U16(styleXf ? 0xFFF5 : 0x0001);  // style XF, or locked cell XF whose parent is style 0
  b.U8(0x20);                        // general alignment, bottom
  b.U8(0);                           // no rotation
  b.U8(0);                           // no indent
  b.U8(styleXf ? 0xF4 : 0xF8);       // which attribute groups this XF defines
  b.U32(0);                          // no border lines
  b.U32(0);                          // no border colours, no fill
  b.U16(0x20C0);                     // automatic pattern colours
  return b.Data();
}

std::string styleNormalData() {
  Bytes b;
  b.U16(0x8000);  // built-in style, style XF 0
  b.U8(0);        // Normal
  b.U8(0xFF);
  return b.Data();
}

std::string boundSheetData(const std::u16string& name) {
  Bytes b;
  b.U32(0);  // stream position of the sheet's BOF, patched once known
  b.U8(0);   // visible
  b.U8(0);   // worksheet
  b.U8(static_cast<uint8_t>(name.size()));
  b.U8(1);  // 16-bit characters
  b.Units(name);
  return b.Data();
}

// The shared string table, split into an SST record and CONTINUE records. A string's
// header and first character always stay together; a string split across records repeats
// its option byte at the start of the CONTINUE record, and a surrogate pair is never split.
class SstWriter {
 public:
  struct Placement {
    std::size_t Piece;   // 0 for the SST record, n for the n-th CONTINUE
    std::size_t Offset;  // offset of the string within that record's data
  };

  SstWriter(uint32_t totalUses, uint32_t uniqueCount) {
    pieces_.emplace_back();
    Bytes b;
    b.U32(totalUses);
    b.U32(uniqueCount);
    pieces_.back() = b.Data();
  }

  void Add(const std::u16string& text) {
    std::size_t firstChunk = text.empty() ? 0 : (isHighSurrogate(text[0]) ? 2 : 1);
    if (Free() < 3 + 2 * firstChunk) NewPiece();
    placements_.push_back({pieces_.size() - 1, pieces_.back().size()});
    Bytes header;
    header.U16(static_cast<uint16_t>(text.size()));
    header.U8(1);  // 16-bit characters
    pieces_.back() += header.Data();

    std::size_t done = 0;
    while (done < text.size()) {
      std::size_t fit = std::min(text.size() - done, Free() / 2);
      if (done + fit < text.size() && fit > 0 && isHighSurrogate(text[done + fit - 1])) --fit;
      if (fit == 0) {
        NewPiece();
        pieces_.back().push_back('\x01');  // the continued characters are 16-bit
        continue;
      }
      Bytes chars;
      chars.Units(text.substr(done, fit));
      pieces_.back() += chars.Data();
      done += fit;
    }
  }

  // Appends the SST and its CONTINUE records at the end of `out`; `out.Size()` is the
  // stream position of the SST record. Returns where each string starts in the stream.
  std::vector<std::pair<uint32_t, uint16_t>> Write(Bytes& out) const {
    std::vector<std::size_t> recordStart;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
      recordStart.push_back(out.Size());
      appendRecord(out, i == 0 ? kRecordSst : kRecordContinue, pieces_[i]);
    }
    std::vector<std::pair<uint32_t, uint16_t>> positions;
    positions.reserve(placements_.size());
    for (const Placement& p : placements_) {
      uint16_t inRecord = static_cast<uint16_t>(4 + p.Offset);  // counted from the header
      positions.emplace_back(static_cast<uint32_t>(recordStart[p.Piece] + inRecord), inRecord);
    }
    return positions;
  }

 private:
  std::size_t Free() const { return kMaxRecordData - pieces_.back().size(); }
  void NewPiece() { pieces_.emplace_back(); }

  std::vector<std::string> pieces_;
  std::vector<Placement> placements_;
};

// EXTSST: every `perBucket`-th string's stream position, for Excel's string lookups.
std::string extSstData(const std::vector<std::pair<uint32_t, uint16_t>>& positions) {
  constexpr std::size_t kMaxBuckets = 128;
  std::size_t perBucket =
      std::max<std::size_t>(8, (positions.size() + kMaxBuckets - 1) / kMaxBuckets);
  Bytes b;
  b.U16(static_cast<uint16_t>(perBucket));
  for (std::size_t i = 0; i < positions.size(); i += perBucket) {
    b.U32(positions[i].first);
    b.U16(positions[i].second);
    b.U16(0);
  }
  return b.Data();
}

std::u16string validSheetName(const std::string& name) {
  std::u16string units = utf8ToUtf16(name);
  bool forbidden = name.find_first_of(kForbiddenSheetNameChars) != std::string::npos;
  if (units.empty() || units.size() > kMaxSheetNameUnits || forbidden || units.front() == u'\'' ||
      units.back() == u'\'')
    throw XlsError("Invalid sheet name: \"" + name + "\"");
  return units;
}

// The shared strings of a workbook: each distinct text once, in first-use order.
struct StringTable {
  std::unordered_map<std::string_view, uint32_t> Index;
  std::vector<std::string_view> Texts;
  uint32_t Uses = 0;

  uint32_t Add(std::string_view text) {
    ++Uses;
    auto [it, added] = Index.try_emplace(text, static_cast<uint32_t>(Texts.size()));
    if (added) Texts.push_back(text);
    return it->second;
  }
};

// The distinct font sizes of the sheets; each gets a font and a cell XF.
struct CellFormats {
  std::vector<int> Sizes;

  int IndexOf(int points) const {
    return static_cast<int>(std::find(Sizes.begin(), Sizes.end(), points) - Sizes.begin());
  }
  void Add(int points) {
    if (IndexOf(points) == static_cast<int>(Sizes.size())) Sizes.push_back(points);
  }
  uint16_t CellXf(int points) const {
    return static_cast<uint16_t>(kDefaultCellXf + 1 + IndexOf(points));
  }
};

std::string dimensionsData(const std::map<uint32_t, std::string>& cells) {
  uint32_t firstRow = 0, lastRow = 0;
  uint16_t firstCol = 0, lastCol = 0;
  if (!cells.empty()) {
    firstRow = cells.begin()->first / kMaxColumns;  // the map is in row order
    lastRow = cells.rbegin()->first / kMaxColumns;
    firstCol = kMaxColumns - 1;
    for (const auto& cell : cells) {
      firstCol = std::min<uint16_t>(firstCol, cell.first % kMaxColumns);
      lastCol = std::max<uint16_t>(lastCol, cell.first % kMaxColumns);
    }
  }
  Bytes b;
  b.U32(firstRow);
  b.U32(cells.empty() ? 0 : lastRow + 1);
  b.U16(firstCol);
  b.U16(cells.empty() ? 0 : static_cast<uint16_t>(lastCol + 1));
  b.U16(0);
  return b.Data();
}

std::string window2Data(bool active) {
  Bytes b;
  b.U16(active ? 0x06B6 : 0x00B6);  // grid, headers, zeros, outline symbols; selected and shown
  b.U16(0);                         // first visible row
  b.U16(0);                         // first visible column
  b.U16(64);                        // automatic grid colour
  b.U16(0);
  b.U16(0);  // page break preview zoom: default
  b.U16(0);  // normal zoom: default
  b.U32(0);
  return b.Data();
}

// One worksheet's substream; `stringIndex` walks the SST indexes of its cells in row order.
void appendSheet(Bytes& out, const std::map<uint32_t, std::string>& cells, bool active, uint16_t xf,
                 std::vector<uint32_t>::const_iterator& stringIndex) {
  appendRecord(out, kRecordBof, bofData(kBofWorksheet));
  appendRecord(out, kRecordDimensions, dimensionsData(cells));
  appendRecord(out, kRecordWindow2, window2Data(active));
  for (const auto& cell : cells) {
    Bytes b;
    b.U16(static_cast<uint16_t>(cell.first / kMaxColumns));
    b.U16(static_cast<uint16_t>(cell.first % kMaxColumns));
    b.U16(xf);
    b.U32(*stringIndex++);
    appendRecord(out, kRecordLabelSst, b.Data());
  }
  appendRecord(out, kRecordEof, "");
}

void ensureGsfInitialised() {
  static std::once_flag once;
  std::call_once(once, [] { gsf_init(); });
}

}  // namespace

Worksheet::Worksheet(std::string name) {
  SetName(std::move(name));
}

void Worksheet::SetName(std::string name) {
  validSheetName(name);
  name_ = std::move(name);
}

void Worksheet::SetFontSize(int points) {
  if (points < 1 || points > 409) throw XlsError("Invalid font size: " + std::to_string(points));
  fontSize_ = points;
}

bool Worksheet::SetText(int row, int column, std::string_view text) {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return false;
  uint32_t key = static_cast<uint32_t>(row - 1) * kMaxColumns + static_cast<uint32_t>(column - 1);
  cells_[key] = std::string(text);
  return true;
}

const std::string* Worksheet::Text(int row, int column) const {
  if (row < 1 || row > kMaxRows || column < 1 || column > kMaxColumns) return nullptr;
  auto it = cells_.find(static_cast<uint32_t>(row - 1) * kMaxColumns + (column - 1));
  return it == cells_.end() ? nullptr : &it->second;
}

Worksheet& Workbook::AddSheet(std::string name) {
  for (const Worksheet& sheet : sheets_)
    if (EqualsIgnoreCase(sheet.Name(), name))
      throw XlsError("Duplicate sheet name: \"" + name + "\"");
  return sheets_.emplace_back(std::move(name));
}

std::string Workbook::WorkbookStream() const {
  if (sheets_.empty()) throw XlsError("A workbook needs at least one sheet");
  for (std::size_t i = 0; i < sheets_.size(); ++i)
    for (std::size_t k = 0; k < i; ++k)
      if (EqualsIgnoreCase(sheets_[i].Name(), sheets_[k].Name()))
        throw XlsError("Duplicate sheet name: \"" + sheets_[i].Name() + "\"");

  CellFormats formats;
  StringTable strings;
  std::vector<uint32_t> stringIndexes;  // per cell, in sheet and row order
  for (const Worksheet& sheet : sheets_) {
    formats.Add(sheet.FontSize());
    for (const auto& [key, text] : sheet.cells_) stringIndexes.push_back(strings.Add(text));
  }

  Bytes out;
  appendRecord(out, kRecordBof, bofData(kBofGlobals));
  Bytes codepage;
  codepage.U16(kCodepageUtf16);
  appendRecord(out, kRecordCodepage, codepage.Data());
  appendRecord(out, kRecordWindow1, window1Data());
  for (int i = 0; i < kDefaultFontCount; ++i)
    appendRecord(out, kRecordFont, fontData(kDefaultFontPoints));
  for (int points : formats.Sizes) appendRecord(out, kRecordFont, fontData(points));
  static constexpr uint16_t kStyleXfFonts[kStyleXfCount] = {0, 1, 1, 2, 2, 0, 0, 0,
                                                            0, 0, 0, 0, 0, 0, 0};
  for (uint16_t font : kStyleXfFonts) appendRecord(out, kRecordXf, xfData(font, true));
  appendRecord(out, kRecordXf, xfData(0, false));
  for (std::size_t i = 0; i < formats.Sizes.size(); ++i)
    appendRecord(out, kRecordXf, xfData(static_cast<uint16_t>(kDefaultFontCount + 1 + i), false));
  appendRecord(out, kRecordStyle, styleNormalData());

  std::vector<std::size_t> boundSheetAt;
  for (const Worksheet& sheet : sheets_) {
    boundSheetAt.push_back(out.Size());
    appendRecord(out, kRecordBoundSheet, boundSheetData(validSheetName(sheet.Name())));
  }

  SstWriter sst(strings.Uses, static_cast<uint32_t>(strings.Texts.size()));
  for (std::string_view text : strings.Texts) {
    std::u16string units = utf8ToUtf16(text);
    truncateUnits(units, kMaxCellTextUnits);
    sst.Add(units);
  }
  appendRecord(out, kRecordExtSst, extSstData(sst.Write(out)));
  appendRecord(out, kRecordEof, "");

  auto stringIndex = stringIndexes.cbegin();
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    out.PatchU32(boundSheetAt[i] + 4, static_cast<uint32_t>(out.Size()));
    appendSheet(out, sheets_[i].cells_, i == 0, formats.CellXf(sheets_[i].FontSize()), stringIndex);
  }
  if (out.Size() < kMinStreamSize) out.Data().resize(kMinStreamSize, '\0');
  return std::move(out.Data());
}

void Workbook::Save(const std::filesystem::path& file) const {
  std::string stream = WorkbookStream();
  ensureGsfInitialised();

  GError* error = nullptr;
  GsfOutput* sink = gsf_output_stdio_new(file.c_str(), &error);
  if (!sink) {
    std::string reason = error ? error->message : "cannot create the file";
    if (error) g_error_free(error);
    throw XlsError("Cannot write " + file.string() + ": " + reason);
  }
  GsfOutfile* ole = gsf_outfile_msole_new(sink);
  g_object_unref(sink);
  GsfOutput* workbook = gsf_outfile_new_child(ole, "Workbook", FALSE);
  bool written =
      gsf_output_write(workbook, stream.size(), reinterpret_cast<const guint8*>(stream.data()));
  written = gsf_output_close(workbook) && written;
  g_object_unref(workbook);
  written = gsf_output_close(GSF_OUTPUT(ole)) && written;
  g_object_unref(ole);
  if (!written) throw XlsError("Cannot write " + file.string());
}

}  // namespace tavelin::xls
