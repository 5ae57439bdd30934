#!/usr/bin/env bash
# Runs the 32-bit Windows build under Wine inside an emulated x86_64 machine
# and installs with it, as a person would, then reports what the program saw.
#
# Usage: tools/windows/vm/run-i686-in-vm.sh [--image-only] [path/to/Plugwright.exe]
#
# The exe defaults to build-win-i686/Plugwright.exe (made by
# tools/windows/build-windows.sh i686). Hosts that cannot execute 32-bit x86
# code natively cannot run wine32, so the program runs in a Debian bookworm
# guest (wine + wine32:i386 + 32-bit Mesa, Xvfb, xdotool, ImageMagick) under
# qemu-system-x86_64 with TCG, booted straight from the guest's kernel and
# initrd. The guest's PID 1 is guest-init.sh; it runs guest-test.sh from a
# 9p shared folder and powers off. Results come back through that folder.
#
# The first run builds the guest (debootstrap from the archive this machine's
# apt uses, about 10 minutes) and caches it; later runs boot a throw-away
# snapshot of it. --image-only builds the guest and stops.
#
# Exits 0 only when the installation worked: the confirmation and the
# "Installation has finished!" boxes were answered, the program exited with 0,
# it wrote its settings file, and it installed into both program-files folders.
#
# Environment: PLUGWRIGHT_VM_CACHE (default ~/.cache/plugwright-vm),
# PLUGWRIGHT_VM_CPUS (default and at most 2), PLUGWRIGHT_VM_MEMORY (MiB,
# default 4096), PLUGWRIGHT_VM_TIMEOUT (seconds for one boot, default 2700),
# PLUGWRIGHT_VM_WINEDEBUG (WINEDEBUG for the program, e.g. +dxgi; by default
# Wine's errors and FIXMEs are kept).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../../.." && pwd)
cache=${PLUGWRIGHT_VM_CACHE:-$HOME/.cache/plugwright-vm}
cpus=${PLUGWRIGHT_VM_CPUS:-2}
memory=${PLUGWRIGHT_VM_MEMORY:-4096}
limit=${PLUGWRIGHT_VM_TIMEOUT:-2700}
[ "$cpus" -le 2 ] || cpus=2

root=$cache/root
image=$cache/root.img
# Free space on the guest's disk beyond its files.
headroom_mb=1536
kernel=$cache/vmlinuz
initrd=$cache/initrd.img
guest_init=/usr/local/sbin/plugwright-vm-init

# The guest's packages. wine32 recommends Mesa and the X extension libraries
# rather than depending on them; they are named here so that the rest can be
# installed without recommendations.
guest_packages=(
  linux-image-amd64 iproute2 procps
  wine wine64 wine32:i386 fonts-wine
  libgl1 libglx-mesa0 libgl1-mesa-dri
  libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
  libxrender1:i386 libxrandr2:i386 libxi6:i386 libxcursor1:i386
  libxinerama1:i386 libxcomposite1:i386 libxfixes3:i386 libxxf86vm1:i386
  libxrender1 libxrandr2 libxi6 libxcursor1 libxinerama1 libxcomposite1
  libxfixes3 libxxf86vm1
  xvfb xdotool x11-utils imagemagick
)

log() { printf '[vm] %s\n' "$*" >&2; }
fail() { log "FAIL: $*"; exit 1; }

image_only=0
exe=""
while [ $# -gt 0 ]; do
  case $1 in
    --image-only) image_only=1 ;;
    -h|--help) sed -n '2,27p' "$0"; exit 0 ;;
    -*) fail "unknown option $1" ;;
    *) [ -z "$exe" ] || fail "only one executable, please"; exe=$1 ;;
  esac
  shift
done
exe=${exe:-$repo/build-win-i686/Plugwright.exe}

[ "$(id -u)" -eq 0 ] || fail "run as root (debootstrap and chroot need it)"

# --- host tools ---------------------------------------------------------------

apt_updated=0
apt_install() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}\n' "$pkg" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$pkg")
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  log "installing ${missing[*]}"
  if [ "$apt_updated" -eq 0 ]; then apt-get update -qq >&2; apt_updated=1; fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
}

# The URI of the archive that serves SUITE's binary packages to this machine.
archive_of() {
  apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(REPO_URI)' 2>/dev/null |
    awk -v suite="$1" '$1 == "deb" && $2 == suite { print $3; exit }'
}

# --- the guest root -----------------------------------------------------------

mounted_below() { grep -q " $1/" /proc/mounts; }

