#!/usr/bin/env bash
# Builds the Debian packages dovrik (the desktop application) and dovrik-server (the API server
# as a system service) into BUILD_DIR/packages/, version from the file VERSION, and checks them:
# desktop-file-validate, appstreamcli validate --no-net, lintian (errors fail the build).
# Usage: scripts/package.sh [BUILD_DIR]
#   DOVRIK_SKIP_BUILD  when set, the programs in BUILD_DIR are packaged as they are
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build_dir=$(realpath -m "${1:-build}")
version=$(head -n1 VERSION)
arch=$(dpkg --print-architecture)
date=$(date -u -d "@${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || date +%s)}" +%Y-%m-%d)
out=$build_dir/packages
maintainer="Dovrik developers <packages@dovrik.app>"

if [ -z "${DOVRIK_SKIP_BUILD:-}" ]; then
    DOVRIK_BUILD_TARGETS="dovrik dovrik-server" scripts/build.sh "$build_dir" >&2
fi
for program in host/dovrik server/dovrik-server; do
    [ -x "$build_dir/$program" ] || { echo "missing $build_dir/$program" >&2; exit 1; }
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"

fill() { sed -e "s/@VERSION@/$version/g" -e "s/@DATE@/$date/g" "$1"; }

# The parts every package has: its documentation folder with copyright and changelog.
common_docs() {
    local pkg=$1 dir=$2
    install -d "$dir/usr/share/doc/$pkg"
    install -m 644 packaging/copyright "$dir/usr/share/doc/$pkg/copyright"
    printf '%s (%s) stable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
        "$pkg" "$version" "$version" "$maintainer" "$(date -u -d "$date" -R)" |
        gzip -9n >"$dir/usr/share/doc/$pkg/changelog.gz"
    chmod 644 "$dir/usr/share/doc/$pkg/changelog.gz"
}

man_page() {
    local source=$1 target=$2
    install -d "$(dirname "$target")"
    fill "$source" | gzip -9n >"$target"
    chmod 644 "$target"
}

# The runtime dependencies of the package's programs, from the libraries they link.
shlib_depends() {
    local dir=$1
    shift
    (cd "$stage" && mkdir -p debian && printf 'Source: dovrik\n\nPackage: x\nArchitecture: any\n' >debian/control &&
        dpkg-shlibdeps -O "$@" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
}

# control file, md5sums, then the .deb.
finish() {
    local pkg=$1 dir=$2 depends=$3 section=$4 description=$5 recommends=${6:-}
    local size
    size=$(du -sk --exclude=DEBIAN "$dir" | cut -f1)
    install -d "$dir/DEBIAN"
    {
        echo "Package: $pkg"
        echo "Version: $version"
        echo "Architecture: $arch"
        echo "Maintainer: $maintainer"
        echo "Installed-Size: $size"
        echo "Depends: $depends"
        [ -z "$recommends" ] || echo "Recommends: $recommends"
        echo "Section: $section"
        echo "Priority: optional"
        echo "Description: $description"
    } >"$dir/DEBIAN/control"
    (cd "$dir" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | sort -z |
        xargs -0 md5sum >DEBIAN/md5sums)
    chmod 644 "$dir/DEBIAN/control" "$dir/DEBIAN/md5sums"
    fakeroot dpkg-deb --build -Zxz "$dir" "$out/${pkg}_${version}_${arch}.deb" >/dev/null
    echo "$out/${pkg}_${version}_${arch}.deb"
}

# --- dovrik -------------------------------------------------------------------------------
app=$stage/dovrik
install -d "$app/usr/bin" "$app/usr/share/applications" "$app/usr/share/metainfo"
install -m 755 -s "$build_dir/host/dovrik" "$app/usr/bin/dovrik"
install -m 644 packaging/dovrik/com.dovrik.app.desktop "$app/usr/share/applications/"
fill packaging/dovrik/com.dovrik.app.metainfo.xml.in >"$app/usr/share/metainfo/com.dovrik.app.metainfo.xml"
chmod 644 "$app/usr/share/metainfo/com.dovrik.app.metainfo.xml"
for px in 16 24 32 48 64 128 256 512; do
    install -d "$app/usr/share/icons/hicolor/${px}x${px}/apps"
    rsvg-convert -w "$px" -h "$px" packaging/icons/com.dovrik.app.svg \
        -o "$app/usr/share/icons/hicolor/${px}x${px}/apps/com.dovrik.app.png"
done
install -D -m 644 packaging/icons/com.dovrik.app.svg \
    "$app/usr/share/icons/hicolor/scalable/apps/com.dovrik.app.svg"
man_page packaging/dovrik/dovrik.1.in "$app/usr/share/man/man1/dovrik.1.gz"
common_docs dovrik "$app"
desktop-file-validate "$app/usr/share/applications/com.dovrik.app.desktop" >&2
appstreamcli validate --no-net "$app/usr/share/metainfo/com.dovrik.app.metainfo.xml" >&2
# The colour emoji font draws the mood faces and icons that stock Debian shows as empty boxes.
app_depends="$(shlib_depends "$app" "-e$app/usr/bin/dovrik"), pkexec, apt, fonts-noto-color-emoji"
app_deb=$(finish dovrik "$app" "$app_depends" misc \
    "life planner: goals, tasks, habits, health, money and journals
 Dovrik keeps goals on four horizons with measurable progress, tasks, habits,
 a calendar, nutrition and body metrics, personal finance in several
 currencies, journals and a diary, in one encrypted database on this computer." \
    "gnome-keyring | keepassxc")

# --- dovrik-server ------------------------------------------------------------------------
srv=$stage/dovrik-server
install -d "$srv/usr/bin" "$srv/etc/dovrik" "$srv/lib/systemd/system" "$srv/usr/share/dovrik-server" \
    "$srv/var/lib/dovrik-server"
install -m 755 -s "$build_dir/server/dovrik-server" "$srv/usr/bin/dovrik-server"
install -m 644 packaging/dovrik-server/dovrik-server.json "$srv/etc/dovrik/dovrik-server.json"
install -m 644 packaging/dovrik-server/dovrik-server.service "$srv/lib/systemd/system/"
install -m 644 server/data/crisis-contacts.json "$srv/usr/share/dovrik-server/"
man_page packaging/dovrik-server/dovrik-server.8.in "$srv/usr/share/man/man8/dovrik-server.8.gz"
common_docs dovrik-server "$srv"
install -d "$srv/DEBIAN"
install -m 755 packaging/dovrik-server/postinst packaging/dovrik-server/postrm "$srv/DEBIAN/"
echo /etc/dovrik/dovrik-server.json >"$srv/DEBIAN/conffiles"
chmod 644 "$srv/DEBIAN/conffiles"
srv_depends="$(shlib_depends "$srv" "-e$srv/usr/bin/dovrik-server"), adduser"
srv_deb=$(finish dovrik-server "$srv" "$srv_depends" net \
    "Dovrik API server
 The server the Dovrik application talks to: sign-in, end-to-end encrypted
 device sync, the chat-bot bridge, exchange rates, AI answers and the
 published updates. Runs as the system service dovrik-server.")

# lintian: errors fail; warnings are shown. The last two lines of the output name the packages.
lintian_out=$(lintian --tag-display-limit 0 "$app_deb" "$srv_deb" 2>&1 || true)
[ -n "$lintian_out" ] && echo "$lintian_out" >&2
if echo "$lintian_out" | grep -q '^E: '; then
    echo "lintian found errors" >&2
    exit 1
fi
echo "$app_deb"
echo "$srv_deb"
