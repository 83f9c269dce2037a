/*
 * Shows a risk score as a badge reading the prefix, the score and "/10", and a row of ten dots.
 * The constructor builds a caption over a row that holds the badge and the dots. Both set_risk
 * overloads end in the integer one, which recolours the badge and lights the leftmost dots.
 */
#include "window/risk_bar.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/palette.h"
#include "texts/window_texts.h"
#include "window/widget_kit.h"

using engine::C;

RiskBar::RiskBar(QWidget* parent, const WindowTexts& texts)
    : QFrame(parent), prefix_(QString::fromUtf8(texts.risk_badge_prefix)) {
    set_background(this, C.card2);
    auto* layout = tight_layout<QVBoxLayout>(this);

    layout->addWidget(make_static_label(this, QString::fromUtf8(texts.risk_caption), C.text,
                                        C.card2, ui_font("Segoe UI", 9, FontStyle::bold)),
                      0, Qt::AlignLeft);
    layout->addSpacing(6);

    auto* mid = new QWidget(this);
    set_background(mid, C.card2);
    auto* row = tight_layout<QHBoxLayout>(mid);
    layout->addWidget(mid);

    // Until the first set_risk call, the badge reads 0/10 on the accent colour.
    badge = make_label(mid, prefix_ + QStringLiteral("0/10"), "#ffffff", C.accent,
                       ui_font("Segoe UI", 8, FontStyle::bold));
    badge->setContentsMargins(8, 2, 8, 2);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    row->addSpacing(8);

    dots_frame = new QWidget(mid);
    set_background(dots_frame, C.card2);
    auto* dots_row = tight_layout<QHBoxLayout>(dots_frame);
    for (int i = 0; i < 10; ++i) {
        auto* dot = make_static_label(dots_frame, QStringLiteral("\u25cf"), C.text_mute, C.card2,
                                      ui_font("Segoe UI", 10));
        dot->setContentsMargins(1, 0, 1, 0);
        dots_row->addWidget(dot);
        dots.push_back(dot);
    }
    row->addWidget(dots_frame, 0, Qt::AlignVCenter);
    row->addStretch(1);
}

void RiskBar::set_risk(double score) {
    if (std::isnan(score)) throw std::invalid_argument("score: not a number");
    // The clamp to -1..11 happens before the cast, so a huge score still fits in an int. The
    // integer overload then limits it to 0..10. For example, -3.2 becomes -3, then -1, then 0.
    set_risk(static_cast<int>(std::clamp(std::trunc(score), -1.0, 11.0)));
}

void RiskBar::set_risk(int score) {
    score = std::max(std::min(score, 10), 0);
    badge->setText(prefix_ + QString::number(score) + QStringLiteral("/10"));
    // Scores 0–3 are green, 4–6 yellow and 7–10 red. For example, 5 shows "5/10" on yellow, and
    // dots 0 to 4 are yellow.
    const std::string_view colour = score <= 3 ? C.green : score <= 6 ? C.yellow : C.red;
    set_background(badge, colour);
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
        set_foreground(dots[i], i < score ? colour : C.text_mute);
    }
}
