#!/usr/bin/env bash
# Publishes a dovrik package as the update that a dovrik-server offers: copies it into
# UPDATES_DIR/packages/, writes UPDATES_DIR/latest.json (version, date, notes, and per
# architecture the package's address, size and SHA-256) and signs the document with minisign.
# The secret key stays here; the server only serves the files ("updates_dir" in its config).
# Usage: scripts/publish-update.sh PACKAGE.deb UPDATES_DIR PUBLIC_BASE_URL SECRET_KEY [NOTES]
#   PUBLIC_BASE_URL  the server's address as the application reaches it, e.g. https://api.dovrik.app
#   SECRET_KEY       a minisign secret key file (minisign -G); its public key belongs in
#                    config/build-config.json as "updatePublicKey"
set -euo pipefail
[ $# -ge 4 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
package=$1 folder=$2 base=${3%/} secret=$4 notes=${5:-}
version=$(dpkg-deb -f "$package" Version)
arch=$(dpkg-deb -f "$package" Architecture)
[ "$(dpkg-deb -f "$package" Package)" = dovrik ] || { echo "$package is not the dovrik package" >&2; exit 1; }
name=$(basename "$package")

mkdir -p "$folder/packages"
cp "$package" "$folder/packages/$name.part"
mv "$folder/packages/$name.part" "$folder/packages/$name"
size=$(stat -c %s "$folder/packages/$name")
sha256=$(sha256sum "$folder/packages/$name" | cut -d' ' -f1)

VERSION="$version" ARCH="$arch" URL="$base/updates/packages/$name" SIZE="$size" SHA256="$sha256" \
NOTES="$notes" python3 - >"$folder/latest.json.new" <<'PY'
import json, os, datetime
print(json.dumps({
    "version": os.environ["VERSION"],
    "date": datetime.date.today().isoformat(),
    "notes": os.environ["NOTES"],
    "packages": {"linux-" + os.environ["ARCH"]: {
        "url": os.environ["URL"], "size": int(os.environ["SIZE"]), "sha256": os.environ["SHA256"]}},
}, ensure_ascii=False, indent=2))
PY
minisign -S -s "$secret" -m "$folder/latest.json.new" -x "$folder/latest.json.minisig.new" \
    -t "dovrik $version" >/dev/null
mv "$folder/latest.json.new" "$folder/latest.json"
mv "$folder/latest.json.minisig.new" "$folder/latest.json.minisig"
echo "published dovrik $version ($arch) in $folder"
