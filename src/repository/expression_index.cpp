// Counts, per expression of each task, the references to it made by the program as read.
#include "repository/expression_index.h"

#include "base/text.h"
#include "repository/reading_context.h"

namespace tavelin {

namespace {

constexpr std::string_view kExpCalc = "EXPCALC";
constexpr std::size_t kMaxExpCalcPerExpression = 999;

// Whether "EXPCALC" stands anywhere in the text, in any case. Most expressions call no
// other, and are then done with without a copy of their text.
bool mentionsExpCalc(std::string_view text) {
  for (std::size_t at = text.find_first_of("Ee"); at != std::string_view::npos;
       at = text.find_first_of("Ee", at + 1))
    if (EqualsIgnoreCase(text.substr(at, kExpCalc.size()), kExpCalc)) return true;
  return false;
}

// The text with its apostrophe-quoted parts (and the apostrophes) taken out.
std::string removeQuoted(std::string_view text) {
  std::string outside;
  bool isOutside = true;
  for (char c : text) {
    if (c == '\'')
      isOutside = !isOutside;
    else if (isOutside)
      outside += c;
  }
  return outside;
}

// What the first parenthesis opens, up to its matching close (or the end of the text).
std::string_view firstParenthesised(std::string_view text) {
  std::size_t open = text.find('(');
  if (open == std::string_view::npos) return text;
  std::string_view rest = text.substr(open + 1);
  int depth = 1;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '(') ++depth;
    if (rest[i] == ')' && --depth == 0) return rest.substr(0, i);
  }
  return rest;
}

// The expression number of an argument such as '12,1'EXP or '12'EXP: the integer that
// opens the quoted literal, up to a comma or the closing apostrophe. Counting the form
// without a comma too (the passes write it) keeps the index from missing a use.
int argumentExpressionNumber(std::string_view argument) {
  argument = Trim(argument);
  if (argument.size() < 2) return 0;
  std::string_view literal = argument.substr(1);
  literal = literal.substr(0, literal.find('\''));
  literal = literal.substr(0, literal.find(','));
  int32_t n = ParseInt32(literal);
  return n > 0 ? n : 0;
}

class IndexBuilder {
 public:
  explicit IndexBuilder(Repository& repo) : repo_(repo) {}

  void build() {
    repo_.Expression_Usages.clear();
    repo_.ForgetIndexes();
    registerTasks();
    for (const TIOFile& f : repo_.IOFiles) {
      text(f, f.IOExpression);
      text(f, f.OpenPrintDialog);
      text(f, f.PrintPreview);
      number(f, f.IXCOPIES);
      number(f, f.IOTOUSE);
    }
    for (const TExpression& e : repo_.Expressions) registerExpCalc(e);
    // A negative unit condition -n is the expression n.
    for (const TBreak_Level& b : repo_.Break_Levels) {
      int32_t value = ParseInt32(b.ConditionValue);
      if (value < 0) registerUse(b.ProgramNo, b.TaskNo, -value);
    }
    registerOperations();
    for (const TDisplay_Item& d : repo_.Display_Items) {
      text(d, d.ControlData);
      text(d, d.ModifiableValue);
      text(d, d.AllowParkingValue);
    }
    for (const TDisplay_Item_Property& p : repo_.Display_Item_Properties) number(p, p.PropExp);
    for (const TSQL_Argument& a : repo_.SQL_Input_Arguments) number(a, a.Exp);
    for (const TSQL_Argument& a : repo_.SQL_Output_Arguments) number(a, a.Exp);
  }

 private:
  void registerTasks() {
    // Programs is indexed by program number; entries never written are empty.
    for (std::size_t program : repo_.Programs.WrittenEntries()) {
      if (program == 0) continue;
      const TProgram& p = repo_.Programs[program];
      int programNo = static_cast<int>(program);
      for (const std::string& value : p.TaskProperties) registerText(programNo, 0, value);
      for (int exp : {int{p.ReturnValueExp}, int{p.KeyExp}, int{p.RangeExp}, int{p.LocateExp}})
        registerNumber(programNo, 0, exp);
    }
    for (const TTask& t : repo_.Tasks) {
      if (t.ProgramNo == 0) continue;  // entry 0 and sub-tasks without a header
      number(t, t.KeyExp);
      for (const std::string& value : t.TaskProperties) text(t, value);
      number(t, t.ReturnValueExp);
    }
  }

