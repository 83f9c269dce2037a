// Without Qt's .ico image reader, the application icon is read from the PNG images inside the
// icon file, set on the window and made the application's default, so that windows opened
// later carry it too.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImageReader>
#include <QTemporaryDir>
#include <QWidget>

#include "icon_test_support.h"
#include "window/app_icon.h"

namespace {

TEST(AppIconWithoutIcoReader, WindowAndLaterWindowsGetTheIconFromItsPngImages) {
    // Image readers are looked up on first use; with an empty plugin path there is no .ico one.
    QTemporaryDir no_plugins;
    QCoreApplication::setLibraryPaths({no_plugins.path()});
    ASSERT_FALSE(QImageReader::supportedImageFormats().contains("ico"));
    ASSERT_TRUE(QApplication::windowIcon().isNull());

    ScopedTempFolder temp;
    QWidget window;
    apply_app_icon(&window);
    const QList<QSize> sizes = window.windowIcon().availableSizes();
    for (int s : {16, 24, 32, 48, 64, 128, 256}) {
        EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
    }

    QWidget later;
    EXPECT_FALSE(later.windowIcon().availableSizes().isEmpty());
    EXPECT_EQ(later.windowIcon().cacheKey(), QApplication::windowIcon().cacheKey());
}

}  // namespace
