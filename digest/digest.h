// Content digests of the program's files. The build records a digest of every file it ships;
// the installer checks its carried files against them, the launcher checks a language build
// before loading it, and the uninstaller removes a program file only while it still holds the
// installed content. The digest is XXH3 with 128 bits (xxHash): a damaged or replaced file is
// told from the built one; it is no signature against a deliberate forgery. Free of Qt.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

struct Digest {
    std::array<unsigned char, 16> bytes{};

    bool operator==(const Digest&) const = default;
    // 32 lower-case hexadecimal digits.
    std::string hex() const;
    // The digest that `hex` wrote; nullopt for any other text.
    static std::optional<Digest> from_hex(std::string_view text);
};

// A digest built from data given in pieces: the same result as one call on all of it.
class DigestBuilder {
  public:
    DigestBuilder();
    ~DigestBuilder();
    DigestBuilder(const DigestBuilder&) = delete;
    DigestBuilder& operator=(const DigestBuilder&) = delete;

    void add(const void* data, std::size_t size);
    void add(std::string_view bytes) { add(bytes.data(), bytes.size()); }
    Digest finish() const;

  private:
    struct State;
    State* state_;
};

Digest digest_of(const void* data, std::size_t size);
inline Digest digest_of(std::string_view bytes) { return digest_of(bytes.data(), bytes.size()); }

// One file of the program folder as built: its path relative to the folder ('/' between
// folders), its size and its digest.
struct ShippedFile {
    std::string path;
    std::uint64_t size = 0;
    Digest digest;

    bool operator==(const ShippedFile&) const = default;
};

// The file list as text, one file a line: digest, size, path, separated by one blank; the
// form in which the build records it. parse_manifest gives nullopt for a text that is not
// exactly such a list (a damaged line, a path that is not a plain relative one, a path twice)
// or that lists no file at all. The launcher, the installer and the uninstaller all read a
// record through it, so none of them meets a path that could name anything outside the folder.
std::string format_manifest(const std::vector<ShippedFile>& files);
std::optional<std::vector<ShippedFile>> parse_manifest(std::string_view text);

// Whether `path` is a plain relative path inside a folder, read the same on every system and
// by Qt: valid UTF-8, '/' between its parts, each part a name that is no "." or "..", holds no
// control character and none of \ : * ? " < > | (so no drive letter, stream or leading ':'
// of a Qt resource), does not end in a dot or a blank, and is no Windows device name (CON,
// NUL, COM1, ... with any extension).
bool is_safe_relative_path(std::string_view path);

}  // namespace qor
