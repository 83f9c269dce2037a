#pragma once

// Texts of the About window that differ between the language builds. The product name, the
// icon credit and the two web addresses are the same in both and live with the window.

struct AboutTexts {
    const char* window_title;
    const char* subtitle;
    const char* description;  // two lines, separated by '\n'
    const char* maker;
    const char* close;
};

extern const AboutTexts ru_about_texts, en_about_texts;
