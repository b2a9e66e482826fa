#!/usr/bin/env bash
# font-matrix.sh [--build DIR] [--fonts "Family;Family"] [CTEST ARGS...]
# Runs the tests once per sans-serif family (DejaVu, Noto, Liberation, Nimbus Sans and Nimbus Sans
# Narrow by default), each time with a fontconfig file that makes that family the desktop's default,
# inside scripts/with-test-env.sh. The build tree must exist (./test.sh makes build/sanitize).
# Prints one summary line per family; exits non-zero when any family had a failure. The fontconfig
# files and each family's log stay in DIR/font-matrix.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=build/sanitize
families=("DejaVu Sans" "Noto Sans" "Liberation Sans" "Nimbus Sans" "Nimbus Sans Narrow")
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --fonts) IFS=';' read -r -a families <<<"$2"; shift 2 ;;
    *) break ;;
  esac
done

# The families not installed are unpacked beside the build, not installed: see deps.sh.
fonts=$root/$build/font-matrix
./scripts/deps.sh --font-matrix "$fonts/packages"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

# The files stay, for running one test by hand: FONTCONFIG_FILE=$build/font-matrix/conf/Nimbus-Sans.conf
confs=$fonts/conf
mkdir -p "$confs"

status=0
summary=()
for family in "${families[@]}"; do
  conf="$confs/${family// /-}.conf"
  # The system's configuration and the unpacked families, then this family ahead of every other
  # sans-serif (and of the default family a pattern without one gets): prepend_first with a strong
  # binding outranks the weak preferences the distribution's files add.
  cat >"$conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <cachedir>$fonts/cache</cachedir>
  <include ignore_missing="no">/etc/fonts/fonts.conf</include>
  <dir>$fonts/packages/usr/share/fonts</dir>
  <match target="pattern">
    <test qual="any" name="family"><string>sans-serif</string></test>
    <edit name="family" mode="prepend_first" binding="strong"><string>$family</string></edit>
  </match>
</fontconfig>
EOF
  FONTCONFIG_FILE=$conf fc-cache "$fonts/packages/usr/share/fonts" 2>/dev/null || true
  matched=$(FONTCONFIG_FILE=$conf fc-match -f '%{family[0]}' sans-serif)
  if [ "$matched" != "$family" ]; then
    echo "font-matrix: sans-serif is \"$matched\" under $conf, not \"$family\"" >&2
    status=1
    summary+=("$family: not the default (got $matched)")
    continue
  fi
  echo "font-matrix: running the tests with $family as the default sans-serif"
  set +e
  FONTCONFIG_FILE=$conf ./scripts/with-test-env.sh ctest --test-dir "$build" --output-on-failure \
    -j "${QUOR_TEST_JOBS:-$(nproc)}" "$@" 2>&1 | tee "$confs/${family// /-}.log"
  result=${PIPESTATUS[0]}
  set -e
  failed=$(sed -n 's/^.*- \(tst_[A-Za-z0-9_]*\) (\(Failed\|Timeout\|SEGFAULT\|Subprocess aborted\|Child aborted\)).*$/\1 (\2)/p' \
    "$confs/${family// /-}.log" | paste -sd' ' -)
  if [ "$result" -ne 0 ]; then
    status=1
    summary+=("$family: FAILED ${failed:-(see the log above)}")
  else
    summary+=("$family: passed")
  fi
done

echo
printf 'font-matrix: %s\n' "${summary[@]}"
exit $status
