// Writes a synthetic but realistic Orvanta project for timing whole conversions: a
// descriptor, Models.xml, DataSources.xml, ProjProps.xml, Progs.xml, a Main Program and as
// many program files as asked for, each with a main task and nested sub-tasks whose Record
// Main logic mixes every construct the conversion handles. Everything is written in the
// readable layout and follows from the seed alone.
//
//   generate --out DIR [--seed N] [--programs N | --size-mb MB] [--tasks N] [--lines N]
//            [--lines-per-control N] [--unchanged-share F] [--quiet]
//
// --unchanged-share: the share (0 to 1) of programs that need no change, as in a project
// converted before: all their tasks are batch tasks without a Level-M unit whose expressions
// do not call Level().
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// --- Options --------------------------------------------------------------------------

struct Options {
  fs::path out;
  std::uint64_t seed = 1;
  int programs = 0;           // program files besides the Main Program; 0: use sizeMb
  double sizeMb = 10;         // target size of all program files together
  int tasks = 4;              // tasks per program (main task and sub-tasks)
  int lines = 600;            // Record Main lines per online task
  int linesPerControl = 14;   // average Record Main lines per control select
  double unchangedShare = 0;  // of the programs that need no change
  bool quiet = false;
};

[[noreturn]] void usage(const std::string& problem) {
  std::cerr << "generate: " << problem
            << "\nusage: generate --out DIR [--seed N] [--programs N | --size-mb MB] [--tasks N]"
               " [--lines N] [--lines-per-control N] [--unchanged-share F] [--quiet]\n";
  std::exit(2);
}

Options parseOptions(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage(arg + " needs a value");
      return argv[++i];
    };
    if (arg == "--out")
      o.out = value();
    else if (arg == "--seed")
      o.seed = std::stoull(value());
    else if (arg == "--programs")
      o.programs = std::stoi(value());
    else if (arg == "--size-mb")
      o.sizeMb = std::stod(value());
    else if (arg == "--tasks")
      o.tasks = std::stoi(value());
    else if (arg == "--lines")
      o.lines = std::stoi(value());
    else if (arg == "--lines-per-control")
      o.linesPerControl = std::stoi(value());
    else if (arg == "--unchanged-share")
      o.unchangedShare = std::stod(value());
    else if (arg == "--quiet")
      o.quiet = true;
    else
      usage("unknown argument " + arg);
  }
  if (o.out.empty()) usage("--out is required");
  if (o.tasks < 1 || o.lines < 10 || o.linesPerControl < 4) usage("sizes too small");
  if (o.unchangedShare < 0 || o.unchangedShare > 1) usage("--unchanged-share is from 0 to 1");
  return o;
}

// --- Deterministic random numbers (splitmix64) -------------------------------------------

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  bool Percent(int p) { return Below(100) < p; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

 private:
  std::uint64_t state_;
};

// --- The readable layout ------------------------------------------------------------------

using Attributes = std::initializer_list<std::pair<std::string_view, std::string_view>>;

// Writes one element per line, two spaces per level, CR LF line ends.
class XmlWriter {
 public:
  explicit XmlWriter(int depth = 0) : depth_(depth) {}

  void Declaration() { out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"; }
  void Open(std::string_view name, Attributes attributes = {}) {
    startTag(name, attributes);
    out_ += ">\r\n";
    ++depth_;
  }
  void Leaf(std::string_view name, Attributes attributes = {}) {
    startTag(name, attributes);
    out_ += "/>\r\n";
  }
  // An element holding only text, as in <v>5</v>.
  void TextLeaf(std::string_view name, std::string_view text) {
    indent();
    out_ += '<';
    out_ += name;
    out_ += '>';
    escape(text, false);
    out_ += "</";
    out_ += name;
    out_ += ">\r\n";
  }
  void Close(std::string_view name) {
    --depth_;
    indent();
    out_ += "</";
    out_ += name;
    out_ += ">\r\n";
  }
  void Append(const XmlWriter& other) { out_ += other.out_; }
  void AppendText(const std::string& text) { out_ += text; }
  int Depth() const { return depth_; }
  const std::string& Text() const { return out_; }

 private:
  void indent() { out_.append(static_cast<std::size_t>(depth_) * 2, ' '); }
  void startTag(std::string_view name, Attributes attributes) {
    indent();
    out_ += '<';
    out_ += name;
    for (const auto& [key, value] : attributes) {
      out_ += ' ';
      out_ += key;
      out_ += "=\"";
      escape(value, true);
      out_ += '"';
    }
  }
  // As the platform writes its files: ">" stays as it is in attribute values.
  void escape(std::string_view text, bool inAttribute) {
    for (char c : text) {
      if (c == '>' && inAttribute) {
        out_ += c;
        continue;
      }
      switch (c) {
        case '&':
          out_ += "&amp;";
          break;
        case '<':
          out_ += "&lt;";
          break;
        case '>':
          out_ += "&gt;";
          break;
        case '"':
          out_ += "&quot;";
          break;
        default:
          out_ += c;
      }
    }
  }

  std::string out_;
  int depth_;
};

std::string str(long long n) {
  return std::to_string(n);
}

void writeFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  if (!out) {
    std::cerr << "generate: cannot write " << file << "\n";
    std::exit(1);
  }
}

