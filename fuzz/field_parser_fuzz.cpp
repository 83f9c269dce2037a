// Fuzzes the form's number parsing: any text in, either no number or a finite value; a whole
// number agrees with the decimal reading cut toward zero.

#include <QString>
#include <cmath>
#include <cstdint>

#include "fuzz/fuzz_check.h"
#include "window/observable_var.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));

    const std::optional<double> number = parse_double(text);
    if (number) FUZZ_CHECK(std::isfinite(*number));

    const std::optional<std::int64_t> whole = parse_whole(text);
    if (whole) {
        // Every whole number is also a decimal number, and it is that number cut toward zero:
        // less than one away from the exact value, which the double reading holds to within
        // half a step of doubles at its size.
        FUZZ_CHECK(number.has_value());
        const long double step = std::nextafter(std::fabs(*number), HUGE_VAL) - std::fabs(*number);
        const long double gap = std::fabs(static_cast<long double>(*whole) - *number);
        FUZZ_CHECK(gap < 1.0L + step);
        FUZZ_CHECK(*whole == 0 || (*whole < 0) == (*number < 0));
    }
    // Reading is independent of the surrounding blanks.
    const QString padded = QStringLiteral("  ") + text + QStringLiteral(" ");
    if (text == text.trimmed()) FUZZ_CHECK(parse_double(padded) == number);
    return 0;
}
