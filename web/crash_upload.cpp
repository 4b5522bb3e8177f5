// web/crash_upload.cpp: the multipart form of a crash report.
#include "web/crash_upload.h"

#include "foundation/file.h"
#include "foundation/text.h"

namespace te {
namespace {

// The CR LF is written out because multipart lines end that way on every platform; `line` itself
// is not scanned for breaks.
void append_line(std::string& out, const std::string& line)
{
    out += line;
    out += "\r\n";
}

std::string boundary_line()
{
    return std::string("--") + multipart_boundary;
}

// Looks at the last three characters without asking for a dot, so "crash.ZIP" and "crashzip" both
// match; the size test comes first because a shorter name would make the start of `substr` wrap
// round.
bool ends_in_zip(const std::string& name)
{
    return name.size() >= 3 && str::icmp(name.substr(name.size() - 3).c_str(), "zip") == 0;
}

}  // namespace

std::string multipart_body(const std::map<std::string, std::string>& fields, const std::string& attachment,
                           const std::string& attachment_name)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        append_line(body, boundary_line());
        append_line(body, "Content-Disposition: form-data; name=\"" + name + "\"");
        append_line(body, "Content-Type: text/plain; charset=\"utf-8\"");
        // The empty line ends the part's headers; what follows is content.
        append_line(body, "");
        append_line(body, value);
    }
    if (!attachment.empty()) {
        append_line(body, boundary_line());
        append_line(body, "Content-Disposition: form-data; name=\"ff\"; filename=\"crash.zip\"");
        append_line(body, std::string("Content-Type: ")
                              + (ends_in_zip(attachment_name) ? "application/x-zip-compressed" : "application/octet-stream"));
        append_line(body, "");
        // Appended by length, so zero bytes in the file survive; the CR LF after it belongs to the
        // next boundary, not to the file.
        append_line(body, attachment);
    }
    append_line(body, boundary_line() + "--");
    return body;
}

std::string multipart_content_type()
{
    // The bare boundary, without the two dashes that `boundary_line` puts before it in the body.
    return std::string("multipart/form-data; boundary=") + multipart_boundary;
}

platform::result<std::string> post_crash_report_form(const std::string& address,
                                                     const std::map<std::string, std::string>& fields,
                                                     const file_path& attachment, const fetch_options& options)
{
    const blob bytes = load_file(attachment);
    const std::string file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The whole path serves as the name, since only its ending is looked at, to choose the part's
    // type.
    return https_post(address, multipart_content_type(), multipart_body(fields, file, attachment.str()), options);
}

}  // namespace te
