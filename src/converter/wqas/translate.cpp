#include "translate.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <climits>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace wqas {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool isBareNumber(const std::string &v)
{
    if (v.empty())
        return false;
    bool digit = false;
    bool dot = false;
    for (char c : v) {
        if (std::isdigit(static_cast<unsigned char>(c)))
            digit = true;
        else if (c == '.' && !dot)
            dot = true;
        else
            return false;
    }
    return digit;
}

std::string formatNumber(double n)
{
    std::string s = std::to_string(n);
    if (s.find('.') != std::string::npos) {
        while (!s.empty() && s.back() == '0')
            s.pop_back();
        if (!s.empty() && s.back() == '.')
            s.pop_back();
    }
    return s;
}

// Below this a bare rate can only have meant kbit/s (100000 bit/s would be a
// 100 kbit/s video, far below any of the day's presets).
constexpr double kBitRateLimit = 100000;

// The ratecontrol buffer was given in kByte.
std::string bufferSize(const std::string &value)
{
    if (!isBareNumber(value))
        return value;
    const double n = std::strtod(value.c_str(), nullptr);
    return n < kBitRateLimit ? formatNumber(n * 8 * 1024) : value;
}

// Frame rates written as decimals meant the NTSC family; MPEG encoders accept
// only the exact ratios.
std::string frameRate(const std::string &value)
{
    static const std::map<std::string, std::string> ntsc = {
        {"29.97", "30000/1001"}, {"23.976", "24000/1001"}, {"23.98", "24000/1001"},
        {"59.94", "60000/1001"}, {"14.985", "15000/1001"}, {"14.98", "15000/1001"},
    };
    const auto it = ntsc.find(value);
    return it != ntsc.end() ? it->second : value;
}

std::string videoEncoder(const std::string &codec)
{
    static const std::map<std::string, std::string> names = {
        {"xvid", "libxvid"}, {"h264", "libx264"}, {"x264", "libx264"},  {"avc", "libx264"},
        {"divx", "mpeg4"},   {"theora", "libtheora"}, {"vp8", "libvpx"}, {"h265", "libx265"},
    };
    const auto it = names.find(lower(codec));
    return it != names.end() ? it->second : codec;
}

// Debian's ffmpeg carries no AMR encoder: AAC is the other audio codec that
// every 3GPP player takes, and it fits the same containers.
std::string audioEncoder(const std::string &codec)
{
    static const std::map<std::string, std::string> names = {
        {"mp3", "libmp3lame"},  {"amr_nb", "aac"}, {"amrnb", "aac"},  {"libamr_nb", "aac"},
        {"libopencore_amrnb", "aac"}, {"amr_wb", "aac"}, {"libamr_wb", "aac"}, {"vorbis", "libvorbis"},
        {"faac", "aac"}, {"libfaac", "aac"},
    };
    const auto it = names.find(lower(codec));
    return it != names.end() ? it->second : codec;
}

// Old options that take a value; those not listed here pass unchanged.
const std::set<std::string> &valueOptions()
{
    static const std::set<std::string> options = {
        "-b", "-ab", "-bt", "-maxrate", "-minrate", "-bufsize", "-r", "-s", "-vcodec", "-acodec", "-vtag",
        "-atag", "-aspect", "-f", "-target", "-g", "-qscale", "-ar", "-ac", "-t", "-ss", "-vframes",
        "-aframes", "-qmin", "-qmax", "-pix_fmt", "-threads", "-map", "-vf", "-af", "-metadata", "-i",
    };
    return options;
}

// Switches that never take a value: a word after one stays where it stands
// (another output, say), however it is spelt.
const std::set<std::string> &switches()
{
    static const std::set<std::string> options = {"-deinterlace", "-sameq", "-y", "-n", "-vn", "-an", "-sn", "-dn"};
    return options;
}

struct OutputKind {
    bool audioOnly = false;
    bool mpegProgram = false;  // MPEG program stream: no AAC
    bool amrAudio = false;     // 3GPP: ffmpeg's own audio codec is AMR-NB, which Debian's ffmpeg cannot write
    std::string videoEncoder;  // what ffmpeg picks when no video codec is named ("" when not known here)
};

