# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by ./run and ./test: installs the Debian packages listed in the given files that are
# missing (as root), or prints the exact command and stops. The lists name everything needed, so
# recommended packages are left out; apt's own output goes to a log that is shown only when the
# install fails.
ensure_packages() {
    local missing=() package log
    for list in "$@"; do
        while read -r package; do
            [[ -z "$package" || "$package" == \#* ]] && continue
            if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
                missing+=("$package")
            fi
        done < "$list"
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0
    if [[ $(id -u) -eq 0 ]]; then
        echo "Installing ${#missing[@]} Debian packages and what they depend on: ${missing[*]}" >&2
        log=$(mktemp)
        if ! { DEBIAN_FRONTEND=noninteractive apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
                "${missing[@]}"; } >"$log" 2>&1; then
            tail -n 40 "$log" >&2
            echo "The install failed; apt's whole output is in $log" >&2
            exit 1
        fi
        rm -f "$log"
    else
        echo "Missing Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
        exit 1
    fi
}
