// shell/message_table.h: the texts of the error messages that start-up, the
// photo editor and some commands show, by number 0 to 10. Callers fill the
// "%s" placeholders themselves. Constant data; any thread.
#pragma once

namespace te::message_table {

// The text of message `id` (UTF-8, "\n" between lines); null for an id
// without a text. Never changes the table.
const char* text(int id);

}  // namespace te::message_table
