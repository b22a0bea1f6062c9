#!/usr/bin/python3
"""scikit-rf's time responses of a one-port Touchstone file, every parameter
pinned, one "TIME VALUE" line per sample with every digit:
    skrf_tdr.py FILE lowpass-impulse|lowpass-step|bandpass WINDOW PAD
WINDOW: boxcar, hann, hamming or kaiser:BETA (scipy.signal.get_window names)."""
import sys
import warnings

import skrf

path, mode, window, pad = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
if window.startswith("kaiser:"):
    window = ("kaiser", float(window.split(":")[1]))
net = skrf.Network(path)
warnings.simplefilter("ignore")
if mode == "bandpass":
    t, y = net.impulse_response(window=window, n=None, pad=pad, bandpass=True)
else:
    dc = net.extrapolate_to_dc(points=None, dc_sparam=None, kind="rational", coords="cart")
    if mode == "lowpass-step":
        t, y = dc.step_response(window=window, n=None, pad=pad)
    else:
        t, y = dc.impulse_response(window=window, n=None, pad=pad, bandpass=False)
print("scikit-rf", skrf.__version__)
for ti, yi in zip(t, y):
    print(repr(float(ti)), repr(float(yi)))
