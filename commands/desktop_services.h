// commands/desktop_services.h: the desktop services that the hand-off
// commands reach (the programs registry, the file manager, the desktop
// background, the scanner), behind one interface: a test sets its fakes on
// the run's context (app_context::desktop), the program uses the
// desktop's own. User-interface thread only.
#pragma once

#include "platform/application_registry.h"
#include "platform/write_fs.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class scanner_i;
}

namespace te {

class app_context;

class desktop_services_i {
public:
    virtual ~desktop_services_i() = default;

    // The installed programs by content type.
    virtual platform::application_registry_i& programs() = 0;
    // Shows `path` selected in the file manager.
    virtual platform::io_result show_item(const std::string& path) = 0;
    // Shows the file manager's properties of `paths`.
    virtual platform::io_result show_properties(const std::vector<std::string>& paths) = 0;
    // Makes the picture file `path` the desktop background; true when a
    // desktop service took it.
    [[nodiscard]] virtual bool set_background(const std::string& path) = 0;
    // The scanners (SANE).
    virtual platform::scanner_i& scanner() = 0;
};

// The services of `context`, else the desktop's own (made on first use,
// kept for the process: they hold no state of a run).
desktop_services_i& desktop_services(const app_context& context);

}  // namespace te
