# Sourced by the icon generators: pack_ico ART256 OUT_ICO turns one 256 px artwork into an
# .ico of seven 32-bit PNG images (16, 24, 32, 48, 64, 128 and 256 px, in this order).
# Needs ImageMagick, called by full path: another `convert` may stand earlier in PATH.

pack_ico() {
    local art=$1 ico=$2 im=/usr/bin/convert
    local dir
    dir=$(dirname "$art")
    local sizes=(16 24 32 48 64 128 256)
    cp "$art" "$dir/ico_256.png"
    for s in "${sizes[@]}"; do
        [ "$s" = 256 ] && continue
        "$im" "$art" -filter Lanczos -resize "${s}x${s}" -strip PNG32:"$dir/ico_$s.png"
    done

    # The ICO container: a 6-byte header, one 16-byte directory entry per image, then the PNGs.
    le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
    le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
    {
        le16 0; le16 1; le16 ${#sizes[@]}
        local offset=$((6 + 16 * ${#sizes[@]})) len dim
        for s in "${sizes[@]}"; do
            len=$(stat -c %s "$dir/ico_$s.png")
            dim=$((s == 256 ? 0 : s))  # 0 stands for 256 in the directory
            printf "\\x$(printf %02x $dim)\\x$(printf %02x $dim)"
            printf '\x00\x00'  # no palette, reserved
            le16 1; le16 32     # colour planes, bits per pixel
            le32 "$len"; le32 "$offset"
            offset=$((offset + len))
        done
        for s in "${sizes[@]}"; do cat "$dir/ico_$s.png"; done
    } >"$ico"
}
