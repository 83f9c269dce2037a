#pragma once

// The About window: a small, fixed-size, non-modal window over the main window with the
// product's name, description, the icon credit and the maker, each with a link.

class QWidget;
struct TextSet;

// Opens one new About window owned by `root` (destroyed with it), centred over `root`, and
// returns at once. Each call opens a further window.
void show_about_window(QWidget* root, const TextSet& texts);
