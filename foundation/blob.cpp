// foundation/blob.cpp: shared, 16-byte aligned byte blocks.
#include "foundation/blob.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace te {

namespace {

struct aligned_free {
    void operator()(std::uint8_t* block) const { ::operator delete[](block, std::align_val_t{blob::alignment}); }
};

}  // namespace

blob::blob(blob&& other) noexcept
    : m_size(std::exchange(other.m_size, 0)), m_data(std::move(other.m_data))
{
}

blob& blob::operator=(blob&& other) noexcept
{
    m_size = std::exchange(other.m_size, 0);
    m_data = std::move(other.m_data);
    return *this;
}

void blob::resize(std::uint32_t n)
{
    // Holder first: should the shared pointer's own allocation fail, the
    // block is freed by its deleter.
    std::unique_ptr<std::uint8_t[], aligned_free> block(
        static_cast<std::uint8_t*>(::operator new[](std::max<std::size_t>(n, 1), std::align_val_t{alignment})));
    if (m_data)
        std::memcpy(block.get(), m_data.get(), std::min(m_size, n));
    m_data = std::shared_ptr<std::uint8_t>(block.release(), aligned_free());
    m_size = n;
}

void blob::assign(const void* source, std::uint32_t n)
{
    if (n == 0) {
        clear();
        return;
    }
    resize(n);
    std::memcpy(m_data.get(), source, n);
}

void blob::clear()
{
    m_data.reset();
    m_size = 0;
}

}  // namespace te

