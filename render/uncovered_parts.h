// render/uncovered_parts.h: the parts of a rectangle that a set of
// rectangles leaves uncovered, as few rectangles: the canvas draws a
// backdrop only there, as an opaque picture drawn later hides the rest.
#pragma once

#include "media/geometry.h"

#include <span>
#include <vector>

namespace render {

// The points of `area` outside every rectangle of `covers` as disjoint
// rectangles, found row band by row band (between the covers' top and
// bottom edges) and joined downwards where a band's part continues the one
// above at the same width. Empty covers and the parts of covers outside
// `area` count for nothing; an empty `area` gives nothing.
std::vector<pix::recti> uncovered_parts(const pix::recti& area, std::span<const pix::recti> covers);

}  // namespace render