OutputKind kindOf(const std::string &format, const std::string &output)
{
    std::string ext;
    const auto dot = output.find_last_of('.');
    const auto slash = output.find_last_of('/');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        ext = lower(output.substr(dot + 1));
    const std::string f = lower(format);

    static const std::set<std::string> audioFormats = {"mp3", "wav", "mp2", "ac3", "flac", "ogg", "oga", "wma", "aac", "m4a"};
    static const std::set<std::string> mpegFormats = {"mpeg", "vob", "dvd", "svcd", "vcd"};
    static const std::set<std::string> mpegExts = {"mpg", "mpeg", "vob", "m1v", "m2p"};
    // The muxers' own video codecs in Debian's ffmpeg (`ffmpeg -h muxer=NAME`).
    static const std::map<std::string, std::string> formatEncoders = {
        {"avi", "mpeg4"},   {"mov", "libx264"},      {"mp4", "libx264"},      {"ipod", "libx264"},
        {"psp", "libx264"}, {"matroska", "libx264"}, {"rm", "rv10"},          {"asf", "msmpeg4"},
        {"3gp", "h263"},    {"3g2", "h263"},         {"mpeg", "mpeg1video"},  {"vcd", "mpeg1video"},
        {"vob", "mpeg2video"}, {"svcd", "mpeg2video"}, {"dvd", "mpeg2video"}, {"flv", "flv"},
        {"h264", "libx264"}, {"f4v", "libx264"},     {"ismv", "libx264"},     {"hevc", "libx265"},
        {"mpeg1video", "mpeg1video"}, {"m4v", "mpeg4"}, {"nut", "mpeg4"},     {"h263", "h263"},
        {"h261", "h261"},
    };
    // ffmpeg picks the muxer by the extension; where two muxers share one
    // (.m4v: ipod and m4v) the encoder is that of the one it picks.
    static const std::map<std::string, std::string> extEncoders = {
        {"avi", "mpeg4"},  {"mov", "libx264"}, {"mp4", "libx264"},        {"m4v", "libx264"},
        {"mkv", "libx264"}, {"qt", "libx264"}, {"rm", "rv10"},            {"wmv", "msmpeg4"},
        {"asf", "msmpeg4"}, {"3gp", "h263"},   {"3g2", "h263"},           {"mpg", "mpeg1video"},
        {"mpeg", "mpeg1video"}, {"m1v", "mpeg1video"}, {"vob", "mpeg2video"}, {"flv", "flv"},
        {"h264", "libx264"}, {"264", "libx264"}, {"f4v", "libx264"},      {"ismv", "libx264"},
        {"psp", "libx264"}, {"hevc", "libx265"}, {"h265", "libx265"},     {"265", "libx265"},
        {"nut", "mpeg4"},   {"h263", "h263"},   {"h261", "h261"},         {"m4b", "libx264"},
        {"isma", "libx264"}, {"ra", "rv10"},
    };

    OutputKind kind;
    const std::string &key = f.empty() ? ext : f;
    const auto &encoders = f.empty() ? extEncoders : formatEncoders;
    kind.audioOnly = audioFormats.count(key) > 0;
    kind.mpegProgram = (f.empty() ? mpegExts : mpegFormats).count(key) > 0;
    kind.amrAudio = key == "3gp" || key == "3g2";
    if (const auto it = encoders.find(key); it != encoders.end())
        kind.videoEncoder = it->second;
    return kind;
}

bool isX264(const std::string &encoder)
{
    return encoder == "libx264" || encoder == "libx264rgb" || encoder == "libx265";
}

// The picture sizes an encoder opens with, as Debian's ffmpeg 5.1 enforces
// them for 4:2:0 pictures (each encoder tried against odd, unaligned, tiny and
// oversized pictures). Encoders not listed take any size a download comes in.
// A rule is a list of sizes, or sides in steps with a smallest side, a
// largest size and a largest number of 16x16 macroblocks.
struct SizeRule {
    int widthStep = 1;  // width must be a multiple of this
    int heightStep = 1;
    int minSide = 0;    // smallest width and height (0: one step)
    int maxWidth = 0;   // largest width and height (0: none), multiples of the steps
    int maxHeight = 0;
    int maxMacroblocks = 0; // with steps of 16: largest picture in macroblocks (0: none)
    std::vector<std::pair<int, int>> only; // the encoder takes these sizes and no others
};

