/*
 * Turns the version text of a file's header into an integer and answers each format question by
 * comparing it with a threshold, so a missing version, read as 0, selects the oldest conventions.
 */
#include "conversion/file_version.h"

#include <string_view>

#include "base/text.h"
#include "repository/element_names.h"

namespace tavelin {

int ReadFileVersion(xml::Node documentRoot) {
  xml::Node version = documentRoot.Path("Header/Version");
  std::string_view text = version.Attribute(kVal);
  // Without a dot, find returns npos and substr keeps the whole text.
  text = text.substr(0, text.find('.'));
  return ParseInt32(text);
}

BlockEndScheme BlockEndSchemeOfVersion(int fileVersion) {
  return fileVersion >= kFlowIsnBlockEndsVersion ? BlockEndScheme::FlowIsn
                                                 : BlockEndScheme::TaskLineNumber;
}

int StoredBlockEnd(BlockEndScheme scheme, int taskLineNumber) {
  // Zero is tested before adding, or a missing closing line would be stored as 1.
  if (taskLineNumber == 0 || scheme == BlockEndScheme::TaskLineNumber) return taskLineNumber;
  return taskLineNumber + 1;
}

bool WritesUnitDisplayProperties(int fileVersion) {
  return fileVersion < kLeanUnitsVersion;
}

bool WritesEmptyPublicObject(int fileVersion) {
  return fileVersion < kLeanUnitsVersion;
}

}  // namespace tavelin
