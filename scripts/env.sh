# Shared by the scripts: where the source is and how builds are cached.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${QV_JOBS:-$(nproc)}

# ccache keyed on paths relative to the source, so a fresh clone elsewhere (as in CI) hits the cache.
find_launcher() {
  launcher=()
  if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
    export CCACHE_MAXSIZE=${CCACHE_MAXSIZE:-5G}
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  fi
}
find_launcher

# configure <build dir> <cmake args...>: configures once, then only when the arguments change.
configure() {
  # On a fresh machine the setup installs ccache after this file was read.
  find_launcher
  local dir=$1; shift
  local args="$* ${launcher[*]}"
  if [[ ! -f "$dir/build.ninja" || "$(cat "$dir/.qv-args" 2>/dev/null)" != "$args" ]]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@" "${launcher[@]}" >/dev/null
    echo "$args" >"$dir/.qv-args"
  fi
}
