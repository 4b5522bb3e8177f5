// tools/tsv-probe/printed_run.h: the results of a command's run printed
// as they come, for the probe's sub-commands that run commands without
// their dialogs: "processed NAME" or "failed NAME" per item, then
// "closing: TEXT" when the run closes with a message. Never cancels.
#pragma once

#include "foundation/status.h"

#include <cstdio>
#include <string_view>

namespace probe {

class printed_run final : public te::results_i, public te::status_i {
public:
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view text) override
    {
        if (!text.empty())
            std::printf("closing: %.*s\n", static_cast<int>(text.size()), text.data());
    }
    bool is_cancelled() override { return false; }
    void start_item(std::string_view) override {}
    void record(std::string_view text, te::item_outcome outcome) override
    {
        failed |= outcome == te::item_outcome::failed;
        std::printf("%s %.*s\n", outcome == te::item_outcome::processed ? "processed" : "failed",
                    static_cast<int>(text.size()), text.data());
    }
    void record_success(std::string_view text, bool ok) override
    {
        record(text, ok ? te::item_outcome::processed : te::item_outcome::failed);
    }
    bool has_failures() override { return failed; }
    void complete() override {}
    void item_progress(std::string_view, int, int, int, int) override {}
    bool failed = false;
};

}  // namespace probe
