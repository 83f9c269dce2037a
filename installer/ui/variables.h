// Window variables: a value that widgets write through and that notifies its listeners on
// every write, also of an unchanged value (Qt's own change signals stay silent then). The
// installer's option boxes, folder entry, accept box and progress bar are bound to them.
#pragma once

#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QString>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace varnel {

template <class T>
class Variable {
  public:
    explicit Variable(T initial = T{}) : value_(std::move(initial)) {}
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    const T& get() const { return value_; }

    // Stores the value and tells every listener, in the order they were added.
    void set(T value) {
        value_ = std::move(value);
        for (const auto& listener : std::vector(listeners_)) listener();
    }

    void on_write(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

  private:
    T value_;
    std::vector<std::function<void()>> listeners_;
};

using BoolVar = Variable<bool>;
using TextVar = Variable<QString>;
using IntVar = Variable<int>;

// Two-way bindings: the widget shows the variable's value and writes it when the user
// changes the widget. The widget must outlive the variable's writes (both belong to the
// window's root).
inline void bind(QCheckBox* box, BoolVar& var) {
    box->setChecked(var.get());
    QObject::connect(box, &QCheckBox::clicked, box, [&var](bool checked) { var.set(checked); });
    var.on_write([box = QPointer(box), &var] {
        if (box && box->isChecked() != var.get()) box->setChecked(var.get());
    });
}

inline void bind(QLineEdit* entry, TextVar& var) {
    entry->setText(var.get());
    QObject::connect(entry, &QLineEdit::textEdited, entry,
                     [&var](const QString& text) { var.set(text); });
    var.on_write([entry = QPointer(entry), &var] {
        if (entry && entry->text() != var.get()) entry->setText(var.get());
    });
}

// The variable keeps any number; the bar shows it within its range (a bar cannot be fuller
// than full, and QProgressBar ignores values outside its range instead of pinning them).
inline void bind(QProgressBar* bar, IntVar& var) {
    auto show = [bar = QPointer(bar), &var] {
        if (bar) bar->setValue(std::clamp(var.get(), bar->minimum(), bar->maximum()));
    };
    show();
    var.on_write(show);
}

}  // namespace varnel
