/*
 * Forwards the hand-off requests to the platform functions and hands out two platform objects that
 * it owns, unless the context brings its own implementation.
 */
#include "commands/desktop_services.h"

#include "foundation/app_context.h"
#include "platform/desktop_background.h"
#include "platform/scanner.h"
#include "platform/shell_services.h"

namespace te {
namespace {

class system_desktop final : public desktop_services_i {
public:
    platform::application_registry_i& programs() override { return *m_programs; }
    platform::io_result show_item(const std::string& path) override { return platform::show_in_explorer(path); }
    platform::io_result show_properties(const std::vector<std::string>& paths) override
    {
        return platform::show_item_properties(paths);
    }
    bool set_background(const std::string& path) override
    {
        // Any route but none counts as success, so the caller learns that the picture was taken
        // but not by which service.
        return platform::set_desktop_background(path) != platform::background_route::none;
    }
    platform::scanner_i& scanner() override { return *m_scanner; }

private:
    std::unique_ptr<platform::application_registry_i> m_programs = platform::make_desktop_application_registry();
    std::unique_ptr<platform::scanner_i> m_scanner = platform::make_sane_scanner();
};

}  // namespace

desktop_services_i& desktop_services(const app_context& context)
{
    // Tested first, so a call with a context that has its own services does not build the registry
    // and the scanner below.
    if (context.desktop)
        return *context.desktop;
    static system_desktop desktop;
    return desktop;
}

}  // namespace te
