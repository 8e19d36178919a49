// The in-memory tables that the readers fill from the project's XML files and that the
// lookups search. One Repository per run; per-program tables are emptied per program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavelin {

// The main task of a program (table Programs, index ProgramNo).
struct TProgram {
  uint16_t ProgramNo = 0;
  std::string Name;
  uint16_t ReturnValueExp = 0;
  uint16_t DisplayForm = 0;
  uint8_t IsMainProgram = 0;
};

// A sub-task (table Tasks, index TaskNo; entry 0 stays empty).
struct TTask {
  uint16_t ProgramNo = 0;
  uint16_t ParentTaskNo = 0;
  uint16_t SiblingNo = 0;
  uint16_t TaskNo = 0;
  std::string Name;
  uint16_t ReturnValueExp = 0;
  uint16_t DisplayForm = 0;
};

class Repository {
 public:
  std::vector<TProgram> Programs;
  std::vector<TTask> Tasks;
};

}  // namespace tavelin
