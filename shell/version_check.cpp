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

// The location request: stores the test version the answer names (the
// current one stays as stored) and passes the answer on.
void locate_only(settings& values, update_service_i& service, platform::task_queue& ui_queue,
                 std::function<void(const version_answer&)> checked)
{
    std::optional<version_answer> answer = service.locate();
    if (!answer)
        return;
    ui_queue.enqueue([&values, answer = std::move(*answer), checked = std::move(checked)] {
        values.change_texts([&](settings::texts& t) { t.available_test_version = answer.test_version; });
        if (checked)
            checked(answer);
    });
}

}  // namespace

void check_for_updates(app_context& context, settings& values, update_service_i& service,
                       platform::task_queue& ui_queue, std::function<void(const version_answer&)> checked)
{
    try {
        platform::set_lowest_priority();
        if (!values.check_for_updates || context.is_closing())
            return;
        if (!values.not_run_today) {
            locate_only(values, service, ui_queue, std::move(checked));
            return;
        }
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
            return;
        }
        values.first = false;
        const std::string counted = values.is_tester ? answer->test_version : answer->version;
        ui_queue.enqueue([&values, answer = std::move(*answer), checked = std::move(checked)] {
            values.change_texts([&](settings::texts& t) {
                t.available_version = answer.version;
                t.available_test_version = answer.test_version;
            });
            if (checked)
                checked(answer);
        });
        if (values.install_updates && !context.is_closing() && is_newer_version(counted, program_version))
            (void)service.stage(counted);
    } catch (const std::exception& error) {
        log_exception(check_for_updates_place, error);
    }
}

}  // namespace te
