// The conversion driver: converts a whole project, or a single export file.
#pragma once

#include <filesystem>

#include "conversion/run.h"

namespace tavelin {

// Converts the project whose SourceFolder is set in `run`.
void ConvertProject(ConversionRun& run);
// Converts one project export file in place or into the destination folder.
void ConvertExportFile(ConversionRun& run, const std::filesystem::path& exportFile);

}  // namespace tavelin
