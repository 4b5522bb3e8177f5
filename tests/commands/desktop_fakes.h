// tests/commands/desktop_fakes.h: desktop services for the hand-off
// commands' tests: a programs registry filled by the test that notes every
// start, a file manager and a background that note what they were asked,
// and a scanner that answers as told.
#pragma once

#include "commands/desktop_services.h"
#include "platform/scanner.h"

#include <cerrno>
#include <map>
#include <string>
#include <vector>

namespace desktop_fakes {

class fake_programs final : public platform::application_registry_i {
public:
    // Content type -> the programs declaring it.
    std::map<std::string, std::vector<platform::program_handler>> installed;
    std::vector<std::string> names_asked;  // the file names typed were asked for

    std::vector<std::string> programs_for(const std::string& type) override
    {
        std::vector<std::string> ids;
        for (const auto& handler : installed[type])
            ids.push_back(handler.id);
        return ids;
    }
    std::vector<platform::program_handler> handlers_for(const std::string& type) override { return installed[type]; }
    std::string content_type_of_name(const std::string& name) override
    {
        names_asked.push_back(name);
        if (name.ends_with(".jpg"))
            return "image/jpeg";
        if (name.ends_with(".png"))
            return "image/png";
        return {};
    }
    platform::io_result launch(const std::string& id, const std::vector<std::string>& files) override
    {
        launched.emplace_back(id, files);
        return platform::io_result::success();
    }

    std::vector<std::pair<std::string, std::vector<std::string>>> launched;
};

class fake_scanner final : public platform::scanner_i {
public:
    std::vector<platform::scanner_device> present;
    platform::result<QImage> answer = platform::result<QImage>::failure(EIO);
    std::vector<platform::scan_request> requests;

    std::vector<platform::scanner_device> devices() override { return present; }
    platform::result<QImage> scan(const platform::scan_request& request, const std::atomic<bool>&) override
    {
        requests.push_back(request);
        return answer;
    }
};

class fake_desktop final : public te::desktop_services_i {
public:
    platform::application_registry_i& programs() override { return registry; }
    platform::io_result show_item(const std::string& path) override
    {
        shown.push_back(path);
        return platform::io_result::success();
    }
    platform::io_result show_properties(const std::vector<std::string>& paths) override
    {
        properties.push_back(paths);
        return platform::io_result::success();
    }
    bool set_background(const std::string& path) override
    {
        backgrounds.push_back(path);
        return background_taken;
    }
    platform::scanner_i& scanner() override { return real_scanner ? *real_scanner : scanning; }

    fake_programs registry;
    fake_scanner scanning;
    platform::scanner_i* real_scanner = nullptr;  // when set, scans go there
    bool background_taken = true;
    std::vector<std::string> shown;
    std::vector<std::vector<std::string>> properties;
    std::vector<std::string> backgrounds;
};

}  // namespace desktop_fakes
