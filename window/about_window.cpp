#include "window/about_window.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <string_view>

#include "engine/palette.h"
#include "texts/about_texts.h"
#include "texts/text_set.h"
#include "window/app_icon.h"

namespace {

using engine::C;

constexpr const char* kProductName = "Qor Lumet";
constexpr const char* kIconCredit = "Icons by Pellum";

QString qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// One label's look, as a style sheet of its own so that nothing the main window's theme
// cascades onto its children changes it.
QString label_style(std::string_view foreground, const char* family, int points, bool bold,
                    bool underline) {
    return QStringLiteral(
               "QLabel { background: %1; color: %2; font-family: '%3'; font-size: %4pt; "
               "font-weight: %5; text-decoration: %6; padding: 0; margin: 0; }")
        .arg(qs(C.bg), qs(foreground), QString::fromLatin1(family))
        .arg(points)
        .arg(bold ? "bold" : "normal", underline ? "underline" : "none");
}

QLabel* add_label(QVBoxLayout* wrap, const QString& text, std::string_view foreground,
                  const char* family, int points, bool bold = false, bool underline = false) {
    auto* label = new QLabel(text);
    label->setStyleSheet(label_style(foreground, family, points, bold, underline));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setTextFormat(Qt::PlainText);
    wrap->addWidget(label, 0, Qt::AlignLeft);
    return label;
}

// A label that opens its address on a left click; whatever the browser does is not reported.
class LinkLabel : public QLabel {
  public:
    LinkLabel(const QString& text, std::function<void()> on_click)
        : QLabel(text), on_click_(std::move(on_click)) {
        setCursor(Qt::PointingHandCursor);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) on_click_();
        QLabel::mousePressEvent(event);
    }

  private:
    std::function<void()> on_click_;
};

void on_icons_link_click() { QDesktopServices::openUrl(QUrl(kIconsProviderUrl)); }
void on_maker_link_click() { QDesktopServices::openUrl(QUrl(kMakerUrl)); }

QLabel* add_link(QVBoxLayout* wrap, const char* url, std::string_view foreground,
                 void (*on_click)()) {
    auto* link = new LinkLabel(QString::fromLatin1(url), on_click);
    link->setStyleSheet(label_style(foreground, "Segoe UI", 9, false, true));
    link->setTextFormat(Qt::PlainText);
    wrap->addWidget(link, 0, Qt::AlignLeft);
    return link;
}

// Half of `value`, rounded toward minus infinity (a window larger than the main window lies
// partly left of or above it).
int floor_half(int value) { return value >= 0 ? value / 2 : -((1 - value) / 2); }

// Places `win` so that its outer frame is centred on the frame of `root` (frames included, so
// the result is the same with and without a window manager). Before the window manager has
// framed `win`, its frame is taken to be like the main window's.
void centre_frame_on(QWidget* win, QWidget* root) {
    if (root == nullptr) return;
    const QRect main = root->frameGeometry();
    QMargins frame(win->geometry().x() - win->frameGeometry().x(),
                   win->geometry().y() - win->frameGeometry().y(),
                   win->frameGeometry().right() - win->geometry().right(),
                   win->frameGeometry().bottom() - win->geometry().bottom());
    if (frame.isNull()) {
        const QRect inner = root->geometry();
        frame = QMargins(inner.x() - main.x(), inner.y() - main.y(), main.right() - inner.right(),
                         main.bottom() - inner.bottom());
    }
    const QSize outer = win->size().grownBy(frame);
    // move() places the frame's top-left corner.
    win->move(main.x() + floor_half(main.width() - outer.width()),
              main.y() + floor_half(main.height() - outer.height()));
}

// Under a window manager the About window's own frame is known only once it is shown; when it
// differs from the one assumed, the window is centred again, once.
class FrameCentring : public QObject {
  public:
    FrameCentring(QWidget* win, QWidget* root) : QObject(win), win_(win), root_(root) {
        win->installEventFilter(this);
        assumed_ = root->frameGeometry().size() - root->size() + win->size();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == win_ && (event->type() == QEvent::Move || event->type() == QEvent::Show)) {
            const QSize framed = win_->frameGeometry().size();
            if (framed != win_->size()) {  // the window manager has framed it
                win_->removeEventFilter(this);
                if (framed != assumed_ && root_) centre_frame_on(win_, root_);
                deleteLater();
            }
        }
        return false;
    }

  private:
    QWidget* win_;
    QPointer<QWidget> root_;
    QSize assumed_;
};

}  // namespace