// The letters a variable gets from its running number: A..Z, BA..ZZ, BAA...
std::string columnLetters(int n) {
  auto letter = [](int k) { return static_cast<char>(64 + k); };
  if (n <= 26) return std::string(1, letter(n));
  if (n <= 676) return {letter((n + 25) / 26), letter((n - 1) % 26 + 1)};
  int c = (n - 1) % 676 + 1;
  return {letter((n + 675) / 676), letter((c + 25) / 26), letter((c - 1) % 26 + 1)};
}

// --- Project-wide files -------------------------------------------------------------------

constexpr int kDataSources = 30;
constexpr int kColumnsPerSource = 12;
constexpr int kModels = 48;
constexpr int kModelWithControlName = 6;  // its GuiDisplay names blank controls "edtCustomer"
constexpr int kControlModel = 7;          // a control model with its own ControlName

const std::vector<std::string> kWords = {
    "Customer", "Order",   "Invoice", "Product", "Amount", "Discount", "Quantity", "Price",
    "Country",  "Region",  "Branch",  "Account", "Vendor", "Balance",  "Status",   "Remark",
    "Currency", "Payment", "Contact", "Address", "Stock",  "Delivery", "Carrier",  "Tax"};

void writeDescriptor(const fs::path& folder) {
  XmlWriter w;
  w.Declaration();
  w.Open("OrvantaProject");
  w.Open("Project");
  w.Leaf("ProjectName", {{"val", "Bench"}});
  w.Leaf("SourceDirectory", {{"val", "Source"}});
  w.Leaf("ExportsDirectory", {{"val", "Exports"}});
  w.Close("Project");
  w.Close("OrvantaProject");
  writeFile(folder / "Bench.ovp", w.Text());
}

void writeProjectProperties(const fs::path& source) {
  XmlWriter w;
  w.Declaration();
  w.Open("Application");
  w.Open("ProjectProperties");
  w.Open("ProjectData");
  w.Leaf("ProjectName", {{"val", "Bench"}});
  w.Leaf("ProjectVersion", {{"val", "1.0"}});
  w.Close("ProjectData");
  w.Close("ProjectProperties");
  w.Close("Application");
  writeFile(source / "ProjProps.xml", w.Text());
}

void writeModels(const fs::path& source) {
  const char* kinds[] = {"FIELD_ALPHA", "FIELD_NUMERIC", "FIELD_DATE", "FIELD_LOGICAL",
                         "FIELD_TIME"};
  XmlWriter w;
  w.Declaration();
  w.Open("Application");
  w.Open("ModelsRepository");
  w.Open("Models");
  for (int id = 1; id <= kModels; ++id) {
    std::string kind = id == kControlModel ? "CTRL_GUI0_EDIT" : kinds[(id - 1) % 5];
    w.Open("Model", {{"id", str(id)}});
    w.Open("PropertyList", {{"model", kind}});
    w.Leaf("Model", {{"attr_obj", kind}});
    w.Leaf("Name",
           {{"val", kWords[static_cast<std::size_t>(id) % kWords.size()] + " model " + str(id)}});
    if (id == kControlModel) {
      w.Leaf("ControlName", {{"val", "ctlLineTotal"}});
    } else if (kind == "FIELD_ALPHA" || kind == "FIELD_NUMERIC") {
      w.Leaf("PICTURE", {{"val", kind == "FIELD_ALPHA" ? "U" + str(10 + id % 20) : "N8.2"}});
    }
    if (id == kModelWithControlName) {
      w.Open("GuiDisplay");
      w.Open("PropertyList", {{"model", "CTRL_GUI0_EDIT"}});
      w.Leaf("Model", {{"attr_obj", "CTRL_GUI0_EDIT"}});
      w.Leaf("ControlName", {{"val", "edtCustomer"}});
      w.Leaf("Width", {{"val", "12"}});
      w.Close("PropertyList");
      w.Close("GuiDisplay");
    }
    w.Close("PropertyList");
    w.Close("Model");
  }
  w.Close("Models");
  w.Close("ModelsRepository");
  w.Close("Application");
  writeFile(source / "Models.xml", w.Text());
}

void writeDataSources(const fs::path& source) {
  XmlWriter w;
  w.Declaration();
  w.Open("Application");
  w.Open("DataSourceRepository");
  w.Open("DataObjects");
  for (int id = 1; id <= kDataSources; ++id) {
    std::string name = kWords[static_cast<std::size_t>(id) % kWords.size()] + "s " + str(id);
    w.Open("DataObject", {{"id", str(id)}, {"name", name}});
    w.Leaf("PhysicalName", {{"val", "tbl_" + str(id)}});
    w.Open("Columns");
    for (int c = 1; c <= kColumnsPerSource; ++c) {
      int model = 1 + (id * 7 + c) % kModels;
      if (model == kControlModel) model = 2;
      w.Open("Column",
             {{"id", str(c)},
              {"name", kWords[static_cast<std::size_t>(id + c) % kWords.size()] + "No" + str(c)}});
      w.Open("PropertyList", {{"model", "FIELD_NUMERIC"}});
      w.Leaf("Model", {{"comp", "-1"}, {"obj", str(model)}});
      if (c == 2) w.Leaf("Range", {{"val", "1-999"}});
      if (c == 3) w.Leaf("SelectProgram", {{"comp", "-1"}, {"obj", "2"}});
      w.Close("PropertyList");
      w.Close("Column");
    }
    w.Close("Columns");
    w.Close("DataObject");
  }
  w.Close("DataObjects");
  w.Close("DataSourceRepository");
  w.Close("Application");
  writeFile(source / "DataSources.xml", w.Text());
}

