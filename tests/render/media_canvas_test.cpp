// tests/render/media_canvas_test.cpp: the player's frames and spectrum on
// the canvas, on the recording backend.
#include "render/media_canvas.h"

#include "media/audio_spectrum.h"
#include "render/canvas.h"
#include "render/recording_backend.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Fixture with a canvas that has a device, a size and an open paint before each test body runs, so
// tests can upload and draw at once.
class MediaCanvas : public testing::Test {
protected:
    MediaCanvas()
    {
        m_canvas.create_device(std::make_unique<render::recording_backend>(), /*use_gpu=*/true);
        m_canvas.resize(800, 600);
        m_canvas.begin_paint(0);
    }

    render::canvas m_canvas;
    // Built from m_canvas, so it must stay declared after it: members are initialised in
    // declaration order.
    render::media_canvas m_media{m_canvas};
};

TEST_F(MediaCanvas, UploadsFramesIntoATextureOfTheirKindAndSize)
{
    EXPECT_TRUE(m_media.supports_packed_yuv());
    te::video_frame_buffer buffer;
    render::texture video;
    EXPECT_FALSE(m_media.upload(video, buffer));  // no pixels yet

    // 48 rows of 64 bytes, 3072 in all; the width of 16 set below makes that 4 bytes per pixel
    // with no padding at the row ends.
    ASSERT_TRUE(buffer.reserve(64 * 48));
    buffer.width = 16;
    buffer.height = 48;
    buffer.stride = 64;
    buffer.packed_yuv = true;
    std::memset(buffer.pixels.get(), 0, 64 * 48);
    ASSERT_TRUE(m_media.upload(video, buffer));
    EXPECT_EQ(video.kind(), render::kind_packed_yuv);
    EXPECT_EQ(video.width(), 16);
    const auto first = video.gpu();

    ASSERT_TRUE(m_media.upload(video, buffer));
    EXPECT_EQ(video.gpu(), first);  // same size and kind: kept

    // Only the kind changes while the size stays 16 x 48, so the new GPU handle expected below
    // shows that a change of kind alone replaces the texture.
    buffer.packed_yuv = false;
    ASSERT_TRUE(m_media.upload(video, buffer));
    EXPECT_EQ(video.kind(), render::kind_opaque);
    EXPECT_NE(video.gpu(), first);
}

TEST_F(MediaCanvas, WithoutADeviceNothingIsPackedOrUploaded)
{
    render::canvas bare;
    render::media_canvas media(bare);
    EXPECT_FALSE(media.supports_packed_yuv());
    te::video_frame_buffer buffer;
    // 64 bytes hold the whole picture, 4 rows of 16, so the buffer is filled in consistently and
    // the missing device is what makes the upload fail.
    ASSERT_TRUE(buffer.reserve(64));
    buffer.width = buffer.height = 4;
    buffer.stride = 16;
    render::texture video;
    const platform::result<void> uploaded = media.upload(video, buffer);
    EXPECT_FALSE(uploaded.ok());
    EXPECT_EQ(uploaded.text(), "the video texture of 4 x 4 pixels cannot be made");
    EXPECT_TRUE(video.is_empty());
}

TEST_F(MediaCanvas, SpectrumDrawsItsShadowsBeneathItsBars)
{
    // A loud 3 kHz tone at 48 kHz lights a few bands.
    std::vector<std::uint8_t> pcm(2048);
    // 2048 bytes are 512 frames of two 16-bit samples, the same value in both. At 48 kHz a 3 kHz
    // tone repeats every 16 frames, so the buffer holds exactly 32 whole periods.
    for (int i = 0; i < 512; ++i) {
        const auto s = static_cast<std::int16_t>(30000 * std::sin(2 * 3.14159265358979 * 3000 * i / 48000));
        std::memcpy(&pcm[static_cast<std::size_t>(i) * 4], &s, 2);
        std::memcpy(&pcm[static_cast<std::size_t>(i) * 4 + 2], &s, 2);
    }
    te::audio_spectrum spectrum;
    spectrum.analyse(pcm.data(), 2048, 192000, 0);
    (void)spectrum.update(0);
    spectrum.draw(m_media, {0, 0, 330, 200}, 255);
    const auto batches = m_canvas.batches();
    ASSERT_GE(batches.size(), 2u);
    EXPECT_EQ(batches.front().shader, render::pixel_shader::texture);  // the drop shadows
    EXPECT_EQ(batches.back().shader, render::pixel_shader::colour);    // then the bars
    EXPECT_EQ(batches.front().vertices.size() % 48, 0u);
}

}  // namespace
