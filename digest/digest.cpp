#include "digest/digest.h"

#include <charconv>
#include <set>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace qor {
namespace {

Digest from_canonical(const XXH128_hash_t& hash) {
    XXH128_canonical_t canonical;
    XXH128_canonicalFromHash(&canonical, hash);
    Digest digest;
    static_assert(sizeof canonical.digest == sizeof digest.bytes);
    for (std::size_t i = 0; i < digest.bytes.size(); ++i) digest.bytes[i] = canonical.digest[i];
    return digest;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF. A name that is not
// would be read under another name (with U+FFFD in place of its bytes).
bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
        const unsigned char lead = byte(i);
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xc2 && lead <= 0xdf) {
            length = 2;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            length = 3;
            if (lead == 0xe0) low = 0xa0;
            if (lead == 0xed) high = 0x9f;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            length = 4;
            if (lead == 0xf0) low = 0x90;
            if (lead == 0xf4) high = 0x8f;
        } else {
            return false;
        }
        if (length > text.size() - i) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = byte(i + k);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf)) return false;
        }
        i += length;
    }
    return true;
}

// A name Windows reserves for a device in every folder, with any extension ("nul.txt").
bool is_device_name(std::string_view name) {
    std::string stem(name.substr(0, name.find('.')));
    while (!stem.empty() && stem.back() == ' ') stem.pop_back();
    for (char& c : stem)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
    return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
           stem[3] >= '0' && stem[3] <= '9';
}

// One part of a plain relative path: a name that every system, Qt included, reads as an
// entry of the folder it stands in and as nothing else. Not "." or ".."; no character that
// Windows gives a meaning (a drive or stream ':', '\\', wildcards, redirections) or refuses;
// no control character (C0, DEL, C1); no final dot or blank, which Windows drops; no device
// name; and no leading ':', which Qt reads as its resource system.
bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    if (name.back() == '.' || name.back() == ' ') return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return false;
        if (std::string_view("\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
            return false;
        // U+0080..U+009F, the C1 controls, are 0xc2 0x80..0x9f in UTF-8.
        if (c == 0xc2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) <= 0x9f)
            return false;
    }
    return !is_device_name(name);
}

std::optional<ShippedFile> parse_line(std::string_view line) {
    const auto first = line.find(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const auto second = line.find(' ', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    ShippedFile file;
    const auto digest = Digest::from_hex(line.substr(0, first));
    if (!digest) return std::nullopt;
    file.digest = *digest;
    const std::string_view size = line.substr(first + 1, second - first - 1);
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), file.size);
    if (size.empty() || error != std::errc() || end != size.data() + size.size())
        return std::nullopt;
    file.path = std::string(line.substr(second + 1));
    if (!is_safe_relative_path(file.path)) return std::nullopt;
    return file;
}

}  // namespace

std::string Digest::hex() const {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 0x0f];
    }
    return text;
}

std::optional<Digest> Digest::from_hex(std::string_view text) {
    Digest digest;
    if (text.size() != digest.bytes.size() * 2) return std::nullopt;
    for (std::size_t i = 0; i < digest.bytes.size(); ++i) {
        const int high = hex_value(text[2 * i]);
        const int low = hex_value(text[2 * i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        digest.bytes[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return digest;
}

struct DigestBuilder::State {
    XXH3_state_t xxh;
};

DigestBuilder::DigestBuilder() : state_(new State) { XXH3_128bits_reset(&state_->xxh); }
DigestBuilder::~DigestBuilder() { delete state_; }

void DigestBuilder::add(const void* data, std::size_t size) {
    if (size > 0) XXH3_128bits_update(&state_->xxh, data, size);
}

Digest DigestBuilder::finish() const { return from_canonical(XXH3_128bits_digest(&state_->xxh)); }

Digest digest_of(const void* data, std::size_t size) {
    return from_canonical(XXH3_128bits(data, size));
}

std::string format_manifest(const std::vector<ShippedFile>& files) {
    std::string text;
    for (const ShippedFile& file : files)
        text += file.digest.hex() + ' ' + std::to_string(file.size) + ' ' + file.path + '\n';
    return text;
}

std::optional<std::vector<ShippedFile>> parse_manifest(std::string_view text) {
    std::vector<ShippedFile> files;
    std::set<std::string_view> seen;
    while (!text.empty()) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;  // every line ends with '\n'
        const auto file = parse_line(text.substr(0, end));
        if (!file) return std::nullopt;
        files.push_back(*file);
        text.remove_prefix(end + 1);
    }
    if (files.empty()) return std::nullopt;  // a program has files: an empty list is damage
    for (const ShippedFile& file : files)
        if (!seen.insert(file.path).second) return std::nullopt;
    return files;
}

bool is_safe_relative_path(std::string_view path) {
    if (path.empty() || !is_valid_utf8(path)) return false;
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find('/', start);
        if (!is_plain_name(path.substr(start, end - start))) return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace qor
