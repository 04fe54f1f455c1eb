# Sourced by packaging/linux/check and install-test.

# build_package DIR: makes the Debian package of the project's version (as
# CMake has it) into DIR; $version is that version and $deb the package.
build_package() {
  cmake --preset linux-release >/dev/null || return 1
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$top/build/linux-release/CMakeCache.txt")
  "$top/packaging/linux/make" "$version" "$1" || return 1
  deb=$1/orvel_${version}_amd64.deb
}
