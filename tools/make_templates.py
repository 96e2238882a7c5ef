#!/usr/bin/env python3
"""Writes the object, knife, board and finish templates with their materials and animations.

The templates of every kind of object share one layout (an own volume tagged "ObjectOnPlate"
and three zones along the direction of travel), so they are generated rather than typed:
change the layout here and run `python3 tools/make_templates.py` from the repository root.
The output is committed; the build does not run this script.
"""
import json
import os

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")


def write(rel, doc):
    path = os.path.join(DATA, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=2)
        f.write("\n")


def material(rel, shader, color="#FFFFFFFF", colors=None, queue=2000):
    doc = {"type": "Material", "shader": shader, "color": color, "renderQueue": queue}
    if colors:
        doc["colors"] = [{"name": k, "value": v} for k, v in colors.items()]
    write(rel, doc)
    return rel


def clip(rel, length, tracks, loop=False):
    write(rel, {"type": "AnimationClip", "length": length, "loop": loop, "tracks": tracks})
    return rel


def track(path, prop, keys):
    return {"path": path, "property": prop, "keys": [{"t": t, "value": v} for t, v in keys]}


# ---- materials ----
BODY = material("materials/object_skin.json", "lit")
FLESH = material("materials/object_flesh.json", "lit", "#FFF6E0FF")
JUICE = material("materials/juice_particle.json", "particle")
WOOD = material("materials/board_wood.json", "lit", "#C8945CFF")
LINE = material("materials/board_line.json", "decal")
KNIFE_HANDLE = material("materials/knife_handle.json", "lit", "#2B2D42FF")
KNIFE_BLADE = material("materials/knife_blade.json", "lit", "#D9DDE3FF")
SHADOW = material("materials/shadow.json", "unlit", "#00000059", queue=3000)
FINISH = material("materials/finish_checker.json", "unlit", "#FFFFFFFF")
CONFETTI = material("materials/confetti.json", "particle")
material("materials/backdrop_gradient.json", "gradient",
         colors={"_TopColor": "#8EC5FCFF", "_BottomColor": "#E0C3FCFF"}, queue=1000)

# ---- animations ----
CUT_CLIPS = {
    # The cut half tips over onto the board, its cut face up: further for a better cut.
    "CutGood": clip("animations/object_cut_good.json", 0.35, [
        track("", "localPosition", [(0, [0, 0, 0]), (0.35, [-0.08, 0, 0])]),
        track("", "localEulerAngles", [(0, [0, 0, 0]), (0.35, [0, 0, 70])])]),
    "CutPerfect": clip("animations/object_cut_perfect.json", 0.4, [
        track("", "localPosition", [(0, [0, 0, 0]), (0.2, [-0.12, 0.12, 0]), (0.4, [-0.14, 0, 0])]),
        track("", "localEulerAngles", [(0, [0, 0, 0]), (0.4, [0, 0, 85])])]),
    "CutReverseGood": clip("animations/object_cut_reverse.json", 0.3, [
        track("", "localEulerAngles", [(0, [0, 0, 0]), (0.3, [0, 0, 30])])]),
}
PRESS_CLIP = clip("animations/object_press.json", 0.1, [
    track("", "localScale", [(0, [1, 1, 1]), (0.1, [1.35, 0.35, 1.35])])])


def cut_controller(rel, clips):
    states = [{"name": "Idle"}] + [{"name": k, "clip": v} for k, v in clips.items()]
    write(rel, {
        "type": "AnimatorController",
        "parameters": [{"name": k, "kind": "bool"} for k in ("CutGood", "CutPerfect", "CutReverseGood")],
        "states": states,
        "defaultState": "Idle",
        "transitions": [{"from": "Idle", "to": k, "conditions": [{"parameter": k, "kind": "true"}]} for k in clips],
    })
    return rel


CUT_CONTROLLER = cut_controller("animations/object_cut.controller.json", CUT_CLIPS)
PRESS_CONTROLLER = cut_controller("animations/object_press.controller.json",
                                  {k: PRESS_CLIP for k in ("CutGood", "CutPerfect", "CutReverseGood")})

