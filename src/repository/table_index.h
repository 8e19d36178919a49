// A hash index over one repository table that keeps table order among rows with the same
// key, so a lookup through it finds the same row as a search from the first row.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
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

// The rows of one key, in table order, as a RowIndex found them. Rows added to the table
// later do not join a list already handed out.
class RowList {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::size_t*;
    using reference = std::size_t;

    iterator() = default;
    iterator(const std::vector<std::uint32_t>* next, std::uint32_t row, std::uint32_t left)
        : next_(next), row_(row), left_(left) {}
    std::size_t operator*() const { return row_; }
    iterator& operator++() {
      if (--left_ > 0) row_ = (*next_)[row_];
      return *this;
    }
    iterator operator++(int) {
      iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const iterator& other) const { return left_ == other.left_; }

   private:
    const std::vector<std::uint32_t>* next_ = nullptr;
    std::uint32_t row_ = 0;
    std::uint32_t left_ = 0;  // rows still to visit, this one included
  };

  RowList() = default;
  RowList(const std::vector<std::uint32_t>* next, std::uint32_t first, std::uint32_t last,
          std::uint32_t count)
      : next_(next), first_(first), last_(last), count_(count) {}

  iterator begin() const { return {next_, first_, count_}; }
  iterator end() const { return {}; }
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  std::size_t front() const { return first_; }
  std::size_t back() const { return last_; }

  friend bool operator==(const RowList& list, const std::vector<std::size_t>& rows) {
    return list.size() == rows.size() && std::equal(rows.begin(), rows.end(), list.begin());
  }

 private:
  const std::vector<std::uint32_t>* next_ = nullptr;
  std::uint32_t first_ = 0;
  std::uint32_t last_ = 0;
  std::uint32_t count_ = 0;
};

// Maps a key to the positions of the rows that carry it, in table order. The index follows
// its table lazily: rows appended since the last call are added, a shorter table is
// re-indexed, and a listed row whose key no longer matches (a key field was edited)
// triggers a full re-index.
//
// The rows of one key are chained through a per-row link, and the keys sit in one open
// table that a reset empties by moving to the next generation: building, looking up and
// starting over allocate nothing once the tables have reached their size.
template <class Key>
class RowIndex {
 public:
  template <class Row, class KeyOf>
  RowList Rows(const std::vector<Row>& table, KeyOf keyOf, const Key& key) const {
    if (table.size() < indexed_) Reset();
    addRows(table, keyOf);
    const Slot* slot = find(key);
    if (slot && !stillMatch(*slot, table, keyOf, key)) {
      Reset();
      addRows(table, keyOf);
      slot = find(key);
    }
    if (!slot) return {};
    return {&next_, slot->First, slot->Last, slot->Count};
  }

  void Reset() const {
    // After the generation count wraps, stale slots could pass for live ones.
    if (++generation_ == 0) {
      slots_.assign(slots_.size(), Slot{});
      generation_ = 1;
    }
    used_ = 0;
    indexed_ = 0;
    next_.clear();
  }

 private:
  struct Slot {
    Key K{};
    std::uint32_t Generation = 0;  // the slot is free unless it is the index's generation
    std::uint32_t First = 0;
    std::uint32_t Last = 0;
    std::uint32_t Count = 0;
  };

  template <class Row, class KeyOf>
  void addRows(const std::vector<Row>& table, KeyOf& keyOf) const {
    if (indexed_ == table.size()) return;
    next_.resize(table.size());
    for (; indexed_ < table.size(); ++indexed_) add(keyOf(table[indexed_]), indexed_);
  }

  void add(Key key, std::size_t rowPosition) const {
    const auto row = static_cast<std::uint32_t>(rowPosition);
    if ((used_ + 1) * 4 > slots_.size() * 3) grow();
    Slot& slot = slots_[probe(key)];
    if (slot.Generation != generation_) {
      slot.K = std::move(key);
      slot.Generation = generation_;
      slot.First = slot.Last = row;
      slot.Count = 1;
      ++used_;
      return;
    }
    next_[slot.Last] = row;
    slot.Last = row;
    ++slot.Count;
  }

  // The slot holding `key`, or the free slot where it would go.
  std::size_t probe(const Key& key) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = (TupleHash{}(key)*0x9e3779b97f4a7c15ULL) >> shift_;
    while (slots_[at].Generation == generation_ && !(slots_[at].K == key)) at = (at + 1) & mask;
    return at;
  }

  const Slot* find(const Key& key) const {
    if (used_ == 0) return nullptr;
    const Slot& slot = slots_[probe(key)];
    return slot.Generation == generation_ ? &slot : nullptr;
  }

  void grow() const {
    const std::size_t size = std::max<std::size_t>(16, slots_.size() * 2);
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(size));
    shift_ = 64 - std::countr_zero(size);
    for (Slot& slot : old)
      if (slot.Generation == generation_) slots_[probe(slot.K)] = std::move(slot);
  }

  template <class Row, class KeyOf>
  bool stillMatch(const Slot& slot, const std::vector<Row>& table, KeyOf& keyOf,
                  const Key& key) const {
    for (std::size_t row : RowList(&next_, slot.First, slot.Last, slot.Count))
      if (row >= table.size() || !(keyOf(table[row]) == key)) return false;
    return true;
  }

  mutable std::vector<Slot> slots_;
  mutable std::vector<std::uint32_t> next_;  // per row: the next row with the same key
  mutable std::uint32_t generation_ = 1;
  mutable std::size_t used_ = 0;
  mutable int shift_ = 64;
  mutable std::size_t indexed_ = 0;
};

}  // namespace tavelin