void writeOutline(const fs::path& source, int programCount) {
  XmlWriter w;
  w.Declaration();
  w.Open("Application");
  w.Open("ProgramsRepositoryOutLine");
  w.Open("Programs");
  for (int id = 1; id <= programCount; ++id) w.Leaf("Program", {{"id", str(id)}});
  w.Close("Programs");
  w.Close("ProgramsRepositoryOutLine");
  w.Close("Application");
  writeFile(source / "Progs.xml", w.Text());
}

// --- Programs --------------------------------------------------------------------------------

void openProgramFile(XmlWriter& w) {
  w.Declaration();
  w.Open("Application");
  w.Open("ProgramsRepository");
  w.Open("Programs");
}

void closeProgramFile(XmlWriter& w) {
  w.Close("Programs");
  w.Close("ProgramsRepository");
  w.Close("Application");
}

void header(XmlWriter& w, const std::string& name, const char* taskType, bool withDate) {
  w.Open("Header", {{"description", name}});
  w.Leaf("TaskType", {{"val", taskType}});
  if (withDate) w.Leaf("LastModified", {{"_date", "738886"}, {"_time", "36000"}});
  w.Close("Header");
}

// A batch Main Program with a Task Prefix and a user event of its own.
std::string mainProgramText() {
  XmlWriter w;
  openProgramFile(w);
  w.Open("Task", {{"MainProgram", "Y"}});
  header(w, "Main Program", "B", true);
  w.Open("Information");
  w.Leaf("InitialMode", {{"val", "M"}});
  w.Close("Information");
  w.Open("TaskLogic");
  w.Open("LogicUnit", {{"id", "1"}, {"propagate", "78"}});
  w.Leaf("Level", {{"val", "T"}});
  w.Leaf("Type", {{"val", "P"}});
  w.Leaf("Scope", {{"val", "T"}});
  w.Leaf("Condition", {{"val", "89"}});
  w.Open("LogicLines");
  w.Open("LogicLine");
  w.Open("Evaluate");
  w.Leaf("Expression", {{"val", "1"}});
  w.Leaf("Condition", {{"val", "Y"}});
  w.Leaf("Modifier", {{"val", "S"}});
  w.Leaf("Direction", {{"val", "F"}});
  w.Close("Evaluate");
  w.Close("LogicLine");
  w.Close("LogicLines");
  w.Close("LogicUnit");
  w.Close("TaskLogic");
  w.Open("Expressions");
  w.Open("Expression", {{"id", "1"}});
  w.Leaf("ExpSyntax", {{"val", "SetParam('APPNAME','Bench')"}});
  w.Leaf("ExpAttribute", {{"val", "B"}});
  w.Close("Expression");
  w.Close("Expressions");
  w.Open("EVNT", {{"DESC", "Refresh totals"}, {"FORCE_EXIT", "N"}, {"id", "1"}});
  w.Open("Event");
  w.Leaf("EventType", {{"val", "N"}});
  w.Leaf("PublicObject", {{"comp", "-1"}});
  w.Close("Event");
  w.Close("EVNT");
  w.Close("Task");
  closeProgramFile(w);
  return w.Text();
}

// What a task is made to exercise.
enum class TaskRole {
  Online,           // the ordinary case
  Batch,            // skipped by the convertibility check
  EmptyForm,        // an online task whose form has no controls
  TooComplex,       // a Zoom block that spans the first control
  ComponentSource,  // main data source of another component: blank controls get CTRL_nnn
};

struct Variable {
  int fieldId = 0;
  std::string letter;
  std::string name;
  bool real = false;  // a data-source column (Type "R"), else a virtual one
  int column = 0;     // data-source column id, or position among the task's columns
  int model = 0;      // for virtual variables
  bool hasControl = false;
};

enum class NameKind { Named, Blank, Missing, BlankWithControlModel };

struct ControlSpec {
  int fieldId = 0;
  std::string name;
  NameKind kind = NameKind::Named;
  bool selectProgram = false;
};

struct TaskPlan {
  TaskRole role = TaskRole::Online;
  std::string name;
  int dataSource = 0;  // 0: none
  int dataSourceComp = -1;
  bool multiForm = false;
  bool beforeFirstControl = false;
  bool duplicateLabels = false;
  // A task of a program converted before: a batch task without Level() in its expressions and
  // without a Level-M unit, which the conversion would change.
  bool convertedBefore = false;
  int firstVariable = 1;  // running number of the task's first variable
};