SizeRule steps(int widthStep, int heightStep, int minSide = 0)
{
    SizeRule rule;
    rule.widthStep = widthStep;
    rule.heightStep = heightStep;
    rule.minSide = minSide;
    return rule;
}

SizeRule box(int step, int maxWidth, int maxHeight)
{
    SizeRule rule = steps(step, step);
    rule.maxWidth = maxWidth;
    rule.maxHeight = maxHeight;
    return rule;
}

SizeRule macroblocks(int maxMacroblocks)
{
    SizeRule rule = steps(16, 16);
    rule.maxMacroblocks = maxMacroblocks;
    return rule;
}

SizeRule sizes(std::vector<std::pair<int, int>> only)
{
    SizeRule rule;
    rule.only = std::move(only);
    return rule;
}

const SizeRule *sizeRuleFor(const std::string &encoder)
{
    static const std::map<std::string, SizeRule> rules = {
        {"libx264", steps(2, 2)}, // "width not divisible by 2" (4:2:0)
        // "must be an integer multiple of the specified chroma subsampling";
        // "Image size is too small" below 16x16
        {"libx265", steps(2, 2, 16)},
        {"libxvid", steps(2, 2)}, // "Could not create encoder reference"
        {"wmv1", steps(2, 1)},    // "width must be multiple of 2"; any height
        {"wmv2", steps(2, 1)},
        {"rv20", steps(4, 4)},    // "width and height must be a multiple of 4"
        // "... a multiple of 16"; from 4096 macroblocks on no picture is encoded
        // ("Error submitting video frame to the encoder")
        {"rv10", macroblocks(4095)},
        {"mpeg1video", box(1, 4095, 4095)}, // "does not support resolutions above 4095x4095"
        {"mpeg4", box(1, 8191, 8191)},      // "dimensions too large for MPEG-4" from 8192 on
        // "must be a multiple of 4"; "H.263 does not support resolutions above 2048x1152"
        {"h263p", box(4, 2048, 1152)},
        // "Valid sizes are 128x96, 176x144, 352x288, 704x576, and 1408x1152"
        {"h263", sizes({{128, 96}, {176, 144}, {352, 288}, {704, 576}, {1408, 1152}})},
        // "The specified picture size of 320x240 is not valid for the H.261 codec"
        {"h261", sizes({{176, 144}, {352, 288}})},
    };
    const auto it = rules.find(encoder);
    return it != rules.end() ? &it->second : nullptr;
}

// A number as strtol reads it: blanks before it and a sign allowed, no
// digits read as 0 with nothing taken; past the range of a long, its bound.
long long readLong(const std::string &text, std::size_t &at)
{
    const char *begin = text.c_str() + at;
    char *end = nullptr;
    const long value = std::strtol(begin, &end, 10);
    at += std::size_t(end - begin);
    return value;
}

