// metadata/media_tables.cpp: the codec, format-tag and genre tables.
#include "metadata/media_tables.h"

#include "metadata/byte_source.h"

#include <array>
#include <span>

namespace prop {

namespace {

// One name may stand in many rows, one for each code that leads to it. The names are string
// literals, so a pointer handed out by a lookup stays valid for the whole run.
struct code_row {
    const char* name;
    std::uint32_t code;
};

// The parameter takes exactly four characters and the closing NUL, so a literal of another length
// does not compile, and shorter codes carry their space: "dvc ", "tga ". The first character lands
// in the lowest byte: "avc1" is 0x61, 0x76, 0x63, 0x31 in file order and gives 0x31637661. Being
// constexpr, it lets the tables be built at compile time.
constexpr std::uint32_t cc(const char (&c)[5]) { return te::fourcc(c); }

// Searched from the top: the first row with the code wins.
constexpr code_row video_rows[] = {
    {"h264", cc("H264")}, {"h264", cc("h264")}, {"h264", cc("X264")}, {"h264", cc("x264")},
    {"h264", cc("avc1")}, {"h264", cc("DAVC")}, {"h264", cc("VSSH")},
    {"h263", cc("H263")}, {"h263", cc("X263")}, {"h263", cc("T263")}, {"h263", cc("L263")},
    {"h263", cc("VX1K")}, {"h263", cc("ZyGo")}, {"h263", cc("M263")},
    {"h263p", cc("U263")}, {"h263p", cc("viv1")},
    {"h263i", cc("I263")},
    {"h261", cc("H261")},
    {"mpeg4", cc("FMP4")}, {"mpeg4", cc("DIVX")}, {"mpeg4", cc("DX50")}, {"mpeg4", cc("XVID")},
    {"mpeg4", cc("MP4S")}, {"mpeg4", cc("M4S2")}, {"mpeg4", 0x00000004}, {"mpeg4", cc("DIV1")},
    {"mpeg4", cc("BLZ0")}, {"mpeg4", cc("mp4v")}, {"mpeg4", cc("UMP4")}, {"mpeg4", cc("WV1F")},
    {"mpeg4", cc("SEDG")}, {"mpeg4", cc("RMP4")}, {"mpeg4", cc("3IV2")}, {"mpeg4", cc("WAWV")},
    {"mpeg4", cc("FFDS")}, {"mpeg4", cc("FVFW")}, {"mpeg4", cc("DCOD")}, {"mpeg4", cc("MVXM")},
    {"mpeg4", cc("PM4V")}, {"mpeg4", cc("SMP4")}, {"mpeg4", cc("DXGM")}, {"mpeg4", cc("VIDM")},
    {"mpeg4", cc("M4T3")}, {"mpeg4", cc("GEOX")}, {"mpeg4", cc("HDX4")}, {"mpeg4", cc("DMK2")},
    {"mpeg4", cc("DIGI")}, {"mpeg4", cc("INMC")}, {"mpeg4", cc("EPHV")}, {"mpeg4", cc("EM4A")},
    {"mpeg4", cc("M4CC")}, {"mpeg4", cc("SN40")}, {"mpeg4", cc("VSPX")}, {"mpeg4", cc("ULDX")},
    {"mpeg4", cc("GEOV")}, {"mpeg4", cc("SIPP")}, {"mpeg4", cc("XVIX")}, {"mpeg4", 0x10000004},
    {"msmpeg4v3", cc("MP43")}, {"msmpeg4v3", cc("DIV3")}, {"msmpeg4v3", cc("MPG3")},
    {"msmpeg4v3", cc("DIV5")}, {"msmpeg4v3", cc("DIV6")}, {"msmpeg4v3", cc("DIV4")},
    {"msmpeg4v3", cc("DVX3")}, {"msmpeg4v3", cc("AP41")}, {"msmpeg4v3", cc("COL1")},
    {"msmpeg4v3", cc("COL0")},
    {"msmpeg4v2", cc("MP42")}, {"msmpeg4v2", cc("DIV2")},
    {"msmpeg4v1", cc("MPG4")}, {"msmpeg4v1", cc("MP41")},
    {"wmv1", cc("WMV1")},
    {"wmv2", cc("WMV2")},
    {"dvvideo", cc("dvsd")}, {"dvvideo", cc("dvhd")}, {"dvvideo", cc("dvh1")}, {"dvvideo", cc("dvsl")},
    {"dvvideo", cc("dv25")}, {"dvvideo", cc("dv50")}, {"dvvideo", cc("cdvc")}, {"dvvideo", cc("CDVH")},
    {"dvvideo", cc("CDV5")}, {"dvvideo", cc("dvc ")}, {"dvvideo", cc("dvcs")},
    {"mpeg1video", cc("mpg1")}, {"mpeg1video", cc("mpg2")}, {"mpeg1video", cc("PIM1")},
    {"mpeg1video", cc("VCR2")}, {"mpeg1video", 0x10000001},
    {"mpeg2video", cc("MPEG")}, {"mpeg2video", cc("PIM2")}, {"mpeg2video", 0x10000002},
    {"mpeg2video", cc("DVR ")}, {"mpeg2video", cc("MMES")}, {"mpeg2video", cc("LMP2")},
    {"mpeg2video", cc("slif")}, {"mpeg2video", cc("EM2V")}, {"mpeg2video", cc("M701")},
    {"mpeg2video", cc("mpgv")},
    {"mjpeg", cc("MJPG")}, {"mjpeg", cc("LJPG")}, {"mjpeg", cc("dmb1")}, {"mjpeg", cc("mjpa")},
    {"mjpeg", cc("JPGL")}, {"mjpeg", cc("jpeg")}, {"mjpeg", cc("IJPG")}, {"mjpeg", cc("AVRn")},
    {"mjpeg", cc("ACDV")}, {"mjpeg", cc("QIVG")}, {"mjpeg", cc("SLMJ")}, {"mjpeg", cc("CJPG")},
    {"mjpeg", cc("IJLV")}, {"mjpeg", cc("MVJP")}, {"mjpeg", cc("AVI1")}, {"mjpeg", cc("AVI2")},
    {"mjpeg", cc("MTSJ")}, {"mjpeg", cc("ZJPG")}, {"mjpeg", cc("MMJP")},
    {"jpegls", cc("MJLS")},
    {"huffyuv", cc("HFYU")},
    {"ffvhuff", cc("FFVH")},
    {"cyuv", cc("CYUV")},
    {"rawvideo", 0x00000003}, {"rawvideo", cc("I420")}, {"rawvideo", cc("YUY2")},
    {"rawvideo", cc("Y422")}, {"rawvideo", cc("V422")}, {"rawvideo", cc("YUNV")},
    {"rawvideo", cc("UYNV")}, {"rawvideo", cc("UYNY")}, {"rawvideo", cc("uyv1")},
    {"rawvideo", cc("2Vu1")}, {"rawvideo", cc("2vuy")}, {"rawvideo", cc("yuvs")},
    {"rawvideo", cc("P422")}, {"rawvideo", cc("YV12")}, {"rawvideo", cc("UYVY")},
    {"rawvideo", cc("VYUY")}, {"rawvideo", cc("IYUV")}, {"rawvideo", cc("Y800")},
    {"rawvideo", cc("HDYC")}, {"rawvideo", cc("YVU9")}, {"rawvideo", cc("VDTZ")},
    {"rawvideo", cc("Y411")}, {"rawvideo", cc("NV12")}, {"rawvideo", cc("NV21")},
    {"rawvideo", cc("Y41B")}, {"rawvideo", cc("Y42B")}, {"rawvideo", cc("YUV9")},
    {"rawvideo", cc("auv2")},
    {"frwu", cc("FRWU")},
    {"r10k", cc("R10k")},
    {"r210", cc("r210")},
    {"v210", cc("v210")},
    {"indeo3", cc("IV31")}, {"indeo3", cc("IV32")},
    {"indeo4", cc("IV41")},
    {"indeo5", cc("IV50")},
    {"vp3", cc("VP31")}, {"vp3", cc("VP30")},
    {"vp5", cc("VP50")},
    {"vp6", cc("VP60")}, {"vp6", cc("VP61")}, {"vp6", cc("VP62")},
    {"vp6f", cc("VP6F")}, {"vp6f", cc("FLV4")},
    {"vp8", cc("VP80")},
    {"asv1", cc("ASV1")},
    {"asv2", cc("ASV2")},
    {"vcr1", cc("VCR1")},
    {"ffv1", cc("FFV1")},
    {"xan_wc4", cc("Xxan")},
    {"mimic", cc("LM20")},
    {"msrle", cc("mrle")}, {"msrle", 0x00000001}, {"msrle", 0x00000002},
    {"msvideo1", cc("MSVC")}, {"msvideo1", cc("msvc")}, {"msvideo1", cc("CRAM")},
    {"msvideo1", cc("cram")}, {"msvideo1", cc("WHAM")}, {"msvideo1", cc("wham")},
    {"cinepak", cc("cvid")},
    {"truemotion1", cc("DUCK")}, {"truemotion1", cc("PVEZ")},
    {"mszh", cc("MSZH")},
    {"zlib", cc("ZLIB")},
    {"snow", cc("SNOW")},
    {"4xm", cc("4XMV")},
    {"flv1", cc("FLV1")},
    {"flashsv", cc("FSV1")},
    {"svq1", cc("svq1")},
    {"tscc", cc("tscc")},
    {"ulti", cc("ULTI")},
    {"vixl", cc("VIXL")},
    {"qpeg", cc("QPEG")}, {"qpeg", cc("Q1.0")}, {"qpeg", cc("Q1.1")},
    {"wmv3", cc("WMV3")},
    {"wmv3image", cc("WMVP")},
    {"vc1", cc("WVC1")}, {"vc1", cc("WMVA")},
    {"vc1image", cc("WVP2")},
    {"loco", cc("LOCO")},
    {"wnv1", cc("WNV1")},
    {"aasc", cc("AASC")},
    {"indeo2", cc("RT21")},
    {"fraps", cc("FPS1")},
    {"theora", cc("theo")},
    {"truemotion2", cc("TM20")},
    {"cscd", cc("CSCD")},
    {"zmbv", cc("ZMBV")},
    {"kmvc", cc("KMVC")},
    {"cavs", cc("CAVS")},
    {"jpeg2000", cc("mjp2")}, {"jpeg2000", cc("MJ2C")},
    {"vmnc", cc("VMnc")},
    {"targa", cc("tga ")},
    {"png", cc("MPNG")}, {"png", cc("PNG1")},
    {"cljr", cc("cljr")},
    {"dirac", cc("drac")},
    {"rpza", cc("azpr")}, {"rpza", cc("RPZA")}, {"rpza", cc("rpza")},
    {"sp5x", cc("SP54")},
    {"aura", cc("AURA")},
    {"aura2", cc("AUR2")},
    {"dpx", cc("dpx ")},
    {"kgv1", cc("KGV1")},
    {"lagarith", cc("LAGS")},
};

// Kept apart from the video rows, so a lookup must know which kind of track the code came from:
// "mp4a" has a row here and none there, "mp4v" the reverse. Trailing spaces count, as in "DTS "
// and "raw ".
constexpr code_row mp4_audio_rows[] = {
    {"aac", cc("mp4a")},
    {"ac3", cc("ac-3")}, {"ac3", cc("sac3")},
    {"adpcm_ima_qt", cc("ima4")},
    {"alac", cc("alac")},
    {"amr_nb", cc("samr")},
    {"amr_wb", cc("sawb")},
    {"dts", cc("DTS ")}, {"dts", cc("dtsc")},
    {"dvaudio", cc("dvca")}, {"dvaudio", cc("vdva")},
    {"gsm", cc("agsm")},
    {"mace3", cc("MAC3")},
    {"mace6", cc("MAC6")},
    {"mp1", cc(".mp1")},
    {"mp2", cc(".mp2")},
    {"mp3", 0x6D730055}, {"mp3", cc(".mp3")},
    {"pcm_alaw", cc("alaw")},
    {"pcm_f32be", cc("fl32")},
    {"pcm_f64be", cc("fl64")},
    {"pcm_mulaw", cc("ulaw")},
    {"pcm_s16be", cc("twos")},
    {"pcm_s16le", cc("lpcm")}, {"pcm_s16le", cc("sowt")},
    {"pcm_s24be", cc("in24")},
    {"pcm_s32be", cc("in32")},
    {"pcm_u8", cc("NONE")}, {"pcm_u8", cc("raw ")},
    {"qcelp", cc("Qclp")}, {"qcelp", cc("Qclq")}, {"qcelp", cc("sqcp")},
    {"qdm2", cc("QDM2")},
    {"qdmc", cc("QDMC")},
    {"wmav2", cc("WMA2")},
};

// The tag comes first here and the name second, the reverse of code_row.
struct tag_row {
    std::uint16_t tag;
    const char* name;
};

// The rows are not fully sorted (0x706D stands before 0x4143, and 0xF1AC before 0x5346), so the
// lookup has to scan them; a binary search would miss some. Each tag has one row, while a name may
// have several: "aac" answers to 0x00FF, 0x1600, 0x706D and 0x4143.
constexpr tag_row wave_rows[] = {
    {0x0001, "pcm"},           {0x0002, "adpcm_ms"},      {0x0003, "pcm_f32le"},
    {0x0006, "pcm_alaw"},      {0x0007, "pcm_mulaw"},     {0x000A, "wmavoice"},
    {0x0011, "adpcm_ima_wav"}, {0x0020, "adpcm_yamaha"},  {0x0022, "truespeech"},
    {0x0031, "gsm_ms"},        {0x0045, "adpcm_g726"},    {0x0050, "mp2"},
    {0x0055, "mp3"},           {0x0057, "amr_nb"},        {0x0058, "amr_wb"},
    {0x0061, "adpcm_ima_dk4"}, {0x0062, "adpcm_ima_dk3"}, {0x0069, "adpcm_ima_wav"},
    {0x0075, "voxware"},       {0x00FF, "aac"},           {0x0130, "sipr"},
    {0x0160, "wmav1"},         {0x0161, "wmav2"},         {0x0162, "wmapro"},
    {0x0163, "wmalossless"},   {0x0200, "adpcm_ct"},      {0x0270, "atrac3"},
    {0x028F, "adpcm_g722"},    {0x0401, "imc"},           {0x1500, "gsm_ms"},
    {0x1501, "truespeech"},    {0x1600, "aac"},           {0x1602, "aac_latm"},
    {0x2000, "ac3"},           {0x2001, "dts"},           {0x2048, "sonic"},
    {0x6C75, "pcm_mulaw"},     {0x706D, "aac"},           {0x4143, "aac"},
    {0xF1AC, "flac"},          {0x5346, "adpcm_swf"},     {0x566F, "vorbis"},
};

// The ID3v1 genre list with its published extensions, then "Unknown".
constexpr std::array<const char*, media_tables::genre_count> genre_names = {
    "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop",
    "Jazz", "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock",
    "Techno", "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack",
    "Euro-Techno", "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance",
    "Classical", "Instrumental", "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise",
    "AlternRock", "Bass", "Soul", "Punk", "Space", "Meditative", "Instrumental Pop",
    "Instrumental Rock", "Ethnic", "Gothic", "Darkwave", "Techno-Industrial", "Electronic",
    "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy", "Cult", "Gangsta", "Top 40",
    "Christian Rap", "Pop/Funk", "Jungle", "Native American", "Cabaret", "New Wave",
    "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal", "Acid Punk",
    "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk", "Folk-Rock",
    "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
    "Bluegrass", "Avantgarde", "Gothic Rock", "Progressive Rock", "Psychedelic Rock",
    "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic",
    "Humour", "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony",
    "Booty Bass", "Primus", "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba",
    "Folklore", "Ballad", "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock",
    "Drum Solo", "A capella", "Euro-House", "Dance Hall", "Unknown",
};

// A linear scan shared by both four-character tables. The whole 32-bit value is compared, so upper
// and lower case differ: "MJPG" is found as "mjpeg" while "mjpg" has no row, and a codec written
// both ways needs a row for each, as "H264" and "h264" have. Because the first match is returned,
// a row added above another with the same code hides the lower one.
const char* find_code(std::span<const code_row> rows, std::uint32_t code)
{
    for (const auto& row : rows)
        if (row.code == code)
            return row.name;
    // Null tells the caller that the code is unknown, so the result must be tested before it is
    // used as text; code_text can supply a text instead.
    return nullptr;
}

}  // namespace

// Plain small numbers are matched like character codes: 0x00000001 gives "msrle" and 0x00000004
// gives "mpeg4". Zero has no row and gives null.
const char* media_tables::video_codec(std::uint32_t code) { return find_code(video_rows, code); }

// Searches only the MP4 audio rows; a WAVE format tag belongs in wave_codec, whose numbers are a
// separate set.
const char* media_tables::mp4_audio_codec(std::uint32_t code) { return find_code(mp4_audio_rows, code); }

// Has its own loop because tag_row is another type than the code_row that find_code takes. Tag
// 0x0055 gives "mp3"; tag 0 has no row and gives null.
const char* media_tables::wave_codec(std::uint16_t tag)
{
    for (const auto& row : wave_rows)
        if (row.tag == tag)
            return row.name;
    return nullptr;
}

// Never returns null, unlike the codec lookups, so the result can be used as text without a test.
// The index is a signed 64-bit value, so a number parsed from a file can be passed as it is and is
// brought into range here, before it is narrowed.
const char* media_tables::genre(std::int64_t index)
{
    // A negative index becomes 0 and so reads as "Blues", not as "Unknown".
    if (index < 0)
        index = 0;
    // Everything past the end falls on the last entry: 127 and 255 both become 126, "Unknown".
    // That name must therefore stay last when the list changes.
    if (index >= genre_count)
        index = genre_count - 1;
    // After the two clamps the index lies in 0..126, so the cast cannot wrap and the access stays
    // inside the array. The array's size is genre_count: a surplus name would not compile, but a
    // missing one would leave a null pointer at the end, so count and list must change together.
    return genre_names[static_cast<std::size_t>(index)];
}

// Appends a fixed suffix for the channel count to a copy of `bits`: "16bit" with 6 channels gives
// "16bit 5.1 surround".
std::string media_tables::audio_format(std::string_view bits, int channels)
{
    std::string text(bits);
    // Each suffix brings its own leading space, so with empty `bits` and 2 channels the text is "
    // stereo", space included. The counts are totals that include the low-frequency channel: 6 is
    // 5.1 and 8 is 7.1.
    switch (channels) {
    case 1: text += " mono"; break;
    case 2: text += " stereo"; break;
    case 3: text += " 3.0 surround"; break;
    case 4: text += " quad"; break;
    case 5: text += " 5.0 surround"; break;
    case 6: text += " 5.1 surround"; break;
    case 8: text += " 7.1 surround"; break;
    // Counts without a case, such as 0, 7 or anything above 8, leave the bit-depth text as it was.
    default: break;
    }
    return text;
}

// Undoes the packing of cc: 0x31637661 yields 0x61, 0x76, 0x63, 0x31 and so "avc1". The result has
// at most four characters, and code 0 gives the empty string.
std::string media_tables::code_text(std::uint32_t code)
{
    std::string text;
    // The lowest byte comes first, which is file order. The shift binds tighter than the mask, so
    // each pass isolates one byte. A zero byte is skipped without ending the loop: 0x6D730055
    // holds 0x55, 0, 0x73, 0x6D and gives "Usm". Other bytes are kept even when they are not
    // printable, so the text may hold control characters or bytes above 0x7F.
    for (int shift = 0; shift < 32; shift += 8)
        if (const char c = static_cast<char>(code >> shift & 0xFF))
            text += c;
    return text;
}

}  // namespace prop