// Builds one task's Record Main and records the variables and controls it needs.
class TaskBuilder {
 public:
  TaskBuilder(Rng& rng, const Options& options, const TaskPlan& plan, int programCount, int depth)
      : rng_(rng),
        options_(options),
        plan_(plan),
        programCount_(programCount),
        logic_(depth + 4),
        expressionCount_(std::max(12, options.lines / 6)) {
    if (expressionCount_ > 60000) expressionCount_ = 60000;
  }

  void Build() {
    switch (plan_.role) {
      case TaskRole::EmptyForm:
        return buildEmptyForm();
      case TaskRole::TooComplex:
        return buildTooComplex();
      default:
        return buildRecordMain();
    }
  }

  int VariableCount() const { return static_cast<int>(variables_.size()); }
  int RecordMainLines() const { return lines_; }

  // Writes the whole Task element; `subTasks` are written inside it, after its own parts.
  void WriteTask(XmlWriter& w, const std::string& subTasks, bool isMain) {
    if (isMain)
      w.Open("Task", {{"MainProgram", "N"}});
    else
      w.Open("Task");
    header(w, plan_.name, plan_.role == TaskRole::Batch ? "B" : "O", isMain);
    writeResource(w);
    writeInformation(w);
    w.Leaf("DISPLAY", {{"val", "1"}});
    writeTaskLogic(w);
    writeForms(w);
    writeExpressions(w);
    writeRecomputeInfo(w);
    w.AppendText(subTasks);
    w.Close("Task");
  }

 private:
  // --- variables and lines

  Variable& newVariable(bool real) {
    Variable& v = variables_.emplace_back();
    v.fieldId = static_cast<int>(variables_.size());
    v.letter = columnLetters(plan_.firstVariable + v.fieldId - 1);
    v.real = real;
    if (real) {
      v.column = 1 + (v.fieldId - 1) % kColumnsPerSource;
    } else {
      v.column = ++virtualCount_;
      v.model = 1 + rng_.Below(kModels);
      if (v.model == kControlModel) v.model = kModelWithControlName;
    }
    v.name = rng_.Pick(kWords) + rng_.Pick(kWords) + str(v.fieldId);
    return v;
  }

  std::string condition() { return str(1 + rng_.Below(expressionCount_)); }

  void beginLine() {
    logic_.Open("LogicLine");
    ++lines_;
  }
  void endLine() { logic_.Close("LogicLine"); }

  void select(const Variable& v, bool withRecompute = false) {
    beginLine();
    logic_.Open("Select", {{"FieldID", str(v.fieldId)}, {"Name", v.letter}});
    logic_.Leaf("Column", {{"val", str(v.column)}});
    logic_.Leaf("Type", {{"val", v.real ? "R" : "V"}});
    logic_.Leaf("Condition", {{"val", "Y"}});
    if (withRecompute) {
      logic_.Leaf("_RecomputeIndex", {{"val", "1"}});
      logic_.Leaf("_RecomputeLength", {{"val", "2"}});
    }
    logic_.Close("Select");
    endLine();
  }

  void remark(const char* type, const std::string& text) {
    beginLine();
    logic_.Open("Remark");
    logic_.Leaf("Type", {{"val", type}});
    logic_.Leaf("Text", {{"val", text}});
    logic_.Close("Remark");
    endLine();
  }

  void flow(const std::string& conditionAttribute, const std::string& conditionValue,
            const char* modifier, const char* direction) {
    logic_.Leaf("Condition", {{conditionAttribute, conditionValue}});
    logic_.Leaf("Modifier", {{"val", modifier}});
    logic_.Leaf("Direction", {{"val", direction}});
  }

  // A condition of "Y" most of the time, an expression otherwise.
  void someFlow(const char* modifier, const char* direction) {
    if (rng_.Percent(60))
      flow("val", "Y", modifier, direction);
    else
      flow("Exp", condition(), modifier, direction);
  }

  const char* someDirection() {
    int r = rng_.Below(10);
    return r < 5 ? "F" : r < 7 ? "B" : "C";
  }

  void update(const char* modifier, const char* direction, bool never = false) {
    beginLine();
    logic_.Open("Update", {{"FieldID", str(1 + rng_.Below(std::max(1, VariableCount())))}});
    logic_.Leaf("WithValue", {{"val", condition()}});
    if (never)
      flow("val", "N", modifier, direction);
    else
      someFlow(modifier, direction);
    logic_.Close("Update");
    endLine();
  }

  void evaluate(const char* modifier, const char* direction) {
    beginLine();
    logic_.Open("Evaluate");
    logic_.Leaf("Expression", {{"val", condition()}});
    someFlow(modifier, direction);
    logic_.Close("Evaluate");
    endLine();
  }

  void callTask(const char* modifier, const char* direction, bool conditional) {
    beginLine();
    logic_.Open("CallTask");
    logic_.Leaf("OperationType", {{"val", "P"}});
    logic_.Leaf("TaskID", {{"comp", "-1"}, {"obj", str(1 + rng_.Below(programCount_))}});
    if (conditional)
      flow("Exp", condition(), modifier, direction);
    else
      flow("val", "Y", modifier, direction);
    logic_.Close("CallTask");
    endLine();
  }