  void registerOperations() {
    for (const TOperation_Select& s : repo_.Operation_Selects) {
      for (int exp :
           {int{s.AssignExp}, int{s.LocateMin}, int{s.LocateMax}, int{s.RangeMin}, int{s.RangeMax}})
        registerNumber(s.ProgramNo, s.TaskNo, exp);
      text(s, s.ConditionValue);
    }
    for (const auto& u : repo_.Operation_Updates) number(u, u.WithValue), text(u, u.ConditionValue);
    for (const auto& v : repo_.Operation_Verifies) number(v, v.Exp), text(v, v.ConditionValue);
    for (const auto& e : repo_.Operation_Evaluates)
      number(e, e.Expression), text(e, e.ConditionValue);
    for (const auto& b : repo_.Operation_Blocks) text(b, b.ConditionValue);
    for (const auto& l : repo_.Operation_Links) text(l, l.VLD), text(l, l.ConditionValue);
    for (const auto& c : repo_.Operation_Calls) {
      // An expression call names its expression in TaskID, whatever the number.
      if (c.OperationType == 'E') registerUse(c.ProgramNo, c.TaskNo, c.TaskID);
      text(c, c.ConditionValue);
    }
    for (const auto& a : repo_.Operation_Call_Arguments) number(a, a.Expression);
    for (const auto& f : repo_.Operation_FormIOs) text(f, f.ConditionValue);
    for (const auto& f : repo_.Operation_FormIO_Inputs) text(f, f.ConditionValue);
    for (const auto& r : repo_.Operation_Raise_Events) text(r, r.ConditionValue);
    for (const auto& a : repo_.Raise_Event_Arguments) number(a, a.Expression);
    for (const auto& i : repo_.Operation_Invokes) number(i, i.Command), text(i, i.ConditionValue);
    for (const auto& a : repo_.Invoke_Arguments) number(a, a.Expression);
  }

  void registerExpCalc(const TExpression& e) {
    for (int n : ParseExpCalc(e.ExpText)) registerUse(e.ProgramNo, e.TaskNo, n);
  }

  // A text reference counts when it reads as a number greater than 0 ("Y" is a literal).
  template <class Row>
  void text(const Row& row, const std::string& value) {
    registerText(row.ProgramNo, row.TaskNo, value);
  }
  void registerText(int program, int task, const std::string& value) {
    int32_t n = ParseInt32(value);
    if (n > 0) registerUse(program, task, n);
  }

  // A number reference counts when it is not 0.
  template <class Row>
  void number(const Row& row, int value) {
    registerNumber(row.ProgramNo, row.TaskNo, value);
  }
  void registerNumber(int program, int task, int value) {
    if (value != 0) registerUse(program, task, value);
  }

  void registerUse(int program, int task, int expNo) {
    repo_.RegisterExpressionUse(program, task, expNo);
  }

  Repository& repo_;
};

}  // namespace

std::vector<int> ParseExpCalc(std::string_view expressionText) {
  // Without the name in the text as it stands no argument is found, whatever the quotes.
  if (!mentionsExpCalc(expressionText)) return {};
  std::string upper = ToUpperAscii(expressionText);
  if (removeQuoted(upper).find(kExpCalc) == std::string::npos) return {};
  std::vector<std::string_view> arguments;
  std::string_view rest = upper;
  for (std::size_t at = rest.find(kExpCalc);
       at != std::string_view::npos && arguments.size() < kMaxExpCalcPerExpression;
       at = rest.find(kExpCalc)) {
    arguments.push_back(firstParenthesised(rest.substr(at + 1)));
    rest = rest.substr(at + 2);
  }
  std::vector<int> numbers;
  for (std::string_view argument : arguments) {
    if (IsBlank(argument)) continue;
    int n = argumentExpressionNumber(argument);
    if (n > 0) numbers.push_back(n);
  }
  return numbers;
}

void BuildExpressionIndex(const ReadingContext& context) {
  if (context.ExportMode) {
    context.Repo.Expression_Usages.clear();
    return;
  }
  IndexBuilder(context.Repo).build();
}

}  // namespace tavelin
