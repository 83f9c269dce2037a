#pragma once

// A result figure in a bordered card: the value in large bold type above a small title.

#include <QString>
#include <string_view>

#include "engine/palette.h"
#include "window/widget_kit.h"

class ObservableVar;

class MetricCard : public RingFrame {
    Q_OBJECT

  public:
    // The value always shows `value_var`'s text, in `color`; `big` makes its type larger.
    MetricCard(QWidget* parent, const QString& title, ObservableVar* value_var,
               std::string_view color = engine::C.accent, bool big = false);

    QLabel* value_label;
};
