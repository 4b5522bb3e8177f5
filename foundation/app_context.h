// foundation/app_context.h: the state that one run of the program shares
// between its threads: the closing flag, the events, the job counters, the
// crash-file list, the secret store and whether views animate; and the
// desktop services, map pages and pop-up loop that the user interface
// reaches through it, which tests replace. main builds one at start-up and hands it to the
// workers that need it; nothing reaches it through a global, so a test
// builds its own and throws it away. The context must outlive every
// thread and queue that was handed it. All members are safe on any thread
// but the three user-interface seams, which belong to that thread.
#pragma once

#include "foundation/crash_file_list.h"
#include "foundation/global_events.h"
#include "foundation/job_counters.h"
#include "foundation/no_copy.h"
#include "platform/secret_store.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>

namespace platform {
class temp_ledger;
}

namespace ui {
class map_pages_i;
class modal_loop_i;
}

namespace te {

class desktop_services_i;

class app_context final : public no_copy {
public:
    // A run that is not closing, with no event signalled, every counter at
    // 0, empty crash sets and secrets kept through `keyring` (not null; a
    // platform::null_secret_backend keeps them for this run only). Throws
    // std::runtime_error when an event cannot be made.
    explicit app_context(std::unique_ptr<platform::secret_backend_i> keyring);

    // Marks the run as closing, for good: true for the call that did it,
    // false when it was closing already.
    bool begin_closing() { return m_closing.request_stop(); }

    // True once begin_closing has been called.
    bool is_closing() const { return m_closing.stop_requested(); }

    // A token that reports stop once begin_closing has been called; task
    // queues and worker loops are made with it.
    std::stop_token closing_token() const { return m_closing.get_token(); }

    global_events events;
    job_counters jobs;
    // Usage bits of the "Features" word that code below the shell sets (the
    // kinds of query asked, for example); the settings add them to the word
    // they save.
    std::atomic<std::uint64_t> feature_usage{0};
    crash_file_list crash_files;
    platform::secret_store secrets;
    // Whether views animate (fades, gliding places, the balloon tip, the
    // logo) or jump to their end state. The render window sets it from its
    // canvas when the canvas makes its device (render::canvas::animates);
    // everything else only reads it.
    std::atomic<bool> animate{true};
    // The run's ledger of long-lived temporary files (platform/temp_ledger.h),
    // which a conversion lists its growing file in; set by main before any
    // worker starts and never changed after. Null: nothing is listed (tests
    // and tools that keep no ledger).
    platform::temp_ledger* temp_files = nullptr;
    // The desktop services the hand-off commands reach
    // (commands/desktop_services.h); null: the desktop's own.
    desktop_services_i* desktop = nullptr;
    // The maker of map pages (ui/map_control.h), which main sets to the map
    // module (ui/map_module.h); null: maps show their fallback text.
    ui::map_pages_i* map_pages = nullptr;
    // The loop pop-ups wait in (ui/modal_loop.h), which main sets to the
    // shell's; null: a plain nested Qt event loop.
    ui::modal_loop_i* modal_loop = nullptr;

private:
    std::stop_source m_closing;
};

}  // namespace te
