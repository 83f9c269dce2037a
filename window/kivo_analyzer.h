#pragma once

// The analyzer's main window. It is not a widget itself: it turns the root widget it is given
// into the dark "Qor Lumet" window, builds the input form and the results panel into it, and
// then works through event handlers and timers only. It is a child object of the root, so it
// and everything it built go when the root is destroyed.

#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "engine/records.h"

class MetricCard;
class ObservableVar;
class QVBoxLayout;
class QWidget;
class RiskBar;
class VerdictBlock;
class WheelSlot;
struct TextSet;

class KivoAnalyzer : public QObject {
    Q_OBJECT

    // Tests and benchmarks reach the window's state and steps through the one probe in
    // tests/window/kivo_analyzer_probe.h.
    friend class KivoAnalyzerProbe;

  public:
    using SwitchLang = std::function<void(const QString& lang)>;

    // Builds the window into `root` with the texts of `texts`, evaluates the start values once
    // and shows it. An empty `switch_lang_func` makes the language labels do nothing; without
    // `current_lang` the language is the text set's own. The constructor is all a caller gets:
    // from then on the window works through its own event handlers and timers.
    KivoAnalyzer(QWidget* root, const TextSet& texts, SwitchLang switch_lang_func = {},
                 std::optional<QString> current_lang = std::nullopt);

  private:
    void _apply_theme();
    void _init_vars();
    void _build_ui();
    void _build_header(QVBoxLayout* outer);
    QWidget* _build_language_labels(QWidget* hdr_row);
    void _switch_to(const QString& lang);
    void _build_left(QWidget* parent);
    void _build_right(QWidget* parent);
    void _show_about();
    // Reads the form and shows a fresh evaluation; returns quietly, changing nothing, when a
    // numeric field does not hold a number.
    void _calculate();
    QString _fmt_money(double val) const;
    void _update_results(const engine::OfferResult& r);

    QWidget* root;
    SwitchLang switch_lang;
    QString current_lang;

    // Inputs, in the order of the form's fields.
    ObservableVar* v_model = nullptr;
    ObservableVar* v_cpc = nullptr;
    ObservableVar* v_conv = nullptr;
    ObservableVar* v_approve = nullptr;
    ObservableVar* v_payout = nullptr;
    ObservableVar* v_clicks = nullptr;
    ObservableVar* v_vertical = nullptr;
    ObservableVar* v_source = nullptr;
    ObservableVar* v_extra = nullptr;
    ObservableVar* v_date = nullptr;
    // Headline results.
    ObservableVar* r_roi = nullptr;
    ObservableVar* r_profit_d = nullptr;
    ObservableVar* r_profit_m = nullptr;
    ObservableVar* r_payback = nullptr;

    MetricCard* card_roi = nullptr;
    MetricCard* card_pd = nullptr;
    MetricCard* card_pm = nullptr;
    RiskBar* risk_bar = nullptr;
    VerdictBlock* rec_btn = nullptr;
    QWidget* warn_frame = nullptr;
    QWidget* risk_detail_frame = nullptr;
    QWidget* factors_frame = nullptr;
    QWidget* details_frame = nullptr;

    // A write of a traced input: one more evaluation, 100 ms from now.
    void on_input_write();

    const TextSet& texts_;
    WheelSlot* wheel_ = nullptr;
    // How many evaluations have been shown so far.
    int evaluations_ = 0;
};
