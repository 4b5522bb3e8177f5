// Fuzz target: the readers of dates found in files and typed by users.
// Arbitrary bytes must never crash them or be read past their end.
#include "foundation/date.h"
#include "platform/date_locale.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const platform::date_locale german("de_DE.UTF-8");
    const char* bytes = reinterpret_cast<const char*>(data);
    te::date_t date;
    (void)date.parse_iso(str::text_range(bytes, bytes + size));
    const std::string text(bytes, size);
    (void)date.parse(text.c_str());
    (void)date.parse(text.c_str(), german);
    return 0;
}
