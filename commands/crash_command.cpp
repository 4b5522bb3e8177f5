// commands/crash_command.cpp: "Test crash report".
#include "commands/crash_command.h"

#include "commands/command.h"
#include "commands/main_window.h"
#include "foundation/error_log.h"
#include "render/icon_numbers.h"
#include "shell/crash_handler.h"
#include "shell/view_state.h"
#include "ui/message_popup.h"

namespace te {
namespace {

constexpr char crash_title[] = "Test crash report";
constexpr char written_text[] =
    "A test crash record was written. Tessavorin offers to send its report the next time it starts.";
// Names both causes because the caller has only a yes or no from write_test_crash_record and
// cannot tell which one applied.
constexpr char failed_text[] =
    "The test crash record could not be written: the crash handler is not running, or a record was written a "
    "moment ago.";

// Keeps no state and does not override enabled, so command_i's own answer decides when it can run.
class crash_command final : public command_i {
public:
    void invoke(view_state& state) override
    {
        // The attempt comes before the pop-up, and its single result picks both the log line and
        // the message, so the two cannot disagree.
        const bool written = write_test_crash_record();
        log_line(written ? "a test crash record was written" : "the test crash record could not be written");
        ::ui::messge_popup popup(state.context(), main_window());
        popup.show_message(icon::program, crash_title, written ? written_text : failed_text);
    }
};

}  // namespace

std::shared_ptr<command_i> make_crash_command()
{
    return std::make_shared<crash_command>();
}

}  // namespace te
