// views/items_source.h: what the items grid reads of the browsing state and
// how it asks for thumbnails. The browsing state implements
// items_source_i; the frame implements thumbnail_requests_i on the
// thumbnail workers. Both are called on the user-interface thread only.
#pragma once

#include "catalogue/sort_order.h"

#include <memory>
#include <span>
#include <string>

namespace te {

class drawable_item;
class item_break;

class items_source_i {
public:
    virtual ~items_source_i() = default;

    // The groups of the shown items, in display order.
    virtual std::span<const std::shared_ptr<item_break>> groups() const = 0;

    // True when the shown item set holds any folder or file.
    virtual bool has_items() const = 0;

    // The focused item, or null.
    virtual std::shared_ptr<drawable_item> focused_item() const = 0;

    // The sort order of the shown items.
    virtual sort_order order() const = 0;

    // True while a search is being answered (the grid shows "Searching...").
    virtual bool searching() const = 0;

    // True once the shown search has had its answer: before that an empty
    // list means "not loaded yet", not "empty".
    virtual bool answered() const = 0;

    // What the grid says while it shows no item: "Empty", or why nothing
    // can be shown (a folder that no longer exists).
    virtual std::string empty_text() const { return "Empty"; }
};

class thumbnail_requests_i {
public:
    virtual ~thumbnail_requests_i() = default;

    // Asks for the thumbnails of `visible` first, then of `near` (items
    // within a view height above or below); returns at once, the pictures
    // arrive later on the items (then call items_view::thumbnails_changed).
    // Each call replaces the previous request.
    virtual void request(std::span<const std::shared_ptr<drawable_item>> visible,
                         std::span<const std::shared_ptr<drawable_item>> near) = 0;
};

// Asks for nothing.
class null_thumbnail_requests final : public thumbnail_requests_i {
public:
    void request(std::span<const std::shared_ptr<drawable_item>>,
                 std::span<const std::shared_ptr<drawable_item>>) override
    {
    }
};

}  // namespace te
