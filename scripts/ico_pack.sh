# Sourced by the icon generators. Needs ImageMagick, called by full path (another `convert`
# may stand earlier in PATH), and icotool from icoutils.

# tile_art GRADIENT OUT_PNG [drawing options...]: the 256 px artwork, a rounded tile filled
# with GRADIENT ("#from-#to") and the given ImageMagick drawing on top.
tile_art() {
    local gradient=$1 out=$2
    shift 2
    /usr/bin/convert \( -size 256x256 gradient:"$gradient" \) \
        \( -size 256x256 xc:black -fill white -draw 'roundrectangle 8,8 247,247 52,52' \) \
        -alpha off -compose CopyOpacity -composite -compose Over \
        "$@" -strip PNG32:"$out"
}

# pack_ico ART256 OUT_ICO turns one 256 px artwork into an .ico of seven 32-bit PNG images
# (16, 24, 32, 48, 64, 128 and 256 px, in this order), each stored as PNG, not as a bitmap.
pack_ico() {
    local art=$1 ico=$2 dir s
    dir=$(dirname "$art")
    local images=()
    for s in 16 24 32 48 64 128 256; do
        if [ "$s" = 256 ]; then
            cp "$art" "$dir/ico_$s.png"
        else
            /usr/bin/convert "$art" -filter Lanczos -resize "${s}x${s}" -strip PNG32:"$dir/ico_$s.png"
        fi
        images+=(--raw="$dir/ico_$s.png")
    done
    icotool --create --output="$ico" "${images[@]}"
}
