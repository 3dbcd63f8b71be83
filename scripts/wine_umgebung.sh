# Sourced by the test scripts: a wine prefix of the build's own and a
# temporary HOME, so that wine never touches the user's real folders (a new
# prefix links Downloads, Desktop and the rest to $HOME).
export LANG=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The build folder beside this script, wherever it is sourced from: one
# sourced from a subfolder made a second prefix there.
_bau=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/windows
export WINEPREFIX=$_bau/wine
if [[ ! -d $WINEPREFIX ]]; then
  export HOME=$_bau/home
  mkdir -p "$HOME"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
export HOME=$_bau/home
unset _bau
