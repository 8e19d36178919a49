#include "xml/terminated_text.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace terminated = tavelin::xml::terminated;

namespace {

TEST(XmlTerminatedText, ComparesWithoutMeasuringFirst) {
  using namespace std::string_view_literals;
  struct Case {
    const char* text;
    std::string_view name;
    bool equal;
    bool equalIgnoringCase;
  };
  const Case cases[] = {
      {"Select", "Select", true, true},
      {"Select", "select", false, true},
      {"Select", "Selec", false, false},
      {"Selec", "Select", false, false},
      {"Select", "SelectX", false, false},
      {"", "", true, true},
      {nullptr, "", true, true},
      {nullptr, "a", false, false},
      {"a", "", false, false},
      {"ab", "a\0"sv, false, false},
      {"a", "a\0"sv, false, false},
      {"[x]", "[X]", false, true},
      {"@[", "`{", false, false},
      {"\xC3\x9C", "\xC3\x9C", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text ? c.text : "(null)") + " vs " + std::string(c.name));
    EXPECT_EQ(terminated::equals(c.text, c.name), c.equal);
    EXPECT_EQ(terminated::equalsIgnoreCase(c.text, c.name), c.equalIgnoringCase);
  }
}

// Texts of every length ending at every place near a page boundary, the last byte of the
// page included: the length is exact and nothing beyond the page is read (the page after is
// unreadable, so a read there would end the test with a fault).
TEST(XmlTerminatedText, LengthsAreExactUpToThePageEnd) {
  const std::size_t kPage = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  void* mapped =
      mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  std::unique_ptr<void, std::function<void(void*)>> unmap(mapped,
                                                          [&](void* p) { munmap(p, 2 * kPage); });
  char* page = static_cast<char*>(mapped);
  ASSERT_EQ(mprotect(page + kPage, kPage, PROT_NONE), 0);
  for (std::size_t length = 0; length <= 40; ++length) {
    for (std::size_t end = kPage - 40; end < kPage; ++end) {
      if (length > end) continue;
      std::memset(page, 'x', kPage);
      page[end] = '\0';
      const char* text = page + end - length;
      ASSERT_EQ(terminated::length(text), length) << "end " << end;
      ASSERT_EQ(terminated::view(text), std::string_view(text, length));
    }
  }
  EXPECT_EQ(terminated::view(nullptr), std::string_view());
}

}  // namespace