// A size as ffmpeg reads it (av_parse_video_size, tried against ffmpeg
// itself): one of its names (ffmpeg-utils, "Video size"; exact case), or a
// number, any one character ("x", "X", ":"), a number and nothing after; each
// number read as strtol reads it ("000321", " 321", "+321") and kept in an
// int as ffmpeg keeps it (4294967616 is 320). No size when a side is not
// above 0: ffmpeg refuses that itself.
std::optional<std::pair<int, int>> parseSize(const std::string &value)
{
    static const std::map<std::string, std::pair<int, int>> names = {
        {"ntsc", {720, 480}},     {"pal", {720, 576}},      {"qntsc", {352, 240}},    {"qpal", {352, 288}},
        {"sntsc", {640, 480}},    {"spal", {768, 576}},     {"film", {352, 240}},     {"ntsc-film", {352, 240}},
        {"sqcif", {128, 96}},     {"qcif", {176, 144}},     {"cif", {352, 288}},      {"4cif", {704, 576}},
        {"16cif", {1408, 1152}},  {"qqvga", {160, 120}},    {"qvga", {320, 240}},     {"vga", {640, 480}},
        {"svga", {800, 600}},     {"xga", {1024, 768}},     {"uxga", {1600, 1200}},   {"qxga", {2048, 1536}},
        {"sxga", {1280, 1024}},   {"qsxga", {2560, 2048}},  {"hsxga", {5120, 4096}},  {"wvga", {852, 480}},
        {"wxga", {1366, 768}},    {"wsxga", {1600, 1024}},  {"wuxga", {1920, 1200}},  {"woxga", {2560, 1600}},
        {"wqsxga", {3200, 2048}}, {"wquxga", {3840, 2400}}, {"whsxga", {6400, 4096}}, {"whuxga", {7680, 4800}},
        {"cga", {320, 200}},      {"ega", {640, 350}},      {"hd480", {852, 480}},    {"hd720", {1280, 720}},
        {"hd1080", {1920, 1080}}, {"2k", {2048, 1080}},     {"2kflat", {1998, 1080}}, {"2kscope", {2048, 858}},
        {"4k", {4096, 2160}},     {"4kflat", {3996, 2160}}, {"4kscope", {4096, 1716}}, {"nhd", {640, 360}},
        {"hqvga", {240, 160}},    {"wqvga", {400, 240}},    {"fwqvga", {432, 240}},   {"hvga", {480, 320}},
        {"qhd", {960, 540}},      {"2kdci", {2048, 1080}},  {"4kdci", {4096, 2160}},  {"uhd2160", {3840, 2160}},
        {"uhd4320", {7680, 4320}},
    };
    if (const auto it = names.find(value); it != names.end())
        return it->second;
    std::size_t at = 0;
    const int width = int(readLong(value, at)); // as C keeps a long in an int: its low 32 bits
    if (at < value.size())
        ++at;
    const int height = int(readLong(value, at));
    if (at != value.size() || width <= 0 || height <= 0)
        return std::nullopt;
    return std::make_pair(width, height);
}

// Of a fixed set of sizes, the one nearest in picture area (by ratio; a tie
// goes to the larger): the threshold between two neighbours is the geometric
// mean of their areas, as in the scale filter that scaleFilter writes.
std::pair<int, int> nearestListed(const std::vector<std::pair<int, int>> &sizes, int w, int h)
{
    // Sides of up to 2^31 make an area of up to 2^62, whose square is past
    // 64 bits: area^2 < a*b is tested as area <= (a*b - 1) / area.
    const std::uint64_t area = std::uint64_t(w) * std::uint64_t(h);
    for (std::size_t k = 0; k + 1 < sizes.size(); ++k) {
        const std::uint64_t a = std::uint64_t(sizes[k].first) * std::uint64_t(sizes[k].second);
        const std::uint64_t b = std::uint64_t(sizes[k + 1].first) * std::uint64_t(sizes[k + 1].second);
        if (area > 0 && area <= (a * b - 1) / area)
            return sizes[k];
    }
    return sizes.back();
}

int smallestSide(const SizeRule &rule, int step)
{
    return std::max(step, rule.minSide);
}

// The nearest multiple of `step` (half a step rounds up), at least `least`;
// one step less where that would be past what an int holds.
int stepped(int v, int step, int least)
{
    std::int64_t r = (std::int64_t(v) + step / 2) / step * step;
    if (r > INT_MAX)
        r -= step;
    return int(std::max<std::int64_t>(least, r));
}

// The macroblock rule's shrink, in the very steps of the scale filter's
// expression (macroblockFilter): the area scaled down to the largest the
// encoder takes, each side to its nearest 16, the height then cut to what
// the width leaves.
std::pair<int, int> macroblockShrink(int limit, int w, int h)
{
    const double s = std::sqrt(double(limit) * 256 / (double(w) * double(h)));
    const int fw = int(std::max(16.0, std::min(std::round(double(w) * s / 16) * 16, double(limit) * 16)));
    const int fh = int(std::max(16.0, std::min(std::round(double(h) * s / 16) * 16, std::trunc(limit / (fw / 16.0)) * 16)));
    return {fw, fh};
}

