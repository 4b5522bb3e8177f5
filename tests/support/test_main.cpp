// tests/support/test_main.cpp: the entry point of every test executable.
// Widget tests need a platform plugin but no display: default to Qt's
// offscreen platform unless the caller chose one.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
