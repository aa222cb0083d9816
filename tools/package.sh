#!/usr/bin/env bash
# Builds the Debian package: build/gloomwick_<version>_amd64.deb.
#
#   tools/package.sh
#
# Builds the installed targets in build/ (nothing new after tools/test.sh),
# installs them with prefix /usr into build/package/debian/gloomwick through
# the project's own install rules, and makes the package from that tree. The
# dependencies come from the binaries (dpkg-shlibdeps); the control files are
# in packaging/debian/. Prints the package's path on stdout.
#
# Environment: GLOOMWICK_BUILD_DIR (default build/).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${GLOOMWICK_BUILD_DIR:-$root/build}
debian=$root/packaging/debian
work=$build/package
# The layout dpkg's helpers expect: debian/control beside the package's tree.
stage=$work/debian/gloomwick

die() { echo "package: $*" >&2; exit 1; }

bash "$root/tools/build.sh" "$build" -- Gloomwick_Standalone Gloomwick_VST3 Gloomwick_LV2 gloomwick-render >&2

# The release is named twice, in the build and in the changelog; a package whose
# two disagree would lie about what it holds.
version=$(dpkg-parsechangelog -l "$debian/changelog" -S Version)
project_version=$(sed -n 's/^project (Gloomwick VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ "$version" = "$project_version" ] \
    || die "packaging/debian/changelog is at $version but CMakeLists.txt at $project_version; add a changelog entry"

rm -rf "$work"
mkdir -p "$stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null

doc=$stage/usr/share/doc/gloomwick
# Debian keeps licences in the copyright file, not beside the docs; the
# README's link to LICENSE leads there.
rm -f "$doc/LICENSE"
install -m 0644 "$debian/copyright" "$doc/copyright"
ln -s copyright "$doc/LICENSE"
gzip -9n -c "$debian/changelog" >"$doc/changelog.gz"
gzip -9n "$stage"/usr/share/man/man1/*.1

# What dh_strip and dh_fixperms would do: no symbols or compiler notes in the
# binaries; plug-in objects are libraries (0644), the programs executables.
mapfile -t elf_files < <(find "$stage" -type f -exec sh -c 'head -c 4 "$1" | grep -q "ELF"' _ {} \; -print | sort)
[ ${#elf_files[@]} -eq 4 ] || die "expected 4 binaries in the package, found ${#elf_files[@]}: ${elf_files[*]}"
for f in "${elf_files[@]}"; do
    case "$f" in
        */usr/bin/*) strip --remove-section=.comment --remove-section=.note "$f"; chmod 0755 "$f" ;;
        *) strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"; chmod 0644 "$f" ;;
    esac
done
find "$stage" -type d -exec chmod 0755 {} +
find "$stage" -type f ! -path "*/usr/bin/*" -exec chmod 0644 {} +

# dpkg-shlibdeps knows the package's tree by its DEBIAN folder.
cp "$debian/control" "$debian/changelog" "$work/debian/"
mkdir -p "$stage/DEBIAN"
(
    cd "$work"
    dpkg-shlibdeps -Tdebian/substvars "${elf_files[@]}"
    dpkg-gencontrol -pgloomwick -Tdebian/substvars -Vmisc:Depends= -P"$stage" -fdebian/files
)

(cd "$stage" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
chmod 0644 "$stage/DEBIAN/control" "$stage/DEBIAN/md5sums"

arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb=$build/gloomwick_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$stage" "$deb" >&2
echo "$deb"
