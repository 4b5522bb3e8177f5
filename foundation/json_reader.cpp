// foundation/json_reader.cpp: the value tree and the documents read from
// text or from a file.
#include "foundation/json_reader.h"

#include "foundation/text.h"
#include "platform/file_handle.h"

#include <vector>

namespace te::util::json {

bool member_less::operator()(const std::string& a, const std::string& b) const
{
    return str::icmp(a.c_str(), b.c_str()) < 0;
}

const value& value::operator[](const char* name) const
{
    static const value empty;
    if (kind != kind_object || !name)
        return empty;
    const auto found = members.find(name);
    return found == members.end() ? empty : found->second;
}

const std::vector<value>& value::member_array(const char* name) const
{
    static const std::vector<value> empty;
    if (kind != kind_object || !name)
        return empty;
    const auto found = members.find(name);
    return found == members.end() ? empty : found->second.elements;
}

State::State() = default;

// The node for a new value of `kind` in the current container: a new member
// under the pending name (or the existing member of that name, whose kind is
// kept), a new element, or, before the first container, the root itself.
value& State::add(std::int32_t kind)
{
    value& container = *m_current;
    if (container.kind == kind_object) {
        const auto [at, inserted] = container.members.try_emplace(m_name);
        if (inserted)
            at->second.kind = kind;
        return at->second;
    }
    if (container.kind == kind_array) {
        value& element = container.elements.emplace_back();
        element.kind = kind;
        return element;
    }
    container.kind = kind;
    return container;
}

void State::begin_array()
{
    value& node = add(kind_array);
    if (&node != m_current)
        node.parent = m_current;
    m_current = &node;
}

void State::begin_object()
{
    value& node = add(kind_object);
    if (&node != m_current)
        node.parent = m_current;
    m_current = &node;
}

void State::close()
{
    if (m_current->parent)
        m_current = m_current->parent;
}

void State::end_array() { close(); }
void State::end_object() { close(); }
void State::integer(std::int32_t number) { add(kind_integer).integer = number; }
void State::real(double number) { add(kind_real).real = number; }
void State::boolean(bool flag) { add(kind_boolean).boolean = flag; }
void State::string(std::string_view text) { add(kind_string).text = text; }
void State::member_name(std::string_view name) { m_name = name; }

value parse(const std::string& text)
{
    State state;
    (void)state.feed(text);
    return state.root();
}

value parse_file(const file_path& path)
{
    platform::result<platform::file_handle> file = platform::file_handle::open_read(path.str(), /*sequential=*/true);
    if (!file)
        return {};
    State state;
    std::vector<char> chunk(64 * 1024);
    for (;;) {
        const platform::result<std::size_t> got = file->read(chunk.data(), chunk.size());
        if (!got || *got == 0 || !state.feed(std::string_view(chunk.data(), *got)))
            break;
    }
    return state.root();
}

}  // namespace te::util::json
