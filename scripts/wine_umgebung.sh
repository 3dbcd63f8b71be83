# Sourced by the test scripts: a wine prefix of the build's own and a
# temporary HOME, so that wine never touches the user's real folders (a new
# prefix links Downloads, Desktop and the rest to $HOME).
export LANG=C.UTF-8
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX=$PWD/build/windows/wine
if [[ ! -d $WINEPREFIX ]]; then
  export HOME=$PWD/build/windows/home
  mkdir -p "$HOME"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
export HOME=$PWD/build/windows/home
