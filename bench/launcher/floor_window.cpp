/*
 * Turns a JSON record of a window's first-frame texts into a window of plain labels, and also
 * writes and reads that record. write_shown_texts stores the window's background colour with
 * shown_texts' entries, and read_shown_texts hands both back. make_floor_window then places one
 * label per entry, using its recorded geometry, colour, fill and font. fonts_remade_exactly checks
 * how many recorded fonts font_of rebuilds exactly.
 */
#include "bench/launcher/floor_window.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSaveFile>
#include <QWidget>

#include "bench/launcher/shown_texts.h"
#include "window/ui_fonts.h"
#include "window/widget_kit.h"

namespace {

// Any other name, or a missing one, gives FontStyle::normal.
FontStyle style_named(const QString& name) {
    if (name == QLatin1String("bold")) return FontStyle::bold;
    if (name == QLatin1String("underline")) return FontStyle::underline;
    return FontStyle::normal;
}

QFont font_of(const QJsonObject& shown) {
    // The bytes are kept in a local so that the pointer given to ui_font stays valid during the
    // call.
    const QByteArray family = shown["family"].toString().toUtf8();
    return ui_font(family.constData(), shown["points"].toInt(),
                   style_named(shown["style"].toString()));
}

bool same_font(const QFont& font, const QJsonObject& shown) {
    // Both the font's string form and its family list must equal the recorded ones; a missing
    // "families" key compares as an empty array.
    return font.toString() == shown["font"].toString() &&
           QJsonArray::fromStringList(font.families()) == shown["families"].toArray();
}

}  // namespace

int fonts_remade_exactly(const QJsonArray& texts) {
    int exactly = 0;
    for (const QJsonValue& value : texts) {
        const QJsonObject shown = value.toObject();
        const QFont font = font_of(shown);
        // An entry counts once when either the plain font or the font that font_for_text picks for
        // its text matches.
        if (same_font(font, shown) ||
            same_font(font_for_text(font, shown["text"].toString()), shown))
            ++exactly;
    }
    return exactly;
}

QWidget* make_floor_window(const QJsonArray& texts, const QString& background) {
    // Returned unshown; the caller owns it.
    auto* window = new QWidget;
    window->setWindowTitle(QStringLiteral("Floor Window"));
    window->resize(1160, 760);
    const QByteArray window_colour = background.toLatin1();
    set_background(window, window_colour.toStdString());
    for (const QJsonValue& value : texts) {
        const QJsonObject shown = value.toObject();
        const QFont font = font_of(shown);
        const QByteArray colour = shown["colour"].toString().toLatin1();
        const QByteArray fill = shown["background"].toString().toLatin1();
        QLabel* label = make_label(window, shown["text"].toString(), colour.toStdString(),
                                   fill.toStdString(), font);
        label->setGeometry(shown["x"].toInt(), shown["y"].toInt(), shown["width"].toInt(),
                           shown["height"].toInt());
    }
    return window;
}

QJsonArray read_shown_texts(const QString& path, QString* background) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Unparsable JSON gives an empty object, so the result is empty, as it is for a missing file.
    const QJsonObject all = QJsonDocument::fromJson(file.readAll()).object();
    if (background != nullptr) *background = all["background"].toString();
    return all["texts"].toArray();
}

bool write_shown_texts(const QWidget* window, const QString& path) {
    const QJsonObject all{
        {"background", window->palette().color(QPalette::Window).name()},
        {"texts", shown_texts(window)},
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QJsonDocument(all).toJson());
    // Only commit puts the file in place, so a failed write leaves any older file unchanged.
    return file.commit();
}
