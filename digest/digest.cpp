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
    for (const ShippedFile& file : files)
        if (!seen.insert(file.path).second) return std::nullopt;
    return files;
}

bool is_safe_relative_path(std::string_view path) {
    if (path.empty() || path.front() == '/') return false;
    for (char c : path)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::size_t start = 0;
    for (;;) {
        const auto end = path.find('/', start);
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string_view::npos) return true;
        start = end + 1;
    }
}

}  // namespace qor
