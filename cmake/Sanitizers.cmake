set(QOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
add_compile_options(${QOR_SANITIZER_FLAGS})
add_link_options(${QOR_SANITIZER_FLAGS})