// The size nearest to w x h that the rule takes: the nearest listed size, or
// a picture too large shrunk as a whole to the largest that fits, aspect
// kept, then each side to its nearest allowed multiple (half a step rounds
// up), and a picture of too many macroblocks shrunk as a whole again.
std::pair<int, int> fittedSize(const SizeRule &rule, int w, int h)
{
    if (!rule.only.empty())
        return nearestListed(rule.only, w, h);
    if (rule.maxWidth > 0) {
        // As the scale filter's force_original_aspect_ratio=decrease rounds;
        // a thin strip (99999x1) keeps a side of one pixel, never none.
        const auto rescale = [](std::int64_t a, std::int64_t b, std::int64_t c) {
            return int(std::max<std::int64_t>(1, (a * b + c / 2) / c));
        };
        const int boxW = std::min(w, rule.maxWidth);
        const int boxH = std::min(h, rule.maxHeight);
        const int shrunkW = std::min(boxW, rescale(boxH, w, h));
        const int shrunkH = std::min(boxH, rescale(boxW, h, w));
        w = shrunkW;
        h = shrunkH;
    }
    const int fw = stepped(w, rule.widthStep, smallestSide(rule, rule.widthStep));
    const int fh = stepped(h, rule.heightStep, smallestSide(rule, rule.heightStep));
    if (rule.maxMacroblocks > 0 && std::int64_t(fw / 16) * (fh / 16) > rule.maxMacroblocks)
        return macroblockShrink(rule.maxMacroblocks, w, h);
    return {fw, fh};
}

// The same choice as fittedSize, as a scale filter for a picture whose size
// is known only to ffmpeg (the source's, after the filters before it). The
// scale filter lets a picture that already has the chosen size through
// unscaled, and keeps the display aspect in the sample aspect ratio.
std::string scaleFilter(const SizeRule &rule)
{
    const auto side = [&](const std::string &in, int step) -> std::string {
        const int least = smallestSide(rule, step);
        if (step == 1 && least == 1)
            return in;
        const std::string s = std::to_string(step);
        return "max(" + std::to_string(least) + ",round(" + in + "/" + s + ")*" + s + ")";
    };
    if (rule.maxMacroblocks > 0) {
        // Each side to its nearest 16 while the picture stays within the
        // limit; past it the shrink of macroblockShrink.
        const std::string limit = std::to_string(rule.maxMacroblocks);
        const std::string area = std::to_string(rule.maxMacroblocks * 256);
        const std::string w = side("iw", 16), h = side("ih", 16);
        const std::string fits = "lte(" + w + "*" + h + "," + area + ")";
        const std::string s = "sqrt(" + area + "/(iw*ih))";
        const std::string shrunkW =
            "max(16,min(round(iw*" + s + "/16)*16," + std::to_string(rule.maxMacroblocks * 16) + "))";
        const std::string shrunkH =
            "max(16,min(round(ih*" + s + "/16)*16,trunc(" + limit + "/(" + shrunkW + "/16))*16))";
        return "scale='if(" + fits + "," + w + "," + shrunkW + ")':'if(" + fits + "," + h + "," + shrunkH + ")'";
    }
    if (!rule.only.empty()) {
        // Nearest in area by ratio: the threshold between two neighbours is
        // the geometric mean of their areas.
        std::string w, h, close;
        for (std::size_t k = 0; k + 1 < rule.only.size(); ++k) {
            const double a = double(rule.only[k].first) * rule.only[k].second;
            const double b = double(rule.only[k + 1].first) * rule.only[k + 1].second;
            const std::string below = "if(lt(iw*ih," + formatNumber(std::sqrt(a * b)) + "),";
            w += below + std::to_string(rule.only[k].first) + ",";
            h += below + std::to_string(rule.only[k].second) + ",";
            close += ")";
        }
        w += std::to_string(rule.only.back().first) + close;
        h += std::to_string(rule.only.back().second) + close;
        return "scale='" + w + "':'" + h + "'";
    }
    // A picture too large shrinks first; a second scale then puts each side
    // on its step (it passes a picture already there through unscaled).
    std::string filter;
    if (rule.maxWidth > 0)
        filter = "scale='min(iw," + std::to_string(rule.maxWidth) + ")':'min(ih," + std::to_string(rule.maxHeight)
                 + ")':force_original_aspect_ratio=decrease";
    const std::string w = side("iw", rule.widthStep), h = side("ih", rule.heightStep);
    if (w != "iw" || h != "ih") {
        const auto quoted = [](const std::string &e) { return e == "iw" || e == "ih" ? e : "'" + e + "'"; };
        filter += (filter.empty() ? "" : ",") + std::string("scale=") + quoted(w) + ":" + quoted(h);
    }
    return filter;
}

