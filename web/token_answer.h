// web/token_answer.h: the JSON answer of an OAuth token endpoint (a code
// exchange or a renewal): the members "access_token", "refresh_token",
// "scope" (texts) and "expires_in" (integer seconds), each only when the
// service sent it. Read from the service's bytes with RapidJSON; the values
// are credentials: never log them. Pure function, any thread.
#pragma once

#include "platform/result.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace te {

struct token_answer {
    std::optional<std::string> access_token;
    std::optional<std::string> refresh_token;
    std::optional<std::string> scope;
    std::optional<std::int32_t> expires_in;
};

// The members of `body`. EBADMSG when the body is not a JSON object, or when
// one of the four members is there with another JSON type (or a lifetime
// outside 0 to 2^31 - 1).
[[nodiscard]] platform::result<token_answer> read_token_answer(std::string_view body);

}  // namespace te
