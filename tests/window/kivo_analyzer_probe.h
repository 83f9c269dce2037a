#pragma once

// The tests' way into a main window: its variables and result widgets, read under the names the
// window gives them, the steps a test drives by hand, and the count of evaluations shown. The
// window keeps all of this to itself; the probe is its one friend.

#include <QString>

#include "engine/records.h"
#include "window/kivo_analyzer.h"

class KivoAnalyzerProbe {
  public:
    explicit KivoAnalyzerProbe(KivoAnalyzer& window) : window_(window) {}

    QWidget* root() const { return window_.root; }
    const QString& current_lang() const { return window_.current_lang; }

    // Inputs, in the order of the form's fields.
    ObservableVar* v_model() const { return window_.v_model; }
    ObservableVar* v_cpc() const { return window_.v_cpc; }
    ObservableVar* v_conv() const { return window_.v_conv; }
    ObservableVar* v_approve() const { return window_.v_approve; }
    ObservableVar* v_payout() const { return window_.v_payout; }
    ObservableVar* v_clicks() const { return window_.v_clicks; }
    ObservableVar* v_vertical() const { return window_.v_vertical; }
    ObservableVar* v_source() const { return window_.v_source; }
    ObservableVar* v_extra() const { return window_.v_extra; }
    ObservableVar* v_date() const { return window_.v_date; }
    // Headline results.
    ObservableVar* r_roi() const { return window_.r_roi; }
    ObservableVar* r_profit_d() const { return window_.r_profit_d; }
    ObservableVar* r_profit_m() const { return window_.r_profit_m; }
    ObservableVar* r_payback() const { return window_.r_payback; }

    // The results panel.
    MetricCard* card_roi() const { return window_.card_roi; }
    MetricCard* card_pd() const { return window_.card_pd; }
    MetricCard* card_pm() const { return window_.card_pm; }
    RiskBar* risk_bar() const { return window_.risk_bar; }
    VerdictBlock* rec_btn() const { return window_.rec_btn; }
    QWidget* warn_frame() const { return window_.warn_frame; }
    QWidget* risk_detail_frame() const { return window_.risk_detail_frame; }
    QWidget* factors_frame() const { return window_.factors_frame; }
    QWidget* details_frame() const { return window_.details_frame; }

    // How many evaluations the window has shown so far.
    int evaluations() const { return window_.evaluations_; }

    void _calculate() { window_._calculate(); }
    void _update_results(const engine::OfferResult& r) { window_._update_results(r); }
    QString _fmt_money(double val) const { return window_._fmt_money(val); }
    void _switch_to(const QString& lang) { window_._switch_to(lang); }

  private:
    KivoAnalyzer& window_;
};
