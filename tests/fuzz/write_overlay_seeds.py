#!/usr/bin/env python3
# Writes the hand-made seeds of corpus/overlay/ (fuzz_overlay.cc reads its
# input through FuzzedDataProvider, which takes integers from the end: the
# fields are listed in the order consumed and reversed).
# Usage: python3 tests/fuzz/write_overlay_seeds.py tests/fuzz/corpus/overlay
import sys
out = sys.argv[1]
def nbytes(rng):
    k = 0
    while k < 8 and (rng >> (8 * k)) > 0: k += 1
    return k
class Seed:
    def __init__(s): s.b = []
    def integral(s, lo, hi, v):
        k = nbytes(hi - lo); x = v - lo
        s.b += [(x >> (8 * (k - 1 - i))) & 0xff for i in range(k)]
    def boolean(s, v): s.b.append(1 if v else 0)
    def u8(s, v): s.b.append(v & 0xff)
    def int32(s, v): s.integral(-2**31, 2**31 - 1, v)
    def real(s, lo, hi, v):
        p = (v - lo) / (hi - lo); s.integral(0, 2**64 - 1, round(p * (2**64 - 1)))
    def write(s, name): open(out + "/" + name, "wb").write(bytes(reversed(s.b)))
def page(name, w, h, scale_index, job_index, registered, frame, rows, any_scale=None):
    s = Seed()
    s.integral(1, 300, w); s.integral(1, 300, h)
    for y in range(h):
        for x in range(w):  # paper, a rule every 10 pixels, a glyph blob
            s.u8(0 if x % 10 == 0 or (10 < x < 16 and 8 < y < 20) else 235)
    s.integral(0, 4, scale_index)
    s.boolean(any_scale is not None)
    if any_scale is not None:
        s.integral(0, 7, 0)  # AnyDouble's not-a-number
    s.integral(0, 2, job_index)
    s.boolean(registered)
    if not registered: s.boolean(frame is not None)
    if frame is not None:
        ppd, turn, ox, oy = frame
        s.boolean(True)
        s.real(0.25, 4.0, ppd); s.real(-0.2, 0.2, turn)
        s.real(-w / 2, w * 1.0, ox); s.real(-h / 2, h * 1.0, oy)
    for code, ok, dots, est, y in rows:
        s.u8(code); s.boolean(ok); s.int32(dots); s.boolean(True); s.real(-2.0, 40.0, est); s.int32(y)
    s.write(name)
rows = [(ord('A'), True, 19, 19.2, 60), (ord('B'), False, 0, 0.0, 140), (ord('i'), True, 8, 8.04, 220)]
page("registered-rows", 120, 90, 0, 0, True, (0.3, 0.01, 2.0, 3.0), rows)
page("registered-half-scale", 160, 120, 1, 1, True, (0.4, -0.02, -5.0, 1.0), rows)
page("failed-page", 64, 48, 0, 0, False, None, [(ord('A'), False, 0, 0.0, 60)])
page("failed-fit-frame-left", 64, 48, 2, 2, False, (1.0, 0.0, 0.0, 0.0), rows)
page("tiny-scale", 50, 40, 4, 0, True, (0.25, 0.0, 0.0, 0.0), rows)
page("scale-out-of-range", 30, 20, 0, 0, True, (1.0, 0.0, 0.0, 0.0), rows[:1], any_scale=float('nan'))
