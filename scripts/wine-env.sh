# Sourced: a Wine prefix inside the given build folder, created once.
# usage: source scripts/wine-env.sh BUILD_DIR
VT_WIN_BUILD=$(cd "$1" && pwd)
export WINEPREFIX="$VT_WIN_BUILD/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "creating Wine prefix in $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wineserver -w || true
fi