CHOP = clip("animations/knife_chop.json", 0.3, [
    track("", "localPosition", [(0, [0, 0.45, 0]), (0.1, [0, 0.22, 0]), (0.3, [0, 0.45, 0])]),
    track("", "localEulerAngles", [(0, [0, 0, 0]), (0.1, [12, 0, 0]), (0.3, [0, 0, 0])])])
CHOP_FAIL = clip("animations/knife_chop_fail.json", 0.45, [
    track("", "localPosition", [(0, [0, 0.45, 0]), (0.1, [0, 0.3, 0]), (0.2, [0.05, 0.36, 0]),
                                (0.3, [-0.05, 0.36, 0]), (0.45, [0, 0.45, 0])]),
    track("", "localEulerAngles", [(0, [0, 0, 0]), (0.2, [0, 0, 8]), (0.3, [0, 0, 352]), (0.45, [0, 0, 0])])])
SHADOW_CHOP = clip("animations/knife_shadow_chop.json", 0.3, [
    track("", "localScale", [(0, [0.9, 0.12, 1]), (0.1, [0.95, 0.2, 1]), (0.3, [0.9, 0.12, 1])])])
SHADOW_FAIL = clip("animations/knife_shadow_chop_fail.json", 0.45, [
    track("", "localScale", [(0, [0.9, 0.12, 1]), (0.1, [0.95, 0.16, 1]), (0.45, [0.9, 0.12, 1])])])


def knife_controller(rel, chop, fail):
    write(rel, {
        "type": "AnimatorController",
        "parameters": [{"name": "Move", "kind": "trigger"}, {"name": "MoveUnsuccessful", "kind": "trigger"}],
        "states": [{"name": "Idle"}, {"name": "Chop", "clip": chop}, {"name": "ChopFail", "clip": fail}],
        "defaultState": "Idle",
        "transitions": [
            {"from": "Any", "to": "Chop", "conditions": [{"parameter": "Move", "kind": "trigger"}]},
            {"from": "Any", "to": "ChopFail", "conditions": [{"parameter": "MoveUnsuccessful", "kind": "trigger"}]},
            {"from": "Chop", "to": "Idle", "exitTime": 1},
            {"from": "ChopFail", "to": "Idle", "exitTime": 1},
        ],
    })
    return rel


KNIFE_CONTROLLER = knife_controller("animations/knife.controller.json", CHOP, CHOP_FAIL)
SHADOW_CONTROLLER = knife_controller("animations/knife_shadow.controller.json", SHADOW_CHOP, SHADOW_FAIL)

# ---- objects ----
# Boards move towards -z, so the knife meets an object's -z side first: the zones lie
# Good, Perfect, ReverseGood from -z to +z, and the knife leaves ReverseGood last.
HALF = 0.45          # half the object's depth along the track
ZONE = 2 * HALF / 3  # depth of one zone
HEIGHT = 0.6

KINDS = {
    # name: (mesh, model scale, variant)
    "Tomato": ("builtin:sphere", [0.55, 0.5, 0.55], "default"),
    "Apple": ("builtin:sphere", [0.55, 0.55, 0.55], "default"),
    "Cucumber": ("builtin:cylinder", [0.28, 0.3, 0.8], "default"),
    "Carrot": ("builtin:cylinder", [0.22, 0.25, 0.85], "default"),
    "Pepper": ("builtin:sphere", [0.45, 0.6, 0.45], "default"),
    "Eggplant": ("builtin:sphere", [0.4, 0.4, 0.85], "default"),
    "Lemon": ("builtin:sphere", [0.42, 0.42, 0.55], "press"),
    "Watermelon": ("builtin:sphere", [0.7, 0.6, 0.7], "press"),
}


def zone(root, state, index):
    z = -HALF + ZONE * (index + 0.5)
    return {
        "name": state,
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "center": [0, HEIGHT / 2, z], "size": [0.7, HEIGHT, ZONE]},
            {"type": "ObjectCollider", "state": state, "objectOnPlate": "/" + root},
        ],
    }


