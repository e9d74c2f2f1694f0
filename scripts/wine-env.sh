# Sourced by the scripts: a Wine prefix of the build's own and a persistent wineserver for it.
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-$PWD/build/wineprefix}"
export WINEDLLOVERRIDES="mscoree,mshtml="  # no Mono or Gecko installer prompts

wine_start() {
  mkdir -p "$WINEPREFIX"
  # -p keeps the server alive between test processes, which saves seconds of start-up for each.
  wineserver -p
  wine cmd /c exit >/dev/null 2>&1 || true  # creates the prefix once
}

wine_stop() {
  wineserver -k 2>/dev/null || true
}
