#include "window/labeled_fields.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>

#include "engine/palette.h"
#include "window/dark_entry.h"
#include "window/hover_tip.h"
#include "window/observable_var.h"
#include "window/theme.h"
#include "window/widget_kit.h"

using engine::C;

namespace {

QVBoxLayout* column_layout(QWidget* widget) {
    auto* layout = tight_layout<QVBoxLayout>(widget);
    return layout;
}

}  // namespace

LabeledEntry::LabeledEntry(QWidget* parent, const QString& label, ObservableVar* var,
                           const QString& hint)
    : QFrame(parent) {
    set_background(this, C.panel);
    auto* layout = column_layout(this);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("top"));
    set_background(top, C.panel);
    auto* row = tight_layout<QHBoxLayout>(top);
    row->addWidget(
        make_static_label(top, label, C.text, C.panel, ui_font("Segoe UI", 9, FontStyle::bold)));
    if (!hint.isEmpty()) {
        auto* tip_lbl = make_static_label(top, QStringLiteral(" \u24d8"), C.text_mute, C.panel,
                                          ui_font("Segoe UI", 9));
        tip_lbl->setObjectName(QStringLiteral("tip_lbl"));
        tip_lbl->setCursor(Qt::WhatsThisCursor);
        row->addWidget(tip_lbl);
        _add_tooltip(tip_lbl, hint);
    }
    row->addStretch(1);
    layout->addWidget(top);
    layout->addSpacing(4);

    auto* entry = new DarkEntry(this);
    entry->setObjectName(QStringLiteral("entry"));
    entry->setFont(ui_font("Segoe UI", 10));
    bind_line_edit(entry, var);
    layout->addWidget(entry);
}

void LabeledEntry::_add_tooltip(QWidget* widget, const QString& text) {
    new HoverTip(widget, text);
}

LabeledCombo::LabeledCombo(QWidget* parent, const QString& label, ObservableVar* var,
                           const QStringList& values)
    : QFrame(parent) {
    set_background(this, C.panel);
    auto* layout = column_layout(this);
    layout->addWidget(
        make_static_label(this, label, C.text, C.panel, ui_font("Segoe UI", 9, FontStyle::bold)));
    layout->addSpacing(4);

    auto* cb = new DarkCombo(this);
    cb->setObjectName(QStringLiteral("cb"));
    cb->addItems(values);
    bind_combo(cb, var);
    layout->addWidget(cb);

    // Picking the first entry writes it, whatever the variable held.
    var->set(values.value(0));
}

DarkCombo::DarkCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    // The form gives the list its width, so its size is not worked out from every entry's
    // text; only its height counts, which the font and the style give.
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const QFont font = ui_font("Segoe UI", 10);
    setFont(font);
    // The theme that the window applied to its top-level widget before building the form;
    // set before the list view, which reads the style when it is attached.
    setStyleSheet(parent->window()->property(kDarkComboStyle).toString());
}

void DarkCombo::showPopup() {
    // The list is made when it is first opened (it is not seen before): a plain list view
    // takes the style sheet's colours for its rows; a long list scrolls.
    if (!list_made_) {
        // The pop-up's part of the theme, parsed only now that there is a pop-up to style.
        setStyleSheet(styleSheet() + window()->property(kDarkComboPopupStyle).toString());
        auto* list = new QListView(this);
        list->setFont(font());
        setView(list);
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        list_made_ = true;
    }
    QComboBox::showPopup();
}

void DarkCombo::paintEvent(QPaintEvent* event) {
    QComboBox::paintEvent(event);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect arrow =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, this);
    const QPointF centre = QRectF(arrow).center();
    QPainterPath triangle;
    triangle.moveTo(centre.x() - 4, centre.y() - 2);
    triangle.lineTo(centre.x() + 4, centre.y() - 2);
    triangle.lineTo(centre.x(), centre.y() + 3);
    triangle.closeSubpath();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(triangle, qcolor(C.accent));
}
