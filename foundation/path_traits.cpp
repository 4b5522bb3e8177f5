// foundation/path_traits.cpp: byte identity and display order of path texts.
#include "foundation/path_traits.h"

#include "foundation/natural_order.h"
#include "foundation/text.h"

#include <cstring>
#include <functional>

namespace platform::path_traits {
namespace {

constexpr std::size_t article_length = 4;  // "the" and the blank or '.' after it

int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Byte order as unsigned bytes; null reads as empty.
int compare_bytes(const char* a, const char* b)
{
    return sign(std::strcmp(a ? a : "", b ? b : ""));
}

const char* without_article(const char* name)
{
    return str::starts_with_the(name) ? name + article_length : name;
}

}  // namespace

bool same(std::string_view a, std::string_view b)
{
    return a == b;
}

std::size_t hash(std::string_view text)
{
    return std::hash<std::string_view>()(text);
}

int compare_folders(const char* a, const char* b)
{
    const int folded = str::icmp(a, b);
    return folded != 0 ? sign(folded) : compare_bytes(a, b);
}

int compare_names(const char* a, const char* b)
{
    const int natural = str::natural_compare(without_article(a), without_article(b));
    return natural != 0 ? sign(natural) : compare_bytes(a, b);
}

}  // namespace platform::path_traits
