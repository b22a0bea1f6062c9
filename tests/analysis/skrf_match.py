#!/usr/bin/python3
"""scikit-rf's reflection of a series R-L-C load behind lumped elements, one
"RE IM" line per frequency with every digit:
    skrf_match.py START_MHZ STOP_MHZ POINTS R L C [shunt|series:L|C:VALUE ...]
The elements are listed from the source towards the load."""
import sys
import warnings

import numpy

# scikit-rf 0.15 still asks numpy for the alias numpy 1.24 removed
if not hasattr(numpy, "complex"):
    numpy.complex = complex

import skrf
from skrf.media import DefinedGammaZ0

start, stop, points = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
r, l, c = (float(v) for v in sys.argv[4:7])
warnings.simplefilter("ignore")
media = DefinedGammaZ0(frequency=skrf.Frequency(start, stop, points, "mhz"), z0=50)
net = None
for spec in sys.argv[7:]:
    place, kind, value = spec.split(":")
    build = {("series", "L"): media.inductor, ("series", "C"): media.capacitor,
             ("shunt", "L"): media.shunt_inductor, ("shunt", "C"): media.shunt_capacitor}[(place, kind)]
    element = build(float(value))
    net = element if net is None else net ** element
load = media.resistor(r) ** media.inductor(l) ** media.capacitor(c) ** media.short()
net = load if net is None else net ** load
print("scikit-rf", skrf.__version__)
for v in net.s[:, 0, 0]:
    print(repr(float(v.real)), repr(float(v.imag)))
