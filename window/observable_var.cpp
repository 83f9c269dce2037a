#include "window/observable_var.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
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

// Whether `s`, a number that std::from_chars found out of range, is too small for a double
// rather than too large: its first significant digit stands after the decimal point, at
// least as far as any exponent moves it back.
bool underflows(std::string_view s) {
    if (!s.empty() && s.front() == '-') s.remove_prefix(1);
    const std::size_t e = s.find_first_of("eE");
    const std::string_view mantissa = s.substr(0, e);
    const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string_view::npos) return true;  // all zeros: no magnitude at all
    // Decimal exponent of the first significant digit: 0 for "1", -1 for "0.1".
    long long magnitude = first < point ? static_cast<long long>(point - first) - 1
                                        : -static_cast<long long>(first - point);
    if (e != std::string_view::npos) {
        std::string_view exponent = s.substr(e + 1);
        const bool negative = !exponent.empty() && exponent.front() == '-';
        if (!exponent.empty() && (exponent.front() == '-' || exponent.front() == '+')) {
            exponent.remove_prefix(1);
        }
        // Saturates: an exponent of thousands of digits is as far out as one of twenty.
        long long value = 0;
        for (const char digit : exponent) {
            value = std::min(value * 10 + (digit - '0'), 1'000'000'000'000LL);
        }
        magnitude += negative ? -value : value;
    }
    return magnitude < 0;
}

}  // namespace

std::optional<double> parse_double(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view s = number_chars(std::string_view(utf8.constData(), utf8.size()));
    if (s.empty()) return std::nullopt;
    double value = 0;
    const auto [end, ec] =
        std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (end != s.data() + s.size()) return std::nullopt;
    if (ec == std::errc::result_out_of_range) {
        // Too small for a double is zero of its sign, as double arithmetic rounds it; too
        // large is no number.
        if (!underflows(s)) return std::nullopt;
        return s.front() == '-' ? -0.0 : 0.0;
    }
    if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::optional<std::int64_t> parse_whole(QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    const std::string_view s = number_chars(std::string_view(utf8.constData(), utf8.size()));
    if (s.empty()) return std::nullopt;
    std::int64_t whole = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), whole);
    if (end == s.data() + s.size()) {
        // All digits: a whole number, or one beyond 64 bits at either end, which is no
        // number (read as a double it would round onto the smallest 64-bit number).
        if (ec == std::errc()) return whole;
        if (ec == std::errc::result_out_of_range) return std::nullopt;
    }

    const std::optional<double> value = parse_double(text);
    if (!value) return std::nullopt;
    if (s.find_first_of("eEnN") == std::string_view::npos) {
        // A plain decimal: its whole part, cut from the text, is exact at both 64-bit ends.
        std::string_view whole_part = s.substr(0, s.find('.'));
        const bool negative = !whole_part.empty() && whole_part.front() == '-';
        if (negative) whole_part.remove_prefix(1);
        if (whole_part.empty()) return 0;
        std::string digits(negative ? "-" : "");
        digits.append(whole_part);
        const auto [cut_end, cut_ec] =
            std::from_chars(digits.data(), digits.data() + digits.size(), whole);
        if (cut_ec != std::errc() || cut_end != digits.data() + digits.size()) return std::nullopt;
        return whole;
    }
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
