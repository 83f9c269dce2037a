// The installer window's widgets, top to bottom: header bar; folder box; options box;
// agreement box (text with scrollbar, accept box below); progress bar; spinner with status
// text; and, right-aligned, Install then Cancel.
#include <QCheckBox>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "installer/ui/installer_window.h"

namespace varnel {
namespace {

// Text colour of the disabled Install button: 4.97:1 against its blue.
constexpr const char* kInstallingTextColour = "#0a2540";

QFont font(const char* family, int points, bool bold = false) {
    QFont f(QString::fromLatin1(family), points);
    f.setBold(bold);
    return f;
}

// A width of `chars` average characters of the widget's font, as character-sized buttons
// are measured, plus the button's own padding.
void set_char_width(QPushButton* button, int chars) {
    const QFontMetrics metrics(button->font());
    button->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('0')) * chars + 12);
}

// A captioned frame whose caption sits in its top border line, interrupting it, as a captioned
// frame is drawn on the system the installer comes from; some styles put it above the frame
// instead. The line runs through the middle of the caption's height.
QGroupBox* captioned_frame(const QString& caption, QWidget* parent) {
    auto* box = new QGroupBox(caption, parent);
    const int half_caption = QFontMetrics(box->font()).height() / 2;
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 2px groove palette(mid); margin-top: "
                                      "%1px; padding-top: %1px; }"
                                      "QGroupBox::title { subcontrol-origin: margin; "
                                      "subcontrol-position: top left; left: 8px; padding: 0 2px; }")
                           .arg(half_caption));
    return box;
}

QVBoxLayout* padded_column(QWidget* owner, int padding) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(padding, padding, padding, padding);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

void InstallerWindow::_create_widgets() {
    auto* outer = new QVBoxLayout(root);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _create_header(outer);

    auto* main_frame = new QWidget(root);
    auto* main_layout = new QVBoxLayout(main_frame);
    main_layout->setContentsMargins(15, 10, 15, 10);
    main_layout->setSpacing(0);
    outer->addWidget(main_frame, 1);
    _create_folder_box(main_frame, main_layout);
    _create_options_box(main_frame, main_layout);
    _create_agreement_box(main_frame, main_layout);

    auto* bottom_frame = new QWidget(main_frame);
    auto* bottom_layout = new QVBoxLayout(bottom_frame);
    bottom_layout->setContentsMargins(0, 0, 0, 0);
    bottom_layout->setSpacing(0);
    _create_progress_rows(bottom_frame, bottom_layout);
    _create_buttons(bottom_frame, bottom_layout);
    main_layout->addWidget(bottom_frame);
}

// Header bar: fixed 70 pixels, whatever its content asks for, with the window's title.
void InstallerWindow::_create_header(QVBoxLayout* outer) {
    auto* header = new QFrame(root);
    header->setFixedHeight(70);
    header->setAutoFillBackground(true);
    header->setStyleSheet(QStringLiteral("background: #2c3e50;"));
    auto* header_layout = new QVBoxLayout(header);
    header_layout->setContentsMargins(0, 18, 0, 0);
    auto* title = new QLabel(root->windowTitle(), header);
    title->setFont(font("Segoe UI", 16, true));
    title->setStyleSheet(QStringLiteral("color: white; background: #2c3e50;"));
    header_layout->addWidget(title, 0, Qt::AlignHCenter | Qt::AlignTop);
    header_layout->addStretch(1);
    outer->addWidget(header);
}

// The installation folder's entry and its Browse button.
void InstallerWindow::_create_folder_box(QWidget* main_frame, QVBoxLayout* main_layout) {
    auto* path_frame = captioned_frame(QStringLiteral("Installation folder"), main_frame);
    auto* path_layout = new QHBoxLayout(path_frame);
    path_layout->setContentsMargins(8, 8, 8, 8);
    path_layout->setSpacing(8);
    auto* entry = new QLineEdit(path_frame);
    entry->setFont(font("Consolas", 9));
    bind(entry, install_path);
    path_layout->addWidget(entry, 1);
    auto* browse = new QPushButton(QStringLiteral("Browse..."), path_frame);
    browse->setFont(font("Segoe UI", 8));
    set_char_width(browse, 9);
    QObject::connect(browse, &QPushButton::clicked, root, [this] { browse_folder(); });
    path_layout->addWidget(browse);
    main_layout->addWidget(path_frame);
    main_layout->addSpacing(8);
}

// The three options, stacked at the left.
void InstallerWindow::_create_options_box(QWidget* main_frame, QVBoxLayout* main_layout) {
    auto* options_frame = captioned_frame(QStringLiteral("Options"), main_frame);
    auto* options_layout = padded_column(options_frame, 8);
    const struct {
        const char* text;
        BoolVar* var;
    } options[] = {
        {"Create a desktop shortcut", &create_desktop_shortcut},
        {"Add a shortcut to the Start menu", &create_start_menu_shortcut},
        {"Launch the program after installation", &launch_after_install},
    };
    for (const auto& option : options) {
        auto* box = new QCheckBox(QString::fromLatin1(option.text), options_frame);
        box->setFont(font("Segoe UI", 9));
        bind(box, *option.var);
        options_layout->addWidget(box, 0, Qt::AlignLeft);
    }
    main_layout->addWidget(options_frame);
    main_layout->addSpacing(8);
}

