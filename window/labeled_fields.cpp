#include "window/labeled_fields.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QVBoxLayout>
#include <QtMath>
#include <algorithm>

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
        // What QComboBox does on a change of style and font, held back until now (see
        // changeEvent): the pop-up takes the list's font and the style's item delegate.
        for (const QEvent::Type change : {QEvent::StyleChange, QEvent::FontChange}) {
            QEvent event(change);
            QComboBox::changeEvent(&event);
        }
    }
    QComboBox::showPopup();
}

QSize DarkCombo::sizeHint() const {
    if (!size_hint_.isValid()) {
        // What QComboBox gives a list sized to a minimum contents length of none with room
        // for an icon: a line of the font (at least 14 pixels) or an icon, whichever is
        // taller, two pixels more, and what the style adds round it. Its width is left as
        // QComboBox leaves it, that of an invalid size (-1).
        const int line = std::max(qCeil(QFontMetricsF(fontMetrics()).height()), 14) + 2;
        const QSize contents(QSize().width(), std::max(line, iconSize().height() + 2));
        QStyleOptionComboBox option;
        initStyleOption(&option);
        size_hint_ = style()->sizeFromContents(QStyle::CT_ComboBox, &option, contents, this);
    }
    return size_hint_;
}

void DarkCombo::changeEvent(QEvent* event) {
    const bool style_or_font =
        event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange;
    if (style_or_font) size_hint_ = QSize();
    // QComboBox answers a change of style or font by making its pop-up, to update it. Until
    // the list is first opened there is none to update: showPopup brings it up to date.
    if (style_or_font && !list_made_) {
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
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
