#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual page against each command's --help: every option is in that command's synopsis,
# with every choice its help or usage text names (listwise|pairwise|fiml), and is described below.
# Usage: manual_test.sh PROGRAM MANUAL_PAGE_SOURCE
set -uo pipefail
program=$1 manual=$2
failed=0

# The page as text: no macros, fonts or escaped hyphens, one line of words per source line.
plain() { sed -E 's/^\.[A-Z]+ ?//; s/\\f[BIRP]//g; s/\\-/-/g; s/\\&//g' "$manual"; }

# The synopsis of a command: from its ".B tarvodex-cli[ command]" line to the next paragraph.
synopsis() {
  local first=".B tarvodex-cli${1:+ $1}"
  awk -v first="$first" '$0 == first { on = 1; next } on && /^\.(PP|SH)/ { exit } on' "$manual" |
    sed -E 's/^\.[A-Z]+ ?//; s/\\f[BIRP]//g; s/\\-/-/g' | tr '\n' ' '
}

# The description: everything after the synopses.
description=$(plain | awk '/^DESCRIPTION$/ { on = 1 } on')

# Every choice of `type` (a|b|c) among the synopsis's words.
check_choices() {
  local option=$1 type=$2 choice
  for choice in ${type//|/ }; do
    [[ $words == *" $choice "* ]] ||
      { echo "$name: $option's choice $choice is not in its synopsis"; failed=1; }
  done
}

for command in "" simulate fit; do
  name=${command:-the retention command}
  words=" $(synopsis "$command" | tr -s '[]()|' ' ') "
  # An option line of --help: "  -n,--subjects N REQUIRED", "  --missing a|b|c Needs: --data".
  while read -r option type; do
    case $option in --help | --version) ;; *)
      [[ $words == *" $option "* ]] || { echo "$name: $option is not in its synopsis"; failed=1; }
      ;;
    esac
    [[ $description == *"$option"* ]] || { echo "$option is described nowhere"; failed=1; }
    [[ $type == *"|"* ]] && check_choices "$option" "$type"
  done < <("$program" $command --help | sed -nE 's/^  (-[a-z],)?(--[a-z-]+)( ([^ ]+))?.*/\2 \4/p')
  # The usage text of a usage error names the choices that --help leaves to the words
  # (--score-method regression|bartlett|tenberge|ebm); not the plot's file types and units.
  while read -r option type; do
    [[ $type == *[.\(]* ]] || check_choices "$option" "$type"
  done < <("$program" $command --no-such-option 2>&1 >/dev/null |
           grep -oE -- '--[a-z-]+ [^] [|]+(\|[^] [|]+)+')
done
[ "$failed" = 0 ] && echo "manual page: every option of --help is there"
exit "$failed"
