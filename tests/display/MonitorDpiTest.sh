#!/usr/bin/env bash
# Runs the monitor test of QuickDispMetricsWin32Test at two screen densities. Wine takes the
# density from the LogPixels value of the user's desktop settings when a process starts, so each
# run gets a private prefix: copies of the shared prefix's registry files, its C: drive linked
# read-mostly. The shared prefix is never changed; the private one and its server end here.
#   MonitorDpiTest.sh TEST.exe SOURCE_ROOT
set -u
TEST_EXE=$1
SOURCE_ROOT=$2
SHARED_PREFIX=${VP_WINEPREFIX:-$SOURCE_ROOT/build/wineprefix}
[ -f "$SHARED_PREFIX/system.reg" ] || { echo "no Wine prefix at $SHARED_PREFIX"; exit 1; }

WORK=$(mktemp -d /tmp/vp-dpi.XXXXXX)
export VP_WINEPREFIX=$WORK/prefix
source "$SOURCE_ROOT/tools/lib/vp-env.sh"
finish() {
  WINEPREFIX=$VP_WINEPREFIX wineserver -k >/dev/null 2>&1 || true
  vp_cleanup
  rm -rf "$WORK"
}
trap finish EXIT
vp_ensure_display || exit 2

make_prefix() {
  rm -rf "$VP_WINEPREFIX"
  mkdir -p "$VP_WINEPREFIX/dosdevices"
  cp "$SHARED_PREFIX"/system.reg "$SHARED_PREFIX"/user.reg "$SHARED_PREFIX"/userdef.reg \
     "$SHARED_PREFIX"/.update-timestamp "$VP_WINEPREFIX/"
  ln -s "$(cd "$SHARED_PREFIX/drive_c" && pwd)" "$VP_WINEPREFIX/dosdevices/c:"
  ln -s / "$VP_WINEPREFIX/dosdevices/z:"
}

status=0
for dpi in 96 192; do
  make_prefix
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 \
    || { echo "could not set LogPixels in the private prefix"; exit 1; }
  wineserver -w
  echo "== LogPixels $dpi"
  VP_EXPECT_DPI=$dpi wine "$TEST_EXE" --gtest_filter='DispMetricsMonitor.*' || status=1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w
done
exit $status
