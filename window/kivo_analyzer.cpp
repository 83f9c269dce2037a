#include "window/kivo_analyzer.h"

#include <QDate>
#include <QTimer>
#include <QWidget>

#include "engine/engine.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/about_window.h"
#include "window/app_icon.h"
#include "window/number_format.h"
#include "window/observable_var.h"
#include "window/scroll_panel.h"
#include "window/theme.h"
#include "window/widget_kit.h"

using engine::C;

KivoAnalyzer::KivoAnalyzer(QWidget* root_widget, const TextSet& texts, SwitchLang switch_lang_func,
                           std::optional<QString> lang)
    : QObject(root_widget),
      root(root_widget),
      switch_lang(std::move(switch_lang_func)),
      current_lang(lang.value_or(QString::fromUtf8(texts.lang))),
      texts_(texts) {
    // Nothing is seen until the first results are in place.
    root->hide();
    root->setWindowTitle(QStringLiteral("Qor Lumet"));
    apply_app_icon(root);
    root->resize(1160, 760);
    root->setMinimumSize(900, 600);
    set_background(root, C.bg);
    _apply_theme();
    _init_vars();
    _build_ui();
    _calculate();
    // Last among the root's children, so that the variables outlive every widget bound to
    // them when the root destroys its children in order.
    setParent(nullptr);
    setParent(root);
    root->show();
}

void KivoAnalyzer::_apply_theme() {
    // Every drop-down list built afterwards on this window takes its style from here.
    root->setProperty(kDarkComboStyle, dark_combobox_style());
    root->setProperty(kDarkComboPopupStyle, dark_combobox_popup_style());
}

void KivoAnalyzer::_init_vars() {
    const EngineTexts& engine_texts = texts_.engine;
    auto make = [this](QString start) { return new ObservableVar(std::move(start), this); };
    v_model = make(qs(engine_texts.models.per_click));
    v_cpc = make(QStringLiteral("5"));
    v_conv = make(QStringLiteral("5"));
    v_approve = make(QStringLiteral("50"));
    v_payout = make(QStringLiteral("1400"));
    v_clicks = make(QStringLiteral("700"));
    v_vertical = make({});  // its list writes the first vertical when it is built
    v_source = make({});    // likewise the first source
    v_extra = make(QStringLiteral("10"));
    v_date = make(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")));

    const QString none = QStringLiteral("\u2014");
    r_roi = make(none);
    r_profit_d = make(none);
    r_profit_m = make(none);
    r_payback = make(none);

    // The launch date enters no evaluation, so its writes schedule nothing.
    for (ObservableVar* traced :
         {v_model, v_cpc, v_conv, v_approve, v_payout, v_clicks, v_vertical, v_source, v_extra}) {
        traced->add_write_listener([this] { on_input_write(); });
    }
    wheel_ = new WheelSlot(this);
}

void KivoAnalyzer::on_input_write() {
    // One run per write, never merged; the timer dies with the window.
    QTimer::singleShot(100, this, [this] { _calculate(); });
}

void KivoAnalyzer::_switch_to(const QString& lang) {
    if (switch_lang) switch_lang(lang);
}

void KivoAnalyzer::_show_about() { show_about_window(root, texts_); }

void KivoAnalyzer::_calculate() {
    // Reading is the only guarded step: a field that holds no number ends the run quietly
    // and leaves every result as it was.
    const std::optional<double> cpc = parse_double(v_cpc->get());
    if (!cpc) return;
    const std::optional<double> conv = parse_double(v_conv->get());
    if (!conv) return;
    const std::optional<double> approve = parse_double(v_approve->get());
    if (!approve) return;
    const std::optional<double> payout = parse_double(v_payout->get());
    if (!payout) return;
    const std::optional<std::int64_t> clicks = parse_whole(v_clicks->get());
    if (!clicks) return;
    const std::optional<double> extra = parse_double(v_extra->get());
    if (!extra) return;

    const engine::OfferParams params{
        .model = v_model->get().toStdString(),
        .cpc = *cpc,
        .conv_pct = *conv,
        .approve = *approve,
        .payout = *payout,
        .daily_clicks = *clicks,
        .extra_costs = *extra,
        .vertical = v_vertical->get().toStdString(),
        .source = v_source->get().toStdString(),
    };
    _update_results(engine::calculate(params, texts_.engine));
    ++evaluations_;
}

QString KivoAnalyzer::_fmt_money(double val) const {
    return format_money(val, texts_.window.million_suffix);
}
