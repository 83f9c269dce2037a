#pragma once

// Texts of the main window that differ between the language builds. Texts that are the same
// in both (the product name, the language labels, the ROI card's title, "/10", "●", "∞", the
// rouble sign) live with the window code. Payment models, table keys and breakdown labels are
// the engine's (texts/engine_texts.h).

struct EntryFieldTexts {
    const char* label;
    const char* hint;  // empty: no hint marker
};

struct WindowTexts {
    // Header
    const char* subtitle;
    const char* about_label;

    // Input panel
    const char* input_heading;
    const char* input_subheading;
    const char* model_label;
    EntryFieldTexts cpc;
    EntryFieldTexts conv;
    EntryFieldTexts approve;
    EntryFieldTexts payout;
    EntryFieldTexts clicks;
    const char* vertical_label;
    const char* source_label;
    EntryFieldTexts extra;
    EntryFieldTexts date;

    // Results panel
    const char* results_heading;
    const char* results_subheading;
    const char* profit_day_title;
    const char* profit_month_title;
    const char* risk_caption;
    const char* risk_badge_prefix;  // before the score and "/10"
    const char* verdict_caption;

    // Results display
    const char* payback_unit;  // after the payback in days, begins with a blank
    const char* million_suffix;
    const char* breakdown_caption;
    const char* factors_caption;
    const char* recommendations_caption;  // begins with a line feed
    const char* details_payback;
    const char* details_model;
    const char* details_vertical;
    const char* details_source;
    const char* details_cost;
    const char* details_revenue;
    const char* details_leads;
    const char* details_approved;
};

extern const WindowTexts ru_window_texts, en_window_texts;
