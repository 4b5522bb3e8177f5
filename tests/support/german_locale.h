// tests/support/german_locale.h: a test fixture that makes a German UTF-8
// locale (decimal comma) in a private folder (glibc reads LOCPATH) and
// switches the whole C library to it for the test's lifetime; the test is
// skipped when localedef cannot make it.
#pragma once

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace test_support {

class german_locale_test : public testing::Test {
protected:
    void SetUp() override
    {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (m_folder / "de_DE.UTF-8") + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            GTEST_SKIP() << "localedef could not make de_DE.UTF-8";
        setenv("LOCPATH", m_folder.path().c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
            GTEST_SKIP() << "the C library refused the generated de_DE.UTF-8 locale";
        ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    }

    void TearDown() override
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
    }

private:
    temp_folder m_folder;
};

}  // namespace test_support
