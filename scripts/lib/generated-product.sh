# Sourced by the benchmarks that share or export a big model made at run time.
#
# write_sphere_product TRIANGLES FILE: writes a product file whose root assembly holds parts of
# 2 x 500 x 100 triangles (about 100,000 each), each its own sphere, side by side; the root's
# identifier is "root".
write_sphere_product() {
  local parts=$(( $1 / 100000 )) i
  [[ $parts -ge 1 ]] || parts=1
  {
    printf '{"types": [{"name": "Part", "base": "NRXReference"}], "references": [{"id": "root", "type": "Part", "instances": ['
    for ((i = 0; i < parts; i++)); do printf '%s{"id": "i%d", "reference": "p%d", "position": [%d, 0, 0]}' "$([[ $i -gt 0 ]] && echo ,)" $i $i $((i * 300)); done
    printf ']}'
    for ((i = 0; i < parts; i++)); do printf ', {"id": "p%d", "type": "Part", "mesh": {"shape": "sphere", "radius": %d, "segments": 500, "rings": 101}}' $i $((100 + i % 7)); done
    printf ']}\n'
  } >"$2"
}
