#include "window/metric_card.h"

#include <QVBoxLayout>

#include "window/observable_var.h"

using engine::C;

MetricCard::MetricCard(QWidget* parent, const QString& title, ObservableVar* value_var,
                       std::string_view color, bool big)
    : RingFrame(parent, C.card, C.border) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(0);

    const int sz = big ? 22 : 18;
    value_label =
        make_label(this, value_var->get(), color, C.card, ui_font("Segoe UI", sz, FontStyle::bold));
    bind_label(value_label, value_var);
    layout->addWidget(value_label, 0, Qt::AlignHCenter);

    layout->addWidget(make_label(this, title, C.text_dim, C.card, ui_font("Segoe UI", 8)), 0,
                      Qt::AlignHCenter);
}
