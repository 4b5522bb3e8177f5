// media/av_format_decoder.h: an opened media file and its decoders, as one
// object that the media preview tasks share by std::shared_ptr. Members are
// destroyed in reverse order, so the decoders close before the file.
#pragma once

#include "media/av_decode.h"
#include "media/av_format.h"

struct av_format_decoder {
    av_format format;
    av_decode decode;
};
