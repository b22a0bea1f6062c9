#!/usr/bin/python3
"""What scikit-rf reads from a Touchstone file, brought to 50 ohms:
    skrf_sparams.py FILE
Prints "read:", then "PORTS POINTS", then per point: hz and the matrix row by
row, re im of each S parameter, every digit (repr)."""
import sys
import warnings

import numpy as np

np.complex = complex   # scikit-rf 0.15 still names it
import skrf  # noqa: E402

warnings.simplefilter("ignore")
n = skrf.Network(sys.argv[1])
if np.any(n.z0 != 50):
    n.renormalize(50)
print("read:")
print(n.number_of_ports, len(n.f))
for f, s in zip(n.f, n.s):
    print(repr(float(f)), " ".join(repr(float(v)) for row in s for z in row for v in (z.real, z.imag)))
