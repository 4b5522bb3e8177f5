// tests/commands/recorded_run.h: the one stand-in for a command's results
// pop-up that the tests of the commands' runs share: it keeps what a run
// reported and asks it to stop once `cancel_after` items started.
#pragma once

#include "foundation/status.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace commands_test {

class recorded_run final : public te::results_i, public te::status_i {
public:
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view text) override
    {
        ++completions;
        closing = text;
    }
    bool is_cancelled() override { return cancel_after > 0 && started >= cancel_after; }
    void start_item(std::string_view) override { ++started; }
    void record(std::string_view text, te::item_outcome outcome) override
    {
        outcomes.emplace_back(std::string(text), outcome);
        if (outcome == te::item_outcome::processed)
            processed.emplace_back(text);
        else if (outcome == te::item_outcome::failed)
            failed.emplace_back(text);
    }
    void record_success(std::string_view text, bool ok) override
    {
        record(text, ok ? te::item_outcome::processed : te::item_outcome::failed);
    }
    void record_failure(std::string_view text, std::string_view reason) override
    {
        reasons.emplace_back(reason);
        record(text, te::item_outcome::failed);
    }
    bool has_failures() override { return !failed.empty(); }
    void complete() override { ++completions; }
    void item_progress(std::string_view, int, int, int, int) override {}

    // The texts recorded with `outcome`, in order.
    std::vector<std::string> with(te::item_outcome outcome) const
    {
        std::vector<std::string> out;
        for (const auto& [text, got] : outcomes)
            if (got == outcome)
                out.push_back(text);
        return out;
    }

    int cancel_after = 0;  // items started before the run is asked to stop; 0 never
    int started = 0;
    int completions = 0;   // complete() and complete_with_message() calls
    std::string closing;   // the closing message
    std::vector<std::pair<std::string, te::item_outcome>> outcomes;
    std::vector<std::string> processed;
    std::vector<std::string> failed;
    std::vector<std::string> reasons;  // the causes given with failures, in order
};

}  // namespace commands_test
