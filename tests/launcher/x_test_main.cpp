// GoogleTest entry for the tests that run the real program: each test process gets a private
// Xvfb server (none for listing tests).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>

#include "x_display.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
    if (!xtest::start_private_display()) {
        std::fprintf(stderr, "could not start Xvfb\n");
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    xtest::stop_private_display();
    return result;
}
