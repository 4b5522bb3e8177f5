// foundation/clock.h: the wall clock as an object that work is handed, so
// that what stamps or times itself (the refresh of shown items) tests on a
// clock that the test moves by hand. Any thread.
#pragma once

#include "foundation/date.h"

namespace te {

class clock_i {
public:
    virtual ~clock_i() = default;

    // The current time (UTC).
    virtual date_t now() const = 0;
};

// The system's clock (date_t::now).
const clock_i& system_clock();

}  // namespace te
