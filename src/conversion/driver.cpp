#include "conversion/driver.h"

namespace tavelin {

void ConvertProject(ConversionRun& run) { run.ExportMode = false; }

void ConvertExportFile(ConversionRun& run, const std::filesystem::path&) { run.ExportMode = true; }

}  // namespace tavelin
