// shell/settings_writes.h: the failures of a run of settings writes, told in
// the log. A settings write fails only when the settings file cannot be
// written; the program goes on with the values it holds, and the log tells
// the first value that could not be kept and how many failed, once for the
// run of writes rather than once a value. User-interface thread.
#pragma once

#include "platform/result.h"

#include <string>

namespace te {

class settings_writes {
public:
    // Notes the write of `name` in `sub_key` (null: the top level) that
    // gave `r`.
    void note(platform::io_result r, const char* sub_key, const char* name);
    // Whether every write noted succeeded.
    bool all_written() const { return m_failures == 0; }
    // Success when every write noted succeeded; else the first failure's
    // errno value, with the line tell() logs as its text.
    [[nodiscard]] platform::result<void> outcome() const;
    // Tells the log of the failures noted, in one line; nothing when there
    // were none.
    void tell() const;

private:
    std::string m_first;  // "group/name: cause" of the first failure
    int m_first_error = 0;  // its errno value
    int m_failures = 0;
};

}  // namespace te
