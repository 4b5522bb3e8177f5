// foundation/status.h: how a long operation reports what it does.
// A worker calls these interfaces from its own thread; an implementation
// (the command's result collector) forwards what is visible to the user
// interface. `null_status` and `null_progess` report nothing and never cancel,
// for callers that have no one to tell. The odd spelling "progess" is the
// interface's established name.
#pragma once

#include "foundation/no_copy.h"

#include <string_view>

namespace te {

// Progress of the current piece of work.
class progess_i : public no_copy {
public:
    // `position` of `total` steps are done; a total of 0 means unknown.
    virtual void progress(int position, int total) = 0;
};

// Progress, messages, completion and cancelling of one long operation.
class status_i : public progess_i {
public:
    // A new line of text describing what the operation does now.
    virtual void message(std::string_view text) = 0;
    // The operation has finished; `text` is its closing message (may be empty).
    virtual void complete_with_message(std::string_view text) = 0;
    // True when the worker should stop at its next check.
    virtual bool is_cancelled() = 0;
};

// The outcome of one item of a run over several items.
enum class item_outcome : int {
    processed = 0,
    failed = 1,
    ignored_existing = 2,  // the target already exists
    read_only = 3,
};

// Per-item results of a run over several items.
class results_i : public progess_i {
public:
    // The next item, named `text`, has started.
    virtual void start_item(std::string_view text) = 0;
    // One item's outcome.
    virtual void record(std::string_view text, item_outcome outcome) = 0;
    // `record` with processed when `ok`, failed otherwise.
    virtual void record_success(std::string_view text, bool ok) = 0;
    // Item `text` failed with `reason`, the failing call's error text. A
    // collector that shows a summary keeps the first reason as the run's
    // message, which also ends the run; this one records a plain failure.
    virtual void record_failure(std::string_view text, std::string_view reason)
    {
        (void)reason;
        record(text, item_outcome::failed);
    }
    // True once any item was recorded as failed.
    virtual bool has_failures() = 0;
    // The run has finished; `text` is its closing message (may be empty).
    virtual void complete_with_message(std::string_view text) = 0;
    // The run has finished with the standard summary.
    virtual void complete() = 0;
    // Item `number` of `count`, named `text`, is `position` of `total` done.
    virtual void item_progress(std::string_view text, int number, int count, int position,
                               int total) = 0;
};

// Reports nothing and never cancels.
class null_progess final : public progess_i {
public:
    void progress(int, int) override {}
};

// Reports nothing and never cancels.
class null_status final : public status_i {
public:
    void progress(int, int) override {}
    void message(std::string_view) override {}
    void complete_with_message(std::string_view) override {}
    bool is_cancelled() override { return false; }
};

}  // namespace te
