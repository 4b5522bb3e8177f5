// foundation/wildcard.h: the file-name wildcard of selectors. The whole name
// must match the whole pattern; '*' matches any run of bytes, including none;
// every other byte, '?' included, matches one byte equal to it with 'A'-'Z'
// lowered. Matched without recursion, in time linear in name x pattern at
// worst. Pure function, any thread.
#pragma once

namespace str {

// True when `name` matches `pattern`; null texts read as empty.
bool wildcard_match(const char* name, const char* pattern);

}  // namespace str
