// views/placeholders.cpp: the placeholder pictures read from the renderer's
// resources.
#include "views/placeholders.h"

#include "metadata/file_type.h"
#include "render/resources.h"

namespace te {

// Returns string literals, so the pointer is never null and stays valid for the whole run.
const char* placeholder_name(int kind)
{
    switch (static_cast<file_kind>(kind)) {
    case file_kind::photo: return "placeholder_photo.png";
    case file_kind::video: return "placeholder_video.png";
    case file_kind::audio: return "placeholder_audio.png";
    default: return "placeholder_other.png";
    }
}

pix::image load_placeholder_png(int kind)
{
    const QByteArray bytes = render::read_resource(placeholder_name(kind));
    // A missing resource ends as an empty picture that the caller can test for. Otherwise the PNG
    // bytes are handed over still encoded; nothing is decoded here.
    if (bytes.isEmpty())
        return {};
    blob copy;
    copy.assign(bytes.constData(), static_cast<std::uint32_t>(bytes.size()));
    return pix::image(std::move(copy));
}

}  // namespace te
