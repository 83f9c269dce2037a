#include "window/observable_var.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <charconv>
#include <cmath>
#include <string_view>

ObservableVar::ObservableVar(QString initial, QObject* parent)
    : QObject(parent), value_(std::move(initial)) {}

void ObservableVar::set(const QString& value) {
    value_ = value;
    // By index: a listener may add listeners or write again while we notify.
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        Listener listener = listeners_[i];
        listener();
    }
}

void ObservableVar::add_write_listener(Listener listener) {
    listeners_.push_back(std::move(listener));
}

namespace {

// The number's characters without surrounding blanks and without one leading plus; empty when
// nothing number-like is left.
std::string_view number_chars(std::string_view s) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    s = s.substr(first, s.find_last_not_of(kBlanks) - first + 1);
    if (s.front() == '+') {
        s.remove_prefix(1);
        if (s.empty() || s.front() == '-' || s.front() == '+') return {};
    }
    return s;
}

}  // namespace

std::optional<double> parse_double(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view s = number_chars(std::string_view(utf8.constData(), utf8.size()));
    if (s.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> parse_whole(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view s = number_chars(std::string_view(utf8.constData(), utf8.size()));
    if (s.empty()) return std::nullopt;
    std::int64_t whole = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (ec == std::errc() && end == s.data() + s.size()) return whole;

    const std::optional<double> value = parse_double(text);
    if (!value) return std::nullopt;
    const double cut = std::trunc(*value);
    // Both bounds are exact powers of two, so the comparison is exact.
    if (cut < -9223372036854775808.0 || cut >= 9223372036854775808.0) return std::nullopt;
    return static_cast<std::int64_t>(cut);
}

void bind_line_edit(QLineEdit* edit, ObservableVar* var) {
    edit->setText(var->get());
    // Every edit writes; the echo of a write made by the program finds the same text and
    // does not write again.
    QObject::connect(edit, &QLineEdit::textChanged, var, [var](const QString& text) {
        if (text != var->get()) var->set(text);
    });
    QPointer<QLineEdit> guard(edit);
    var->add_write_listener([guard, var] {
        if (guard && guard->text() != var->get()) guard->setText(var->get());
    });
}

void bind_combo(QComboBox* combo, ObservableVar* var) {
    combo->setCurrentIndex(combo->findText(var->get()));
    // activated comes with every pick, also of the entry already shown.
    QObject::connect(combo, &QComboBox::activated, var,
                     [combo, var](int index) { var->set(combo->itemText(index)); });
    QPointer<QComboBox> guard(combo);
    var->add_write_listener([guard, var] {
        if (!guard) return;
        const int index = guard->findText(var->get());
        if (guard->currentIndex() != index) guard->setCurrentIndex(index);
    });
}

void bind_label(QLabel* label, ObservableVar* var) {
    label->setText(var->get());
    QPointer<QLabel> guard(label);
    var->add_write_listener([guard, var] {
        if (guard) guard->setText(var->get());
    });
}
