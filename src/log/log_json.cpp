#include "log/log_json.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <variant>

namespace tavelin {

namespace {

using OrderedJson = nlohmann::ordered_json;
using Json = nlohmann::json;

template <typename Record>
using FieldMember =
    std::variant<int Record::*, std::string Record::*, CompactText Record::*, bool Record::*>;

template <typename Record>
struct Field {
  const char* Name;
  FieldMember<Record> Member;
};

// The entry's fields in record order; the node references (HandlerNode, TreeNode) only mean
// something while a program is converted or a tree is shown, so they are not kept.
const Field<TLogData> kEntryFields[] = {
    {"ChangeCode", &TLogData::ChangeCode},
    {"ProgramNumber", &TLogData::ProgramNumber},
    {"ProgramFile", &TLogData::ProgramFile},
    {"TaskNumber", &TLogData::TaskNumber},
    {"TaskDisplayNumber", &TLogData::TaskDisplayNumber},
    {"TaskName", &TLogData::TaskName},
    {"FormNumber", &TLogData::FormNumber},
    {"VariableCode", &TLogData::VariableCode},
    {"Variable", &TLogData::Variable},
    {"OldControlName", &TLogData::OldControlName},
    {"NewControlName", &TLogData::NewControlName},
    {"UnreachableOperationNumber", &TLogData::UnreachableOperationNumber},
    {"UnreachableOperationName", &TLogData::UnreachableOperationName},
    {"ExpressionNumber", &TLogData::ExpressionNumber},
    {"ExpressionText", &TLogData::ExpressionText},
    {"RemovedOperationNumber", &TLogData::RemovedOperationNumber},
    {"RemovedOperationName", &TLogData::RemovedOperationName},
    {"EventNumber", &TLogData::EventNumber},
    {"EventName", &TLogData::EventName},
    {"HandlerDescription", &TLogData::HandlerDescription},
    {"HandlerTarget", &TLogData::HandlerTarget},
    {"MovedOperationNumber", &TLogData::MovedOperationNumber},
    {"MovedOperationName", &TLogData::MovedOperationName},
    {"LogicUnitDescription", &TLogData::LogicUnitDescription},
    {"Details", &TLogData::Details},
};

const Field<TLogData_ViewBy> kProgramFields[] = {
    {"ProgramNumber", &TLogData_ViewBy::ProgramNumber},
    {"ProgramName", &TLogData_ViewBy::ProgramName},
    {"ProgramFile", &TLogData_ViewBy::ProgramFile},
    {"StatusText", &TLogData_ViewBy::StatusText},
    {"Converted", &TLogData_ViewBy::Converted},
};

// The layout of the file, raised whenever a field changes meaning; a file without it is of
// the first layout. Layout 2 added ProgramFile, which a log of layout 1 reads without.
constexpr char kFormatKey[] = "format";
constexpr int kFormat = 2;
constexpr int kOldestFormat = 1;
constexpr char kProgramsKey[] = "programs";
constexpr char kEntriesKey[] = "entries";
constexpr char kMessageKey[] = "Message";

template <typename Value>
const Value& jsonValue(const Value& value) {
  return value;
}
std::string jsonValue(const CompactText& value) {
  return value.str();
}

template <typename Record, std::size_t N>
OrderedJson recordToJson(const Record& record, const Field<Record> (&fields)[N]) {
  OrderedJson out = OrderedJson::object();
  for (const Field<Record>& field : fields)
    std::visit([&](auto member) { out[field.Name] = jsonValue(record.*member); }, field.Member);
  return out;
}

// One record of a list inside the root object, laid out as a dump of the whole document would
// lay it out: two levels deep.
void writeListItem(std::ostream& out, const OrderedJson& item) {
  constexpr char kItemIndent[] = "    ";
  // Texts come from program files; a malformed UTF-8 sequence must not lose the whole log.
  const std::string text = item.dump(2, ' ', false, OrderedJson::error_handler_t::replace);
  out << kItemIndent;
  std::size_t lineStart = 0;
  for (std::size_t newline = text.find('\n'); newline != std::string::npos;
       newline = text.find('\n', lineStart)) {
    out.write(text.data() + lineStart, static_cast<std::streamsize>(newline + 1 - lineStart));
    out << kItemIndent;
    lineStart = newline + 1;
  }
  out.write(text.data() + lineStart, static_cast<std::streamsize>(text.size() - lineStart));
}

// A list value of the root object, one record at a time.
template <typename List, typename ToJson>
void writeList(std::ostream& out, const List& records, ToJson toJson) {
  if (records.empty()) {
    out << "[]";
    return;
  }
  out << "[\n";
  bool first = true;
  for (const auto& record : records) {
    if (!first) out << ",\n";
    writeListItem(out, toJson(record));
    first = false;
  }
  out << "\n  ]";
}

// A log nests three levels (the file, its lists, their records); anything far deeper is not
// a log, and refusing it early keeps memory bounded.
constexpr int kMaxNestingDepth = 64;
// Parser messages quote what they read, which may be a whole million-digit number.
constexpr std::size_t kMaxReasonLength = 160;

[[noreturn]] void fail(const std::string& where, const std::string& problem) {
  throw LogFileError("Invalid log file: " + where + ": " + problem);
}

void readValue(const Json& value, int& target, const std::string& where) {
  if (!value.is_number_integer()) fail(where, "not an integer");
  auto wide = value.is_number_unsigned()
                  ? static_cast<int64_t>(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX))
                  : value.get<int64_t>();
  if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
    fail(where, "out of range");
  target = static_cast<int>(wide);
}

void readValue(const Json& value, std::string& target, const std::string& where) {
  if (!value.is_string()) fail(where, "not a text");
  target = value.get<std::string>();
}

void readValue(const Json& value, CompactText& target, const std::string& where) {
  std::string text;
  readValue(value, text, where);
  target = text;
}

void readValue(const Json& value, bool& target, const std::string& where) {
  if (!value.is_boolean()) fail(where, "not true or false");
  target = value.get<bool>();
}

// Appends the records of the list `key` to `records`.
template <typename Record, std::size_t N, typename List>
void readRecords(const Json& root, const char* key, const Field<Record> (&fields)[N],
                 List& records) {
  auto it = root.find(key);
  if (it == root.end() || !it->is_array()) fail(key, "missing, or not a list");
  for (std::size_t i = 0; i < it->size(); ++i) {
    const Json& item = (*it)[i];
    std::string where = std::string(key) + "[" + std::to_string(i) + "]";
    if (!item.is_object()) fail(where, "not an object");
    Record record;
    for (const Field<Record>& field : fields) {
      auto value = item.find(field.Name);
      if (value == item.end()) continue;
      std::visit([&](auto member) { readValue(*value, record.*member, where + "." + field.Name); },
                 field.Member);
    }
    records.push_back(std::move(record));
  }
}

}  // namespace

