// The window's header (product name, subtitle, About label, language labels), the separator
// line and the two-column body that holds the input and results panels.

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "engine/palette.h"
#include "texts/text_set.h"
#include "texts/window_texts.h"
#include "window/click_label.h"
#include "window/kivo_analyzer.h"
#include "window/widget_kit.h"

using engine::C;

namespace {

// Horizontal gap between neighbouring header labels.
constexpr int kLabelGap = 10;

ClickLabel* make_click_label(QWidget* parent, const QString& text, std::string_view colour) {
    auto* label = new ClickLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(ui_font("Segoe UI", 9));
    set_background(label, C.bg);
    set_foreground(label, colour);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

// A column that puts `widget` 2 pixels below the top of the header row.
QVBoxLayout* top_anchored(QWidget* widget) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 2, 0, 0);
    column->setSpacing(0);
    column->addWidget(widget);
    column->addStretch(1);
    return column;
}

// The product name above the subtitle, centred in the title block.
void fill_titles(QWidget* hdr_titles, const WindowTexts& t) {
    auto* titles = static_cast<QVBoxLayout*>(hdr_titles->layout());
    auto* title = make_static_label(hdr_titles, QStringLiteral("Qor Lumet"), C.text, C.bg,
                                    ui_font("Georgia", 20, FontStyle::bold));
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title, 0, Qt::AlignHCenter);
    titles->addSpacing(4);
    titles->addWidget(make_static_label(hdr_titles, QString::fromUtf8(t.subtitle), C.text_dim, C.bg,
                                        ui_font("Segoe UI", 10)),
                      0, Qt::AlignHCenter);
}

// The one-pixel line between the header and the body, 14 pixels from each.
void add_separator(QWidget* root, QVBoxLayout* outer) {
    outer->addSpacing(14);
    auto* line = new QWidget(root);
    line->setObjectName(QStringLiteral("separator"));
    set_background(line, C.border);
    line->setFixedHeight(1);
    outer->addWidget(line);
    outer->addSpacing(14);
}

}  // namespace

void KivoAnalyzer::_build_ui() {
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(30, 20, 30, 20);
    outer->setSpacing(0);
    _build_header(outer);
    add_separator(root, outer);

    // The body: two columns whose widths keep the ratio 45 : 55 whatever their content.
    auto* main = new QWidget(root);
    main->setObjectName(QStringLiteral("main"));
    set_background(main, C.bg);
    auto* grid = tight_layout<QGridLayout>(main);
    grid->setColumnStretch(0, 45);
    grid->setColumnStretch(1, 55);
    grid->setRowStretch(0, 1);
    outer->addWidget(main, 1);

    _build_left(main);
    _build_right(main);
}

void KivoAnalyzer::_build_header(QVBoxLayout* outer) {
    auto* hdr = make_box(root, C.bg);
    outer->addWidget(hdr);
    auto* hdr_row = new QWidget(hdr);
    set_background(hdr_row, C.bg);
    hdr->layout()->addWidget(hdr_row);
    auto* row = tight_layout<QHBoxLayout>(hdr_row);

    // Widgets are made in the order hdr_titles, lang_frame with its three labels, about_btn,
    // title, subtitle. Left to right the row shows the title block, which takes all the width
    // left of the About label and sits centred in it, 15 pixels, the About label and, a gap
    // further, the language labels.
    auto* hdr_titles = make_box(hdr_row, C.bg);
    hdr_titles->setObjectName(QStringLiteral("hdr_titles"));
    QWidget* lang_frame = _build_language_labels(hdr_row);
    auto* about_btn =
        make_click_label(hdr_row, QString::fromUtf8(texts_.window.about_label), C.text_dim);
    about_btn->setObjectName(QStringLiteral("about_btn"));

    row->addWidget(hdr_titles, 1, Qt::AlignCenter);
    row->addSpacing(15);
    row->addLayout(top_anchored(about_btn));
    // Labels that sit side by side keep a gap between them, as the bar between the language
    // labels does; without it "About" runs into the flag.
    row->addSpacing(kLabelGap);
    row->addLayout(top_anchored(lang_frame));

    about_btn->on_click = [this] { _show_about(); };
    about_btn->on_enter = [about_btn] { set_foreground(about_btn, C.accent); };
    about_btn->on_leave = [about_btn] { set_foreground(about_btn, C.text_dim); };
    fill_titles(hdr_titles, texts_.window);
}

QWidget* KivoAnalyzer::_build_language_labels(QWidget* hdr_row) {
    auto* lang_frame = new QWidget(hdr_row);
    lang_frame->setObjectName(QStringLiteral("lang_frame"));
    set_background(lang_frame, C.bg);
    auto* langs = tight_layout<QHBoxLayout>(lang_frame);

    auto lang_colour = [lang = current_lang](const char* code) {
        return lang == QLatin1String(code) ? C.accent : C.text_dim;
    };
    auto* ru_btn = make_click_label(lang_frame, QStringLiteral("🇷🇺 Русский"), lang_colour("ru"));
    ru_btn->setObjectName(QStringLiteral("ru_btn"));
    auto* sep = make_static_label(lang_frame, QStringLiteral("|"), C.text_mute, C.bg,
                                  ui_font("Segoe UI", 9));
    auto* en_btn = make_click_label(lang_frame, QStringLiteral("🇬🇧 English"), lang_colour("en"));
    en_btn->setObjectName(QStringLiteral("en_btn"));
    langs->addWidget(ru_btn);
    langs->addSpacing(kLabelGap);
    langs->addWidget(sep);
    langs->addSpacing(kLabelGap);
    langs->addWidget(en_btn);

    // A click calls the launcher only after this handler's own work is done; the launcher
    // replaces the window once the handler has returned.
    ru_btn->on_click = [this] {
        if (switch_lang) _switch_to(QStringLiteral("ru"));
    };
    ru_btn->on_enter = [ru_btn] { set_foreground(ru_btn, C.accent); };
    ru_btn->on_leave = [ru_btn, lang_colour] { set_foreground(ru_btn, lang_colour("ru")); };
    en_btn->on_click = [this] {
        if (switch_lang) _switch_to(QStringLiteral("en"));
    };
    en_btn->on_enter = [en_btn] { set_foreground(en_btn, C.accent); };
    en_btn->on_leave = [en_btn, lang_colour] { set_foreground(en_btn, lang_colour("en")); };
    return lang_frame;
}
