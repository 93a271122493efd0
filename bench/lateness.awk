# Lateness of each tmrDoodlix tick in the first WINDOW ms after the timer was first armed, from a
# trace of the layer (JSON Lines): t - (t0 + 100 k), k counting the ticks since the timer was
# (re-)enabled at t0. A re-enabling is traced ("timer" ... "enabled":true) and gives t0 exactly;
# the first arming is not, so there t0 is the earliest t - 100 k of that period (no tick fires
# early). A tick counts when its slot, t0 + 100 k, lies in the window, however late it came; the
# slots the timer was enabled for in the window are counted too.
#
#   awk -v window=MS -F'[,:{}"]+' -f bench/lateness.awk TRACE
#
# Prints one lateness a line (ms), then "count N expected M".
function field(name,   i) { for (i = 1; i < NF; ++i) if ($i == name) return $(i + 1); return "" }
function slots(end) {
  if (end > base + window) end = base + window
  return end > t0 ? int((end - t0) / 100) : 0
}
function finish_first(   j) {
  first = 0; t0 = min; base = min
  for (j = 1; j <= k; ++j) if (100 * j <= window) late[++nl] = off[j] - min
  enabled = 1
}
BEGIN { first = 1; enabled = 0 }
{
  t = field("t") + 0; ev = field("ev"); nm = field("name")
  if (nm != "tmrDoodlix") next
  if (ev == "tick") {
    ++k
    if (first) { off[k] = t - 100 * k; if (!have_min || off[k] < min) { min = off[k]; have_min = 1 } }
    else if (t0 + 100 * k - base <= window) late[++nl] = t - t0 - 100 * k
  } else if (ev == "timer") {
    if (first) finish_first()
    if (field("enabled") == "true") { t0 = t; k = 0; enabled = 1 }
    else if (enabled) { expected += slots(t); enabled = 0 }
  }
}
END {
  if (first) finish_first()
  if (enabled) expected += slots(base + window)
  for (j = 1; j <= nl; ++j) print late[j]
  print "count", nl, "expected", expected
}
