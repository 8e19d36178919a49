#include "repository/table_index.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace tavelin {
namespace {

struct Row {
  int Task;
  std::string Name;
};
using Key = std::tuple<int, std::string>;

Key keyOf(const Row& row) {
  return {row.Task, row.Name};
}

std::vector<std::size_t> rowsOf(const RowIndex<Key>& index, const std::vector<Row>& table, int task,
                                const std::string& name) {
  const RowList rows = index.Rows(table, keyOf, Key{task, name});
  return {rows.begin(), rows.end()};
}

// What a search of the table from its first row finds, the answer the index must give.
std::vector<std::size_t> scan(const std::vector<Row>& table, int task, const std::string& name) {
  std::vector<std::size_t> rows;
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i].Task == task && table[i].Name == name) rows.push_back(i);
  return rows;
}

TEST(RowIndex, ListsTheRowsOfAKeyInTableOrderAsTheTableGrows) {
  RowIndex<Key> index;
  std::vector<Row> table;
  // Enough keys to make the index grow several times between look-ups.
  for (int i = 0; i < 3000; ++i) {
    table.push_back({i % 7, "v" + std::to_string(i % 251)});
    if (i % 500 == 0) {
      EXPECT_EQ(rowsOf(index, table, 0, "v0"), scan(table, 0, "v0"));
    }
  }
  for (int task : {0, 3, 6}) {
    for (const char* name : {"v0", "v17", "v250"})
      EXPECT_EQ(rowsOf(index, table, task, name), scan(table, task, name)) << task << name;
  }
  const RowList some = index.Rows(table, keyOf, Key{3, "v17"});
  const std::vector<std::size_t> expected = scan(table, 3, "v17");
  ASSERT_FALSE(some.empty());
  EXPECT_EQ(some.size(), expected.size());
  EXPECT_EQ(some.front(), expected.front());
  EXPECT_EQ(some.back(), expected.back());
  EXPECT_TRUE(rowsOf(index, table, 7, "v0").empty());
}

TEST(RowIndex, FollowsATableThatWasEmptiedEditedOrRefilled) {
  RowIndex<Key> index;
  std::vector<Row> table = {{1, "A"}, {1, "B"}, {1, "A"}};
  EXPECT_EQ(rowsOf(index, table, 1, "A"), (std::vector<std::size_t>{0, 2}));

  // A key field edited in place.
  table[0].Name = "B";
  EXPECT_EQ(rowsOf(index, table, 1, "A"), (std::vector<std::size_t>{2}));
  EXPECT_EQ(rowsOf(index, table, 1, "B"), (std::vector<std::size_t>{0, 1}));

  // A shorter table (the next program's rows) is indexed afresh.
  table = {{2, "A"}};
  EXPECT_TRUE(rowsOf(index, table, 1, "A").empty());
  EXPECT_EQ(rowsOf(index, table, 2, "A"), (std::vector<std::size_t>{0}));

  // After a reset nothing of the earlier rows remains.
  index.Reset();
  table = {{3, "C"}, {2, "A"}, {3, "C"}};
  EXPECT_EQ(rowsOf(index, table, 2, "A"), (std::vector<std::size_t>{1}));
  EXPECT_EQ(rowsOf(index, table, 3, "C"), (std::vector<std::size_t>{0, 2}));
}

}  // namespace
}  // namespace tavelin
