// Reading and writing program files on worker threads, so that the disk and the parser work
// while the conversion runs. Only the files are touched there: what a run shows or logs about
// them stays with the driver, in the order of the programs.
#pragma once

#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <variant>

#include "xml/document.h"

namespace tavelin {

// One program file read and parsed ahead, while the program before it is converted.
class ProgramPrefetch {
 public:
  ProgramPrefetch() = default;
  ProgramPrefetch(const ProgramPrefetch&) = delete;
  ProgramPrefetch& operator=(const ProgramPrefetch&) = delete;
  ~ProgramPrefetch();

  // Starts reading `file`, if it has at most `maxBytes`; a read already under way is finished
  // and dropped first.
  void Start(const std::filesystem::path& file, std::uintmax_t maxBytes);
  // Whether the read under way is that of `file`.
  bool Holds(const std::filesystem::path& file) const;
  // Waits for the read under way and hands its document over; throws what the read threw
  // (xml::ParseError when the file does not parse).
  std::unique_ptr<xml::Document> Take();

 private:
  void drop();

  std::filesystem::path file_;
  std::future<std::unique_ptr<xml::Document>> loaded_;
};

// Saves one converted program at a time, and frees it, while the next one is converted.
class BackgroundSave {
 public:
  BackgroundSave() = default;
  BackgroundSave(const BackgroundSave&) = delete;
  BackgroundSave& operator=(const BackgroundSave&) = delete;
  ~BackgroundSave();

  // Starts saving `doc`, read from `source`, over `target` unless its text stays the source's
  // (xml::Document::SaveUnlessUnchanged); the save under way, if any, must have been finished.
  void Start(std::unique_ptr<xml::Document> doc, std::filesystem::path source,
             std::filesystem::path target);
  bool Pending() const { return saved_.valid(); }
  // The files of the save under way; meaningful while Pending().
  const std::filesystem::path& Source() const { return source_; }
  const std::filesystem::path& Target() const { return target_; }
  // Waits for the save under way: what it did, or how it failed; nothing when none was under
  // way. Errors other than a failed save are rethrown.
  using Result = std::variant<std::monostate, xml::SaveOutcome, xml::SaveError>;
  Result Finish();

 private:
  std::filesystem::path source_;
  std::filesystem::path target_;
  std::future<xml::SaveOutcome> saved_;
};

}  // namespace tavelin
