# Sourced by run.sh, test.sh and fuzz.sh: installs the Debian packages the build needs, once.
# Only missing packages are installed, so a machine that has them is left alone (and nothing
# is printed). apt's output goes to a log, shown only when the installation fails.
kvastra_deps_log="$PWD/build/deps.log"
kvastra_install() { # package...
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  mkdir -p "$(dirname "$kvastra_deps_log")"
  local packages=packages
  [ ${#missing[@]} -gt 1 ] || packages=package
  echo "Installing ${#missing[@]} $packages (log: $kvastra_deps_log)"
  if ! { echo "Installing: ${missing[*]}"
         ${sudo[@]+"${sudo[@]}"} apt-get update -qq &&
           ${sudo[@]+"${sudo[@]}"} env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
             --no-install-recommends "${missing[@]}"; } >"$kvastra_deps_log" 2>&1 </dev/null; then
    echo "The installation of ${missing[*]} failed; the end of $kvastra_deps_log:" >&2
    tail -n 25 "$kvastra_deps_log" >&2
    return 1
  fi
}
kvastra_install cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
                libbenchmark-dev libicu-dev rapidjson-dev zlib1g-dev fonts-dejavu-core ncdu gdu time \
                xvfb xauth openbox x11-utils qt6-translations-l10n desktop-file-utils \
                dpkg-dev file groff-base python3 lintian e2fsprogs \
                libtag1-dev python3-mutagen xdotool libglib2.0-bin
# (the ncdu export reader (RapidJSON, zlib); the benchmarks' peak memory (time); the window
# tests on a real X server and their keys (xdotool), Qt's translations, the desktop entry
# check; the Debian package's dependencies (dpkg-shlibdeps, file) and its check (lintian),
# the man page check, the report parser checks; the walk's test of a file system whose
# listing gives no entry types (mkfs.ext2); TagLib, which reads the ID3v2 and APE tags, and
# mutagen, which the tag tests compare with; the trash benchmark's peer (gio))
