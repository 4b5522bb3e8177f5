// tests/support/silent_results.h: a results sink that keeps nothing, for a
// run whose outcome a test or bench reads elsewhere (the server's record,
// the call's return value).
#pragma once

#include "foundation/status.h"

#include <string_view>

namespace test_support {

class silent_results final : public te::results_i {
public:
    void progress(int, int) override {}
    void start_item(std::string_view) override {}
    void record(std::string_view, te::item_outcome) override {}
    void record_success(std::string_view, bool) override {}
    bool has_failures() override { return false; }
    void complete_with_message(std::string_view) override {}
    void complete() override {}
    void item_progress(std::string_view, int, int, int, int) override {}
};

}  // namespace test_support
