/*
 * Holds the fixed dark colour set C as named "#rrggbb" texts. The verdicts hand out its red,
 * green, yellow, accent2 and orange as colours, and entries() lists all seventeen colours with
 * their field names.
 */
#pragma once

// The analyzer's dark palette. The engine hands out its colour texts as verdict colours; the
// window takes every colour from here.

#include <array>
#include <string_view>

namespace engine {

// A colour paired with its field name as text.
struct PaletteEntry {
    std::string_view name;
    std::string_view colour;
};

struct Palette {
    std::string_view bg;
    std::string_view panel;
    std::string_view card;
    std::string_view card2;
    std::string_view border;
    std::string_view border2;
    std::string_view accent;
    std::string_view accent2;
    std::string_view green;
    std::string_view yellow;
    std::string_view red;
    std::string_view orange;
    std::string_view text;
    std::string_view text_dim;
    std::string_view text_mute;
    std::string_view input_bg;
    std::string_view select;

    // Every colour by name, in palette order.
    constexpr std::array<PaletteEntry, 17> entries() const {
        // Names are matched to fields by hand. More than 17 initialisers do not compile, and fewer
        // leave empty entries at the end.
        return {{{"bg", bg},
                 {"panel", panel},
                 {"card", card},
                 {"card2", card2},
                 {"border", border},
                 {"border2", border2},
                 {"accent", accent},
                 {"accent2", accent2},
                 {"green", green},
                 {"yellow", yellow},
                 {"red", red},
                 {"orange", orange},
                 {"text", text},
                 {"text_dim", text_dim},
                 {"text_mute", text_mute},
                 {"input_bg", input_bg},
                 {"select", select}}};
    }
};

// constexpr views into string literals, valid for the whole run of the program.
inline constexpr Palette C{
    .bg = "#0d0f1a",
    .panel = "#13162b",
    .card = "#181c35",
    .card2 = "#1e2240",
    .border = "#2a2f55",
    .border2 = "#363d6e",
    .accent = "#a855f7",
    .accent2 = "#06b6d4",
    .green = "#22c55e",
    .yellow = "#eab308",
    .red = "#ef4444",
    .orange = "#f97316",
    .text = "#e2e8f0",
    .text_dim = "#94a3b8",
    .text_mute = "#475569",
    .input_bg = "#0f1221",
    .select = "#312e81",
};

}  // namespace engine
