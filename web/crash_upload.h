// web/crash_upload.h: the crash report as an HTML form posted over HTTPS: a
// multipart/form-data body of text fields (in the order of their names) and
// one attached file, sent through https_post (verified TLS, time-outs, a
// capped answer). Any thread; blocking.
#pragma once

#include "foundation/file_path.h"
#include "platform/result.h"
#include "web/https_fetch.h"

#include <map>
#include <string>

namespace te {

// The fixed boundary between the parts.
inline constexpr char multipart_boundary[] = "54B8723DE6044695A68C838E8BF0CB00";

// The form body: each field as a text/plain part, then, when
// `attachment` is not empty, the file part named "ff" with the file name
// "crash.zip" (type application/x-zip-compressed when `attachment_name`
// ends in "zip", any case, else application/octet-stream), then the
// closing boundary. Every line ends in CR LF.
std::string multipart_body(const std::map<std::string, std::string>& fields, const std::string& attachment,
                           const std::string& attachment_name);

// The Content-Type of such a body.
std::string multipart_content_type();

// Posts `fields` and the bytes of `attachment` (left out when it cannot be
// read or is empty) to `address`. The answer's body, or the failure of
// https_post.
platform::result<std::string> post_crash_report_form(const std::string& address,
                                                     const std::map<std::string, std::string>& fields,
                                                     const file_path& attachment, const fetch_options& options = {});

}  // namespace te