// Options of today's spelling that set the picture's filters themselves;
// with one of them the caller has the last word on the size.
bool ownFilterGraph(const std::string &option)
{
    const auto starts = [&](const char *prefix) { return option.rfind(prefix, 0) == 0; };
    return option == "-lavfi" || option == "-filter" || option == "-filter_script" || starts("-filter_complex") ||
           starts("-filter:v") || starts("-filter_script:v");
}

// As ffmpeg fills in a frame number (av_get_frame_filename2, several numbers
// allowed): "%" with optional digits and "d" is a number, "%%" a percent
// sign; any other "%" makes the path no pattern at all, and so does a path
// without a number.
bool expandsFrameNumber(const std::string &path)
{
    bool number = false;
    for (std::size_t k = 0; k < path.size(); ++k) {
        if (path[k] != '%')
            continue;
        ++k;
        while (k < path.size() && std::isdigit(static_cast<unsigned char>(path[k])))
            ++k;
        if (k >= path.size())
            return false;
        if (path[k] == 'd')
            number = true;
        else if (path[k] != '%')
            return false;
    }
    return number;
}

} // namespace

bool writesNumberedFiles(const std::string &output, const std::string &format, bool strftime)
{
    const std::string f = lower(format);
    static const std::set<std::string> severalFiles = {"hls", "dash", "tee"};
    if (severalFiles.count(f))
        return true;
    static const std::set<std::string> numbering = {"image2", "segment", "ssegment", "stream_segment"};
    bool images = numbering.count(f) > 0;
    if (f.empty()) {
        // The extensions for which ffmpeg picks its image muxer (`ffmpeg -h
        // muxer=image2`, and the image codecs it guesses for a pattern).
        static const std::set<std::string> imageExts = {
            "bmp", "dpx", "exr", "jls", "jpeg", "jpg", "jxl", "ljpg", "pam", "pbm", "pcx", "pfm", "pgm", "pgmyuv",
            "phm", "png", "ppm", "sgi", "tga", "tif", "tiff", "jp2", "j2c", "j2k", "xwd", "sun", "ras", "rs", "im1",
            "im8", "im24", "sunras", "vbn", "xbm", "xface", "pix", "y", "avif", "qoi", "gif", "webp", "jps", "mpo",
            "pnm", "hdr", "jpc", "pic", "pcd", "ptx", "svg", "dds", "pns", "mng", "xpm", "im32", "photocd"};
        const auto slash = output.find_last_of('/');
        const auto dot = output.find_last_of('.');
        images = dot != std::string::npos && (slash == std::string::npos || dot > slash)
                 && imageExts.count(lower(output.substr(dot + 1))) > 0;
    }
    if (!images)
        return false;
    // The image and segment muxers expand the whole path, folder and all.
    return strftime || expandsFrameNumber(output);
}

std::string kilobitRate(const std::string &value)
{
    if (!isBareNumber(value))
        return value;
    const double n = std::strtod(value.c_str(), nullptr);
    return n < kBitRateLimit ? value + "k" : value;
}