def own_volume():
    return {"type": "BoxCollider", "isTrigger": True, "center": [0, HEIGHT / 2, 0], "size": [0.7, HEIGHT, 2 * HALF]}


def zones(name):
    return [zone(name, s, i) for i, s in enumerate(("Good", "Perfect", "ReverseGood"))]


def flesh_disc(scale, y):
    # The cut face: a thin disc on the flat side of the half, across the knife's path.
    return {"name": "Flesh", "transform": {"position": [scale[0] * 0.25, y, 0], "rotation": [0, 0, 90],
                                           "scale": [scale[1] * 0.92, 0.02, scale[2] * 0.92]},
            "components": [{"type": "MeshRenderer", "mesh": "builtin:cylinder", "sharedMaterials": [FLESH]}]}


def object_root(name, variant, children):
    # Every kind: its own volume tagged "ObjectOnPlate", its variant component, its models, its zones.
    return {"name": name, "tag": "ObjectOnPlate", "components": [own_volume(), variant],
            "children": children + zones(name)}


def model_position(scale):
    return [0, scale[1] / 2 + 0.04, 0]


def object_default(name, mesh, scale):
    model_pos = model_position(scale)
    return object_root(
        name,
        {"type": "ObjectDefault", "materialIndex": 0, "materialTextureIndex": 1, "objectName": name,
             "skinnedMeshRenderer": f"/{name}/Cut/Model", "animator": f"/{name}/Cut", "hasFullObject": True,
             "fullObject": f"/{name}/Full", "fullObjectMeshRenderer": f"/{name}/Full", "cutObject": f"/{name}/Cut"},
        [
            {"name": "Full", "transform": {"position": model_pos, "scale": scale},
             "components": [{"type": "MeshRenderer", "mesh": mesh, "sharedMaterials": [BODY]}]},
            # The cut model is one half, pivoting on the board; the animator turns it from the identity.
            {"name": "Cut",
             "components": [{"type": "Animator", "controller": CUT_CONTROLLER}],
             "children": [
                 {"name": "Model", "transform": {"position": model_pos, "scale": [scale[0] * 0.5, scale[1], scale[2]]},
                  "components": [{"type": "SkinnedMeshRenderer", "mesh": mesh, "sharedMaterials": [BODY, FLESH]}]},
                 flesh_disc(scale, model_pos[1])]},
        ])


def burst(name):
    return {"name": name, "transform": {"position": [0, 0.3, 0]},
            "components": [{"type": "ParticleSystem", "duration": 0.6, "loop": False, "playOnAwake": False,
                            "startLifetime": 0.6, "startSpeed": 2.2, "startSize": 0.08, "emissionRate": 0,
                            "maxParticles": 40, "material": JUICE}]}


def object_for_press(name, mesh, scale):
    return object_root(
        name,
        {"type": "ObjectForPress", "materialIndex": 0, "materialTextureIndex": 0, "objectName": name,
             "skinnedMeshRenderer": f"/{name}/Model/Mesh", "ps": [f"/{name}/Burst", f"/{name}/BurstSecond"],
             "animator": f"/{name}/Model", "colorizeMaterial": True},
        [
            {"name": "Model", "transform": {"position": model_position(scale)},
             "components": [{"type": "Animator", "controller": PRESS_CONTROLLER}],
             "children": [
                 {"name": "Mesh", "transform": {"scale": scale},
                  "components": [{"type": "SkinnedMeshRenderer", "mesh": mesh, "sharedMaterials": [BODY]}]}]},
            burst("Burst"),
            burst("BurstSecond"),
        ])


prefabs = []
for name, (mesh, scale, variant) in KINDS.items():
    rel = f"templates/objects/{name.lower()}.json"
    write(rel, object_default(name, mesh, scale) if variant == "default" else object_for_press(name, mesh, scale))
    prefabs.append(rel)
write("config/_ObjectPrefabs.json", {"type": "ObjectPrefabs", "objects": prefabs})

