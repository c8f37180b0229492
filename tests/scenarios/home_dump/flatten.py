#!/usr/bin/env python3
"""Flattens a `dump` event of a sim trace into text, in tree order: a line with each node's path, then
one indented line per node attribute and component field, so two builds of the home scene can be
compared with diff.

usage: flatten.py TRACE.jsonl LABEL > out.txt
"""
import json
import sys


def number(v):
    # Floats as the dump wrote them, cut to six decimals so a rounding digit is not a difference.
    if isinstance(v, float):
        return float(f"{v:.6f}")
    if isinstance(v, list):
        return [number(x) for x in v]
    if isinstance(v, dict):
        return {k: number(x) for k, x in v.items()}
    return v


def walk(node, parent, out):
    path = node["name"] if not parent else parent + "/" + node["name"]
    out.append(path)
    for key in ("active", "position", "rotation_z", "scale"):
        if key in node:
            out.append(f"  {key} = {json.dumps(number(node[key]))}")
    for c in node["components"]:
        out.append(f"  {c['type']} enabled = {json.dumps(c['enabled'])}")
        for field, value in c["fields"].items():
            out.append(f"  {c['type']}.{field} = {json.dumps(number(value), sort_keys=True)}")
    for child in node["children"]:
        walk(child, path, out)


def main():
    trace, label = sys.argv[1], sys.argv[2]
    with open(trace) as f:
        for line in f:
            event = json.loads(line)
            if event.get("type") != "dump" or event.get("label") != label:
                continue
            out = []
            for scene in event["scenes"]:
                out.append(f"# scene {scene['scene']}")
                for root in scene["roots"]:
                    walk(root, "", out)
            print("\n".join(out))
            return 0
    print(f"no dump labelled {label} in {trace}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