chroot_mounts=()
undo_mounts() {
  local i
  for ((i = ${#chroot_mounts[@]} - 1; i >= 0; i--)); do
    umount -l "${chroot_mounts[$i]}" 2>/dev/null || true
  done
  chroot_mounts=()
}

in_root() {
  chroot "$1" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
    DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8 "${@:2}"
}

build_root() {
  [ -f "$cache/root.done" ] && [ -d "$root" ] && return 0
  local new=$cache/root.new mirror security started=$SECONDS
  mirror=$(archive_of bookworm)
  [ -n "$mirror" ] || { apt-get update -qq >&2; mirror=$(archive_of bookworm); }
  [ -n "$mirror" ] || fail "apt knows no archive for bookworm"
  security=$(archive_of bookworm-security)
  log "building the guest root in $new from $mirror"

  mkdir -p "$cache"
  if [ -e "$new" ]; then
    mounted_below "$new" && fail "something is still mounted below $new"
    rm -rf "$new"
  fi
  debootstrap --arch=amd64 --variant=minbase bookworm "$new" "$mirror" >"$cache/debootstrap.log" 2>&1 ||
    { tail -n 20 "$cache/debootstrap.log" >&2; fail "debootstrap failed (see $cache/debootstrap.log)"; }
  log "debootstrap done after $((SECONDS - started)) s"

  # Device nodes apt's scripts rely on, should debootstrap have bound them
  # rather than created them.
  local node
  for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
    IFS=: read -r name major minor <<<"$node"
    [ -c "$new/dev/$name" ] || { rm -f "$new/dev/$name"; mknod -m 666 "$new/dev/$name" c "$major" "$minor"; }
  done

  {
    echo "deb $mirror bookworm main"
    echo "deb $mirror bookworm-updates main"
    [ -n "$security" ] && echo "deb $security bookworm-security main"
  } >"$new/etc/apt/sources.list"
  # No services start inside the chroot.
  printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
  chmod 755 "$new/usr/sbin/policy-rc.d"
  # The root is a virtio disk; the initrd must be able to mount it.
  mkdir -p "$new/etc/initramfs-tools"
  printf '%s\n' virtio_pci virtio_blk ext4 >>"$new/etc/initramfs-tools/modules"
  echo 'LABEL=plugwright-root / ext4 defaults 0 1' >"$new/etc/fstab"
  echo plugwright-vm >"$new/etc/hostname"

  trap undo_mounts EXIT
  mount -t proc proc "$new/proc"; chroot_mounts+=("$new/proc")
  mount -t sysfs sysfs "$new/sys"; chroot_mounts+=("$new/sys")
  in_root "$new" dpkg --add-architecture i386
  in_root "$new" apt-get update -qq >&2 || fail "apt-get update failed in the guest root"
  log "installing the guest packages"
  in_root "$new" apt-get install -y -q --no-install-recommends "${guest_packages[@]}" \
    >"$cache/packages.log" 2>&1 ||
    { tail -n 20 "$cache/packages.log" >&2; fail "installing the guest packages failed (see $cache/packages.log)"; }
  in_root "$new" apt-get clean
  undo_mounts
  trap - EXIT
  mounted_below "$new" && fail "something is still mounted below $new"

  if [ -e "$root" ]; then
    mounted_below "$root" && fail "something is still mounted below $root"
    rm -rf "$root"
  fi
  mv "$new" "$root"
  rm -f "$image" "$cache/image.done"
  echo "built $(date -u +%FT%TZ) in $((SECONDS - started)) s from $mirror" >"$cache/root.done"
  log "guest root ready after $((SECONDS - started)) s ($(du -sh "$root" | cut -f1))"
}

# The disk image is made from the root folder (mke2fs -d, no loop mounts) and
# rebuilt whenever the root or guest-init.sh changes.
build_image() {
  local stamp started=$SECONDS size_mb
  stamp="$(cat "$cache/root.done") $(sha256sum "$here/guest-init.sh" | cut -d' ' -f1) +${headroom_mb}M"
  if [ -f "$image" ] && [ -f "$cache/image.done" ] && [ "$(cat "$cache/image.done")" = "$stamp" ]; then
    return 0
  fi
  log "making the disk image $image"
  install -m 755 "$here/guest-init.sh" "$root$guest_init"

  local vmlinuz initrd_file
  vmlinuz=$(ls -1 "$root"/boot/vmlinuz-* | sort -V | tail -n 1)
  initrd_file=$(ls -1 "$root"/boot/initrd.img-* | sort -V | tail -n 1)
  [ -f "$vmlinuz" ] && [ -f "$initrd_file" ] || fail "no kernel or initrd in $root/boot"
  cp "$vmlinuz" "$kernel"
  cp "$initrd_file" "$initrd"

  size_mb=$(( $(du -sm "$root" | cut -f1) + headroom_mb ))
  rm -f "$image" "$cache/image.done"
  truncate -s "${size_mb}M" "$image"
  mke2fs -q -F -t ext4 -L plugwright-root -d "$root" "$image" >&2 || fail "mke2fs failed"
  echo "$stamp" >"$cache/image.done"
  log "disk image ready: ${size_mb} MiB, kernel $(basename "$vmlinuz"), $((SECONDS - started)) s"
}

# --- one run ------------------------------------------------------------------

# kv FILE KEY: the value of KEY in a key=value file.
kv() { sed -n "s/^$2=//p" "$1" 2>/dev/null | tail -n 1 | sed 's/^"\(.*\)"$/\1/'; }

report() {
  local out=$1 env=$1/result.env created=$1/created.txt
  local exit_code confirm finished settings failure
  exit_code=$(kv "$env" exit_code)
  confirm=$(kv "$env" confirm_answer)
  finished=$(kv "$env" finished_answer)
  settings=$(kv "$env" settings_file)
  failure=$(kv "$env" failure)
  [ -f "$created" ] || : >"$created"

  # Files (not folders) the run added, per top folder of drive_c.
  local pf64 pf32 other
  pf64=$(awk -F'\t' '$1 == "f" && index($3, "Program Files/") == 1' "$created" | wc -l)
  pf32=$(awk -F'\t' '$1 == "f" && index($3, "Program Files (x86)/") == 1' "$created" | wc -l)
  other=$(awk -F'\t' '$1 == "f" && index($3, "Program Files/") != 1 && index($3, "Program Files (x86)/") != 1' "$created" | wc -l)

  echo
  echo "==================== Plugwright under Wine in the VM (emulated x86_64) ========="
  echo "executable:   $exe"
  echo "wine:         $(cat "$out/wine-version.txt" 2>/dev/null || echo '?')"
  echo "timings:      prefix $(kv "$env" prefix_seconds) s ($(kv "$env" prefix_boots) wineboot run(s)), main window after $(kv "$env" main_window_seconds) s," \
       "install $(kv "$env" install_seconds) s, whole guest test $(kv "$env" total_seconds) s"
  [ -s "$out/cmd32-environment.txt" ] && echo "32-bit cmd:   $(cat "$out/cmd32-environment.txt")"
  echo "main window:  $(kv "$env" main_window_geometry) (program started $(kv "$env" program_starts) time(s))"
  echo "memory (kB):  at the main window: peak resident $(kv "$env" startup_vmhwm_kb), peak address space $(kv "$env" startup_vmpeak_kb);" \
       "at the final box: peak resident $(kv "$env" end_vmhwm_kb), peak address space $(kv "$env" end_vmpeak_kb)," \
       "anonymous $(kv "$env" end_rssanon_kb), file-backed $(kv "$env" end_rssfile_kb)"
  echo "confirm box:  ${confirm:-not answered} $(kv "$env" confirm_box_geometry)"
  echo "finished box: ${finished:-not answered} $(kv "$env" finished_box_geometry)"
  echo "exit code:    ${exit_code:-none}"
  [ -n "$failure" ] && echo "guest failure: $failure"
  echo
  echo "files created under C:\\ ($pf64 under Program Files, $pf32 under Program Files (x86), $other elsewhere):"
  awk -F'\t' '$1 == "f" { printf "  %9s  C:\\%s\n", $2, $3 }' "$created" | tr '/' '\\' | sed -n '1,200p'
  echo
  echo "settings file C:\\ProgramData\\Tessarine\\Plugwright\\Plugwright.settings:"
  if [ -f "$out/Plugwright.settings" ]; then
    sed 's/^/  /' "$out/Plugwright.settings"
  else
    echo "  (missing)"
  fi
  echo

  # The 64-bit rows are enabled only when IsWow64Process answered TRUE; their
  # items then land in C:\Program Files, the 32-bit ones in
  # C:\Program Files (x86).
  local wow64 folders
  local -a used=()
  [ "$pf32" -gt 0 ] && used+=("C:\\Program Files (x86) (32-bit items)")
  [ "$pf64" -gt 0 ] && used+=("C:\\Program Files (64-bit items)")
  folders=$(IFS=';'; echo "${used[*]:-none}")
  if [[ $(file -b "$exe") == PE32+* ]]; then
    wow64="not asked (a 64-bit build counts as 64-bit Windows by itself)"
  elif [ "$pf64" -gt 0 ]; then
    wow64="TRUE (64-bit rows enabled: $pf64 items installed under C:\\Program Files)"
  elif [ "$pf32" -gt 0 ]; then
    wow64="FALSE or 64-bit rows not installed (nothing under C:\\Program Files, $pf32 items under C:\\Program Files (x86))"
  else
    wow64="unknown (no plug-in items installed)"
  fi
  # The licence page and the rows page look nothing alike: the same picture
  # before and after "I Agree" means the main window was not repainted.
  local repainted=unknown
  if [ -f "$out/shots/01-license.png" ] && [ -f "$out/shots/02-rows-20s.png" ]; then
    if cmp -s "$out/shots/01-license.png" "$out/shots/02-rows-20s.png"; then
      repainted="NO (the screen still showed the licence page 20 s after \"I Agree\")"
    else
      repainted=yes
    fi
  fi
  echo "main window repainted after \"I Agree\": $repainted"
  if [ -s "$out/program.log" ]; then
    echo "Wine messages (program.log, $(wc -l <"$out/program.log") lines; distinct ones):"
    sed 's/^[0-9a-f]*:\(fixme\|err\|warn\):/\1:/' "$out/program.log" | sort | uniq -c | sort -rn | head -n 15 | sed 's/^/  /'
  fi
  echo
  echo "IsWow64Process:        $wow64"
  echo "program-files folders: ${folders//;/, }"

  local ok=1 why=()
  [ "$confirm" = click ] || { ok=0; why+=("confirmation box not answered"); }
  [ "$finished" = click ] || { ok=0; why+=("no \"Installation has finished!\" box answered"); }
  [ "$exit_code" = 0 ] || { ok=0; why+=("exit code ${exit_code:-none}"); }
  [ "$settings" = yes ] || { ok=0; why+=("no settings file"); }
  [ "$pf32" -gt 0 ] || { ok=0; why+=("nothing under Program Files (x86)"); }
  [ "$pf64" -gt 0 ] || { ok=0; why+=("nothing under Program Files"); }
  echo "screenshots:           $out/shots"
  if [ "$ok" -eq 1 ]; then
    echo "RESULT: the installation worked"
  else
    echo "RESULT: the installation did NOT work: $(IFS=';'; echo "${why[*]}" | sed 's/;/; /g')"
  fi
  echo "================================================================================"
  [ "$ok" -eq 1 ]
}

run_vm() {
  local run_dir share started=$SECONDS status=0
  run_dir=$cache/runs/$(date +%Y%m%d-%H%M%S)
  share=$run_dir/share
  mkdir -p "$share/out"
  cp "$exe" "$share/Plugwright.exe"
  install -m 755 "$here/guest-test.sh" "$share/guest-test.sh"
  [ -n "${PLUGWRIGHT_VM_WINEDEBUG:-}" ] && printf '%s\n' "$PLUGWRIGHT_VM_WINEDEBUG" >"$share/winedebug"
  log "booting the VM ($cpus vCPUs, $memory MiB, TCG); run folder $run_dir"

  : >"$run_dir/serial.log"
  timeout -k 30 "$limit" qemu-system-x86_64 \
    -accel tcg -cpu max,-smap -smp "$cpus" -m "$memory" \
    -kernel "$kernel" -initrd "$initrd" \
    -append "root=/dev/vda rw console=ttyS0 init=$guest_init panic=-1 loglevel=4" \
    -drive "file=$image,if=virtio,format=raw,snapshot=on" \
    -virtfs "local,path=$share,mount_tag=share,security_model=none,id=share" \
    -device virtio-rng-pci -nic none -display none -monitor none \
    -serial "file:$run_dir/serial.log" -no-reboot &
  local qemu=$!
  tail -n +1 -F --pid="$qemu" "$run_dir/serial.log" 2>/dev/null | sed -u 's/^/[guest console] /' >&2 &
  local tailer=$!
  wait "$qemu" || status=$?
  sleep 1
  kill "$tailer" 2>/dev/null || true
  wait "$tailer" 2>/dev/null || true
  log "VM finished after $((SECONDS - started)) s (qemu status $status)"
  [ "$status" -eq 124 ] && log "the VM was stopped after the ${limit}s limit"
  [ -f "$share/out/result.env" ] || fail "the guest left no results in $share/out (see $run_dir/serial.log)"
  report "$share/out"
}

apt_install qemu-system-x86 qemu-utils debootstrap e2fsprogs
build_root
build_image
[ "$image_only" -eq 1 ] && { log "guest image ready in $cache"; exit 0; }
[ -f "$exe" ] || fail "$exe not found: build it with tools/windows/build-windows.sh i686"
file -b "$exe" | grep -q '^PE32 executable' || log "warning: $exe is not a PE32 executable: $(file -b "$exe")"
run_vm
