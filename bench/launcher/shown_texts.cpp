/*
 * Collects every descendant widget of a window that shows a non-empty text and is painted, as one
 * JSON object each: text, widget class, font, colours and rectangle in window coordinates.
 * shown_text supplies the text, and is_field picks which palette roles give the colours.
 */
#include "bench/launcher/shown_texts.h"

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QWidget>

namespace {

QString shown_text(const QWidget* widget) {
    // A combo box's shown entry comes from currentText(). Widgets without a "text" property give
    // an empty string, which the caller skips.
    if (const auto* combo = qobject_cast<const QComboBox*>(widget)) return combo->currentText();
    return widget->property("text").toString();
}

// Entry fields and lists draw their text with the palette's Text on Base; everything else with
// WindowText on Window.
bool is_field(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) != nullptr ||
           qobject_cast<const QComboBox*>(widget) != nullptr;
}

}  // namespace

QJsonArray shown_texts(const QWidget* window) {
    QJsonArray texts;
    for (const QWidget* widget : window->findChildren<QWidget*>()) {
        const QString text = shown_text(widget);
        // A widget that is visible but wholly clipped has an empty visible region and is left out.
        if (text.isEmpty() || !widget->isVisible() || widget->visibleRegion().isEmpty()) continue;
        const QFont font = widget->font();
        const bool field = is_field(widget);
        const QPalette& palette = widget->palette();
        // The origin is mapped to window coordinates: a label at (5, 3) inside a panel at (100,
        // 40) gives x 105, y 43.
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        // "family" falls back to family() when families() is empty, and bold takes precedence over
        // underline in "style".
        texts.append(QJsonObject{
            {"text", text},
            {"class", QString::fromLatin1(widget->metaObject()->className())},
            {"family", font.families().value(0, font.family())},
            {"points", font.pointSize()},
            {"style", font.bold()        ? "bold"
                      : font.underline() ? "underline"
                                         : "normal"},
            {"font", font.toString()},
            {"families", QJsonArray::fromStringList(font.families())},
            {"colour", palette.color(field ? QPalette::Text : QPalette::WindowText).name()},
            {"background", palette.color(field ? QPalette::Base : QPalette::Window).name()},
            {"x", place.x()},
            {"y", place.y()},
            {"width", place.width()},
            {"height", place.height()},
        });
    }
    return texts;
}