void StreamLogJson(std::ostream& out, const LogEntryList& entries,
                   const std::vector<TLogData_ViewBy>& programs) {
  out << "{\n  \"" << kFormatKey << "\": " << kFormat << ",\n  \"" << kProgramsKey << "\": ";
  writeList(out, programs,
            [](const TLogData_ViewBy& row) { return recordToJson(row, kProgramFields); });
  out << ",\n  \"" << kEntriesKey << "\": ";
  writeList(out, entries, [](const TLogData& entry) {
    OrderedJson item = recordToJson(entry, kEntryFields);
    item[kMessageKey] = std::string(CatalogueMessage(entry.ChangeCode));
    return item;
  });
  out << "\n}\n";
}

void WriteLogJson(const std::filesystem::path& file, const LogEntryList& entries,
                  const std::vector<TLogData_ViewBy>& programs) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  if (out) StreamLogJson(out, entries, programs);
  out.close();
  if (out) return;
  // The system's reason, where the stream left one.
  const int reason = errno;
  throw LogFileError("Cannot write " + file.string() +
                     (reason != 0 ? std::string(": ") + std::strerror(reason) : std::string()));
}

namespace {

std::string shortened(std::string text) {
  if (text.size() <= kMaxReasonLength) return text;
  // Cut at the start of a UTF-8 sequence, never inside one.
  std::size_t end = kMaxReasonLength;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
  return text + "...";
}

// Refuses nesting deeper than a log's before the parser builds anything. Counted on the text
// itself, in one pass: the parser's own per-value callback rescans each list at the end of
// every record in it, which is quadratic in the length of the log.
void checkNesting(std::string_view text) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxNestingDepth)
        fail("the file", "nested more than " + std::to_string(kMaxNestingDepth) + " levels deep");
    } else if ((c == '}' || c == ']') && depth > 0) {
      --depth;
    }
  }
}

