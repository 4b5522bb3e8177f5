// foundation/clock.cpp: the system's clock.
#include "foundation/clock.h"

namespace te {

namespace {

class system_clock_impl final : public clock_i {
public:
    date_t now() const override { return date_t::now(); }
};

}  // namespace

const clock_i& system_clock()
{
    static const system_clock_impl clock;
    return clock;
}

}  // namespace te
