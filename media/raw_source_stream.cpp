// media/raw_source_stream.cpp: LibRaw's stream calls as positioned reads,
// small ones through a few cached blocks.
#include "media/raw_source_stream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace pix::raw {

// Both sizes are raised to at least 1: the block size is a divisor in copy(), and the head must
// hold block 0, which read_head() tests.
source_stream::source_stream(const te::byte_source_i& source, std::uint64_t block_size, std::uint64_t head_blocks)
    : m_source(source), m_block_size(std::max<std::uint64_t>(block_size, 1)),
      m_head_blocks(std::max<std::uint64_t>(head_blocks, 1))
{
}

bool source_stream::read_head()
{
    return m_source.size() != 0 && cached(0) != nullptr;
}

// The block must start inside the source, or the subtraction below wraps; callers never ask past
// the end. A refused read is kept as an unreadable block, so it is not tried again while it stays
// cached.
void source_stream::fill(block& b, std::uint64_t index, std::uint64_t count)
{
    const std::uint64_t start = index * m_block_size;
    b.index = index;
    b.last_use = ++m_uses;
    b.bytes.resize(static_cast<std::size_t>(std::min(count, m_source.size() - start)));
    b.readable = m_source.read(start, b.bytes);
    if (!b.readable)
        b.bytes.clear();
}

const source_stream::block* source_stream::cached(std::uint64_t index)
{
    // The first m_head_blocks blocks are fetched in one read and share one entry with index 0,
    // which is never evicted.
    if (index < m_head_blocks) {
        if (m_head.index != 0)
            fill(m_head, 0, m_head_blocks * m_block_size);
        return m_head.readable ? &m_head : nullptr;
    }
    // Without a match the least recently used slot is refilled. The returned pointer therefore
    // holds only until the next call.
    block* slot = &m_blocks[0];
    for (block& b : m_blocks) {
        if (b.index == index) {
            b.last_use = ++m_uses;
            return b.readable ? &b : nullptr;
        }
        if (b.last_use < slot->last_use)
            slot = &b;
    }
    fill(*slot, index, m_block_size);
    return slot->readable ? slot : nullptr;
}

bool source_stream::copy(std::uint64_t offset, std::uint8_t* into, std::uint64_t count)
{
    while (count > 0) {
        const block* b = cached(offset / m_block_size);
        if (b == nullptr)
            return false;
        // With blocks of 16384 bytes and a head of 4 blocks, offset 70000 is in block 4, which
        // starts at 65536: within is 4464, and up to 11920 bytes are copied before the next block
        // is needed.
        const std::uint64_t within = offset - b->index * m_block_size;
        const std::uint64_t n = std::min(count, b->bytes.size() - within);
        std::memcpy(into, b->bytes.data() + within, static_cast<std::size_t>(n));
        into += n;
        offset += n;
        count -= n;
    }
    return true;
}

int source_stream::read(void* into, size_t size, size_t count)
{
    // m_position never exceeds the size, as seek() clamps it, so this cannot wrap.
    const std::uint64_t left = m_source.size() - m_position;
    if (size == 0 || count == 0 || left == 0)
        return 0;
    // Dividing keeps size * count from overflowing. With size 4, count 10 and 30 bytes left, 10 >
    // 7 gives asked = 30.
    const std::uint64_t asked = count > left / size ? left : std::uint64_t{size} * count;
    auto* out = static_cast<std::uint8_t*>(into);
    // A preview or a maker note past the head: straight from the source.
    const bool direct = asked >= m_block_size && m_position + asked > m_head_blocks * m_block_size;
    const bool read = direct ? m_source.read(m_position, {out, static_cast<std::size_t>(asked)})
                             : copy(m_position, out, asked);
    if (!read)
        return 0;
    m_position += asked;
    // Rounded up, so part of an item at the end counts as one: 30 bytes in items of 4 return 8.
    return static_cast<int>((asked + size - 1) / size);
}

int source_stream::seek(INT64 offset, int whence)
{
    const auto end = static_cast<INT64>(m_source.size());
    INT64 base = 0;
    if (whence == SEEK_CUR)
        base = static_cast<INT64>(m_position);
    else if (whence == SEEK_END)
        base = end;
    else if (whence != SEEK_SET)
        return -1;
    // Clamped as LibRaw's buffer stream clamps: before the start is the start,
    // past the end the end.
    INT64 target = 0;
    // Compared by subtraction so that a huge offset cannot overflow: from 900 in a file of 1000,
    // +200 exceeds 100 and gives 1000, while -950 gives 0.
    if (offset < 0)
        target = offset < -base ? 0 : base + offset;
    else
        target = offset > end - base ? end : base + offset;
    m_position = static_cast<std::uint64_t>(target);
    return 0;
}

int source_stream::get_char()
{
    std::uint8_t byte = 0;
    if (m_position >= m_source.size() || !copy(m_position, &byte, 1))
        return -1;
    ++m_position;
    return byte;
}

char* source_stream::gets(char* into, int size)
{
    if (size <= 0 || m_position >= m_source.size())
        return nullptr;
    int used = 0;
    while (used < size - 1) {
        const int c = get_char();
        if (c < 0)
            break;
        into[used++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    into[used] = 0;
    return into;
}

int source_stream::scanf_one(const char* format, void* into)
{
    // A number and the blank after it: LibRaw reads text headers one value
    // at a time, each well within this window.
    constexpr std::uint64_t window = 32;
    char text[window + 1] = {};
    const std::uint64_t count = std::min(window, m_source.size() - m_position);
    if (count == 0 || !copy(m_position, reinterpret_cast<std::uint8_t*>(text), count))
        return 0;
    const int read = std::sscanf(text, format, into);
    // The position moves only after a match, by at most 25 bytes. On "12 34" it advances by 2 and
    // rests on the blank; the test starts at text[1], so that blank does not stop the next call,
    // which reads 34.
    if (read > 0) {
        // Past the value: up to and onto the next blank, as LibRaw's buffer stream moves.
        std::uint64_t moved = 0;
        while (m_position < m_source.size()) {
            ++m_position;
            ++moved;
            const char next = moved < count ? text[moved] : 0;
            if (next == 0 || next == ' ' || next == '\t' || next == '\n' || moved > 24)
                break;
        }
    }
    return read;
}

}  // namespace pix::raw
