# Shared by run.sh and test.sh: the Debian packages the program needs, installed when missing,
# and the incremental build. Sourced, not run.

buildpackages="cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev
    libsimpleini-dev libopenal-dev libzip-dev libsndfile1-dev libespeak-ng-dev libspeechd-dev
    libbrlapi-dev"
runpackages="qt6-qpa-plugins espeak-ng-data speech-dispatcher speech-dispatcher-espeak-ng
    libopenal1 fonts-dejavu-core libbrlapi0.8"
testpackages="xvfb xauth xdotool pulseaudio liblouis-bin liblouis-data clang python3-pyatspi orca
    imagemagick lintian python3-pcbasic yabasic
    brltty"
# CPack's DEB generator finds the programs with file and their dependencies with dpkg-shlibdeps.
packagepackages="dpkg-dev file"

# installmissing PACKAGE...: installs those that are not installed yet.
installmissing() {
    local missing=() package
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -ne 0 ]; then
        echo "Some Debian packages are missing. Install them as root, then run this again:"
        echo "  sudo apt-get install -y ${missing[*]}"
        exit 1
    fi
    echo "Installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null ||
        { echo "apt-get could not install: ${missing[*]}"; exit 1; }
}

# build FOLDER [CMAKE OPTION...]: configures once, then builds what changed.
build() {
    local folder=$1
    shift
    if [ ! -f "$folder/build.ninja" ]; then
        cmake -S "$root" -B "$folder" -G Ninja "$@" >/dev/null || exit 1
    fi
    cmake --build "$folder" -- -j"$(nproc)" || exit 1
}
