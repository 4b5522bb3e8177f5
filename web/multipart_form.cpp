// web/multipart_form.cpp: the multipart form body and its post.
#include "web/multipart_form.h"

#include "foundation/file.h"
#include "foundation/text.h"
#include "web/mime_boundary.h"

#include <cerrno>

namespace te {
namespace {

bool ends_in_zip(const std::string& name)
{
    // The size test comes first because a shorter name would make the unsigned subtraction wrap.
    // No dot is required, so "a.ZIP", "gzip" and "zip" all match.
    return name.size() >= 3 && str::icmp(name.substr(name.size() - 3).c_str(), "zip") == 0;
}

}  // namespace

void append_line(std::string& out, std::string_view line)
{
    out += line;
    out += "\r\n";
}

std::string multipart_boundary(const std::map<std::string, std::string>& fields, const std::string& attachment)
{
    // These views point into the caller's strings, so nothing is copied; they need to last only
    // until the boundary is returned. Field names are searched too, because they are written into
    // the body.
    std::vector<std::string_view> contents{attachment};
    for (const auto& [name, value] : fields) {
        contents.push_back(name);
        contents.push_back(value);
    }
    return new_mime_boundary(contents);
}

std::string multipart_body(const std::map<std::string, std::string>& fields, const std::string& attachment,
                           const std::string& attachment_name, const std::string& boundary)
{
    // Inside the body the boundary carries two leading dashes, while the Content-Type header gives
    // it without them: "tsv_ab" there, "--tsv_ab" here.
    const std::string boundary_line = "--" + boundary;
    std::string body;
    for (const auto& [name, value] : fields) {
        append_line(body, boundary_line);
        append_line(body, "Content-Disposition: form-data; name=\"" + name + "\"");
        append_line(body, "Content-Type: text/plain; charset=\"utf-8\"");
        // The empty line ends the part's headers; without it the value would be read as more
        // headers.
        append_line(body, "");
        append_line(body, value);
    }
    // With no fields either, the body is just the closing line.
    if (!attachment.empty()) {
        append_line(body, boundary_line);
        append_line(body, "Content-Disposition: form-data; name=\"ff\"; filename=\"crash.zip\"");
        append_line(body, std::string("Content-Type: ")
                              + (ends_in_zip(attachment_name) ? "application/x-zip-compressed" : "application/octet-stream"));
        append_line(body, "");
        append_line(body, attachment);
    }
    // The two trailing dashes tell the receiver that no further part follows.
    append_line(body, boundary_line + "--");
    return body;
}

std::string multipart_headers(const std::map<std::string, std::string>& headers, const std::string& boundary,
                              std::size_t body_length)
{
    std::string text;
    for (const auto& [name, value] : headers) {
        // The separator goes before each entry except the first, so the text never starts with a
        // line break. One header A with value 1, boundary b and length 5 give "A: 1",
        // "Content-Type: multipart/form-data; boundary=b" and "Content-Length: 5".
        if (!text.empty())
            text += "\r\n";
        text += name + ": " + value;
    }
    if (!text.empty())
        text += "\r\n";
    text += "Content-Type: multipart/form-data; boundary=" + boundary;
    if (body_length != 0)
        text += "\r\nContent-Length: " + std::to_string(body_length);
    return text;
}

platform::result<http_answer> post_multipart(const std::string& host, const std::string& path,
                                             const std::string& header_text, const std::string& body,
                                             const fetch_options& options)
{
    using posted = platform::result<http_answer>;
    web_connection connection(options);
    platform::result<web_response> answer = connection.send(host, path, "POST", header_text, body);
    // No usable answer arrived, so there is no status to test; the error number and text are
    // handed on unchanged.
    if (!answer)
        return posted::failure(answer.error().error, answer.text());
    // 204 passes, while 302 and 404 both become failures that name the host and status.
    if (answer->status < 200 || answer->status > 299)
        return posted::failure(EPROTO, "https: " + host + ": answered status " + std::to_string(answer->status));
    return http_answer{std::move(answer->body), answer->status};
}

platform::result<http_answer> post_crash_report_form(const std::string& host,
                                                     const std::map<std::string, std::string>& headers,
                                                     const std::map<std::string, std::string>& fields,
                                                     const file_path& attachment, const fetch_options& options)
{
    const blob bytes = load_file(attachment);
    const std::string file(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // The order matters: the boundary is chosen from the same fields and bytes that go into the
    // body, and the body must be finished before the headers can state its size. Body and headers
    // must share this one boundary, or the receiver could not split the parts.
    const std::string boundary = multipart_boundary(fields, file);
    const std::string body = multipart_body(fields, file, attachment.str(), boundary);
    return post_multipart(host, crash_report_path, multipart_headers(headers, boundary, body.size()), body, options);
}

}  // namespace te
