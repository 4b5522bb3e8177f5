// shell/version_check.cpp: the daily version check.
#include "shell/version_check.h"

#include "foundation/error_log.h"
#include "foundation/program_version.h"
#include "platform/threads.h"
#include "web/version_answer.h"

#include <exception>
#include <optional>
#include <utility>

namespace te {
namespace {

// The answer of the service: the version request on the first start of a
// day with the check on, else the location request. Nullopt without one.
std::optional<version_answer> ask(settings& values, update_service_i& service, bool& version_request)
{
    // A build without the update check never asks for versions nor reports.
    version_request = update_check_built && values.check_for_updates && values.not_run_today;
    if (!version_request)
        return service.locate();
    // Taken and cleared in one step: a bit recorded during the check
    // stays for the next one, and the bits sent are put back when no
    // answer came.
    const version_report report{values.first, values.take_features(), values.instantiations, values.is_tester};
    std::optional<version_answer> answer;
    try {
        answer = service.check(report);
    } catch (...) {
        values.record_features(report.features);
        throw;
    }
    if (!answer) {
        values.record_features(report.features);
        return std::nullopt;
    }
    values.first = false;
    return answer;
}

// The version an automatic update installs after `answer`, empty when
// none: the test version for testers (any start), else the current one
// on a day's first start (the stored one after a location request).
std::string counted_version(const settings& values, const version_answer& answer, bool version_request)
{
    if (!values.install_updates)
        return {};
    if (values.is_tester)
        return answer.test_version;
    if (!values.not_run_today)
        return {};
    return version_request ? answer.version : values.texts_snapshot().available_version;
}

}  // namespace

void apply_version_answer(settings& values, const version_answer& answer, bool current_too)
{
    values.change_texts([&](settings::texts& t) {
        if (current_too)
            t.available_version = answer.version;
        t.available_test_version = answer.test_version;
        t.place.city = answer.city;
        t.place.country = answer.country;
        const latlon position = parse_latlon(answer.latlon_text, {t.place.latitude, t.place.longitude});
        t.place.latitude = position.latitude;
        t.place.longitude = position.longitude;
    });
}

void check_for_updates(app_context& context, settings& values, update_service_i& service,
                       platform::task_queue& ui_queue, std::function<void(const version_answer&)> checked)
{
    try {
        platform::set_lowest_priority();
        if (context.is_closing())
            return;
        bool version_request = false;
        const std::optional<version_answer> answer = ask(values, service, version_request);
        if (!answer)
            return;
        const std::string counted = counted_version(values, *answer, version_request);
        ui_queue.enqueue([&values, answer = *answer, version_request, checked = std::move(checked)] {
            apply_version_answer(values, answer, version_request);
            if (checked)
                checked(answer);
        });
        if (!counted.empty() && !context.is_closing() && is_newer_version(counted, program_version))
            (void)service.stage(counted, values.is_tester);
    } catch (const std::exception& error) {
        log_exception(check_for_updates_place, error);
    }
}

}  // namespace te
