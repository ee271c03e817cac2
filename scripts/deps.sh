# Sourced by run.sh and test.sh: installs the Debian packages the build needs, once.
# Only missing packages are installed, so a machine that has them is left alone.
kvastra_packages=(cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
                  libbenchmark-dev libicu-dev fonts-dejavu-core ncdu gdu)
kvastra_missing=()
for p in "${kvastra_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || kvastra_missing+=("$p")
done
if [ ${#kvastra_missing[@]} -gt 0 ]; then
  echo "Installing: ${kvastra_missing[*]}"
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${kvastra_missing[@]}"
fi
