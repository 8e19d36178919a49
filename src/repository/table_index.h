// A hash index over one repository table that keeps table order among rows with the same
// key, so a lookup through it finds the same row as a search from the first row.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace tavelin {

struct TupleHash {
  template <class... T>
  std::size_t operator()(const std::tuple<T...>& key) const {
    std::size_t seed = 0;
    std::apply([&seed](const auto&... part) { (combine(seed, part), ...); }, key);
    return seed;
  }

 private:
  template <class V>
  static void combine(std::size_t& seed, const V& value) {
    seed ^= std::hash<V>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
};

// Maps a key to the positions of the rows that carry it, in table order. The index follows
// its table lazily: rows appended since the last call are added, a shorter table is
// re-indexed, and a listed row whose key no longer matches (a key field was edited)
// triggers a full re-index.
template <class Key>
class RowIndex {
 public:
  template <class Row, class KeyOf>
  const std::vector<std::size_t>& Rows(const std::vector<Row>& table, KeyOf keyOf,
                                       const Key& key) const {
    if (table.size() < indexed_) Reset();
    addRows(table, keyOf);
    const std::vector<std::size_t>* rows = find(key);
    if (rows && !stillMatch(*rows, table, keyOf, key)) {
      Reset();
      addRows(table, keyOf);
      rows = find(key);
    }
    return rows ? *rows : empty();
  }

  void Reset() const {
    rows_.clear();
    indexed_ = 0;
  }

 private:
  template <class Row, class KeyOf>
  void addRows(const std::vector<Row>& table, KeyOf& keyOf) const {
    for (; indexed_ < table.size(); ++indexed_) rows_[keyOf(table[indexed_])].push_back(indexed_);
  }

  template <class Row, class KeyOf>
  static bool stillMatch(const std::vector<std::size_t>& rows, const std::vector<Row>& table,
                         KeyOf& keyOf, const Key& key) {
    for (std::size_t row : rows)
      if (row >= table.size() || !(keyOf(table[row]) == key)) return false;
    return true;
  }

  const std::vector<std::size_t>* find(const Key& key) const {
    auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : &it->second;
  }

  static const std::vector<std::size_t>& empty() {
    static const std::vector<std::size_t> none;
    return none;
  }

  mutable std::unordered_map<Key, std::vector<std::size_t>, TupleHash> rows_;
  mutable std::size_t indexed_ = 0;
};

}  // namespace tavelin
