#pragma once

// Iterates a read-only sequence by position through its operator[], which returns by value.
// The engine's tables are views over compiled-in rows whose keys depend on the language, so
// there is no stored element to point at.

#include <cstddef>
#include <iterator>
#include <utility>

namespace engine {

template <class Sequence>
class IndexIterator {
  public:
    using iterator_category = std::input_iterator_tag;
    using difference_type = std::ptrdiff_t;
    using value_type = decltype(std::declval<const Sequence&>()[0]);
    using reference = value_type;
    using pointer = void;

    IndexIterator() = default;
    IndexIterator(const Sequence* sequence, std::size_t index) : seq_(sequence), index_(index) {}

    value_type operator*() const { return (*seq_)[index_]; }
    IndexIterator& operator++() {
        ++index_;
        return *this;
    }
    IndexIterator operator++(int) {
        IndexIterator before = *this;
        ++index_;
        return before;
    }
    friend bool operator==(const IndexIterator& a, const IndexIterator& b) {
        return a.index_ == b.index_;
    }

  private:
    const Sequence* seq_ = nullptr;
    std::size_t index_ = 0;
};

}  // namespace engine
