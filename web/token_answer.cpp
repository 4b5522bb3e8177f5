// web/token_answer.cpp: the token answer with RapidJSON.
#include "web/token_answer.h"

#include "web/json_document.h"

#include <cerrno>

namespace te {

namespace {

using token_result = platform::result<token_answer>;

// Gives every refusal the same code, with a text that names the problem and never quotes a value
// from the body.
token_result malformed(const char* what)
{
    return token_result::failure(EBADMSG, std::string("token answer: ") + what);
}

// Reads the text member `name` into `into`; false when it has another type.
bool read_text(const rapidjson::Value& root, const char* name, std::optional<std::string>& into)
{
    const auto member = root.FindMember(name);
    // An absent member is a success and leaves `into` empty, so the caller can tell "not sent"
    // from an empty text.
    if (member == root.MemberEnd())
        return true;
    if (!member->value.IsString())
        return false;
    // The length is passed along because a JSON text may hold an escaped NUL, at which a plain C
    // string would end.
    into.emplace(member->value.GetString(), member->value.GetStringLength());
    return true;
}

}  // namespace

platform::result<token_answer> read_token_answer(std::string_view body)
{
    rapidjson::Document document;
    document.Parse<rapidjson::kParseIterativeFlag>(body.data(), body.size());  // no recursion: any nesting is safe
    if (document.HasParseError() || !document.IsObject())
        return malformed("not a JSON object");
    token_answer read;
    if (!read_text(document, "access_token", read.access_token) || !read_text(document, "refresh_token", read.refresh_token)
        || !read_text(document, "scope", read.scope))
        return malformed("a member is not a text");
    const rapidjson::Value& fields = document;
    const auto lifetime = fields.FindMember("expires_in");
    if (lifetime != fields.MemberEnd()) {
        // IsInt() is true only for a whole number that fits 32 bits, so "3600" as a text, 3600.5
        // and 2147483648 are refused; GetInt() needs that test first.
        if (!lifetime->value.IsInt() || lifetime->value.GetInt() < 0)
            return malformed("\"expires_in\" is not a count of seconds");
        read.expires_in = lifetime->value.GetInt();
    }
    return read;
}

}  // namespace te
