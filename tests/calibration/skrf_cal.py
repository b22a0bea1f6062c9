#!/usr/bin/python3
"""scikit-rf's one-path calibration of raw standards, applied to a raw DUT:
    skrf_cal.py POINTS KIT
POINTS: one line per point of repr() doubles: hz, then re im of the short,
open, load, thru S11, thru S21, isolation S21, DUT S11 and DUT S21 (raw).
KIT: a kit file as velquor-cli calibrate reads it. The standards are built
with scikit-rf's media: a DefinedGammaZ0 line of the Keysight offset model's
gamma*l and impedance, embedded in 50 ohms, ending in a shunt capacitor
(open), the impedance jwL (short) or R + L (load).
Prints "scikit-rf VERSION", then per point: hz, corrected S11 re im, S21 re im
with isolation, S11 re im and S21 re im of the one-port and enhanced response
without isolation."""
import sys
import warnings

import numpy as np

np.complex = complex   # scikit-rf 0.15 still names it
import skrf  # noqa: E402
from skrf.media import DefinedGammaZ0  # noqa: E402

warnings.simplefilter("ignore")
POW10 = {"open_c0": -15, "open_c1": -27, "open_c2": -36, "open_c3": -45,
         "short_l0": -12, "short_l1": -24, "short_l2": -33, "short_l3": -42,
         "open_delay": -12, "short_delay": -12, "load_delay": -12, "thru_delay": -12,
         "open_loss": 9, "short_loss": 9, "thru_loss": 9,
         "open_z0": 0, "short_z0": 0, "thru_z0": 0, "load_r": 0, "load_l": -12}
kit = {k: 0.0 for k in POW10}
kit.update(open_z0=50.0, short_z0=50.0, thru_z0=50.0, load_r=50.0)
for line in open(sys.argv[2]):
    words = line.split("#")[0].split()
    if words:
        kit[words[0]] = float(words[1])
si = {k: kit[k] * float("1e%d" % POW10[k]) for k in kit}

rows = np.array([[float(x) for x in line.split()] for line in open(sys.argv[1]) if line.strip()])
hz = rows[:, 0]
col = [rows[:, 1 + 2 * k] + 1j * rows[:, 2 + 2 * k] for k in range(8)]
short_m, open_m, load_m, thru11_m, thru21_m, iso_m, dut11_m, dut21_m = col
freq = skrf.Frequency.from_f(hz, unit="hz")
w = 2 * np.pi * hz
m50 = DefinedGammaZ0(frequency=freq, z0=50, gamma=1j, Z0=50)


def offset(prefix, lossy=True):
    delay = si[prefix + "_delay"]
    if delay == 0:   # no line: scikit-rf's phase velocity of a zero gamma is 0/0
        return m50.thru()
    loss = si.get(prefix + "_loss", 0.0) if lossy else 0.0
    z0 = si.get(prefix + "_z0", 50.0)
    root = np.sqrt(hz / 1e9)
    alpha_l = loss * delay / (2 * z0) * root
    zc = z0 + (1 - 1j) * loss / (2 * w) * root
    gamma_l = alpha_l + 1j * (w * delay + alpha_l)
    media = DefinedGammaZ0(frequency=freq, z0=50, gamma=gamma_l, Z0=zc)
    return media.line(1, "m", z0=zc, embed=True)


f = hz
c = si["open_c0"] + f * (si["open_c1"] + f * (si["open_c2"] + f * si["open_c3"]))
ell = si["short_l0"] + f * (si["short_l1"] + f * (si["short_l2"] + f * si["short_l3"]))
open_i = offset("open") ** (m50.shunt_capacitor(c) ** m50.open())
# the short's inductance as a one-port of that impedance: the series inductor's
# two-port (and its admittance of 1/(jwL)) keeps only nine digits at 100 kHz
short_end = skrf.Network(frequency=freq, s=np.zeros((len(hz), 1, 1), dtype=complex), z0=50)
short_end.z = (1j * w * ell).reshape(-1, 1, 1)
short_i = offset("short") ** short_end
load_z = si["load_r"] + 1j * w * si["load_l"]
load_i = offset("load", lossy=False) ** m50.load((load_z - 50) / (load_z + 50))
thru_i = offset("thru")


def two_port(s11, s21):
    n = skrf.Network(frequency=freq, s=np.zeros((len(hz), 2, 2), dtype=complex), z0=50)
    n.s[:, 0, 0] = s11
    n.s[:, 1, 1] = s11
    n.s[:, 1, 0] = s21
    n.s[:, 0, 1] = s21
    return n


def reflect2(one):
    return two_port(one.s[:, 0, 0], 0)


measured = [two_port(short_m, 0), two_port(open_m, 0), two_port(load_m, 0), two_port(thru11_m, thru21_m)]
ideals = [reflect2(short_i), reflect2(open_i), reflect2(load_i), thru_i]


def corrected(isolation):
    kwargs = {"isolation": two_port(0, iso_m)} if isolation else {}
    cal = skrf.TwoPortOnePath(measured=measured, ideals=ideals, n_thrus=1, **kwargs)
    cal.run()
    dut = two_port(dut11_m, dut21_m)
    # the reverse path unmeasured: it reads its own error terms alone
    dut.s[:, 1, 1] = cal.coefs["reverse directivity"]
    dut.s[:, 0, 1] = cal.coefs["reverse isolation"]
    return skrf.calibration.TwelveTerm.apply_cal(cal, dut)


with_iso = corrected(True)
without = corrected(False)
one = skrf.OnePort(measured=[skrf.Network(frequency=freq, s=x, z0=50) for x in (short_m, open_m, load_m)],
                   ideals=[short_i, open_i, load_i])
one.run()
one_s11 = one.apply_cal(skrf.Network(frequency=freq, s=dut11_m, z0=50)).s[:, 0, 0]
print("scikit-rf", skrf.__version__)
for i in range(len(hz)):
    values = [hz[i], with_iso.s[i, 0, 0], with_iso.s[i, 1, 0], one_s11[i], without.s[i, 1, 0]]
    print(" ".join(repr(float(v)) if not isinstance(v, complex) and not np.iscomplexobj(v)
                   else repr(float(np.real(v))) + " " + repr(float(np.imag(v))) for v in values))
