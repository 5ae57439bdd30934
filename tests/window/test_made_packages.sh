#!/usr/bin/env bash
# Installers made the way makers make them, each installing everything on
# an empty prefix:
#   sample_plugin/Echoverb_Setup   built by a plug-in project's own build from
#                                  its targets' outputs (tests/maker/sample_plugin);
#   Plugwright_from_zip_r_D        from a package zipped with `zip -r -D` (no
#                                  folder entries), put right by the maker;
#   Plugwright_from_cp437          from a package whose names are stored in
#                                  code page 437, put right by the maker.
# The checker refuses both zipped packages as they are; every item lands on
# disk under its real name, byte for byte as in the package.
source "$(dirname "$0")/lib.sh"
# unzip shows and matches the packages' UTF-8 names only in a UTF-8 locale.
export LC_ALL=C.UTF-8

FOREIGN="$BUILD_DIR/test-packages/foreign"

# link_entries ZIP: names of the entries that are symbolic links.
link_entries() { unzip -Z "$1" | grep '^l' | sed -E 's/^([^ ]+ +){8}//'; }

# check_tree PREFIX FOLDER: every entry below PREFIX is in FOLDER (folders
# as folders, links as links to the same name, files byte for byte) and
# nothing else is there.
check_tree() {
  local prefix=$1 folder=$2 entry rest target problems=0 expected=0
  while IFS= read -r entry; do
    rest=${entry#"$prefix"}
    [ -n "$rest" ] || continue
    if [[ $entry == */ ]]; then
      [ -d "$folder/$rest" ] || { echo "missing folder: $folder/$rest"; problems=$((problems + 1)); }
      continue
    fi
    expected=$((expected + 1))
    if grep -qxF "$entry" <(link_entries "$PACKAGE_ZIP"); then
      # The installer links to the sibling's full path.
      target="$(dirname "$folder/$rest")/$(unzip -p "$PACKAGE_ZIP" "$entry")"
      [ -L "$folder/$rest" ] && [ "$(readlink "$folder/$rest")" = "$target" ] \
        || { echo "not a link to $target: $folder/$rest -> $(readlink "$folder/$rest")"; problems=$((problems + 1)); }
    else
      same_as_entry "$entry" "$folder/$rest" || problems=$((problems + 1))
    fi
  done < <(unzip -Z1 "$PACKAGE_ZIP" | grep "^$(regex_quote "$prefix")")
  local found
  found=$(find "$folder" \( -type f -o -type l \) | wc -l)
  [ "$found" = "$expected" ] || { echo "$folder holds $found files, the package $expected"; problems=$((problems + 1)); }
  [ "$problems" = 0 ]
}

# install_all EXECUTABLE PACKAGE: installs every row with the installer on
# an empty prefix and checks each item the package holds.
install_all() {
  local exe=$1
  PACKAGE_ZIP=$2
  PRODUCT=$(unzip -p "$PACKAGE_ZIP" metaData/productName.txt)
  [ -n "$PRODUCT" ] || fail "no product name in $PACKAGE_ZIP"
  set_install_paths
  reset_prefix
  mkdir -p "$AVID_FOLDER"

  start_program "$exe"
  accept_licence
  click_window_at "$MAIN" "$RIGHT_BUTTON_X" "$BUTTONS_Y"
  park_mouse
  answer_box "Please confirm the installation settings:" Return
  answer_box "Installation has finished!" Return "$PRODUCT-installed"
  wait_exit 0 30

  local problems=0 form folder entry
  for form in "VST 32bit:$VST32_FOLDER:dll" "VST 64bit:$VST64_FOLDER:dll" \
              "VST3 32bit:$VST3_32_FOLDER:vst3" "VST3 64bit:$VST3_64_FOLDER:vst3"; do
    IFS=: read -r entry folder suffix <<<"$form"
    entry="$entry/$PRODUCT.$suffix"
    if unzip -Z1 "$PACKAGE_ZIP" | grep -qxF "$entry"; then
      same_as_entry "$entry" "$folder/$PRODUCT.$suffix" || problems=$((problems + 1))
    fi
  done
  check_tree "ContentLibrary/" "$LIBRARY_ITEM" || problems=$((problems + 1))
  check_tree "AAX/$PRODUCT.aaxplugin/" "$AAX_ITEM" || problems=$((problems + 1))
  [ "$problems" = 0 ] || fail "$exe: $problems installed items differ from the package (see above)"
  log "$exe: every item of $PRODUCT is installed as packaged"
}

# --- the zipped packages: refused as they are, taken once made ----------------
for name in zip-r-D cp437; do
  raw="$FOREIGN/$name.zip" made="$BUILD_DIR/Plugwright_from_${name//-/_}-package.zip"
  [ -f "$raw" ] && [ -f "$made" ] || fail "$raw or $made is missing: build the test targets first"
  "$BUILD_DIR/plugwright_check_package" --quiet "$raw" >"$WORK/check-$name.out" 2>&1
  [ $? = 1 ] || fail "the checker takes $name.zip as it is: $(cat "$WORK/check-$name.out")"
  "$BUILD_DIR/plugwright_check_package" --quiet "$made" >"$WORK/check-made-$name.out" 2>&1 \
    || fail "the checker refuses the package made from $name.zip: $(cat "$WORK/check-made-$name.out")"
done
log "the checker refuses both zipped packages and takes what the maker made of them"

# --- installing ---------------------------------------------------------------
install_all "$BUILD_DIR/sample_plugin/Echoverb_Setup" "$BUILD_DIR/sample_plugin/Echoverb_Setup-package.zip"
# The plug-in project's own outputs, not only the package, are what landed.
cmp -s "$BUILD_DIR/sample_plugin/echoverb-vst_32.so" "$VST32_FOLDER/Echoverb.dll" || fail "VST 32bit is not the project's build output"
cmp -s "$BUILD_DIR/sample_plugin/Echoverb.vst3/Contents/x86_64-win/Echoverb.vst3" "$VST3_64_FOLDER/Echoverb.vst3" \
  || fail "VST3 64bit is not the binary of the project's bundle"
[ -L "$AAX_ITEM/Contents/x64/Echoverb-current.aaxplugin" ] || fail "the bundle's link was not installed as a link"
[ -f "$LIBRARY_ITEM/Kathedrale Groß.echo" ] || fail "the library file with an accented name is missing"

for name in zip_r_D cp437; do
  install_all "$BUILD_DIR/Plugwright_from_$name" "$BUILD_DIR/Plugwright_from_$name-package.zip"
  # Real names, spelled here independently of any ZIP reading.
  [ "$(cat "$LIBRARY_ITEM/Café Hall.lumbra" 2>/dev/null)" = "Hall impulse" ] || fail "$name: Café Hall.lumbra is missing or wrong"
  [ "$(cat "$LIBRARY_ITEM/Ähre im Wind.lumbra" 2>/dev/null)" = "Field impulse" ] || fail "$name: Ähre im Wind.lumbra is missing or wrong"
done

echo "PASS [$TEST_NAME]"
