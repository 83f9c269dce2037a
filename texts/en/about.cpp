/*
 * English texts of the About window, one string per AboutTexts field.
 */
#include "texts/about_texts.h"

const AboutTexts en_about_texts{
    .window_title = "About",
    .subtitle = "ROI, risk and offer potential calculator",
    .description =
        "Professional tool for traffic arbitrage specialists:\n"
        "profitability analysis, risk assessment and offer payback period.",
    .maker = "Developer: Norvane",
    .close = "Close",
};
