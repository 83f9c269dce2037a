#pragma once

// The two kinds of field of the input form: a caption above a single-line entry (with an
// optional hint marker) and a caption above a read-only drop-down list. Each edits one
// variable of the main window. Children are found by their object names: "top", "tip_lbl"
// and "entry" in LabeledEntry, "cb" in LabeledCombo.

#include <QComboBox>
#include <QFrame>
#include <QString>
#include <QStringList>

class ObservableVar;

class LabeledEntry : public QFrame {
    Q_OBJECT

  public:
    LabeledEntry(QWidget* parent, const QString& label, ObservableVar* var,
                 const QString& hint = {});

    // Gives `widget` a hover tip showing `text`.
    void _add_tooltip(QWidget* widget, const QString& text);
};

class LabeledCombo : public QFrame {
    Q_OBJECT

  public:
    // Selects the first of `values` (at least one), writing it into `var` also when `var`
    // already holds it.
    LabeledCombo(QWidget* parent, const QString& label, ObservableVar* var,
                 const QStringList& values);
};

// The read-only drop-down list of the form: styled by the window's theme, with its arrow
// drawn in the accent colour.
class DarkCombo : public QComboBox {
    Q_OBJECT

  public:
    explicit DarkCombo(QWidget* parent);

    void showPopup() override;
    // The form gives the list its width, so only its height counts, which the font and the
    // style give: no entry's text is measured (QComboBox's own hint measures every entry).
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    bool list_made_ = false;
    mutable QSize size_hint_;
};
