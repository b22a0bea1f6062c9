#!/usr/bin/python3
"""scikit-rf's time gate of a one-port Touchstone file, every parameter pinned,
one "RE IM" line per frequency with every digit:
    skrf_gate.py FILE CENTRE_NS SPAN_NS WINDOW bandpass|bandstop
WINDOW: boxcar, hann, hamming or kaiser:BETA (scipy.signal.get_window names)."""
import sys
import warnings

import skrf

path, centre, span, window, mode = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), sys.argv[4], sys.argv[5]
if window.startswith("kaiser:"):
    window = ("kaiser", float(window.split(":")[1]))
net = skrf.Network(path)
warnings.simplefilter("ignore")
gated = skrf.time.time_gate(net, center=centre, span=span, mode=mode, window=window, media=None,
                            boundary="reflect", return_all=False)
print("scikit-rf", skrf.__version__)
for v in gated.s[:, 0, 0]:
    print(repr(float(v.real)), repr(float(v.imag)))