QWidget* open_about_window(QWidget* root, const AboutTexts& texts) {
    // A dialog-type top-level owned by root: kept above it, no taskbar entry, not modal.
    auto* win = new QWidget(root, Qt::Dialog);
    win->setObjectName(QStringLiteral("about_window"));
    win->setAttribute(Qt::WA_DeleteOnClose);
    win->setWindowTitle(QString::fromUtf8(texts.window_title));
    win->setStyleSheet(QStringLiteral("QWidget#about_window { background: %1; }").arg(qs(C.bg)));
    apply_app_icon(win);

    auto* outer = new QVBoxLayout(win);
    outer->setContentsMargins(28, 22, 28, 22);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // not resizable in either direction
    auto* wrap_frame = new QFrame;
    wrap_frame->setObjectName(QStringLiteral("about_wrap"));
    wrap_frame->setStyleSheet(
        QStringLiteral("QFrame#about_wrap { background: %1; }").arg(qs(C.bg)));
    outer->addWidget(wrap_frame);
    auto* wrap = new QVBoxLayout(wrap_frame);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->setSpacing(0);

    add_label(wrap, QString::fromLatin1(kProductName), C.text, "Georgia", 15, true);
    add_label(wrap, QString::fromUtf8(texts.subtitle), C.text_dim, "Segoe UI", 10);
    wrap->addSpacing(14);
    add_label(wrap, QString::fromUtf8(texts.description), C.text, "Segoe UI", 10);
    wrap->addSpacing(16);

    auto* separator = new QFrame;
    separator->setObjectName(QStringLiteral("about_separator"));
    separator->setFixedHeight(1);
    separator->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(qs(C.border)));
    wrap->addWidget(separator);
    wrap->addSpacing(14);

    add_label(wrap, QString::fromLatin1(kIconCredit), C.text, "Segoe UI", 9);
    auto* pellum_link = add_link(wrap, kIconsProviderUrl, C.accent, on_icons_link_click);
    pellum_link->setObjectName(QStringLiteral("pellum_link"));
    wrap->addSpacing(14);
    add_label(wrap, QString::fromUtf8(texts.maker), C.text, "Segoe UI", 9);
    auto* norvane_link = add_link(wrap, kMakerUrl, C.accent2, on_maker_link_click);
    norvane_link->setObjectName(QStringLiteral("norvane_link"));

    wrap->addSpacing(20);
    auto* btn_row = new QHBoxLayout;
    btn_row->setContentsMargins(0, 0, 0, 0);
    btn_row->addStretch(1);
    auto* close_btn = new QPushButton(QString::fromUtf8(texts.close));
    close_btn->setObjectName(QStringLiteral("close_btn"));
    close_btn->setFlat(true);
    close_btn->setCursor(Qt::PointingHandCursor);
    close_btn->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; border: 0; padding: 7px 14px; "
                       "font-family: 'Segoe UI'; font-size: 9pt; font-weight: bold; }"
                       "QPushButton:hover, QPushButton:pressed { background: %3; color: #ffffff; }")
            .arg(qs(C.card), qs(C.text), qs(C.accent)));
    QObject::connect(close_btn, &QPushButton::clicked, win, &QWidget::close);
    btn_row->addWidget(close_btn);
    wrap->addLayout(btn_row);

    // Centre over the main window once the layout has settled on the window's size.
    outer->activate();
    win->adjustSize();
    centre_frame_on(win, root);
    if (root != nullptr && root->frameGeometry() != root->geometry()) new FrameCentring(win, root);
    win->show();
    return win;
}

void show_about_window(QWidget* root, const TextSet& texts) {
    open_about_window(root, texts.about);
}
