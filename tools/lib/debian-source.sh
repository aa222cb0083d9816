# Fetches Debian source packages without touching the machine's own apt setup
# (source it, do not run it). Used by the scripts that bootstrap what the build
# and the checks need from Debian (tools/bootstrap-juce.sh,
# tools/bootstrap-vst3-validator.sh).
#
# apt reads a private configuration under the cache folder: one deb-src line
# for the wanted suite, signed by the Debian archive keyring, at the archive
# address the machine's own apt sources use (no address is written anywhere
# else). apt checks every file it fetches against the signed index.
#
#   debian_archive                     prints that address, or fails
#   debian_source_download TOOL PACKAGE SUITE DIR
#                                      fetches PACKAGE's source files from SUITE
#                                      into DIR; fails when any could not be
#                                      fetched (the others stay in DIR)
#   debian_source_files TOOL PACKAGE SUITE
#                                      the file names the signed index lists for
#                                      PACKAGE's newest version, one a line
#
# TOOL names the calling script in messages. The apt state lives in
# $debian_apt_dir (default $cache/apt, so $cache must be set first).

[ -n "${gloomwick_debian_source_loaded:-}" ] && return 0
gloomwick_debian_source_loaded=1

debian_keyring=/usr/share/keyrings/debian-archive-keyring.gpg

debian_archive() {
    local f mirror=""
    # The first Debian archive URI among the machine's apt sources.
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; ++i) if ($i !~ /security/) { print $i; exit } }' "$f")
        [ -n "$mirror" ] && break
    done
    if [ -z "$mirror" ]; then
        for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$f" ] || continue
            mirror=$(awk '$1 == "deb" || $1 == "deb-src" { for (i = 2; i <= NF; ++i) if ($i ~ /^(https?|file|ftp):/ && $i !~ /security/) { print $i; exit } }' "$f")
            [ -n "$mirror" ] && break
        done
    fi
    [ -n "$mirror" ] || return 1
    echo "$mirror"
}

# debian_apt_setup TOOL SUITE: writes the private configuration and reads the
# suite's source index; sets the array debian_apt_opts.
debian_apt_setup() {
    local tool=$1 suite=$2 mirror
    command -v apt-get >/dev/null || { echo "$tool: apt-get not found" >&2; return 1; }
    [ -f "$debian_keyring" ] || { echo "$tool: Debian archive keyring missing ($debian_keyring); install debian-archive-keyring" >&2; return 1; }
    mirror=$(debian_archive) || { echo "$tool: no Debian archive found in /etc/apt sources" >&2; return 1; }

    local apt_dir=${debian_apt_dir:-$cache/apt}
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial"
    echo "deb-src [signed-by=$debian_keyring] $mirror $suite main" >"$apt_dir/sources.list"

    debian_apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list"
                     -o "Dir::Etc::SourceParts=/dev/null"
                     -o "Dir::State::Lists=$apt_dir/lists"
                     -o "Dir::Cache::Archives=$apt_dir/archives"
                     -o "APT::Sandbox::User=root"
                     -o "Debug::NoLocking=1")

    # Read once per suite and run of the calling script.
    [ "${debian_apt_suite_read:-}" = "$apt_dir $suite" ] && return 0
    apt-get -qq "${debian_apt_opts[@]}" update >&2 \
        || { echo "$tool: could not read the $suite source index from the archive in /etc/apt sources" >&2; return 1; }
    debian_apt_suite_read="$apt_dir $suite"
}

debian_source_download() {
    local tool=$1 package=$2 suite=$3 dir=$4
    debian_apt_setup "$tool" "$suite" || return 1
    echo "$tool: fetching Debian's $package source package ($suite)" >&2
    (cd "$dir" && apt-get -qq "${debian_apt_opts[@]}" --download-only source "$package" >&2)
}

debian_source_files() {
    local tool=$1 package=$2 suite=$3 newest="" version
    debian_apt_setup "$tool" "$suite" || return 1
    # One "version file" line per file of every version the index lists (the
    # Files field has md5, size and name on indented lines); the newest
    # version is the one apt-get source fetches.
    local listing
    listing=$(apt-cache "${debian_apt_opts[@]}" showsrc "$package" 2>/dev/null \
        | awk '/^Version:/ { v = $2 } /^Files:/ { files = 1; next } files && /^ / { print v, $3; next } { files = 0 }')
    for version in $(cut -d' ' -f1 <<<"$listing" | sort -u); do
        if [ -z "$newest" ] || dpkg --compare-versions "$version" gt "$newest"; then newest=$version; fi
    done
    [ -n "$newest" ] || return 1
    awk -v v="$newest" '$1 == v { print $2 }' <<<"$listing"
}
