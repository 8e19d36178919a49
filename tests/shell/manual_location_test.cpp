#include "shell/manual_location.h"

#include <gtest/gtest.h>

#include "support/test_project.h"

namespace tavelin {
namespace {

using testing::TempFolder;
using testing::WriteFile;

// An installed manual wins over a source tree's; a build folder one or two levels under
// the source tree finds the tree's manual; nothing found is an empty path.
TEST(ManualLocation, InstalledThenSourceTreeThenNothing) {
  TempFolder root;
  const std::filesystem::path bin = root / "prefix" / "bin";
  std::filesystem::create_directories(bin);
  EXPECT_TRUE(ManualIndexFile(bin).empty());
  EXPECT_TRUE(ManualIndexFile({}).empty());

  WriteFile(root / "prefix" / "docs" / "manual" / "index.html", "tree");
  EXPECT_EQ(ManualIndexFile(bin).filename(), "index.html");
  EXPECT_EQ(ManualIndexFile(bin).parent_path().parent_path().filename(), "docs");

  WriteFile(root / "prefix" / "share" / "tavelin" / "manual" / "index.html", "installed");
  EXPECT_EQ(ManualIndexFile(bin).parent_path().parent_path().filename(), "tavelin");

  const std::filesystem::path deepBuild = root / "src" / "build" / "app";
  std::filesystem::create_directories(deepBuild);
  WriteFile(root / "src" / "docs" / "manual" / "index.html", "tree");
  EXPECT_FALSE(ManualIndexFile(deepBuild).empty());
}

TEST(ManualLocation, AddressNamesTheHelpContextAnchor) {
  EXPECT_EQ(ManualAddress("/usr/share/tavelin/manual/index.html", 101),
            "file:///usr/share/tavelin/manual/index.html#context-101");
}

}  // namespace
}  // namespace tavelin
