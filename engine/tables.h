#pragma once

// The reference tables: VERTICALS (the offer's market), SOURCES (the traffic source) and
// RESTRICTIONS (per source, the verticals it bans or restricts). The rows, their order and
// every number are compiled in once; the keys are display texts of a language, so each table
// is reached through the language's EngineTexts. The views are cheap to make, hold no state
// of their own and stay valid as long as the texts do (for the texts of a build: always).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/index_iterator.h"
#include "texts/engine_texts.h"

namespace engine {

// A row of VERTICALS.
struct VerticalInfo {
    int base_vert_risk;        // 2 to 9, base risk on a 10-point scale
    std::string_view mod_cat;  // moderation category: "white", "grey" or "black"
};

// A row of SOURCES.
struct SourceInfo {
    double src_mult;  // multiplier on the leads the source yields
    int src_risk;     // 1 to 6, risk on a 6-point scale
};

// The rows a lookup gives for a key that the table lacks.
inline constexpr VerticalInfo kMissingVertical{5, "grey"};
inline constexpr SourceInfo kMissingSource{1.0, 3};

// An ordered list of vertical keys, held as vertical row numbers and read in one language.
class VerticalKeyList {
  public:
    VerticalKeyList() = default;  // the empty list
    VerticalKeyList(const EngineTexts& texts, std::span<const std::uint8_t> rows)
        : texts_(&texts), rows_(rows) {}

    std::size_t size() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }
    std::string_view operator[](std::size_t i) const;
    bool contains(std::string_view key) const;
    std::vector<std::string_view> to_vector() const;

    IndexIterator<VerticalKeyList> begin() const { return {this, 0}; }
    IndexIterator<VerticalKeyList> end() const { return {this, size()}; }

  private:
    const EngineTexts* texts_ = nullptr;
    std::span<const std::uint8_t> rows_;
};

// A row of RESTRICTIONS: the verticals the source bans, and those it allows only under
// special conditions. A source the table lacks has two empty lists.
struct SourceRestrictions {
    VerticalKeyList banned;
    VerticalKeyList restricted;
};

template <class Info>
struct TableEntry {
    std::string_view key;
    Info info;
};

// An ordered table from key text to row, read in one language. Keys compare exactly.
template <class Info>
class Table {
  public:
    using Entry = TableEntry<Info>;

    // The compiled-in shape of a table: its size, how to read row i, and the row for a
    // missing key.
    struct Layout {
        std::size_t size;
        std::string_view (*key)(const EngineTexts&, std::size_t row);
        Info (*info)(const EngineTexts&, std::size_t row);
        Info missing;
    };

    Table(const EngineTexts& texts, const Layout& layout) : texts_(&texts), layout_(&layout) {}

    std::size_t size() const { return layout_->size; }
    std::string_view key(std::size_t row) const { return layout_->key(*texts_, row); }
    Info info(std::size_t row) const { return layout_->info(*texts_, row); }
    Entry operator[](std::size_t row) const { return {key(row), info(row)}; }

    // Row number of `key`, if the table has it.
    std::optional<std::size_t> index_of(std::string_view wanted) const {
        for (std::size_t row = 0; row < size(); ++row) {
            if (key(row) == wanted) return row;
        }
        return std::nullopt;
    }
    bool contains(std::string_view wanted) const { return index_of(wanted).has_value(); }
    std::optional<Info> find(std::string_view wanted) const {
        if (auto row = index_of(wanted)) return info(*row);
        return std::nullopt;
    }
    // The row of `key`, or the table's row for a missing key. Never changes the table.
    Info lookup(std::string_view wanted) const {
        if (auto row = index_of(wanted)) return info(*row);
        return layout_->missing;
    }
    // The keys in table order, as the window's drop-down lists show them.
    std::vector<std::string_view> keys() const {
        std::vector<std::string_view> all;
        all.reserve(size());
        for (std::size_t row = 0; row < size(); ++row) all.push_back(key(row));
        return all;
    }

    IndexIterator<Table> begin() const { return {this, 0}; }
    IndexIterator<Table> end() const { return {this, size()}; }

  private:
    const EngineTexts* texts_;
    const Layout* layout_;
};

using VerticalTable = Table<VerticalInfo>;
using SourceTable = Table<SourceInfo>;
using RestrictionTable = Table<SourceRestrictions>;

// The three tables in the language of `texts`: 21, 25 and 25 rows.
VerticalTable VERTICALS(const EngineTexts& texts);
SourceTable SOURCES(const EngineTexts& texts);
RestrictionTable RESTRICTIONS(const EngineTexts& texts);

}  // namespace engine
