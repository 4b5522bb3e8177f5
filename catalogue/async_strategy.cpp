/*
 * Reads the flags and hands them to `done` before returning, all on the calling thread.
 */
#include "catalogue/async_strategy.h"

#include "catalogue/database.h"

namespace te {

void direct_async_strategy::load_item_flags(std::function<void(item_flag_map)> done)
{
    item_flag_map flags;
    m_db.load_item_flags(flags);
    done(std::move(flags));
}

}  // namespace te
