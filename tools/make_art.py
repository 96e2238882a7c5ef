#!/usr/bin/python3
"""Builds every mesh and texture of the game into data/art/ (glTF 2.0 and PNG).

Runs on Debian's Python 3 with NumPy and Pillow (python3-numpy, python3-pil):
    /usr/bin/python3 tools/make_art.py            # from the repository root
The output is deterministic (fixed seeds, fixed float rounding) and committed; the build
does not run this script. Units are metres; +y is up, the track runs along +z.

What it makes:
- each kind of object whole (art/<kind>.gltf) and as its two cut halves in one skinned
  mesh (art/<kind>_cut.gltf: submesh 0 the skin, 1 the flesh of the cut faces, 2 stem and
  leaves), with the bones "Front" and "Back" that the cut animations turn;
- the press kinds also as a squashable mesh with the bones "Base" and "Top";
- the knife (steel blade with a bevel, handle with rivets) as a skinned mesh with the
  bones "Blade" and "Handle" (its shadow, like every object's, comes from the shadow map);
- the board with rounded edges and wood grain, the finish line;
- textures: skin detail per kind (tinted by the object's colour), the flesh of the cut face
  per kind and colour (the textures the colour tables switch with "_BaseMap"), wood,
  checker and the confetti sprite.
"""
import base64
import json
import math
import os
import struct

import numpy as np
from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DATA = os.path.join(ROOT, "data")
ART = os.path.join(DATA, "art")

TAU = 2 * math.pi


# ---------------------------------------------------------------- glTF writing

class Prim:
    """One submesh: float streams and a triangle list."""

    def __init__(self, pos, nrm, uv, idx, col=None, joints=None, weights=None):
        self.pos = np.asarray(pos, np.float64).reshape(-1, 3)
        self.nrm = np.asarray(nrm, np.float64).reshape(-1, 3)
        self.uv = np.asarray(uv, np.float64).reshape(-1, 2)
        self.idx = np.asarray(idx, np.int64).reshape(-1, 3)
        self.col = None if col is None else np.asarray(col, np.float64).reshape(-1, 4)
        self.joints = None if joints is None else np.asarray(joints, np.int64).reshape(-1, 4)
        self.weights = None if weights is None else np.asarray(weights, np.float64).reshape(-1, 4)


def merge(prims):
    """One primitive out of several (same streams present in all)."""
    out = Prim(np.zeros((0, 3)), np.zeros((0, 3)), np.zeros((0, 2)), np.zeros((0, 3)))
    base = 0
    cols, joints, weights, idx = [], [], [], []
    for p in prims:
        out.pos = np.vstack([out.pos, p.pos])
        out.nrm = np.vstack([out.nrm, p.nrm])
        out.uv = np.vstack([out.uv, p.uv])
        idx.append(p.idx + base)
        n = len(p.pos)
        cols.append(p.col if p.col is not None else np.ones((n, 4)))
        joints.append(p.joints if p.joints is not None else np.zeros((n, 4), np.int64))
        weights.append(p.weights if p.weights is not None else np.tile([1.0, 0, 0, 0], (n, 1)))
        base += n
    out.idx = np.vstack(idx)
    if any(p.col is not None for p in prims):
        out.col = np.vstack(cols)
    if any(p.joints is not None for p in prims):
        out.joints = np.vstack(joints)
        out.weights = np.vstack(weights)
    return out


def rounded(a, digits=5):
    return np.round(np.asarray(a, np.float64), digits)


