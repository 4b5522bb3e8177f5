// platform/application_registry.h: the desktop's registry of installed
// programs by the content they handle (GIO's application registry: the
// freedesktop MIME and x-content associations of .desktop files), and the
// start of one of them with a list of files. Tests plug in a fake.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/write_fs.h"

namespace platform {

class application_registry_i {
public:
    virtual ~application_registry_i() = default;

    // The ids (such as "brasero.desktop") of the installed programs that
    // handle `content_type` ("image/jpeg", "x-content/blank-cd"), the
    // desktop's preferred one first; empty when there are none.
    virtual std::vector<std::string> programs_for(const std::string& content_type) = 0;

    // The name the desktop shows for program `id` ("Image Viewer"); `id`
    // itself when the program has none or is unknown.
    virtual std::string program_name(const std::string& id) { return id; }

    // Starts the program `id` with the absolute file paths `files` (handed
    // over as file:// addresses, never through a shell). Fails with ENOENT
    // when the program is unknown, ECHILD when it could not be started.
    virtual io_result launch(const std::string& id, const std::vector<std::string>& files) = 0;
};

// The content type of a file named `name`, judged by its name alone
// (the desktop's MIME database): "image/jpeg" for "a.JPG";
// "application/octet-stream" when the name tells nothing.
std::string content_type_of_name(const std::string& name);

// The registry of this desktop, through GIO.
std::unique_ptr<application_registry_i> make_desktop_application_registry();

}  // namespace platform
