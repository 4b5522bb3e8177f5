// foundation/no_copy.h: the common base of objects that own something that
// must not be duplicated (files, guards, stores, reporting interfaces).
// Copying is deleted; the virtual destructor lets owners delete through it.
#pragma once

namespace te {

class no_copy {
public:
    no_copy() = default;
    virtual ~no_copy() = default;
    no_copy(const no_copy&) = delete;
    no_copy& operator=(const no_copy&) = delete;
};

}  // namespace te
