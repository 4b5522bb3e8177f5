/*
 * Gives item_row_key the order behind its operator<: the first difference met decides, and text
 * comparison results are cut down to -1, 0 or 1.
 */
#include "catalogue/item_row_key.h"

#include "foundation/text.h"

#include <cstring>

namespace te {

namespace {

int sign(int value)
{
    // For 7 this is 1 - 0 = 1, for -7 it is 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

}  // namespace

int item_row_key::compare(const item_row_key& a, const item_row_key& b)
{
    if (const int names = str::icmp(a.name.c_str(), b.name.c_str()); names != 0)
        return sign(names);
    if (a.modified != b.modified)
        return a.modified < b.modified ? -1 : 1;
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    if (a.name == b.name)
        return 0;
    return sign(std::strcmp(a.name.c_str(), b.name.c_str()));
}

}  // namespace te
