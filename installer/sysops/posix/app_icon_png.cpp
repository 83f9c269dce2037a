/*
 * Pulls the widest PNG-compressed image out of an ICO container, and applies that to the embedded
 * application icon. largest_png_in_ico checks the 6-byte header, then walks the 16-byte directory
 * entries and keeps the widest one whose data lies wholly inside the buffer and begins with the
 * PNG signature; app_icon_png only base64-decodes the embedded text and hands it over.
 */
#include "installer/sysops/posix/app_icon_png.h"

#include <cstdint>

#include "app_icon/icon_data.h"
#include "installer/sysops/base64.h"

namespace varnel::posix {
namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

// Unsigned value of `width` bytes read least significant first, e.g. bytes 0x10 0x01 give 0x0110 =
// 272; the caller keeps at + width within `bytes`.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < width; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

std::optional<std::string> largest_png_in_ico(std::string_view ico) {
    // Header: reserved 0, type 1 (icon), image count; then one 16-byte entry per image.
    if (ico.size() < kHeaderSize || little_endian(ico, 0, 2) != 0 || little_endian(ico, 2, 2) != 1)
        return std::nullopt;
    const std::size_t count = little_endian(ico, 4, 2);
    if (ico.size() < kHeaderSize + count * kEntrySize) return std::nullopt;
    std::optional<std::string_view> best;
    std::uint32_t best_width = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = kHeaderSize + i * kEntrySize;
        const std::uint32_t width_byte = little_endian(ico, entry, 1);
        const std::uint32_t width = width_byte == 0 ? 256 : width_byte;
        const std::size_t size = little_endian(ico, entry + 8, 4);
        const std::size_t offset = little_endian(ico, entry + 12, 4);
        // The offset is tested first so that ico.size() - offset cannot wrap below zero.
        if (offset > ico.size() || size > ico.size() - offset) continue;
        const std::string_view image = ico.substr(offset, size);
        if (image.substr(0, kPngSignature.size()) != kPngSignature) continue;
        if (!best || width > best_width) {
            best = image;
            best_width = width;
        }
    }
    if (!best) return std::nullopt;
    // Copied, since `best` is a view into `ico`.
    return std::string(*best);
}

std::optional<std::string> app_icon_png() {
    const auto ico = decode_base64(APP_ICON_B64);
    if (!ico) return std::nullopt;
    return largest_png_in_ico(*ico);
}

}  // namespace varnel::posix
