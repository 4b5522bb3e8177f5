// commands/desktop_services.h: the desktop services that the hand-off
// commands reach (the programs registry, the file manager, the desktop
// background, the scanner), behind one interface so that tests install
// fakes for the length of a scope and the program uses the desktop's own.
// User-interface thread only.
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
    virtual bool set_background(const std::string& path) = 0;
    // The scanners (SANE).
    virtual platform::scanner_i& scanner() = 0;
};

// The installed services, else the desktop's own (made on first use).
desktop_services_i& desktop_services();

// Installs `services` as desktop_services() until the scope ends, then
// puts the previous ones back. `services` must outlive the scope.
class desktop_services_scope {
public:
    explicit desktop_services_scope(desktop_services_i& services);
    ~desktop_services_scope();
    desktop_services_scope(const desktop_services_scope&) = delete;
    desktop_services_scope& operator=(const desktop_services_scope&) = delete;

private:
    desktop_services_i* m_previous;
};

}  // namespace te
