#!/usr/bin/env bash
# The rules of the layout, read off the sources' includes:
#  - the server never includes the client;
#  - only client/forms, client/app and the updater's window (updater/app) include Qt Widgets;
#  - a feature folder never includes a form;
#  - the protocol library includes no Qt beyond Qt Core;
#  - each folder below the windows uses only the client folders declared for it.
# Usage: layering_test.sh SOURCE_DIR QT_INCLUDE_DIR
set -uo pipefail
top=${1:?source dir}
qt=${2:?Qt include dir}
cd "$top" || exit 2

headers_of() { # the class headers a Qt module ships, as a grep alternation
    (cd "$qt/$1" && ls | grep -E '^Q[A-Za-z0-9]+$' | paste -sd'|')
}
widgets=$(headers_of QtWidgets)
gui=$(headers_of QtGui)
[ -n "$widgets" ] && [ -n "$gui" ] || { echo "no Qt headers under $qt" >&2; exit 2; }

sources() { # the C++ files under the given folders, as the repository holds them
    for d in "$@"; do
        [ -d "$d" ] && find "$d" -name '*.cpp' -o -name '*.h'
    done
}
failed=0
rule() { # rule NAME PATTERN FOLDER...
    local name=$1 pattern=$2
    shift 2
    local hits
    hits=$(sources "$@" | xargs -r grep -nE "$pattern" 2>/dev/null)
    if [ -n "$hits" ]; then
        echo "layout rule broken: $name" >&2
        echo "$hits" >&2
        failed=1
    fi
}

include_of() { echo "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($1)[>\"]"; }

rule "the server includes the client" "$(include_of 'client/[^\">]*')" server
rule "Qt Widgets outside client/forms, client/app and updater/app" \
    "$(include_of "(QtWidgets/)?($widgets)|QtWidgets/[^\">]*")" \
    protocol server client/net client/game client/render client/lobby client/account \
    client/bank client/history client/chat client/shell client/text client/settings \
    client/desktop client/update client/help client/platform updater/core iconlib
rule "a feature folder includes a form" "$(include_of 'client/forms/[^\">]*')" \
    client/net client/game client/render client/lobby client/account client/bank \
    client/history client/chat client/shell client/text client/settings client/desktop \
    client/update client/help client/platform
rule "the protocol library includes Qt Gui or Widgets" \
    "$(include_of "(QtGui/|QtWidgets/)?($gui|$widgets)|QtGui/[^\">]*|QtWidgets/[^\">]*")" protocol

# Which client folders each folder below the windows may use, besides itself and protocol/.
# A new use is a decision: add it here, where it can be seen.
declare -A may_use=(
    [client/text]=""
    [client/shell]=""
    [client/settings]="text"
    [client/desktop]=""
    [client/help]=""
    [client/platform]=""
    [client/net]="settings shell"
    [client/update]="desktop net settings shell text"
    [client/game]="net platform settings shell text"
    [client/render]="game net shell text"
    [client/lobby]="game net shell text"
    [client/account]="game lobby net platform settings shell text"
    [client/bank]="desktop game net shell text"
    [client/history]="game net shell text"
    [client/chat]="net shell text"
    [updater/core]="desktop settings shell update"
)
for folder in "${!may_use[@]}"; do
    own=${folder#client/}
    [ "$folder" = updater/core ] && own=none
    allowed=$(echo "$own ${may_use[$folder]}" | xargs | tr ' ' '|')
    hits=$(sources "$folder" | xargs -r grep -nE "$(include_of 'client/[a-z_]+/[^\">]*')" 2>/dev/null |
        grep -vE "#[[:space:]]*include[[:space:]]*[<\"]client/($allowed)/")
    if [ -n "$hits" ]; then
        echo "layout rule broken: $folder uses a client folder it is not declared to use" >&2
        echo "$hits" >&2
        failed=1
    fi
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi
echo "layout rules hold"