namespace {

// One option as the caller wrote it, with its value when it takes one.
struct Option {
    std::string name;
    std::string value;
    bool hasValue = false;
};

// The caller's command line, read once: the input part (up to and including
// the last input, options between inputs belong to the next one), the
// output's options in their order, and the options that only mean something
// for the output wherever they were written.
struct CommandLine {
    std::vector<Option> inputPart;
    std::vector<Option> outputPart;
    std::string output;
    std::string filters; // the caller's -vf, joined
    bool deinterlace = false;
    bool sameQuality = false;
};

// What the line asks of the output, decided from the whole record before
// anything is written.
struct Decisions {
    std::string encoder;      // the video encoder ffmpeg will use ("" when not known here)
    bool dropQuantiser = false; // x264 has no MPEG quantiser scale
    bool aacToMp2 = false;    // an MPEG program stream cannot carry AAC
    bool audioOnly = false;
    const Option *size = nullptr; // the -s that counts (the last), when there is one
    std::string fittedSize;   // its replacement, when the encoder refuses it
    std::string filters;      // the -vf written after the output's options
    bool sameQuality = false;
    bool aacForAmr = false;   // the container's own AMR-NB is asked for by naming no audio codec
};

// Whether `option` names the output's audio codec, in either spelling.
bool namesAudioCodec(const std::string &option)
{
    return option == "-acodec" || option == "-c" || option == "-codec" || option.rfind("-c:a", 0) == 0
           || option.rfind("-codec:a", 0) == 0;
}

std::optional<CommandLine> parse(const std::vector<std::string> &args, std::string &error)
{
    CommandLine line;
    line.output = args.back();
    bool haveInput = false;
    const std::size_t end = args.size() - 1;
    for (std::size_t k = 0; k < end; ++k) {
        Option o;
        o.name = args[k];
        o.hasValue = valueOptions().count(o.name) > 0;
        if (o.hasValue) {
            if (k + 1 >= end) {
                error = "option " + o.name + " has no value";
                return std::nullopt;
            }
            o.value = args[++k];
        } else if (!o.name.empty() && o.name[0] == '-' && !switches().count(o.name) && k + 1 < end
                   && !args[k + 1].empty() && args[k + 1][0] != '-') {
            // An option unknown here takes the next word as its value unless
            // that word is an option itself.
            o.value = args[++k];
            o.hasValue = true;
        }

        if (o.name == "-vf") {
            line.filters = line.filters.empty() ? o.value : line.filters + "," + o.value;
        } else if (o.name == "-deinterlace") {
            line.deinterlace = true;
        } else if (o.name == "-sameq") {
            line.sameQuality = true;
        } else if (o.name == "-i") {
            line.inputPart.insert(line.inputPart.end(), line.outputPart.begin(), line.outputPart.end());
            line.outputPart.clear();
            line.inputPart.push_back(o);
            haveInput = true;
        } else {
            line.outputPart.push_back(o);
        }
    }
    if (!haveInput) {
        error = "no input file named (-i)";
        return std::nullopt;
    }
    return line;
}

Decisions decide(const CommandLine &line)
{
    std::string videoCodec, format;
    bool ownGraph = false, noVideo = false, target = false, audioCodec = false, noAudio = false;
    Decisions d;
    for (const Option &o : line.outputPart) {
        audioCodec = audioCodec || namesAudioCodec(o.name);
        noAudio = noAudio || o.name == "-an";
        if (o.name == "-vcodec")
            videoCodec = videoEncoder(o.value);
        else if (o.name == "-f")
            format = o.value;
        else if (o.name == "-target")
            target = true;
        else if (o.name == "-s")
            d.size = &o;
        noVideo = noVideo || o.name == "-vn";
        ownGraph = ownGraph || ownFilterGraph(o.name);
    }

    const OutputKind kind = kindOf(format, line.output);
    d.encoder = !videoCodec.empty() ? videoCodec : kind.videoEncoder;
    d.dropQuantiser = isX264(d.encoder);
    d.aacToMp2 = kind.mpegProgram;
    d.audioOnly = kind.audioOnly;
    // As a named amr_nb is: AAC in the same container.
    d.aacForAmr = kind.amrAudio && !audioCodec && !noAudio && !target;
    if (d.audioOnly)
        return d;

    d.filters = line.filters;
    if (line.deinterlace)
        d.filters = d.filters.empty() ? "yadif" : "yadif," + d.filters;
    // A picture size the encoder refuses (an odd-sized download, or a size
    // asked for) becomes the nearest one it takes. A size asked for is known
    // here; ffmpeg scales to it after every filter. The source's own size is
    // not: a last filter picks the size from it.
    if (const SizeRule *rule = sizeRuleFor(d.encoder); rule && !noVideo && !target) {
        if (d.size) {
            if (const auto asked = parseSize(d.size->value)) {
                const auto fit = fittedSize(*rule, asked->first, asked->second);
                if (fit != *asked)
                    d.fittedSize = std::to_string(fit.first) + "x" + std::to_string(fit.second);
            }
        } else if (!ownGraph) {
            d.filters = d.filters.empty() ? scaleFilter(*rule) : d.filters + "," + scaleFilter(*rule);
        }
    }
    d.sameQuality = line.sameQuality;
    return d;
}

// An option in today's spelling; `d` is null for the input part.
void writeOption(const Option &o, const Decisions *d, std::vector<std::string> &out)
{
    const auto put = [&](const std::string &name, const std::string &value) { out.insert(out.end(), {name, value}); };
    if (o.name == "-b")
        put("-b:v", kilobitRate(o.value));
    else if (o.name == "-ab")
        put("-b:a", kilobitRate(o.value));
    else if (o.name == "-bt" || o.name == "-maxrate" || o.name == "-minrate")
        put(o.name, kilobitRate(o.value));
    else if (o.name == "-bufsize")
        put(o.name, bufferSize(o.value));
    else if (o.name == "-r")
        put(o.name, frameRate(o.value));
    else if (o.name == "-vcodec")
        put("-c:v", videoEncoder(o.value));
    else if (o.name == "-acodec") {
        const std::string codec = audioEncoder(o.value);
        put("-c:a", d && d->aacToMp2 && codec == "aac" ? "mp2" : codec);
    } else if (o.name == "-vtag")
        put("-tag:v", o.value);
    else if (o.name == "-atag")
        put("-tag:a", o.value);
    else if (o.name == "-qscale") {
        if (!d || !d->dropQuantiser)
            put("-q:v", o.value);
    } else if (o.name == "-s" && d && d->size == &o && !d->fittedSize.empty())
        put(o.name, d->fittedSize);
    else if (o.hasValue)
        put(o.name, o.value);
    else
        out.push_back(o.name);
}

} // namespace

