#pragma once

// Values that the window's widgets display and edit in place. Every write notifies the
// listeners, also a write of the value already held: Qt's own change signals stay silent then,
// and the recalculation must run after every write. Numeric fields keep the text as typed and
// are converted only when read (parse_double, parse_whole).

#include <QObject>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;

class ObservableVar : public QObject {
  public:
    using Listener = std::function<void()>;

    explicit ObservableVar(QString initial = {}, QObject* parent = nullptr);

    const QString& get() const { return value_; }
    // Stores `value` and runs every listener in the order they were added.
    void set(const QString& value);
    void add_write_listener(Listener listener);

  private:
    QString value_;
    std::vector<Listener> listeners_;
};

// A decimal number with a point as separator (exponents allowed, surrounding blanks and one
// leading plus ignored); empty text, letters, a comma and non-finite values are no number.
// Independent of the system locale.
std::optional<double> parse_double(QStringView text);

// A whole number; a decimal number is accepted and cut toward zero ("7.9" gives 7, "-7.9"
// gives -7). A value outside the 64-bit range is no number.
std::optional<std::int64_t> parse_whole(QStringView text);

// Two-way bindings: the widget shows the variable, and every edit or pick writes it.
void bind_line_edit(QLineEdit* edit, ObservableVar* var);
void bind_combo(QComboBox* combo, ObservableVar* var);
// One-way: the label always shows the variable's current text.
void bind_label(QLabel* label, ObservableVar* var);