Json parseNesting(std::string_view text) {
  checkNesting(text);
  try {
    return Json::parse(text);
  } catch (const Json::out_of_range& error) {
    // The parser reads every number that does not fit 64 bits as a double.
    fail("the file", "a number too large to read: " + shortened(error.what()));
  } catch (const Json::exception& error) {
    throw LogFileError("Invalid log file: " + shortened(error.what()));
  }
}

// What a file that is not a regular file is, in words.
const char* specialFileKind(mode_t fileMode) {
  switch (fileMode & S_IFMT) {
    case S_IFDIR:
      return "a directory";
    case S_IFIFO:
      return "a FIFO";
    case S_IFCHR:
    case S_IFBLK:
      return "a device";
    case S_IFSOCK:
      return "a socket";
    default:
      return "a special file";
  }
}

// The whole content of a regular file of at most kMaxLogFileBytes. A FIFO is opened without
// waiting for a writer, and only then checked, so that it cannot be swapped in between.
std::string readRegularFile(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw LogFileError("Cannot read " + file.string() + ": " + std::strerror(errno));
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat status {};
  if (::fstat(fd, &status) != 0)
    throw LogFileError("Cannot read " + file.string() + ": " + std::strerror(errno));
  if (!S_ISREG(status.st_mode))
    throw LogFileError("Cannot read " + file.string() + ": " + specialFileKind(status.st_mode) +
                       ", not a log file");
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxLogFileBytes)
    throw LogFileError("Cannot read " + file.string() + ": " + std::to_string(status.st_size) +
                       " bytes, more than the limit of " + std::to_string(kMaxLogFileBytes));
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw LogFileError("Cannot read " + file.string() + ": " + std::strerror(errno));
    if (got == 0) break;  // the file shrank meanwhile
    done += static_cast<std::size_t>(got);
  }
  text.resize(done);
  return text;
}

// A log written by a later layout is refused rather than misread.
void checkFormat(const Json& root) {
  auto it = root.find(kFormatKey);
  if (it == root.end()) return;
  if (!it->is_number_integer() || *it < kOldestFormat || *it > kFormat)
    fail(kFormatKey, "a layout this program does not read (it reads " +
                         std::to_string(kOldestFormat) + " to " + std::to_string(kFormat) + ")");
}

}  // namespace

RunLogFile ParseLogJson(std::string_view text) {
  Json root = parseNesting(text);
  if (!root.is_object()) fail("the file", "not a JSON object");
  checkFormat(root);
  RunLogFile file;
  readRecords(root, kProgramsKey, kProgramFields, file.Programs);
  readRecords(root, kEntriesKey, kEntryFields, file.Entries);
  return file;
}

RunLogFile ReadLogJson(const std::filesystem::path& file) {
  const std::string text = readRegularFile(file);
  try {
    return ParseLogJson(text);
  } catch (const LogFileError& error) {
    throw LogFileError(file.string() + ": " + error.what());
  }
}

}  // namespace tavelin
