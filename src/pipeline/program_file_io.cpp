#include "pipeline/program_file_io.h"

#include <utility>

namespace tavelin {

ProgramPrefetch::~ProgramPrefetch() {
  drop();
}

void ProgramPrefetch::drop() {
  if (!loaded_.valid()) return;
  try {
    loaded_.get();
  } catch (...) {
    // A read nobody takes is reported by nobody.
  }
}

void ProgramPrefetch::Start(const std::filesystem::path& file, std::uintmax_t maxBytes) {
  drop();
  file_ = file;
  loaded_ = std::async(std::launch::async,
                       [file, maxBytes] { return xml::Document::Load(file, maxBytes); });
}

bool ProgramPrefetch::Holds(const std::filesystem::path& file) const {
  return loaded_.valid() && file_ == file;
}

std::unique_ptr<xml::Document> ProgramPrefetch::Take() {
  return loaded_.get();
}

BackgroundSave::~BackgroundSave() {
  try {
    Finish();
  } catch (...) {
    // Only reached when the run is already ending through an exception.
  }
}

void BackgroundSave::Start(std::unique_ptr<xml::Document> doc, std::filesystem::path source,
                           std::filesystem::path target) {
  source_ = std::move(source);
  target_ = std::move(target);
  saved_ = std::async(std::launch::async,
                      [doc = std::move(doc), source = source_, target = target_]() mutable {
                        // Freed here, on this thread, whether the save succeeds or not.
                        std::unique_ptr<xml::Document> owned = std::move(doc);
                        return owned->SaveUnlessUnchanged(target, source);
                      });
}

BackgroundSave::Result BackgroundSave::Finish() {
  if (!saved_.valid()) return std::monostate();
  try {
    return saved_.get();
  } catch (const xml::SaveError& error) {
    return error;
  }
}

}  // namespace tavelin
