// shell/wait_registry.h: the events that the user-interface thread serves.
// Each entry pairs an event with its reaction. Every event has a socket
// notifier on the running Qt event loop (main or nested modal), so any
// loop of the thread serves the registry. When one fires, the entries are
// served in table order: the first set event (cleared by taking it) has its
// reaction run, then the table is scanned again from the top, until no
// event is set. An automatic event that is set again while its reaction
// runs thus gives exactly one more run. User-interface thread only; other
// threads only set the events.
#pragma once

#include "foundation/no_copy.h"
#include "platform/event.h"

#include <functional>
#include <memory>
#include <vector>

class QSocketNotifier;

namespace te {

class wait_registry final : public no_copy {
public:
    using reaction = std::function<void()>;

    wait_registry();
    ~wait_registry() override;

    // Replaces the whole table with `entries`, in order. Each event must be
    // automatic (else std::invalid_argument) and outlive its time in the
    // table. A reaction may call assign or run a nested loop (which serves
    // the table from its top again). An empty reaction throws
    // std::bad_function_call when its event is served.
    void assign(std::vector<std::pair<platform::event*, reaction>> entries);

    // Serves every set entry in table order, as described above, without
    // waiting. An exception from a reaction leaves serve (later entries are
    // served on the next call).
    void serve();

    // The number of entries.
    std::size_t size() const { return m_entries.size(); }

private:
    struct entry {
        platform::event* event;
        std::shared_ptr<reaction> react;
        std::unique_ptr<QSocketNotifier> notifier;
    };
    std::vector<entry> m_entries;
    std::vector<std::unique_ptr<QSocketNotifier>> m_retired;
    int m_depth = 0;
};

}  // namespace te
