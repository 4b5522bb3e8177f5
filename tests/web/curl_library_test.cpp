// Tests of web/curl_library.h: libcurl opened and initialised on first use,
// its functions the library's own.
#include "web/curl_library.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(CurlLibrary, LoadsAndInitialisesLibcurlAndCallsItsOwnFunctions)
{
    ASSERT_TRUE(te::curl::load()) << te::curl::load_error();
    EXPECT_EQ(te::curl::load_error(), "");
    EXPECT_EQ(std::string(te::curl::curl_easy_strerror(CURLE_OK)), "No error");
    CURL* handle = te::curl::curl_easy_init();
    ASSERT_NE(handle, nullptr) << "initialised: a handle can be made";
    te::curl::curl_easy_cleanup(handle);
}

}  // namespace