Translation translate(const std::vector<std::string> &args)
{
    Translation t;
    if (args.empty()) {
        t.error = "no arguments: expected -i <input> [options] <output>";
        return t;
    }
    const std::string &output = args.back();
    if (output.empty() || (output.size() > 1 && output[0] == '-')) {
        t.error = "no output file named";
        return t;
    }
    const std::optional<CommandLine> line = parse(args, t.error);
    if (!line)
        return t;
    const Decisions d = decide(*line);
    std::string format;
    bool strftime = false;
    for (const Option &o : line->outputPart) {
        if (o.name == "-f")
            format = o.value;
        else if (o.name == "-strftime")
            strftime = o.value != "0" && o.value != "false";
    }
    t.numberedFiles = writesNumberedFiles(output, format, strftime);

    for (const Option &o : line->inputPart)
        writeOption(o, nullptr, t.arguments);
    for (const Option &o : line->outputPart)
        writeOption(o, &d, t.arguments);
    if (d.audioOnly) {
        t.arguments.push_back("-vn");
    } else {
        if (!d.filters.empty())
            t.arguments.insert(t.arguments.end(), {"-vf", d.filters});
        // "Same quantiser as the source" is gone; the finest fixed quantiser
        // (or x264's near-transparent constant quality) keeps what it meant.
        if (d.sameQuality) {
            if (isX264(d.encoder))
                t.arguments.insert(t.arguments.end(), {"-crf", "18"});
            else
                t.arguments.insert(t.arguments.end(), {"-q:v", "2"});
        }
    }
    if (d.aacForAmr)
        t.arguments.insert(t.arguments.end(), {"-c:a", "aac"});
    t.arguments.push_back(output);
    t.ok = true;
    return t;
}

} // namespace wqas
