#!/bin/sh
# PID 1 of the test VM (booted with init=/usr/local/sbin/plugwright-vm-init).
#
# There is no service manager: this mounts what the test needs, mounts the
# host's shared folder (9p, tag "share"), runs /share/guest-test.sh from it
# with its output on the serial console and in /share/out/guest.log, and
# powers the machine off. The test itself lives in the shared folder, so it
# can change without rebuilding the image.
PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
export PATH
umask 022

# The initramfs hands over /proc, /sys and /dev already mounted; mount them
# when booted without one.
mountpoint -q /proc || mount -t proc proc /proc
mountpoint -q /sys || mount -t sysfs sysfs /sys
mountpoint -q /dev || mount -t devtmpfs devtmpfs /dev
mkdir -p /dev/pts /dev/shm
mount -t devpts devpts /dev/pts
mount -t tmpfs -o mode=1777 tmpfs /dev/shm
# The test's HOME and Wine prefix (about 1.3 GB) live in /tmp: give it most
# of the memory, so that the installer finds free space on drive C:.
mount -t tmpfs -o mode=1777,size=80% tmpfs /tmp
mount -t tmpfs -o mode=0755 tmpfs /run
ln -sf /proc/self/fd /dev/fd 2>/dev/null
hostname plugwright-vm 2>/dev/null
ip link set lo up 2>/dev/null

exec </dev/null >/dev/console 2>&1

power_off() {
  sync
  umount /share 2>/dev/null
  echo "plugwright-vm: powering off"
  echo o >/proc/sysrq-trigger
  sleep 60
}

modprobe 9pnet_virtio 2>/dev/null
modprobe 9p 2>/dev/null
mkdir -p /share
if ! mount -t 9p -o trans=virtio,version=9p2000.L,msize=262144 share /share; then
  echo "plugwright-vm: could not mount the shared folder"
  power_off
fi

mkdir -p /share/out
if [ -f /share/guest-test.sh ]; then
  echo "plugwright-vm: running the test"
  bash /share/guest-test.sh 2>&1 | tee /share/out/guest.log
else
  echo "plugwright-vm: no /share/guest-test.sh"
fi
power_off