def write_gltf(rel, name, prims, joints=None):
    """prims: list of Prim, one per submesh. joints: list of (name, bind position) or None."""
    blob = bytearray()
    views, accessors = [], []

    def add(data, comp, type_, count, target=None, minmax=None, normalized=False):
        while len(blob) % 4:
            blob.append(0)
        view = {"buffer": 0, "byteOffset": len(blob), "byteLength": len(data)}
        if target:
            view["target"] = target
        blob.extend(data)
        views.append(view)
        acc = {"bufferView": len(views) - 1, "componentType": comp, "count": count, "type": type_}
        if normalized:
            acc["normalized"] = True
        if minmax is not None:
            acc["min"], acc["max"] = minmax
        accessors.append(acc)
        return len(accessors) - 1

    def floats(a, type_, target=34962, minmax=False):
        a = rounded(a).astype("<f4")
        mm = None
        if minmax:
            mm = ([float(x) for x in a.min(axis=0)], [float(x) for x in a.max(axis=0)])
        return add(a.tobytes(), 5126, type_, len(a), target, mm)

    out_prims = []
    for i, p in enumerate(prims):
        nrm = p.nrm / np.maximum(np.linalg.norm(p.nrm, axis=1, keepdims=True), 1e-12)
        attrs = {"POSITION": floats(p.pos, "VEC3", minmax=True), "NORMAL": floats(nrm, "VEC3"),
                 "TEXCOORD_0": floats(p.uv, "VEC2")}
        if p.col is not None:
            attrs["COLOR_0"] = floats(p.col, "VEC4")
        if joints is not None:
            j = p.joints if p.joints is not None else np.zeros((len(p.pos), 4), np.int64)
            w = p.weights if p.weights is not None else np.tile([1.0, 0, 0, 0], (len(p.pos), 1))
            w = w / np.maximum(w.sum(axis=1, keepdims=True), 1e-12)
            attrs["JOINTS_0"] = add(j.astype("<u2").tobytes(), 5123, "VEC4", len(j), 34962)
            attrs["WEIGHTS_0"] = floats(w, "VEC4")
        big = len(p.pos) > 65535
        idx = p.idx.astype("<u4" if big else "<u2").reshape(-1)
        ia = add(idx.tobytes(), 5125 if big else 5123, "SCALAR", len(idx), 34963)
        out_prims.append({"attributes": attrs, "indices": ia, "mode": 4})

    doc = {"asset": {"version": "2.0", "generator": "Cutboard art tool"},
           "scene": 0, "scenes": [{"nodes": [0]}],
           "nodes": [{"name": name, "mesh": 0}],
           "meshes": [{"name": name, "primitives": out_prims}]}
    if joints is not None:
        ibm = []
        for jname, at in joints:
            m = np.identity(4)
            m[:3, 3] = -np.asarray(at, np.float64)
            ibm.append(m.T.reshape(-1))  # column-major
        ia = add(rounded(np.array(ibm)).astype("<f4").tobytes(), 5126, "MAT4", len(joints))
        first = len(doc["nodes"])
        for jname, at in joints:
            doc["nodes"].append({"name": jname, "translation": [float(x) for x in rounded(at)]})
        doc["scenes"][0]["nodes"] += list(range(first, first + len(joints)))
        doc["nodes"][0]["skin"] = 0
        doc["skins"] = [{"joints": list(range(first, first + len(joints))), "inverseBindMatrices": ia}]
    doc["bufferViews"] = views
    doc["accessors"] = accessors
    doc["buffers"] = [{"byteLength": len(blob),
                       "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(blob)).decode()}]
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, separators=(",", ":"))
        f.write("\n")
    return rel


def save_png(rel, img):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    return rel


# ---------------------------------------------------------------- surface building

def grid_indices(nu, nv):
    idx = []
    for j in range(nv):
        for i in range(nu):
            a = j * (nu + 1) + i
            b, c, d = a + 1, a + nu + 1, a + nu + 2
            idx += [(a, c, b), (b, c, d)]
    return np.array(idx, np.int64)


def orient(pos, nrm, idx):
    """Turns every triangle to wind counter-clockwise seen from the side its normals face."""
    a, b, c = pos[idx[:, 0]], pos[idx[:, 1]], pos[idx[:, 2]]
    face = np.cross(b - a, c - a)
    n = nrm[idx[:, 0]] + nrm[idx[:, 1]] + nrm[idx[:, 2]]
    flip = (face * n).sum(axis=1) < 0
    idx = idx.copy()
    idx[flip] = idx[flip][:, [0, 2, 1]]
    return idx


def surface(fn, nu, nv, u0=0.0, u1=1.0, v0=0.0, v1=1.0, outward=None):
    """A parametric patch fn(u, v) -> (..., 3) with smooth normals from its derivatives."""
    u = np.linspace(u0, u1, nu + 1)
    v = np.linspace(v0, v1, nv + 1)
    U, V = np.meshgrid(u, v)
    P = fn(U, V)
    e = 1e-4
    Vc = np.clip(V, 2e-3, 1 - 2e-3)  # the poles take the normal of a ring just beside them
    du = fn(U + e, Vc) - fn(U - e, Vc)
    dv = fn(U, Vc + e) - fn(U, Vc - e)
    N = np.cross(du, dv)
    N /= np.maximum(np.linalg.norm(N, axis=-1, keepdims=True), 1e-12)
    pos = P.reshape(-1, 3)
    nrm = N.reshape(-1, 3)
    centre = pos.mean(axis=0) if outward is None else np.asarray(outward)
    if ((pos - centre) * nrm).sum() < 0:
        nrm = -nrm
    uv = np.stack([U.reshape(-1), 1 - V.reshape(-1)], axis=1)
    idx = orient(pos, nrm, grid_indices(nu, nv))
    return pos, nrm, uv, idx


def cap(boundary, normal):
    """A flat face closing a loop of points: a fan from its centre, the flesh texture laid so
    that the loop meets the texture's rim circle."""
    boundary = np.asarray(boundary, np.float64)
    c = boundary.mean(axis=0)
    normal = np.asarray(normal, np.float64)
    # Axes in the face's plane.
    ax = np.array([1.0, 0, 0]) if abs(normal[0]) < 0.9 else np.array([0, 1.0, 0])
    ax = ax - normal * ax.dot(normal)
    ax /= np.linalg.norm(ax)
    ay = np.cross(normal, ax)
    d = boundary - c
    ang = np.arctan2(d.dot(ay), d.dot(ax))
    rim = np.stack([np.cos(ang), np.sin(ang)], axis=1) * 0.49 + 0.5
    rings = [0.0, 0.45, 0.8]  # inner rings keep the fan's triangles from getting long and thin
    pos = [c]
    uv = [[0.5, 0.5]]
    n = len(boundary)
    for r in rings[1:]:
        pos += list(c + d * r)
        uv += list(0.5 + (rim - 0.5) * r)
    pos += list(boundary)
    uv += list(rim)
    idx = []
    for i in range(n):
        j = (i + 1) % n
        idx.append((0, 1 + i, 1 + j))
    for k in range(len(rings) - 1):
        a0 = 1 + k * n
        b0 = 1 + (k + 1) * n
        for i in range(n):
            j = (i + 1) % n
            idx += [(a0 + i, b0 + i, b0 + j), (a0 + i, b0 + j, a0 + j)]
    pos = np.array(pos)
    nrm = np.tile(normal, (len(pos), 1))
    return Prim(pos, nrm, np.array(uv), orient(pos, nrm, np.array(idx)))


def tube(path_pts, radii, sides=8, closed_end=True, color=None):
    """A tube along a polyline (stems, carrot leaves)."""
    path_pts = np.asarray(path_pts, np.float64)
    pos, nrm, uv = [], [], []
    m = len(path_pts)
    for k in range(m):
        t = path_pts[min(k + 1, m - 1)] - path_pts[max(k - 1, 0)]
        t /= np.linalg.norm(t)
        a = np.array([1.0, 0, 0]) if abs(t[0]) < 0.9 else np.array([0, 0, 1.0])
        a = a - t * a.dot(t)
        a /= np.linalg.norm(a)
        b = np.cross(t, a)
        for s in range(sides + 1):
            ang = TAU * s / sides
            n = a * math.cos(ang) + b * math.sin(ang)
            pos.append(path_pts[k] + n * radii[k])
            nrm.append(n)
            uv.append((s / sides, k / (m - 1)))
    idx = []
    for k in range(m - 1):
        for s in range(sides):
            a0 = k * (sides + 1) + s
            idx += [(a0, a0 + sides + 1, a0 + 1), (a0 + 1, a0 + sides + 1, a0 + sides + 2)]
    pos, nrm = np.array(pos), np.array(nrm)
    idx = np.array(idx)
    if closed_end:
        top = len(pos)
        pos = np.vstack([pos, path_pts[-1]])
        tdir = path_pts[-1] - path_pts[-2]
        nrm = np.vstack([nrm, tdir / np.linalg.norm(tdir)])
        uv.append((0.5, 1.0))
        ring = (m - 1) * (sides + 1)
        idx = np.vstack([idx, [(ring + s, ring + s + 1, top) for s in range(sides)]])
    col = None if color is None else np.tile(color, (len(pos), 1))
    return Prim(pos, nrm, np.array(uv), orient(pos, nrm, idx), col)


def leaf(base, direction, side, length, width, bend=0.3, color=(0.3, 0.62, 0.2, 1), n=10):
    """A flat, curved leaf with a fold along its midrib (both sides drawn)."""
    base, direction, side = (np.asarray(x, np.float64) for x in (base, direction, side))
    direction /= np.linalg.norm(direction)
    side /= np.linalg.norm(side)
    up = np.cross(side, direction)
    pos, nrm, uv = [], [], []
    for k in range(n + 1):
        t = k / n
        w = width * math.sin(math.pi * t ** 0.8) * 0.5
        centre = base + direction * length * t + up * bend * length * t * t
        for s in (-1.0, 0.0, 1.0):
            p = centre + side * s * w - up * abs(s) * w * 0.25
            pos.append(p)
            nn = up + side * s * 0.25
            nrm.append(nn / np.linalg.norm(nn))
            uv.append((0.5 + 0.5 * s, t))
    idx = []
    for k in range(n):
        a = 3 * k
        for s in range(2):
            idx += [(a + s, a + s + 3, a + s + 1), (a + s + 1, a + s + 3, a + s + 4)]
    pos, nrm, idx = np.array(pos), np.array(nrm), np.array(idx)
    # The underside: the same points, the other way round.
    pos2 = np.vstack([pos, pos - up * 0.002])
    nrm2 = np.vstack([nrm, -nrm])
    idx2 = np.vstack([idx, idx[:, [0, 2, 1]] + len(pos)])
    return Prim(pos2, nrm2, np.array(uv + uv), orient(pos2, nrm2, idx2), np.tile(color, (len(pos2), 1)))


def star_calyx(centre, up, radius, points=5, color=(0.28, 0.55, 0.2, 1), droop=0.35, seed=0):
    """The green star of sepals on top of a tomato or an eggplant."""
    prims = []
    up = np.asarray(up, np.float64)
    a = np.array([1.0, 0, 0]) if abs(up[0]) < 0.9 else np.array([0, 0, 1.0])
    a = a - up * a.dot(up)
    a /= np.linalg.norm(a)
    b = np.cross(up, a)
    rng = np.random.RandomState(seed)
    for k in range(points):
        ang = TAU * k / points + rng.uniform(-0.15, 0.15)
        d = a * math.cos(ang) + b * math.sin(ang)
        s = np.cross(up, d)
        prims.append(leaf(np.asarray(centre) + up * 0.004, d - up * droop, s, radius * rng.uniform(0.85, 1.1),
                          radius * 0.5, bend=-0.25, color=color, n=6))
    return prims


# ---------------------------------------------------------------- the kinds of object

def axis_y(rho, height, lobes=None, squash_top=None):
    """A round body around the y axis: u around, v from the top pole (0) to the bottom (1)."""

    def fn(u, v):
        th = math.pi * v
        ph = TAU * u
        r = rho(th, ph)
        y = height(th, ph)
        return np.stack([r * np.sin(th) * np.cos(ph), y, r * np.sin(th) * np.sin(ph)], axis=-1)

    return fn


def axis_z(rho, length, bow=0.0, z0=None):
    """A long body along z: u around, v from the front end (−z, 0) to the back end (+z, 1)."""

    def fn(u, v):
        ph = TAU * u
        r = rho(v, ph)
        z = length * (v - 0.5)
        lift = bow * (1 - (2 * v - 1) ** 2)
        return np.stack([r * np.cos(ph), r * np.sin(ph) + lift, z], axis=-1)

    return fn


def end_round(v, k=0.06):
    """1 inside, falling to 0 at v = 0 and v = 1 as a quarter circle of width k."""
    a = np.clip(v / k, 0, 1)
    b = np.clip((1 - v) / k, 0, 1)
    return np.sqrt(np.clip(1 - (1 - a) ** 2, 0, 1)) * np.sqrt(np.clip(1 - (1 - b) ** 2, 0, 1))


def bumps(ph, v, seed, amount):
    rng = np.random.RandomState(seed)
    out = np.zeros_like(ph)
    for _ in range(10):
        f1, f2 = rng.randint(3, 9), rng.randint(4, 12)
        p1, p2 = rng.uniform(0, TAU, 2)
        out = out + np.sin(f1 * ph + p1) * np.sin(f2 * math.pi * v + p2)
    return amount * out / 10


class Kind:
    def __init__(self, name, body, axis, nu, nv, extras=None, bottom=0.0):
        self.name = name
        self.body = body          # fn(u, v)
        self.axis = axis          # "y": cut through the meridians; "z": cut across the axis
        self.nu, self.nv = nu, nv
        self.extras = extras or []  # Prims: stems, leaves (vertex-coloured)
        self.bottom = bottom


def tomato():
    R, H = 0.29, 0.215

    def rho(th, ph):
        lobes = 1 + 0.05 * np.cos(5 * ph) * np.sin(th) ** 2
        return R * lobes * (1 - 0.05 * np.cos(th) ** 2)

    def height(th, ph):
        y = H * np.cos(th)
        y = y - 0.05 * np.exp(-(th / 0.42) ** 2) + 0.015 * np.exp(-((math.pi - th) / 0.5) ** 2)
        return y + H

    top = np.array([0, 2 * H - 0.05 + 0.006, 0])
    extras = star_calyx(top, [0, 1, 0], 0.11, 5, seed=3) + [
        tube([top, top + [0.004, 0.03, 0], top + [0.015, 0.05, 0.004]], [0.012, 0.01, 0.008], 8,
             color=(0.3, 0.5, 0.18, 1))]
    return Kind("Tomato", axis_y(rho, height), "y", 40, 26, extras)


def apple():
    R, H = 0.29, 0.25

    def rho(th, ph):
        return R * (1 - 0.1 * np.cos(th)) * (1 + 0.02 * np.cos(5 * ph) * np.clip(np.cos(th), -1, 0) ** 2) * \
            (1 - 0.25 * np.exp(-((math.pi - th) / 0.35) ** 2))

    def height(th, ph):
        y = H * np.cos(th) * (1 + 0.05 * np.sin(th))
        y = y - 0.085 * np.exp(-(th / 0.34) ** 2) + 0.05 * np.exp(-((math.pi - th) / 0.3) ** 2)
        return y + H

    top = np.array([0, 2 * H - 0.085, 0])
    stem = tube([top, top + [0.004, 0.05, 0], top + [0.018, 0.095, 0.003], top + [0.03, 0.12, 0.006]],
                [0.011, 0.01, 0.009, 0.008], 8, color=(0.42, 0.27, 0.13, 1))
    lf = leaf(top + [0.01, 0.075, 0], [1, 0.35, -0.6], [0.5, 0, 0.85], 0.16, 0.085, bend=0.25,
              color=(0.33, 0.68, 0.2, 1), n=10)
    return Kind("Apple", axis_y(rho, height), "y", 40, 26, [stem, lf])


def pepper():
    R, H = 0.26, 0.25

    def rho(th, ph):
        lobe = 1 + 0.11 * np.cos(4 * ph) * np.clip(np.sin(th) * 1.2, 0, 1)
        shoulder = 1 + 0.08 * np.sin(th * 1.5) - 0.12 * np.clip(np.cos(th), 0, 1) ** 6
        return R * lobe * shoulder * (1 - 0.08 * np.clip(-np.cos(th), 0, 1))

    def height(th, ph):
        y = H * np.cos(th)
        y = y - 0.06 * np.exp(-(th / 0.45) ** 2)
        bottom = np.clip(-np.cos(th), 0, 1) ** 4
        y = y + 0.035 * bottom * (1 - np.cos(4 * ph)) * 0.5 - 0.02 * bottom
        return y + H + 0.02

    top = np.array([0, 2 * H - 0.06 + 0.02, 0])
    stem = tube([top - [0, 0.01, 0], top + [0, 0.03, 0], top + [0.01, 0.07, 0.0], top + [0.04, 0.095, 0]],
                [0.035, 0.028, 0.016, 0.014], 10, color=(0.25, 0.48, 0.16, 1))
    calyx = star_calyx(top, [0, 1, 0], 0.07, 5, color=(0.25, 0.48, 0.16, 1), droop=0.5, seed=5)
    return Kind("Pepper", axis_y(rho, height), "y", 44, 26, [stem] + calyx)


def watermelon():
    def fn(u, v):
        th = math.pi * v
        ph = TAU * u
        rx, ry, rz = 0.34, 0.3, 0.37
        x = rx * np.sin(th) * np.cos(ph)
        y = ry * np.sin(th) * np.sin(ph)
        z = -rz * np.cos(th)
        y = np.where(y < -0.26, -0.26 + (y + 0.26) * 0.3, y)  # it rests on a flattened underside
        return np.stack([x, y + 0.27, z], axis=-1)

    return Kind("Watermelon", fn, "z", 40, 28)


def lemon():
    def fn(u, v):
        th = math.pi * v
        ph = TAU * u
        tip = 0.035 * (np.exp(-(th / 0.28) ** 2) + np.exp(-((math.pi - th) / 0.28) ** 2))
        rz = 0.25 + tip
        r = 0.185 * np.sin(th) * (1 + bumps(ph, v, 11, 0.01))
        return np.stack([r * np.cos(ph), r * np.sin(ph) * 0.95 + 0.18, -rz * np.cos(th)], axis=-1)

    return Kind("Lemon", fn, "z", 36, 26)


def cucumber():
    L = 0.82

    def rho(v, ph):
        r = 0.115 * (1 - 0.15 * (2 * v - 1) ** 4) * end_round(v, 0.09)
        return r * (1 + 0.02 * np.cos(7 * ph) + bumps(ph, v, 7, 0.02))

    body = axis_z(rho, L, bow=0.025)

    def fn(u, v):
        p = body(u, v)
        return p + np.array([0, 0.115, 0])

    stub = np.array([0, 0.115 + 0.025, L / 2])
    stem = tube([stub - [0, 0, 0.01], stub + [0, 0, 0.012], stub + [0, 0.004, 0.022]], [0.016, 0.014, 0.012],
                8, color=(0.52, 0.58, 0.25, 1))
    return Kind("Cucumber", fn, "z", 32, 40, [stem])


def carrot():
    L = 0.85

    def rho(v, ph):
        # Thick at the front (v = 0) where the leaves grow, a rounded point at the back.
        r = 0.11 * (1 - v) ** 0.75 + 0.006
        r = r * end_round(v, 0.06)
        rings = 1 - 0.03 * np.clip(np.sin(60 * v + 0.5 * np.sin(3 * ph)), 0.6, 1)
        return r * rings * (1 + bumps(ph, v, 5, 0.02))

    body = axis_z(rho, L, bow=0.0)

    def fn(u, v):
        return body(u, v) + np.array([0, 0.11, 0])

    front = np.array([0, 0.11, -L / 2 + 0.01])
    greens = []
    rng = np.random.RandomState(9)
    for k in range(6):
        ang = TAU * k / 6 + rng.uniform(-0.3, 0.3)
        d = np.array([0.35 * math.cos(ang), 0.6 + 0.3 * math.sin(ang), -1.0])
        pts = [front + [0.02 * math.cos(ang), 0.02 * math.sin(ang), 0]]
        for t in (0.33, 0.66, 1.0):
            pts.append(pts[0] + d * 0.12 * t + np.array([0, -0.04 * t * t, 0]))
        greens.append(tube(pts, [0.01, 0.008, 0.006, 0.004], 6, color=(0.3, 0.6, 0.18, 1)))
        greens.append(leaf(pts[-1], d + [0, -0.3, 0], np.cross(d, [0, 1, 0]), 0.08, 0.05, bend=0.1,
                           color=(0.32, 0.64, 0.2, 1), n=5))
    return Kind("Carrot", fn, "z", 28, 40, greens)


def eggplant():
    L = 0.84

    def rho(v, ph):
        # The stem end at the front (v = 0), the fat end at the back.
        s = np.clip((v - 0.05) / 0.7, 0, 1)
        r = 0.065 + 0.1 * (3 * s * s - 2 * s ** 3)
        return r * end_round(v, 0.08) * (1 + 0.01 * np.cos(3 * ph))

    body = axis_z(rho, L, bow=-0.03)

    def fn(u, v):
        return body(u, v) + np.array([0, 0.165, 0])

    front = np.array([0, 0.165 - 0.03 * 0.0, -L / 2 + 0.035])
    calyx = star_calyx(front, [0, 0, -1], 0.1, 6, color=(0.3, 0.45, 0.2, 1), droop=0.55, seed=12)
    stem = tube([front - [0, 0, 0.0], front - [0, -0.005, 0.05], front - [0, -0.02, 0.09]],
                [0.022, 0.018, 0.016], 8, color=(0.32, 0.46, 0.22, 1))
    return Kind("Eggplant", fn, "z", 32, 40, calyx + [stem])


KINDS = [tomato(), apple(), cucumber(), carrot(), pepper(), eggplant(), lemon(), watermelon()]


def kind_prims(kind):
    """(skin, extras) of the whole object."""
    pos, nrm, uv, idx = surface(kind.body, kind.nu, kind.nv)
    return Prim(pos, nrm, uv, idx), kind.extras


def half_prims(kind, front):
    """Skin and cut face of one half. Front: the half on the −z side, its cut face towards +z."""
    if kind.axis == "y":
        # z = r sin(phi) <= 0 for phi in [pi, 2 pi]: u in [0.5, 1].
        u0, u1 = (0.5, 1.0) if front else (0.0, 0.5)
        pos, nrm, uv, idx = surface(kind.body, kind.nu // 2, kind.nv, u0, u1, outward=[0, 0.25, 0])
        v = np.linspace(0, 1, kind.nv + 1)
        a = kind.body(np.full_like(v, u0), v)
        b = kind.body(np.full_like(v, u1), v)
        loop = np.vstack([a, b[::-1][1:-1]])
        loop[:, 2] = 0.0
    else:
        v0, v1 = (0.0, 0.5) if front else (0.5, 1.0)
        pos, nrm, uv, idx = surface(kind.body, kind.nu, kind.nv // 2, 0, 1, v0, v1)
        u = np.linspace(0, 1, kind.nu + 1)[:-1]
        loop = kind.body(u, np.full_like(u, 0.5))
        loop[:, 2] = 0.0
    face = cap(loop, [0, 0, 1.0] if front else [0, 0, -1.0])
    return Prim(pos, nrm, uv, idx), face


def weights_for(prim, joint):
    n = len(prim.pos)
    j = np.zeros((n, 4), np.int64)
    j[:, 0] = joint
    w = np.zeros((n, 4))
    w[:, 0] = 1
    prim.joints, prim.weights = j, w
    return prim


def extras_on_side(extras, front):
    """Stems and leaves go with the half they sit on (by their centre)."""
    out = []
    for e in extras:
        z = e.pos[:, 2].mean()
        if (z < 0) == front or (abs(z) < 1e-3 and not front):
            out.append(e)
    return out


def by_colour(extras):
    """Stems and leaves merged into one submesh per colour, in order of first appearance, for the
    run-time recolouring (one colour per submesh); with the colours."""
    groups = {}
    for e in extras:
        c = tuple(round(float(x), 4) for x in e.col[0])
        assert np.allclose(e.col, e.col[0]), "a detail in more than one colour"
        groups.setdefault(c, []).append(e)
    return [merge(g) for g in groups.values()], [list(c) for c in groups]


def write_kind(kind):
    name = kind.name.lower()
    skin, extras = kind_prims(kind)
    details, detail_colours = by_colour(extras)
    prims = [skin] + details
    write_gltf(f"art/{name}.gltf", kind.name, prims)

    # The cut model: both halves, each on its bone, which sits on the half's outer bottom edge
    # so that turning it tips the half over onto its back.
    fs, ff = half_prims(kind, True)
    bs, bf = half_prims(kind, False)
    zmin = skin.pos[:, 2].min()
    zmax = skin.pos[:, 2].max()
    joints = [("Front", [0, 0, zmin]), ("Back", [0, 0, zmax])]
    skin_p = merge([weights_for(fs, 0), weights_for(bs, 1)])
    flesh_p = merge([weights_for(ff, 0), weights_for(bf, 1)])
    cut = [skin_p, flesh_p]
    ex = [weights_for(e, 0) for e in extras_on_side(extras, True)] + \
         [weights_for(e, 1) for e in extras_on_side(extras, False)]
    cut_details, cut_detail_colours = by_colour(ex)
    cut += cut_details
    write_gltf(f"art/{name}_cut.gltf", kind.name + " cut", cut, joints)

    # The press model: weighted between a base and a top bone by height, so the press squashes it.
    top = skin.pos[:, 1].max()
    ps = [skin] + ([merge(extras)] if extras else [])
    out = []
    for p in ps:
        t = np.clip(p.pos[:, 1] / top, 0, 1)
        t = t * t * (3 - 2 * t)
        j = np.tile([0, 1, 0, 0], (len(p.pos), 1))
        w = np.stack([1 - t, t, np.zeros_like(t), np.zeros_like(t)], axis=1)
        out.append(Prim(p.pos, p.nrm, p.uv, p.idx, p.col, j, w))
    write_gltf(f"art/{name}_press.gltf", kind.name + " press", out, [("Base", [0, 0, 0]), ("Top", [0, 0, 0])])
    return {"height": float(top), "depth": float(zmax - zmin), "width": float(np.ptp(skin.pos[:, 0])),
            "zmin": float(zmin), "zmax": float(zmax),
            "detail_colours": detail_colours, "cut_detail_colours": cut_detail_colours,
            "tris": int(sum(len(p.idx) for p in prims)), "cut_tris": int(sum(len(p.idx) for p in cut))}


# ---------------------------------------------------------------- knife, board, finish

def extrude(outline, z0, z1, color=None):
    """A flat slab from a closed outline in the xy plane, with flat sides."""
    outline = np.asarray(outline, np.float64)
    n = len(outline)
    prims = []
    for z, nz in ((z0, -1.0), (z1, 1.0)):
        pos = np.column_stack([outline, np.full(n, z)])
        prims.append(cap(pos, [0, 0, nz]))
    side_pos, side_n, side_uv, idx = [], [], [], []
    for i in range(n):
        a, b = outline[i], outline[(i + 1) % n]
        e = b - a
        nn = np.array([e[1], -e[0], 0.0])
        nn /= max(np.linalg.norm(nn), 1e-12)
        k = len(side_pos)
        side_pos += [[a[0], a[1], z0], [b[0], b[1], z0], [b[0], b[1], z1], [a[0], a[1], z1]]
        side_n += [nn] * 4
        side_uv += [[0, 0], [1, 0], [1, 1], [0, 1]]
        idx += [(k, k + 1, k + 2), (k, k + 2, k + 3)]
    pos, nrm = np.array(side_pos), np.array(side_n)
    prims.append(Prim(pos, nrm, np.array(side_uv), orient(pos, nrm, np.array(idx))))
    out = merge(prims)
    # Outward normals for the side walls whatever the outline's direction.
    c = np.append(outline.mean(axis=0), (z0 + z1) / 2)
    side = np.abs(out.nrm[:, 2]) < 0.5
    flip = side & (((out.pos - c) * out.nrm).sum(axis=1) < 0)
    out.nrm[flip] *= -1
    out.idx = orient(out.pos, out.nrm, out.idx)
    if color is not None:
        out.col = np.tile(color, (len(out.pos), 1))
    return out


def knife():
    # The blade lies in the xy plane, edge down, tip towards −x; the handle is at +x.
    L, Hb = 0.78, 0.26
    xs = np.linspace(-L / 2, L / 2, 34)
    # Spine straight, edge curving up to the tip.
    t = (xs - xs[0]) / L
    edge = -Hb / 2 + 0.1 * np.clip(1 - t / 0.35, 0, 1) ** 2 * Hb * 1.6
    spine = np.full_like(xs, Hb / 2) - 0.03 * np.clip(1 - t / 0.2, 0, 1) ** 2
    thick = 0.012
    bevel_h = 0.07
    m = len(xs)
    # The flat sides, spine and tip in one submesh, the bevels in another: the run-time
    # recolouring gives each submesh its own colour and highlight.
    parts = {"sides": ([], [], [], [], []), "bevel": ([], [], [], [], [])}
    pos, nrm, uv, col, idx = parts["sides"]

    def strip(rows_pts, normal_of, shine, shine_low=None, part="sides"):
        # rows_pts[i] = (upper point, lower point) at xs[i]: a band of quads along the blade.
        pos, nrm, uv, col, idx = parts[part]
        base = len(pos)
        for i, (a, b) in enumerate(rows_pts):
            for k, p in enumerate((a, b)):
                s = shine if k == 0 or shine_low is None else shine_low
                pos.append(p)
                n = normal_of(p)
                nrm.append(n / np.linalg.norm(n))
                uv.append([t[i], 0.5 + p[1] / Hb])
                col.append([s, s, s, 1.0])
        for i in range(m - 1):
            a = base + 2 * i
            idx.extend([(a, a + 2, a + 1), (a + 1, a + 2, a + 3)])

    for side in (-1.0, 1.0):
        flat = [([x, spine[i], side * thick], [x, edge[i] + bevel_h, side * thick]) for i, x in enumerate(xs)]
        bevel = [([x, edge[i] + bevel_h, side * thick], [x, edge[i], side * 0.0007]) for i, x in enumerate(xs)]
        # Brushed steel reads lighter at the spine than down towards the edge.
        strip(flat, lambda p, s=side: np.array([0, 0, s]), 1.05, 0.72)
        # The bevel faces down and out, so it catches the light as a bright line along the edge.
        strip(bevel, lambda p, s=side: np.array([0, -thick / bevel_h * 1.0, s]), 1.3, 1.45, part="bevel")
    spine_rows = [([x, spine[i], -thick], [x, spine[i], thick]) for i, x in enumerate(xs)]
    strip(spine_rows, lambda p: np.array([0, 1.0, 0]), 0.9)
    # The tip end: a thin wall closing the blade at −x.
    k = len(pos)
    pos += [[xs[0], spine[0], -thick], [xs[0], spine[0], thick], [xs[0], edge[0], 0]]
    nrm += [[-1, 0, 0]] * 3
    uv += [[0, 1], [0, 1], [0, 0]]
    col += [[1, 1, 1, 1.0]] * 3
    idx.append((k, k + 1, k + 2))
    blades = []
    for part in ("sides", "bevel"):
        p_, n_, u_, c_, i_ = parts[part]
        p_, n_, u_, c_ = (np.array(a, np.float64) for a in (p_, n_, u_, c_))
        i_ = np.array(i_)
        blades.append(Prim(p_, n_, u_, orient(p_, n_, i_), c_))
    blade, bevel_prim = blades
    # Spine normals: the spine strip shares the side vertices; good enough at this thickness.

    # Handle: a rounded bar with a bolster, three brass rivets.
    hx0, hx1 = L / 2 - 0.01, L / 2 + 0.36
    hy = Hb / 2 - 0.045

    def handle_fn(u, v):
        x = hx0 + (hx1 - hx0) * v
        ph = TAU * u
        ry = 0.042 * (1 + 0.12 * np.sin(math.pi * v)) * end_round(v, 0.05)
        rz = 0.022 * end_round(v, 0.05) * (1 + 0.1 * np.sin(math.pi * v))
        return np.stack([x, hy + ry * np.sin(ph) - 0.01 * v, rz * np.cos(ph)], axis=-1)

    hp, hn, huv, hi = surface(handle_fn, 24, 24)
    handle = Prim(hp, hn, huv, hi, np.tile([0.2, 0.13, 0.09, 1.0], (len(hp), 1)))
    bolster = tube([[hx0 - 0.012, hy + 0.003, 0], [hx0 + 0.02, hy + 0.002, 0]], [0.038, 0.04], 16,
                   color=(0.78, 0.8, 0.84, 1))
    rivets = []
    for k, fx in enumerate((0.22, 0.5, 0.78)):
        x = hx0 + (hx1 - hx0) * fx
        for s in (-1, 1):
            c = np.array([x, hy - 0.01 * fx, s * 0.0235])
            rivets.append(tube([c - [0, 0, s * 0.003], c + [0, 0, s * 0.0025]], [0.0085, 0.0075], 10,
                               color=(0.95, 0.78, 0.42, 1)))
    # Submeshes: 0 the blade's sides, 1 the handle, 2 the bolster, 3 the rivets, 4 the bevels.
    blade = weights_for(blade, 0)
    bevel_prim = weights_for(bevel_prim, 0)
    fittings = [weights_for(handle, 1), weights_for(bolster, 1), weights_for(merge(rivets), 1)]
    prims = [blade] + fittings + [bevel_prim]
    tris = sum(len(p.idx) for p in prims)
    write_gltf("art/knife.gltf", "Knife", prims, [("Blade", [0, 0, 0]), ("Handle", [hx0, hy, 0])])
    return {"tris": tris, "handle": [hx0, hy]}


def rounded_box(size, radius, n=6):
    """A box with rounded edges: a subdivided cube pushed out onto the rounded shape."""
    hx, hy, hz = (s / 2 for s in size)
    inner = np.array([hx - radius, hy - radius, hz - radius])
    prims = []
    faces = [((0, 1, 2), 1), ((0, 1, 2), -1), ((1, 2, 0), 1), ((1, 2, 0), -1), ((2, 0, 1), 1), ((2, 0, 1), -1)]
    half = np.array([hx, hy, hz])
    for (a, b, c), s in faces:
        # Face normal along axis a; spread the grid densely near the edges for the rounding.
        g = np.linspace(-1, 1, 2 * n + 1)
        g = np.sign(g) * np.abs(g) ** 0.35
        U, V = np.meshgrid(g, g)
        P = np.zeros(U.shape + (3,))
        P[..., a] = s * half[a]
        P[..., b] = U * half[b]
        P[..., c] = V * half[c]
        Q = np.clip(P, -inner, inner)
        D = P - Q
        Dn = D / np.maximum(np.linalg.norm(D, axis=-1, keepdims=True), 1e-12)
        pos = (Q + Dn * radius).reshape(-1, 3)
        nrm = Dn.reshape(-1, 3)
        if a == 1:  # top and bottom: wood texture laid along the board, 1 repeat per board
            uv = np.stack([(pos[:, 0] / size[0] + 0.5), (pos[:, 2] / size[2] + 0.5)], axis=1)
        else:  # the sides: the grain runs round the edge
            uv = np.stack([(pos[:, c] / size[c] + 0.5), 0.5 + pos[:, 1] * 2.0], axis=1)
        idx = orient(pos, nrm, grid_indices(2 * n, 2 * n))
        prims.append(Prim(pos, nrm, uv, idx))
    return merge(prims)


def board():
    b = rounded_box([0.97, 0.08, 1.0], 0.03)
    b.pos[:, 1] -= 0.04  # the top face is at y = 0
    write_gltf("art/board.gltf", "Board", [b])
    return len(b.idx)


def finish():
    # A checkered strip lying on the board and two posts with round knobs.
    strip = rounded_box([0.98, 0.012, 0.26], 0.005, 2)
    strip.uv = np.stack([strip.pos[:, 0] / 0.98 + 0.5, strip.pos[:, 2] / 0.26 + 0.5], axis=1)
    strip.pos[:, 1] += 0.006
    posts = []
    for s in (-1, 1):
        x = s * 0.53
        posts.append(tube([[x, 0, 0], [x, 0.5, 0]], [0.022, 0.02], 12, color=(1, 1, 1, 1)))
        knob = surface(lambda u, v: np.stack([x + 0.04 * np.sin(math.pi * v) * np.cos(TAU * u),
                                              0.52 + 0.04 * np.cos(math.pi * v),
                                              0.04 * np.sin(math.pi * v) * np.sin(TAU * u)], axis=-1), 12, 8)
        posts.append(Prim(*knob[:3], knob[3], np.tile([1, 0.82, 0.25, 1.0], (len(knob[0]), 1))))
    p = merge(posts)
    p.uv[:] = 0.99  # the posts sit on the white of the checker
    write_gltf("art/finish.gltf", "Finish", [strip, p])


def rgb(hexstr):
    h = hexstr.lstrip("#")
    return tuple(int(h[i:i + 2], 16) for i in (0, 2, 4))


def mix(a, b, t):
    return tuple(int(round(x + (y - x) * t)) for x, y in zip(a, b))


def noise(w, h, seed, scale):
    """Smooth value noise in 0..1 (bilinear upsampling of a random grid)."""
    rng = np.random.RandomState(seed)
    g = rng.rand(max(2, h // scale + 2), max(2, w // scale + 2))
    img = Image.fromarray((g * 255).astype(np.uint8)).resize((w + scale * 2, h + scale * 2), Image.BICUBIC)
    return np.asarray(img, np.float64)[scale:scale + h, scale:scale + w] / 255.0


def fbm(w, h, seed, scales=(32, 16, 8, 4)):
    out = np.zeros((h, w))
    amp, total = 1.0, 0.0
    for i, s in enumerate(scales):
        out += noise(w, h, seed + i, s) * amp
        total += amp
        amp *= 0.5
    return out / total


def gray(a):
    a = np.clip(a, 0, 1)
    return Image.fromarray((a * 255).round().astype(np.uint8), "L").convert("RGB")


def skin_texture(kind):
    """Detail that the object's colour tints: white is the colour itself, darker is shade."""
    w, h = 128, 128
    u = np.linspace(0, 1, w)[None, :].repeat(h, 0)
    v = np.linspace(0, 1, h)[:, None].repeat(w, 1)
    n = fbm(w, h, hash(kind) % 1000 if False else sum(map(ord, kind)))
    if kind == "Watermelon":
        # Dark wavy stripes along the melon, on a light mottled ground.
        wave = np.sin(u * TAU * 12 + 0.9 * np.sin(v * TAU * 2.5) + 3 * (n - 0.5))
        a = np.where(wave > 0.1, 0.5 + 0.08 * n, 0.95 + 0.05 * n)
    elif kind == "Cucumber":
        wave = np.sin(u * TAU * 7 + 1.5 * (n - 0.5))
        a = 0.72 + 0.1 * n + 0.12 * np.clip(wave, 0, 1)
        dots = np.random.RandomState(4).rand(h, w) > 0.985
        a = np.where(dots, 1.0, a)
    elif kind == "Carrot":
        rings = np.abs(np.sin(v * TAU * 22 + 2 * n))
        a = 0.8 + 0.2 * rings ** 0.3 - 0.08 * n
    elif kind == "Lemon":
        a = 0.88 + 0.12 * fbm(w, h, 21, (4, 2))
    elif kind == "Apple":
        streak = np.sin(u * TAU * 30 + 4 * n)
        a = 0.86 + 0.08 * streak * (0.3 + 0.7 * v) + 0.06 * n
        dots = np.random.RandomState(8).rand(h, w) > 0.992
        a = np.where(dots, 1.0, a)
    elif kind == "Eggplant":
        a = 0.9 + 0.1 * n
    else:  # tomato, pepper: smooth skin with a soft sheen variation
        a = 0.9 + 0.1 * n
    return gray(a)


def disc_canvas(size=512):
    img = Image.new("RGB", (size, size), (0, 0, 0))
    return img, ImageDraw.Draw(img)


def circle(d, c, r, fill, size=512):
    d.ellipse([c[0] - r, c[1] - r, c[0] + r, c[1] + r], fill=fill)


def flesh_texture(kind, colour):
    """The cut face: the skin's colour at the rim, the kind's flesh inside."""
    S = 512
    C = S / 2
    R = S * 0.49
    skin = rgb(colour)
    dark = mix(skin, (0, 0, 0), 0.25)
    img, d = disc_canvas(S)
    rng = np.random.RandomState(sum(map(ord, kind + colour)))
    circle(d, (C, C), C * 1.02, dark)
    if kind == "Tomato":
        circle(d, (C, C), R, skin)
        circle(d, (C, C), R * 0.9, mix(skin, (255, 255, 255), 0.18))
        for k in range(4):
            a = TAU * k / 4 + 0.4
            cx, cy = C + R * 0.45 * math.cos(a), C + R * 0.45 * math.sin(a)
            circle(d, (cx, cy), R * 0.3, mix(skin, (255, 230, 150), 0.5))
            for s in range(9):
                sa = rng.uniform(0, TAU)
                sr = rng.uniform(0, R * 0.22)
                sx, sy = cx + sr * math.cos(sa), cy + sr * math.sin(sa)
                d.ellipse([sx - 9, sy - 6, sx + 9, sy + 6], fill=(246, 226, 160))
        circle(d, (C, C), R * 0.2, mix(skin, (255, 255, 255), 0.3))
    elif kind == "Apple":
        circle(d, (C, C), R, skin)
        circle(d, (C, C), R * 0.95, (250, 240, 205))
        circle(d, (C, C), R * 0.7, (246, 232, 190))
        pts = []
        for k in range(10):
            a = TAU * k / 10
            r = R * (0.3 if k % 2 == 0 else 0.14)
            pts.append((C + r * math.cos(a), C + r * math.sin(a)))
        d.polygon(pts, fill=(236, 214, 160))
        for k in range(5):
            a = TAU * k / 5
            sx, sy = C + R * 0.17 * math.cos(a), C + R * 0.17 * math.sin(a)
            d.ellipse([sx - 13, sy - 8, sx + 13, sy + 8], fill=(100, 60, 30))
    elif kind == "Pepper":
        circle(d, (C, C), R, skin)
        circle(d, (C, C), R * 0.86, mix(skin, (255, 250, 235), 0.45))
        for k in range(4):
            a = TAU * k / 4 + 0.785
            d.line([(C, C), (C + R * 0.86 * math.cos(a), C + R * 0.86 * math.sin(a))], fill=skin, width=16)
        circle(d, (C, C * 0.8), R * 0.22, (246, 240, 215))
        for s in range(26):
            sa = rng.uniform(0, TAU)
            sr = rng.uniform(0, R * 0.2)
            sx, sy = C + sr * math.cos(sa), C * 0.8 + sr * math.sin(sa)
            circle(d, (sx, sy), 8, (236, 224, 170))
    elif kind == "Cucumber":
        circle(d, (C, C), R, dark)
        circle(d, (C, C), R * 0.93, mix(skin, (240, 248, 215), 0.6))
        circle(d, (C, C), R * 0.82, mix(skin, (236, 246, 210), 0.75))
        for k in range(3):
            a = TAU * k / 3 + 0.5
            cx, cy = C + R * 0.3 * math.cos(a), C + R * 0.3 * math.sin(a)
            circle(d, (cx, cy), R * 0.26, mix(skin, (250, 252, 230), 0.82))
            for s in range(5):
                sa = a + (s - 2) * 0.35
                sx, sy = C + R * 0.33 * math.cos(sa), C + R * 0.33 * math.sin(sa)
                d.ellipse([sx - 10, sy - 6, sx + 10, sy + 6], fill=(250, 250, 230))
    elif kind == "Carrot":
        circle(d, (C, C), R, skin)
        circle(d, (C, C), R * 0.93, mix(skin, (255, 255, 255), 0.1))
        circle(d, (C, C), R * 0.5, mix(skin, (255, 240, 200), 0.35))
        for k in range(18):
            a = TAU * k / 18
            d.line([(C + R * 0.1 * math.cos(a), C + R * 0.1 * math.sin(a)),
                    (C + R * 0.48 * math.cos(a), C + R * 0.48 * math.sin(a))],
                   fill=mix(skin, (255, 240, 200), 0.5), width=5)
    elif kind == "Eggplant":
        circle(d, (C, C), R, skin)
        circle(d, (C, C), R * 0.94, (246, 240, 212))
        circle(d, (C, C), R * 0.6, (238, 230, 196))
        for s in range(60):
            sa = rng.uniform(0, TAU)
            sr = R * math.sqrt(rng.uniform(0.02, 0.3))
            sx, sy = C + sr * math.cos(sa), C + sr * math.sin(sa)
            circle(d, (sx, sy), 5, (150, 120, 70))
    elif kind == "Lemon":
        circle(d, (C, C), R, skin)
        circle(d, (C, C), R * 0.9, (252, 248, 225))
        seg = mix(skin, (255, 255, 220), 0.3)
        for k in range(10):
            a0, a1 = TAU * k / 10 + 0.04, TAU * (k + 1) / 10 - 0.04
            pts = [(C + 8 * math.cos((a0 + a1) / 2), C + 8 * math.sin((a0 + a1) / 2))]
            for t in np.linspace(a0, a1, 8):
                pts.append((C + R * 0.84 * math.cos(t), C + R * 0.84 * math.sin(t)))
            d.polygon(pts, fill=seg)
    elif kind == "Watermelon":
        circle(d, (C, C), R, dark)
        circle(d, (C, C), R * 0.92, (228, 240, 200))
        circle(d, (C, C), R * 0.82, (238, 72, 88))
        for s in range(22):
            sa = rng.uniform(0, TAU)
            sr = R * rng.uniform(0.3, 0.62)
            sx, sy = C + sr * math.cos(sa), C + sr * math.sin(sa)
            d.ellipse([sx - 8, sy - 13, sx + 8, sy + 13], fill=(40, 25, 25))
    img = img.filter(ImageFilter.GaussianBlur(1.2)).resize((128, 128), Image.LANCZOS)
    # Grain: a little noise over the flesh so it does not read as flat paint.
    a = np.asarray(img, np.float64)
    a = a * (0.94 + 0.06 * fbm(128, 128, 77, (8, 4, 2))[..., None])
    return Image.fromarray(np.clip(a, 0, 255).round().astype(np.uint8), "RGB")


def wood_texture():
    w, h = 256, 256
    x = np.linspace(0, 1, w)[None, :].repeat(h, 0)
    y = np.linspace(0, 1, h)[:, None].repeat(w, 1)
    n = fbm(w, h, 31, (64, 32, 16, 8))
    grain = np.sin((x * 22 + 1.1 * n + 0.12 * np.sin(y * TAU)) * TAU)
    fine = fbm(w, h, 41, (4, 2))
    light = np.array([222, 178, 124.0])
    darkc = np.array([186, 136, 86.0])
    t = 0.5 + 0.35 * grain + 0.15 * (fine - 0.5)
    t = np.clip(t, 0, 1)[..., None]
    img = light * (1 - t * 0.55) + darkc * t * 0.55
    # Knots and cut marks of a used board.
    img = img * (0.95 + 0.05 * n[..., None])
    rng = np.random.RandomState(2)
    out = Image.fromarray(np.clip(img, 0, 255).round().astype(np.uint8), "RGB")
    d = ImageDraw.Draw(out)
    for _ in range(5):
        x0, y0 = rng.uniform(20, 236, 2)
        ln = rng.uniform(20, 60)
        d.line([(x0, y0), (x0 + ln, y0 + rng.uniform(-4, 4))], fill=(200, 152, 100), width=1)
    return out


def checker_texture():
    img = Image.new("RGB", (256, 64), (245, 245, 245))
    d = ImageDraw.Draw(img)
    for i in range(16):
        for j in range(4):
            if (i + j) % 2 == 0:
                d.rectangle([i * 16, j * 16, i * 16 + 15, j * 16 + 15], fill=(30, 30, 36))
    return img


def particle_dot():
    size = 64
    c = (size - 1) / 2
    yy, xx = np.mgrid[0:size, 0:size]
    r = np.sqrt((xx - c) ** 2 + (yy - c) ** 2) / c
    a = np.clip((1 - r) / 0.25, 0, 1)
    light = np.clip(1.15 - 0.5 * np.sqrt((xx - c * 0.7) ** 2 + (yy - c * 0.7) ** 2) / c, 0.75, 1)
    rgba = np.zeros((size, size, 4), np.uint8)
    rgba[..., :3] = (light[..., None] * 255).round().astype(np.uint8)
    rgba[..., 3] = (a * 255).round().astype(np.uint8)
    return Image.fromarray(rgba, "RGBA")


def confetti_piece():
    img = Image.new("RGBA", (32, 32), (255, 255, 255, 255))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 31, 3], fill=(225, 225, 225, 255))
    return img


COLOR_TABLES = "colors"


def main():
    stats = {}
    for kind in KINDS:
        stats[kind.name] = write_kind(kind)
        save_png(f"art/skin_{kind.name.lower()}.png", skin_texture(kind.name))
        table = json.load(open(os.path.join(DATA, COLOR_TABLES, kind.name + ".json")))
        for cname, chex in zip(table["colorNames"], table["colors"]):
            save_png(f"art/flesh_{kind.name.lower()}_{cname.lower()}.png", flesh_texture(kind.name, chex[:7]))
    stats["Knife"] = knife()
    stats["Board"] = board()
    finish()
    save_png("art/wood.png", wood_texture())
    save_png("art/checker.png", checker_texture())
    save_png("art/particle_dot.png", particle_dot())
    save_png("art/confetti_piece.png", confetti_piece())
    # Sizes for the template tool (which lays colliders, bones and shadows out from them).
    with open(os.path.join(ROOT, "tools", "art_sizes.json"), "w") as f:
        json.dump(stats, f, indent=1, sort_keys=True)
        f.write("\n")


if __name__ == "__main__":
    main()