  void block(const char* type, const char* modifier, bool conditional) {
    beginLine();
    logic_.Open("BLOCK", {{"Type", type}});
    if (conditional)
      flow("Exp", condition(), modifier, "C");
    else
      flow("val", "Y", modifier, "C");
    logic_.Close("BLOCK");
    endLine();
  }

  void endBlock() {
    beginLine();
    logic_.Leaf("END_BLK");
    endLine();
  }

  void verifyError() {
    beginLine();
    logic_.Open("STP", {{"Mode", "E"}});
    logic_.Leaf("Text", {{"val", rng_.Pick(kWords) + " must not be empty"}});
    flow("Exp", condition(), "S", "C");
    logic_.Close("STP");
    endLine();
  }

  std::string remarkText() {
    return "Check the " + rng_.Pick(kWords) + " against the " + rng_.Pick(kWords) + " list";
  }

  // --- segments between two control selects

  // One group of operations in the middle of a segment.
  void middleGroup() {
    int r = rng_.Below(100);
    if (r < 34) {  // an update, often with the remark that explains it
      if (rng_.Percent(50)) remark("2", remarkText());
      update("S", someDirection());
    } else if (r < 47) {
      evaluate("S", someDirection());
    } else if (r < 60) {  // If / Else in both directions
      block("I", "S", true);
      update("S", "C");
      if (rng_.Percent(60)) {
        block("E", "S", false);
        update("S", "C");
      }
      endBlock();
    } else if (r < 67) {  // a Verify Error and what follows it
      verifyError();
      update("S", "F");
    } else if (r < 69) {  // a Zoom After that can never run: a real operation comes first
      update("S", "F");
      callTask("J", "C", false);
    } else if (r < 72) {  // never executed
      update("S", "F", true);
    } else if (r < 78) {  // a block around a variable without a control: needless once cut
      block("I", "S", true);
      select(newVariable(false));
      endBlock();
    } else if (r < 87) {
      remark("0", "");
    } else if (r < 91) {
      remark("2", "");  // a blank remark breaks the link between a remark and its operation
      update("S", "B");
    } else {
      remark("2", remarkText());
    }
  }

  // Lines between two control selects; `current` is the index of the current control.
  void segment(std::size_t current) {
    const int target = std::max(2, options_.linesPerControl - 1 + rng_.Below(5) - 2);
    const int start = lines_;
    if (rng_.Percent(8)) {  // a Zoom After reached from the control: only remarks before it
      remark("2", "Zoom lists the " + rng_.Pick(kWords) + " codes");
      callTask("J", "C", false);
      controls_[current].selectProgram = rng_.Percent(50);
    }
    bool zoomBefore = rng_.Percent(6);
    while (lines_ - start < target - (zoomBefore ? 3 : 0)) middleGroup();
    if (zoomBefore) {  // a Zoom Before block must close the segment
      block("I", "Z", true);
      update("S", "C");
      endBlock();
      zoomBeforeNext_ = true;
    }
  }

  // Operations before the first control: into Record Prefix, Control Prefix and Suffix.
  void operationsBeforeFirstControl() {
    remark("2", "Give a new line its number");
    update("F", "F");
    evaluate("S", "F");
    update("S", "B");
    update("S", "C");
    callTask("Z", "C", true);
  }

  void addControl(const Variable& v) {
    ControlSpec c;
    c.fieldId = v.fieldId;
    int r = rng_.Below(1000);
    if (plan_.role == TaskRole::ComponentSource && v.real && controls_.size() % 5 == 0) {
      c.kind = NameKind::Blank;
    } else if (r < 20) {
      c.kind = NameKind::Blank;
    } else if (r < 25) {
      c.kind = NameKind::BlankWithControlModel;
    } else {
      c.name = "ctl" + v.name;
    }
    if (zoomBeforeNext_) {
      c.selectProgram = rng_.Percent(50);
      zoomBeforeNext_ = false;
    }
    controls_.push_back(c);
  }

  void controlSelect(bool real) {
    Variable& v = newVariable(real);
    v.hasControl = true;
    addControl(v);
    // The second control select names the two recompute references of the task.
    select(v, controls_.size() == 2);
  }

  void buildRecordMain() {
    bool hasSource = plan_.dataSource > 0;
    if (hasSource) {
      beginLine();
      logic_.Leaf("DATAVIEW_SRC", {{"IDX", "1"}});
      endLine();
    }
    if (plan_.beforeFirstControl) operationsBeforeFirstControl();
    bool linked = false;
    while (lines_ < options_.lines) {
      bool real = hasSource && rng_.Percent(40);
      controlSelect(real);
      if (controls_.size() == 3 && hasSource && !linked) {  // a link with a column of its own
        linked = true;
        beginLine();
        logic_.Open("LNK");
        logic_.Leaf("DB", {{"comp", "-1"}, {"obj", str(1 + plan_.dataSource % kDataSources)}});
        logic_.Leaf("VLD", {{"val", "Y"}});
        logic_.Leaf("Condition", {{"val", "Y"}});
        logic_.Close("LNK");
        endLine();
        controlSelect(true);
        beginLine();
        logic_.Leaf("END_LINK");
        endLine();
      }
      if (controls_.size() == 2 && recomputeLines_.empty()) recomputeLines_.push_back(lines_ + 1);
      segment(controls_.size() - 1);
      if (recomputeLines_.size() == 1) recomputeLines_.push_back(lines_);
    }
    // A block around a variable without a control after the last control.
    block("I", "S", true);
    select(newVariable(false));
    endBlock();
  }

