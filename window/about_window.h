#pragma once

// The About window: a small, fixed-size, non-modal window over the main window with the
// product's name, description, the icon credit and the maker, each with a link.

class QWidget;
struct AboutTexts;
struct TextSet;

// Opens one new About window owned by `root` (destroyed with it), centred over `root`, and
// returns at once. Each call opens a further window.
void show_about_window(QWidget* root, const TextSet& texts);

// The same with the About texts alone; returns the window it opened.
QWidget* open_about_window(QWidget* root, const AboutTexts& texts);

// The two web addresses the About window links to, the same in both languages.
inline constexpr const char* kIconsProviderUrl = "https://pellum.example.org";
inline constexpr const char* kMakerUrl = "https://norvane.example.com";
