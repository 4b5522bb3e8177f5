// web/multipart_form.h: an HTML form posted as multipart/form-data over
// HTTPS: text fields (in the order of their names) and one attached file, in
// one body built in memory, sent by a web_connection (verified TLS,
// time-outs, a capped answer). The crash report travels this way, to the
// path "/help" of the host the settings name. Any thread; blocking.
#pragma once

#include "foundation/file_path.h"
#include "platform/result.h"
#include "web/web_connection.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace te {

// The path the crash report form is posted to.
inline constexpr char crash_report_path[] = "/help";

// Appends `line` and "\r\n" to `out`.
void append_line(std::string& out, std::string_view line);

// A boundary for a body of `fields` and `attachment`: random, in none of
// them (web/mime_boundary.h).
std::string multipart_boundary(const std::map<std::string, std::string>& fields, const std::string& attachment);

// The form body with the parts separated by `boundary`: each field as a
// text/plain part, then, when `attachment` is not empty, the file part
// named "ff" with the file name "crash.zip" (type
// application/x-zip-compressed when `attachment_name` ends in "zip", any
// case, else application/octet-stream), then the closing boundary. Every
// line ends in CR LF.
std::string multipart_body(const std::map<std::string, std::string>& fields, const std::string& attachment,
                           const std::string& attachment_name, const std::string& boundary);

// The header text of such a body: each entry of `headers` as "name: value",
// then the multipart Content-Type line with `boundary`, then, when
// `body_length` is not 0, "Content-Length: " and the length; lines joined
// by "\r\n", none after the last.
std::string multipart_headers(const std::map<std::string, std::string>& headers, const std::string& boundary,
                              std::size_t body_length);

// POSTs `body` with `header_text` to `path` on `host`. The answer of a 2xx
// status; another status fails with EPROTO, and every failure of
// web_connection::send passes on.
[[nodiscard]] platform::result<http_answer> post_multipart(const std::string& host, const std::string& path,
                                                           const std::string& header_text, const std::string& body,
                                                           const fetch_options& options = {});

// Posts `fields` and the bytes of `attachment` (left out when it cannot be
// read or is empty) with the extra header lines `headers` to
// crash_report_path on `host`. The answer, or the failure of post_multipart.
[[nodiscard]] platform::result<http_answer> post_crash_report_form(const std::string& host,
                                                                   const std::map<std::string, std::string>& headers,
                                                                   const std::map<std::string, std::string>& fields,
                                                                   const file_path& attachment,
                                                                   const fetch_options& options = {});

}  // namespace te
