#!/usr/bin/env bash
# Fetches the Rubik Regular and Rubik Bold Italic TrueType faces (SIL Open Font
# Licence) from the npm registry into resources/fonts/.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
dest="$here/resources/fonts"
version=0.4.2
if [ -s "$dest/RubikRegular_goo.ttf" ] && [ -s "$dest/RubikBoldItalic_goo.ttf" ]; then
  exit 0
fi
mkdir -p "$dest"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "@expo-google-fonts/rubik@$version" >/dev/null)
tar -xzf "$work"/expo-google-fonts-rubik-*.tgz -C "$work"
cp "$work/package/400Regular/Rubik_400Regular.ttf" "$dest/RubikRegular_goo.ttf"
cp "$work/package/700Bold_Italic/Rubik_700Bold_Italic.ttf" "$dest/RubikBoldItalic_goo.ttf"
for licence in "$work"/package/LICENSE* "$work"/package/OFL*; do
  [ -f "$licence" ] && cp "$licence" "$dest/"
done
echo "fonts: $(ls "$dest")"
