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

// One program that declares a content type.
struct program_handler {
    std::string id;            // the desktop entry's id, "gimp.desktop"
    std::string name;          // the name people see, "GNU Image Manipulation Program"
    bool recommended = false;  // the desktop recommends it for the type
};

class application_registry_i {
public:
    virtual ~application_registry_i() = default;

    // The ids (such as "brasero.desktop") of the installed programs that
    // handle `content_type` ("image/jpeg", "x-content/blank-cd"), the
    // desktop's preferred one first; empty when there are none.
    virtual std::vector<std::string> programs_for(const std::string& content_type) = 0;

    // Every installed program that declares `content_type`, with its name
    // and whether the desktop recommends it (declared for the type itself
    // or chosen by the user); empty when there are none. This default
    // takes programs_for, named by their ids, none recommended.
    virtual std::vector<program_handler> handlers_for(const std::string& content_type)
    {
        std::vector<program_handler> out;
        for (std::string& id : programs_for(content_type))
            out.push_back({id, id, false});
        return out;
    }

    // The content type of files named `file_name`, from its extension
    // ("a.png" gives "image/png"); "" when the desktop knows none.
    virtual std::string content_type_of_name(const std::string& file_name) = 0;

    // Starts the program `id` with the absolute file paths `files` (handed
    // over as file:// addresses, never through a shell). Fails with ENOENT
    // when the program is unknown, ECHILD when it could not be started.
    virtual io_result launch(const std::string& id, const std::vector<std::string>& files) = 0;
};

// The registry of this desktop, through GIO.
std::unique_ptr<application_registry_i> make_desktop_application_registry();

}  // namespace platform
