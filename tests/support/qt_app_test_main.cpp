// GoogleTest entry for the Qt widget tests: one QApplication for the whole run (CTest sets the
// offscreen platform). Listing the tests (CTest's discovery) needs no display, so it makes none.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app;
    if (!GTEST_FLAG_GET(list_tests)) app = std::make_unique<QApplication>(argc, argv);
    return RUN_ALL_TESTS();
}
