# Sourced by run.sh, test.sh and fuzz.sh: installs the Debian packages the build needs, once.
# Only missing packages are installed, so a machine that has them is left alone.
kvastra_install() { # package...
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""; [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}
kvastra_install cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
                libbenchmark-dev libicu-dev fonts-dejavu-core ncdu gdu time \
                xvfb xauth openbox x11-utils qt6-translations-l10n desktop-file-utils \
                dpkg-dev file groff-base python3
# (the benchmarks' peak memory (time); the window tests on a real X server, Qt's translations,
# the desktop entry check; the Debian package's dependencies (dpkg-shlibdeps, file), the man
# page check, the report parser checks)
