# Sourced by the build and test scripts. The CMake generator is the user's choice, read the way
# CMake itself reads it (CMAKE_GENERATOR), Ninja when unset. Every build tree is built and tested
# in the RelWithDebInfo configuration; a multi-config generator (Ninja Multi-Config) puts the
# files that the build places by path below DIR/RelWithDebInfo (the program folder:
# DIR/RelWithDebInfo/main).
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
qor_config=RelWithDebInfo
case $CMAKE_GENERATOR in
  "Ninja Multi-Config" | Xcode | "Visual Studio "*)
    qor_config_option=-DCMAKE_CONFIGURATION_TYPES=$qor_config
    qor_config_subdir=/$qor_config
    ;;
  *)
    qor_config_option=-DCMAKE_BUILD_TYPE=$qor_config
    qor_config_subdir=""
    ;;
esac
