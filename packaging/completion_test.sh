#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the bash completion of korvane-rules against the built program: each case is a command line
# whose last word is being completed, the words the completion must offer and those it must not.
# usage: completion_test.sh COMPLETION-FILE KORVANE-RULES
set -uo pipefail
completion=$1
program=$2
# shellcheck source=korvane-rules.bash-completion
source "$completion"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/prefix-a" "$work/prefix-b"
touch "$work/export.json"

failures=0
# line | must offer (blank-separated) | must not offer
cases=(
  "korvane-rules |check export import set diff locate backup|capships --help"
  "korvane-rules ex|export|check"
  "korvane-rules --|--help --version --prefix --data|check"
  "korvane-rules --prefix $work/prefix-|$work/prefix-a $work/prefix-b|$work/export.json"
  "korvane-rules --prefix $work/prefix-a ch|check|export"
  "korvane-rules export |capships fighters troops specops characters structures|check"
  "korvane-rules export capships f|fighters|capships structures"
  "korvane-rules export --format |json csv|capships"
  "korvane-rules export --|--format --help|--prefix"
  "korvane-rules set sp|specops|structures"
  "korvane-rules set capships ||capships fighters"
  "korvane-rules backup |list restore|check"
  "korvane-rules |mod|capships"
  "korvane-rules mod |make apply revert|check list"
  "korvane-rules mod apply $work/exp|$work/export.json|"
  "korvane-rules mod make --since $work/|$work/prefix-a $work/export.json|"
  "korvane-rules mod apply --|--dry-run --force --help|--format"
  "korvane-rules import $work/exp|$work/export.json|"
  "korvane-rules --data $work/prefix-a check --|--help|--format"
  "korvane-rules fields |capships structures|check"
  "korvane-rules fields --|--format --list|--prefix"
  "korvane-rules fields --list |names entries|capships"
  "korvane-rules fields --format |text man markdown|json"
  "korvane-rules set capships |001 002 030|capships 031"
  "korvane-rules set characters 1|101 104|201 401"
  "korvane-rules set capships 1 Wep|WepRech=|WepRech"
  "korvane-rules set fighters 1 Cost=130 Sq|SquadronSize=|Cost="
  "korvane-rules set fighters 1 Cost=||Cost= SquadronSize="
)

for entry in "${cases[@]}"; do
  IFS='|' read -r line offered refused <<<"$entry"
  read -r -a COMP_WORDS <<<"$line"
  # A line that ends in a blank completes an empty word.
  [[ $line == *" " ]] && COMP_WORDS+=("")
  COMP_WORDS[0]=$program
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _korvane_rules
  got=" ${COMPREPLY[*]} "
  for word in $offered; do
    if [[ $got != *" $word "* ]]; then
      echo "FAIL '$line': $word not offered (offered:$got)"
      ((++failures))
    fi
  done
  for word in $refused; do
    if [[ $got == *" $word "* ]]; then
      echo "FAIL '$line': $word offered (offered:$got)"
      ((++failures))
    fi
  done
done

if ((failures > 0)); then
  echo "$failures failures"
  exit 1
fi
echo "completion: ${#cases[@]} command lines complete as expected"