  void buildEmptyForm() {
    select(newVariable(false));
    remark("2", "Show the title of the list");
    update("S", "F");
    evaluate("S", "C");
  }

  // A Zoom After block that opens before the first control and closes after it.
  void buildTooComplex() {
    block("I", "J", true);
    callTask("J", "C", false);
    controlSelect(false);
    endBlock();
    remark("2", "Show the stock");
    controlSelect(false);
    update("S", "F");
  }

  // --- the Task element's parts

  void writeResource(XmlWriter& w) {
    if (virtualCount_ == 0) return;
    w.Open("Resource");
    w.Open("Columns");
    for (const Variable& v : variables_) {
      if (v.real) continue;
      w.Open("Column", {{"id", str(v.fieldId)}, {"name", v.name}});
      w.Open("PropertyList", {{"model", "FIELD_NUMERIC"}});
      w.Leaf("Model", {{"comp", "-1"}, {"obj", str(v.model)}});
      w.Close("PropertyList");
      w.Close("Column");
    }
    w.Close("Columns");
    w.Close("Resource");
  }

  void writeInformation(XmlWriter& w) {
    w.Open("Information");
    if (plan_.dataSource > 0)
      w.Leaf("DB", {{"comp", str(plan_.dataSourceComp)}, {"obj", str(plan_.dataSource)}});
    w.Leaf("InitialMode", {{"val", "M"}});
    w.Close("Information");
  }

  void writeUnitHeader(XmlWriter& w, int id, const char* level, const char* type) {
    w.Open("LogicUnit", {{"id", str(id)}, {"propagate", "78"}});
    w.Leaf("Level", {{"val", level}});
    w.Leaf("Type", {{"val", type}});
  }

  void writeTaskLogic(XmlWriter& w) {
    w.Open("TaskLogic");
    int id = 1;
    if (plan_.role == TaskRole::EmptyForm) {  // an existing Task Prefix takes the moved lines
      writeUnitHeader(w, id++, "T", "P");
      w.Leaf("Scope", {{"val", "T"}});
      w.Leaf("Condition", {{"val", "89"}});
      w.Open("LogicLines");
      w.Open("LogicLine");
      w.Open("Evaluate");
      w.Leaf("Expression", {{"val", "1"}});
      w.Leaf("Condition", {{"val", "Y"}});
      w.Leaf("Modifier", {{"val", "S"}});
      w.Leaf("Direction", {{"val", "F"}});
      w.Close("Evaluate");
      w.Close("LogicLine");
      w.Close("LogicLines");
      w.Close("LogicUnit");
    }
    writeUnitHeader(w, id++, "R", "M");
    w.Open("LogicLines");
    w.Append(logic_);
    w.Close("LogicLines");
    w.Close("LogicUnit");
    // A batch task loses its Level-M unit in a conversion: one converted before has none.
    if (!plan_.convertedBefore) {
      writeUnitHeader(w, id++, "M", "M");
      w.Close("LogicUnit");
    }
    if (plan_.role == TaskRole::Online) {  // a user-written Record Suffix holding a remark only
      writeUnitHeader(w, id++, "R", "S");
      w.Leaf("Scope", {{"val", "T"}});
      w.Leaf("Condition", {{"val", "89"}});
      w.Open("LogicLines");
      w.Open("LogicLine");
      w.Open("Remark");
      w.Leaf("Type", {{"val", "2"}});
      w.Leaf("Text", {{"val", "Totals are computed by the \"Lines\" task"}});
      w.Close("Remark");
      w.Close("LogicLine");
      w.Close("LogicLines");
      w.Close("LogicUnit");
    }
    w.Close("TaskLogic");
  }

  void writeControl(XmlWriter& w, int id, const ControlSpec& c, const std::string& name, int row) {
    w.Open("Control", {{"id", str(id)}});
    w.Open("PropertyList", {{"model", "CTRL_GUI0_EDIT"}});
    switch (c.kind) {
      case NameKind::Named:
        w.Leaf("ControlName", {{"val", name}});
        break;
      case NameKind::Blank:
      case NameKind::BlankWithControlModel:
        w.Leaf("ControlName", {{"val", ""}});
        break;
      case NameKind::Missing:
        break;
    }
    w.Leaf("Data", {{"FieldID", str(c.fieldId)}});
    if (c.kind == NameKind::BlankWithControlModel)
      w.Leaf("Model", {{"comp", "-1"}, {"obj", str(kControlModel)}});
    if (c.selectProgram) w.Leaf("SelectProgram", {{"comp", "-1"}, {"obj", "2"}});
    w.Leaf("Left", {{"val", "12"}});
    w.Leaf("Top", {{"val", str(8 + 24 * row)}});
    w.Leaf("Width", {{"val", "120"}});
    w.Leaf("Height", {{"val", "20"}});
    w.Close("PropertyList");
    w.Close("Control");
  }

