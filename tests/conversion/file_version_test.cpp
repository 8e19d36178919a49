/*
 * Checks how a file's version is read from its XML and how that version decides the way block ends
 * are stored. The first test parses small documents and reduces each to an integer, with 0 for a
 * missing or unreadable version. The second feeds such integers, 0 among them, to the choice of
 * scheme and then converts block ends under both schemes.
 */
#include "conversion/file_version.h"

#include <gtest/gtest.h>

#include <string>

namespace tavelin {
namespace {

TEST(FileVersion, IsTheIntegerBeforeAnyPointOfTheHeadersVersion) {
  struct Case {
    std::string root;
    int version;
  };
  const Case cases[] = {
      {"<Application><Header><Version val='14120.00'/></Header></Application>", 14120},
      {"<Application><Header><Version val='12050'/></Header></Application>", 12050},
      {"<Application><Header><Version val='13010.5'/></Header></Application>", 13010},
      {"<Application><Header><Version val='new'/></Header></Application>", 0},
      {"<Application><Header><Version/></Header></Application>", 0},
      {"<Application><Header/></Application>", 0},
      {"<Application><ProgramsRepository><Header><Version val='14120'/></Header>"
       "</ProgramsRepository></Application>",
       0},  // only the root's own Header counts
  };
  for (const Case& c : cases) {
    auto doc = xml::Document::Parse(c.root);
    EXPECT_EQ(ReadFileVersion(doc->Root()), c.version) << c.root;
  }
}

TEST(FileVersion, BlockEndsCountFlowIsnsFromVersion13000On) {
  EXPECT_EQ(BlockEndSchemeOfVersion(0), BlockEndScheme::TaskLineNumber);
  EXPECT_EQ(BlockEndSchemeOfVersion(12050), BlockEndScheme::TaskLineNumber);
  // 12999 and 13000 lie on either side of the switch, so a comparison that is off by one fails
  // here.
  EXPECT_EQ(BlockEndSchemeOfVersion(12999), BlockEndScheme::TaskLineNumber);
  EXPECT_EQ(BlockEndSchemeOfVersion(13000), BlockEndScheme::FlowIsn);
  EXPECT_EQ(BlockEndSchemeOfVersion(14120), BlockEndScheme::FlowIsn);
  EXPECT_EQ(StoredBlockEnd(BlockEndScheme::TaskLineNumber, 6), 6);
  EXPECT_EQ(StoredBlockEnd(BlockEndScheme::FlowIsn, 6), 7);
  EXPECT_EQ(StoredBlockEnd(BlockEndScheme::FlowIsn, 0), 0);  // no closing line
}

}  // namespace
}  // namespace tavelin
