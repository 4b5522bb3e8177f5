// foundation/wildcard.cpp: '*' matching with one backtrack point.
#include "foundation/wildcard.h"

namespace str {

namespace {

char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool wildcard_match(const char* name, const char* pattern)
{
    name = name ? name : "";
    pattern = pattern ? pattern : "";
    const char* star = nullptr;  // just after the last '*' seen
    const char* resume = name;   // where the name goes on after a mismatch
    while (*name) {
        if (*pattern == '*') {
            star = ++pattern;
            resume = name;
        } else if (*pattern && lowered(*pattern) == lowered(*name)) {
            ++pattern;
            ++name;
        } else if (star) {
            pattern = star;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == 0;
}

}  // namespace str
