# Summaries of repeated runs for the benchmark scripts (sourced). Samples are given as one
# word list in the order the runs took place.

# "median min max" of the samples.
spread() {
  tr ' ' '\n' <<<"$1" | grep . | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
    printf "%.6f %.6f %.6f\n", m, v[1], v[NR] }'
}

# "median min max" of a_i / b_i over the runs that took place in the same round.
paired_ratio() {
  paste <(tr ' ' '\n' <<<"$1" | grep .) <(tr ' ' '\n' <<<"$2" | grep .) |
    awk '{ print $1 / $2 }' | tr '\n' ' ' | { read -r ratios; spread "$ratios"; }
}

# One line of bench/run: LABEL OURS PEER MiB, OURS and PEER the samples of each side.
compare_line() {
  local s_ours s_peer r
  s_ours=$(spread "$2")
  s_peer=$(spread "$3")
  r=$(paired_ratio "$2" "$3")
  awk -v l="$1" -v m="$4" -v o="$s_ours" -v p="$s_peer" -v r="$r" 'BEGIN {
    split(o, a, " "); split(p, b, " "); split(r, c, " ")
    printf "%-44s ours %6.0f MiB/s (%4.1f%%)  peer %6.0f MiB/s (%4.1f%%)  ratio %.2f [%.2f-%.2f]\n",
      l, m / a[1], (a[3] - a[2]) / a[1] * 100, m / b[1], (b[3] - b[2]) / b[1] * 100, c[1], c[2], c[3] }'
}
