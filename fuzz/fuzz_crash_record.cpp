// Fuzz target: a crash record read back at the next start, and the report
// built and cleaned from it. A damaged or crafted record must never crash
// the reader or read past its end.
#include "foundation/crash_record.h"
#include "shell/crash_reports.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto record = te::parse_crash_record(text);
    if (!record)
        return 0;
    const te::report_privacy hidden{"ana", "/home/ana", false, "anabox"};
    const te::report_privacy shown{"ana", "/home/ana", true, "anabox"};
    (void)te::crash_report_text(*record, hidden);
    (void)te::crash_report_fields(*record, shown);
    return 0;
}