  void writeLabel(XmlWriter& w, int id, const std::string& name, int row) {
    w.Open("Control", {{"id", str(id)}});
    w.Open("PropertyList", {{"model", "CTRL_GUI0_LABEL"}});
    w.Leaf("ControlName", {{"val", name}});
    w.Leaf("Text", {{"val", rng_.Pick(kWords) + " & " + rng_.Pick(kWords)}});
    w.Leaf("Top", {{"val", str(8 + 24 * row)}});
    w.Close("PropertyList");
    w.Close("Control");
  }

  void openForm(XmlWriter& w, int id, const std::string& name) {
    w.Open("TaskForms");
    w.Open("FormEntry", {{"CLSS", "0"}, {"id", str(id)}});
    w.Open("PropertyList", {{"model", "FORM_GUI0"}});
    w.Leaf("FormName", {{"val", name}});
    w.Leaf("_TabbingOrder", {{"val", "1"}});
    w.Close("PropertyList");
  }

  void closeForm(XmlWriter& w) {
    w.Close("FormEntry");
    w.Close("TaskForms");
  }

  void writeForms(XmlWriter& w) {
    openForm(w, 1, plan_.name);
    int id = 0;
    if (plan_.duplicateLabels) writeLabel(w, ++id, "lblHeading", 0);
    for (std::size_t i = 0; i < controls_.size(); ++i)
      writeControl(w, ++id, controls_[i], controls_[i].name, static_cast<int>(i));
    if (plan_.duplicateLabels) {
      ++id;
      writeLabel(w, id, "lblHeading", id);
    }
    closeForm(w);
    if (!plan_.multiForm) return;
    // A compact second form with the first third of the controls under names of its own;
    // one of them without any name, to be named after its variable's model.
    openForm(w, 2, plan_.name + " (compact)");
    id = 0;
    for (std::size_t i = 0; i < controls_.size() / 3 + 1 && i < controls_.size(); ++i) {
      ControlSpec c = controls_[i];
      c.selectProgram = false;
      if (i == 1)
        c.kind = NameKind::Missing;
      else if (c.kind != NameKind::Named)
        c.kind = NameKind::Named;
      writeControl(w, ++id, c,
                   "ctc" + c.name.substr(std::min<std::size_t>(3, c.name.size())) + str(c.fieldId),
                   static_cast<int>(i));
    }
    closeForm(w);
  }

  std::string someExpression(int n) {
    const std::string a = variables_.empty() ? "A" : rng_.Pick(variables_).letter;
    const std::string b = variables_.empty() ? "B" : rng_.Pick(variables_).letter;
    switch (n % 10) {
      case 0:
        if (plan_.convertedBefore)
          return "ExpCalc('" + str(1 + rng_.Below(expressionCount_)) + "'EXP)";
        return "Level(1)='RM' AND ExpCalc('" + str(1 + rng_.Below(expressionCount_)) + ",1'EXP)";
      case 1:
        return "Trim(" + a + ")<>''";
      case 2:
        return a + "*" + b;
      case 3:
        return "IF(" + a + "=0,1," + a + ")";
      case 4:
        return "NOT(" + a + ")";
      case 5:
        return "Val(Mid(" + a + ",3,6),'6.2')";
      case 6:
        return "ExpCalc('" + str(1 + rng_.Below(expressionCount_)) + "'EXP) AND " + b + ">0";
      case 7:
        return "Counter(0)+1";
      case 8:
        return a + "<=0";
      default:
        return "StatusBarSetText('" + rng_.Pick(kWords) + "')";
    }
  }

  void writeExpressions(XmlWriter& w) {
    w.Open("Expressions");
    for (int n = 1; n <= expressionCount_; ++n) {
      w.Open("Expression", {{"id", str(n)}});
      w.Leaf("ExpSyntax", {{"val", someExpression(n)}});
      w.Leaf("ExpAttribute", {{"val", n % 10 == 2 || n % 10 == 7 ? "N" : "B"}});
      w.Close("Expression");
    }
    w.Close("Expressions");
  }

  void writeRecomputeInfo(XmlWriter& w) {
    if (recomputeLines_.size() < 2) return;
    w.Open("INT_RECOMP_INFO");
    for (int line : recomputeLines_) w.TextLeaf("v", str(line));
    w.Close("INT_RECOMP_INFO");
  }

  Rng& rng_;
  const Options& options_;
  TaskPlan plan_;
  int programCount_;
  XmlWriter logic_;
  int expressionCount_;
  int lines_ = 0;
  int virtualCount_ = 0;
  std::vector<Variable> variables_;
  std::vector<ControlSpec> controls_;
  std::vector<int> recomputeLines_;
  bool zoomBeforeNext_ = false;
};

