// commands/crash_command.h: "Test crash report" (40587): a crash record is
// written as a crash would write it, without ending the program, so that
// the next start offers its report as it offers a real one; a short message
// says which happened. Works whatever "SendCrashDumps" says. User-interface
// thread only.
#pragma once

#include <memory>

namespace te {

class command_i;

std::shared_ptr<command_i> make_crash_command();

}  // namespace te