# ---- knife ----
write("templates/knife.json", {
    "name": "Knife",
    "tag": "Player",
    "transform": {"position": [0, 0, 0]},
    "components": [
        {"type": "RigidBody", "isKinematic": True, "useGravity": False},
        {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.35, 0], "size": [0.6, 0.6, 0.1]},
        {"type": "Tool", "toolAnimator": "/Knife/Blade", "shadowAnimator": "/Knife/Shadow",
         "skinnedMeshRenderer": "/Knife/Blade/Steel", "materialIndex": 0, "colorSecondMaterial": False,
         "secondMaterialIndex": 0},
    ],
    "children": [
        {"name": "Blade", "transform": {"position": [0, 0.45, 0]},
         "components": [{"type": "Animator", "controller": KNIFE_CONTROLLER}],
         "children": [
             # The blade takes the knife's colour; the handle stays dark.
             {"name": "Steel", "transform": {"scale": [0.85, 0.3, 0.04]},
              "components": [{"type": "SkinnedMeshRenderer", "mesh": "builtin:cube", "sharedMaterials": [KNIFE_BLADE]}]},
             {"name": "Handle", "transform": {"position": [0.62, 0.06, 0], "scale": [0.4, 0.12, 0.07]},
              "components": [{"type": "MeshRenderer", "mesh": "builtin:cube", "sharedMaterials": [KNIFE_HANDLE]}]}]},
        {"name": "Shadow", "transform": {"position": [0, 0.01, 0], "rotation": [90, 0, 0], "scale": [0.9, 0.12, 1]},
         "components": [
             {"type": "MeshRenderer", "mesh": "builtin:quad", "sharedMaterials": [SHADOW], "sortingOrder": 1},
             {"type": "Animator", "controller": SHADOW_CONTROLLER}]},
    ],
})

# ---- board ----
write("templates/board.json", {
    "name": "Board",
    "components": [
        {"type": "BoxCollider", "enabled": False, "isTrigger": True, "center": [0, 0.1, 0], "size": [1.0, 0.3, 1.0]},
        {"type": "BoardPlate", "lineDecal": "/Board/Line", "meshRenderer": "/Board/Body"},
    ],
    "children": [
        {"name": "Body", "transform": {"position": [0, -0.04, 0], "scale": [1.0, 0.08, 0.98]},
         "components": [{"type": "MeshRenderer", "mesh": "builtin:cube", "sharedMaterials": [WOOD]}]},
        {"name": "Line", "active": False, "transform": {"position": [0, 0.01, 0]},
         "components": [{"type": "DecalProjector", "material": LINE, "size": [0.92, 0.2, 0.14]}]},
    ],
})

# ---- finish line ----
write("templates/finish.json", {
    "name": "Finish",
    "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [1.0, 0.5, 0.2]},
        {"type": "Finish", "particles": ["/Finish/Confetti", "/Finish/Sparkles"]},
    ],
    "children": [
        {"name": "Banner", "transform": {"position": [0, 0.35, 0], "scale": [1.1, 0.08, 0.1]},
         "components": [{"type": "MeshRenderer", "mesh": "builtin:cube", "sharedMaterials": [FINISH]}]},
        {"name": "Confetti", "active": False, "transform": {"position": [0, 0.6, 0]},
         "components": [{"type": "ParticleSystem", "duration": 2.0, "loop": False, "playOnAwake": True,
                         "startLifetime": 1.6, "startSpeed": 3.0, "startSize": 0.06, "emissionRate": 60,
                         "maxParticles": 120, "material": CONFETTI}]},
        {"name": "Sparkles", "active": False, "transform": {"position": [0, 0.4, 0]},
         "components": [{"type": "ParticleSystem", "duration": 1.2, "loop": False, "playOnAwake": True,
                         "startLifetime": 0.8, "startSpeed": 1.2, "startSize": 0.1, "emissionRate": 40,
                         "maxParticles": 60, "material": CONFETTI}]},
    ],
})
