// The input panel: heading, sub-heading and the ten fields of the offer.

#include <QLabel>
#include <QVBoxLayout>

#include "engine/engine.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/kivo_analyzer.h"
#include "window/labeled_fields.h"
#include "window/observable_var.h"
#include "window/scroll_panel.h"
#include "window/widget_kit.h"

using engine::C;

namespace {

QStringList key_list(const std::vector<std::string_view>& keys) {
    QStringList list;
    list.reserve(static_cast<qsizetype>(keys.size()));
    for (std::string_view key : keys) list << qs(key);
    return list;
}

}  // namespace

void KivoAnalyzer::_build_left(QWidget* parent) {
    const WindowTexts& t = texts_.window;
    // The scroll panel takes the WheelSlot made in _init_vars, so the constructor must run
    // _init_vars before _build_ui reaches this method.
    ScrollPanel* left = place_scroll_panel(parent, wheel_, 0, 0, 8);
    left->setObjectName(QStringLiteral("left"));
    auto* content = new QVBoxLayout(left->inner);
    content->setContentsMargins(18, 18, 18, 18);
    content->setSpacing(0);

    auto* hdr = make_box(left->inner, C.panel);
    hdr->layout()->addWidget(make_static_label(hdr, QString::fromUtf8(t.input_heading), C.text,
                                               C.panel, ui_font("Segoe UI", 12, FontStyle::bold)));
    static_cast<QVBoxLayout*>(hdr->layout())->addSpacing(2);
    QLabel* subheading = make_label(hdr, QString::fromUtf8(t.input_subheading), C.text_dim, C.panel,
                                    ui_font("Segoe UI", 8));
    // A narrow panel (the window at its smallest) breaks the line rather than cutting it off.
    subheading->setWordWrap(true);
    hdr->layout()->addWidget(subheading);
    content->addWidget(hdr);
    content->addSpacing(8);

    auto* form = make_box(left->inner, C.panel);
    auto* fields = static_cast<QVBoxLayout*>(form->layout());
    fields->setContentsMargins(0, 6, 0, 6);  // each field 6 pixels above and below
    fields->setSpacing(12);
    content->addWidget(form);
    // The stretch after the form takes any spare height, so the heading and fields stay at the top
    // of the panel.
    content->addStretch(1);

    // Fields are appended to the form in the order these helpers are called, so the call order
    // below is the order on screen.
    auto entry = [&](const EntryFieldTexts& texts, ObservableVar* var) {
        fields->addWidget(new LabeledEntry(form, QString::fromUtf8(texts.label), var,
                                           QString::fromUtf8(texts.hint)));
    };
    auto combo = [&](const char* label, ObservableVar* var, const QStringList& values) {
        fields->addWidget(new LabeledCombo(form, QString::fromUtf8(label), var, values));
    };
    const EngineTexts& engine_texts = texts_.engine;
    const PaymentModelTexts& models = engine_texts.models;
    // LabeledCombo writes the first value, per_click, into v_model even though it already holds
    // it; that write schedules one more evaluation 100 ms later.
    combo(t.model_label, v_model,
          {qs(models.per_click), qs(models.per_impressions), qs(models.per_lead),
           qs(models.per_action)});
    entry(t.cpc, v_cpc);
    entry(t.conv, v_conv);
    entry(t.approve, v_approve);
    entry(t.payout, v_payout);
    entry(t.clicks, v_clicks);
    // v_vertical and v_source start empty and receive their first key here; each of these writes
    // also schedules an evaluation.
    combo(t.vertical_label, v_vertical, key_list(engine::VERTICALS(engine_texts).keys()));
    combo(t.source_label, v_source, key_list(engine::SOURCES(engine_texts).keys()));
    entry(t.extra, v_extra);
    // v_date has no write listener, so editing the launch date never triggers a recalculation.
    entry(t.date, v_date);
}
