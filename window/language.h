#pragma once

// The text set of this language build: each build's own language source defines it.

struct TextSet;

const TextSet& text_set();