// The agreement: read-only text with its scrollbar, the accept box below.
void InstallerWindow::_create_agreement_box(QWidget* main_frame, QVBoxLayout* main_layout) {
    auto* license_frame = captioned_frame(QStringLiteral("License Agreement"), main_frame);
    auto* license_layout = padded_column(license_frame, 8);
    license_text_widget = new QPlainTextEdit(license_frame);
    license_text_widget->setFont(font("Consolas", 8));
    license_text_widget->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    license_text_widget->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    license_text_widget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    license_text_widget->setMinimumHeight(
        QFontMetrics(license_text_widget->font()).lineSpacing() * 6 + 8);
    license_text_widget->setPlainText(
        QString::fromUtf8(cfg.license_text.data(), cfg.license_text.size()));
    license_text_widget->setReadOnly(true);
    license_text_widget->moveCursor(QTextCursor::Start);
    license_text_widget->verticalScrollBar()->setValue(0);
    license_layout->addWidget(license_text_widget, 1);
    license_layout->addSpacing(6);
    license_checkbutton =
        new QCheckBox(QStringLiteral("I accept the terms of the license agreement"), license_frame);
    license_checkbutton->setFont(font("Segoe UI", 10, true));
    bind(license_checkbutton, license_accepted);
    license_layout->addWidget(license_checkbutton, 0, Qt::AlignLeft);
    _license_default_fg = license_checkbutton->palette().color(QPalette::WindowText);
    main_layout->addWidget(license_frame, 1);
    main_layout->addSpacing(8 + 8);  // below the agreement box, then above the bottom rows
}

// The progress bar, then the spinner with the status text.
void InstallerWindow::_create_progress_rows(QWidget* bottom_frame, QVBoxLayout* bottom_layout) {
    progress_var.set(0);
    progress_bar = new QProgressBar(bottom_frame);
    progress_bar->setRange(0, 100);
    progress_bar->setTextVisible(false);
    bind(progress_bar, progress_var);
    bottom_layout->addWidget(progress_bar);
    bottom_layout->addSpacing(4);

    auto* status_row = new QWidget(bottom_frame);
    auto* status_layout = new QHBoxLayout(status_row);
    status_layout->setContentsMargins(0, 0, 0, 0);
    status_layout->setSpacing(10);
    spinner_canvas = new ArcCanvas(
        {QRectF(4, 4, 36, 36), QColor("#dddddd"), QColor("#2196F3"), QColor()}, 44, status_row);
    status_layout->addWidget(spinner_canvas);
    _spinner_angle = 0;
    _spinner_running = false;
    status_label = new QLabel(QStringLiteral("Click \"Install\" to begin"), status_row);
    status_label->setFont(font("Segoe UI", 9));
    status_label->setStyleSheet(QStringLiteral("color: #666;"));
    status_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    status_label->setWordWrap(true);
    status_layout->addWidget(status_label, 1);
    bottom_layout->addWidget(status_row);
    bottom_layout->addSpacing(6 + 4);
}

// Install, then Cancel, at the right edge.
void InstallerWindow::_create_buttons(QWidget* bottom_frame, QVBoxLayout* bottom_layout) {
    auto* btn_frame = new QWidget(bottom_frame);
    auto* btn_layout = new QHBoxLayout(btn_frame);
    btn_layout->setContentsMargins(0, 0, 0, 0);
    btn_layout->setSpacing(8);
    btn_layout->addStretch(1);
    install_btn = new QPushButton(QStringLiteral("\U0001F680  Install"), btn_frame);
    QFont install_font = font("Segoe UI", 10, true);
    // The rocket and the hourglass come from a colour emoji font where the text font has none.
    // (The text font is named as the system resolved it, so that a list of families does not
    // lose the substitution of a missing "Segoe UI".)
    install_font.setFamilies({QFontInfo(install_font).family(), QStringLiteral("Segoe UI Emoji"),
                              QStringLiteral("Noto Color Emoji")});
    install_btn->setFont(install_font);
    // A flat blue face with a raised edge of the same blue (sunken while pressed): without a
    // border of its own the style would draw its native gradient over the colour. Disabled
    // while an installation runs, its text turns from white to a deep blue: still plainly not
    // the ready button, and readable on the blue (the toolkit's grey reads at about 1.7:1).
    install_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: #2196F3; color: white; border: 2px outset "
                       "#2196F3; padding: 4px; }"
                       " QPushButton:pressed { border-style: inset; }"
                       " QPushButton:disabled { color: %1; }")
            .arg(QLatin1String(kInstallingTextColour)));
    set_char_width(install_btn, 14);
    QObject::connect(install_btn, &QPushButton::clicked, root, [this] { start_installation(); });
    btn_layout->addWidget(install_btn);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), btn_frame);
    cancel->setFont(font("Segoe UI", 9));
    set_char_width(cancel, 10);
    QObject::connect(cancel, &QPushButton::clicked, root, [this] { on_cancel(); });
    btn_layout->addWidget(cancel);
    bottom_layout->addWidget(btn_frame);
}

}  // namespace varnel
