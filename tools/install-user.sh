#!/usr/bin/env bash
# Installs Gloomwick for the current user, without root for the install itself:
#
#   tools/install-user.sh               build, then install
#   tools/install-user.sh --uninstall   remove what the install put there
#
#   ~/.vst3/Gloomwick.vst3, ~/.lv2/Gloomwick.lv2     where hosts look for one user's plug-ins
#   ~/.local/bin/gloomwick, gloomwick-render         the programs
#   ~/.local/share/{applications,icons,man,doc}/...  menu entry, icons, manual pages, docs
#
# The files come from the project's install rules (cmake --install into a
# scratch folder); the list of what was copied is kept in
# ~/.local/share/gloomwick/installed-files, and the uninstall removes exactly
# those. Building may install missing Debian build packages (root or sudo).
#
# Environment: GLOOMWICK_BUILD_DIR (default build/); HOME, XDG_DATA_HOME.
set -euo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/lib/common.sh"
data_home=${XDG_DATA_HOME:-$HOME/.local/share}
bin_dir=$HOME/.local/bin
record_dir=$data_home/gloomwick
record=$record_dir/installed-files

uninstall() {
    [ -f "$record" ] || die "nothing to remove: $record does not exist"

    # The record lists the files copied and, marked "dir:", the folders the
    # install had to make (the record's own among them); folders that were
    # there before stay.
    local entries
    mapfile -t entries <"$record"
    rm -f "$record"

    local line
    for line in "${entries[@]}"; do
        case "$line" in
            dir:*) ;;
            ?*) rm -f -- "$line" ;;
        esac
    done
    printf '%s\n' "${entries[@]}" | sed -n 's/^dir://p' | sort -r | while IFS= read -r dir; do
        rmdir -- "$dir" 2>/dev/null || true
    done

    echo "install-user: Gloomwick removed"
}

case "${1:-}" in
    --uninstall) uninstall; exit 0 ;;
    "") ;;
    -h|--help) sed -n '2,16p' "$0"; exit 0 ;;
    *) die "unknown option $1 (use --uninstall to remove)" ;;
esac

bash "$root/tools/build.sh" "$build" -- "${installed_targets[@]}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cmake --install "$build" --prefix "$scratch" >/dev/null

# A desktop session's PATH may lack ~/.local/bin, so the menu entry names the
# program by its full path.
sed -i "s|^Exec=gloomwick$|Exec=$bin_dir/gloomwick|" "$scratch/share/applications/gloomwick.desktop"

# Makes a folder and its missing parents, recording each one it made.
make_dir() {
    local dir=$1
    [ -d "$dir" ] && return 0
    make_dir "$(dirname "$dir")"
    mkdir "$dir"
    echo "dir:$dir"
}

# Copies an installed folder's files to where they go for one user, printing
# each folder made and each file copied.
copy_tree() {
    local from=$1 to=$2
    [ -d "$from" ] || return 0
    (cd "$from" && find . -type f -print) | sed 's|^\./||' | sort | while IFS= read -r file; do
        make_dir "$(dirname "$to/$file")"
        cp -p "$from/$file" "$to/$file"
        echo "$to/$file"
    done
}

# A previous install's files go first, so nothing of an older release stays.
[ -f "$record" ] && uninstall >/dev/null

{
    make_dir "$record_dir"
    copy_tree "$scratch/lib/vst3" "$HOME/.vst3"
    copy_tree "$scratch/lib/lv2" "$HOME/.lv2"
    copy_tree "$scratch/bin" "$bin_dir"
    copy_tree "$scratch/share" "$data_home"
} >"$scratch/record"
cp "$scratch/record" "$record"


echo "install-user: Gloomwick installed for $(id -un): $(grep -vc '^dir:' "$record") files"
echo "  plug-ins: $HOME/.vst3/Gloomwick.vst3, $HOME/.lv2/Gloomwick.lv2"
echo "  programs: $bin_dir/gloomwick, $bin_dir/gloomwick-render"
case ":$PATH:" in
    *":$bin_dir:"*) ;;
    *) echo "  note: $bin_dir is not on your PATH; the menu entry works all the same" ;;
esac
echo "  remove with: bash tools/install-user.sh --uninstall"