// Whether program `p` is one that needs no change: spread evenly over the programs, so that
// any run of them holds about the share asked for.
bool unchangedProgram(int p, double share) {
  const double golden = 0.6180339887498949;
  const double position = static_cast<double>(p) * golden;
  return position - static_cast<long long>(position) < share;
}

// Which role task `k` of program `p` plays, and how it is set up.
TaskPlan planTask(Rng& rng, int p, int k, int taskCount, bool unchanged) {
  TaskPlan plan;
  plan.name = rng.Pick(kWords) + " " + (k == 0 ? "Entry " : "Details ") + str(p) + "." + str(k);
  if (unchanged) {
    plan.role = TaskRole::Batch;
    plan.convertedBefore = true;
    return plan;
  }
  if (k == 0) {
    plan.dataSource = 1 + p % kDataSources;
    plan.multiForm = p % 3 == 0;
    plan.beforeFirstControl = p % 2 == 0;
    plan.duplicateLabels = p % 4 == 1;
    return plan;
  }
  bool last = k == taskCount - 1;
  if (last && p % 5 == 0)
    plan.role = TaskRole::EmptyForm;
  else if (last && p % 7 == 1)
    plan.role = TaskRole::TooComplex;
  else if (k == 2 && p % 4 == 0)
    plan.role = TaskRole::Batch;
  else if (k == 1 && p % 6 == 0)
    plan.role = TaskRole::ComponentSource;
  if (plan.role == TaskRole::ComponentSource) {
    plan.dataSource = 1;
    plan.dataSourceComp = 2;
  } else if (plan.role == TaskRole::Online && rng.Percent(50)) {
    plan.dataSource = 1 + (p + k) % kDataSources;
  }
  plan.beforeFirstControl = rng.Percent(20);
  if (plan.role == TaskRole::Online && k == 1) plan.duplicateLabels = p % 8 == 2;
  return plan;
}

struct ProgramStats {
  long long lines = 0;
  long long bytes = 0;
};

// Tasks form a tree: odd sub-tasks hang under the main task, even ones under the task
// before them, so that variables are lettered across three levels.
std::string taskText(Rng& rng, const Options& options, int p, int k, int depth, int firstVariable,
                     int programCount, ProgramStats& stats) {
  TaskPlan plan = planTask(rng, p, k, options.tasks, unchangedProgram(p, options.unchangedShare));
  plan.firstVariable = firstVariable;
  TaskBuilder builder(rng, options, plan, programCount, depth);
  builder.Build();
  stats.lines += builder.RecordMainLines();
  const int next = firstVariable + builder.VariableCount();

  std::string subTasks;
  auto child = [&](int c) {
    if (c < options.tasks)
      subTasks += taskText(rng, options, p, c, depth + 1, next, programCount, stats);
  };
  if (k == 0) {
    for (int c = 1; c < options.tasks; c += 2) child(c);
  } else if (k % 2 == 1) {
    child(k + 1);
  }
  XmlWriter w(depth);
  builder.WriteTask(w, subTasks, k == 0);
  return w.Text();
}

std::string programText(const Options& options, int p, int programCount, ProgramStats& stats) {
  Rng rng(options.seed * 0x100000001B3ull + static_cast<std::uint64_t>(p));
  XmlWriter w;
  openProgramFile(w);
  std::string task = taskText(rng, options, p, 0, w.Depth(), 1, programCount, stats);
  std::string text = w.Text() + task;
  XmlWriter tail(w.Depth());
  closeProgramFile(tail);
  return text + tail.Text();
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = parseOptions(argc, argv);
  const fs::path source = options.out / "Source";
  fs::create_directories(source);
  fs::create_directories(options.out / "Exports");
  writeDescriptor(options.out);
  writeProjectProperties(source);
  writeModels(source);
  writeDataSources(source);

  std::string mainProgram = mainProgramText();
  writeFile(source / "Prg_1.xml", mainProgram);
  ProgramStats total;
  total.bytes = static_cast<long long>(mainProgram.size());
  const double targetBytes = options.sizeMb * 1024 * 1024;
  long long largest = 0;
  int p = 2;
  // The program count is needed for CallTask targets before it is known when sizing by
  // megabytes; a fixed upper bound keeps the files independent of the final count.
  const int callTargets = options.programs > 0 ? options.programs + 1 : 1000;
  while (options.programs > 0 ? p <= options.programs + 1 : total.bytes < targetBytes) {
    ProgramStats stats;
    std::string text = programText(options, p, callTargets, stats);
    writeFile(source / ("Prg_" + str(p) + ".xml"), text);
    total.lines += stats.lines;
    total.bytes += static_cast<long long>(text.size());
    largest = std::max<long long>(largest, static_cast<long long>(text.size()));
    ++p;
  }
  const int programCount = p - 1;
  writeOutline(source, programCount);
  if (!options.quiet)
    std::cout << "programs: " << programCount << "\nrecord-main-lines: " << total.lines
              << "\nprogram-bytes: " << total.bytes << "\nlargest-program-bytes: " << largest
              << "\ndescriptor: " << (options.out / "Bench.ovp").string() << "\n";
  return 0;
}
