#!/usr/bin/env python3
"""Flattens a `dump` event of a sim trace into text, in tree order: a line with each node's path, then
one indented line per node attribute and component field, so two builds of the home scene can be
compared with diff.

usage: flatten.py TRACE.jsonl LABEL > out.txt
       flatten.py --compare REF.txt NEW.txt   prints "path | attribute: old -> new" for every
                                              difference (numbers equal within 1e-4 are equal)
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


def entries(text):
    """(path, attribute) -> value, in order; a repeated sibling name gets "#2", "#3" ..."""
    out, path, seen = {}, None, {}
    for line in text.splitlines():
        if line.startswith("#"):
            continue
        if not line.startswith("  "):
            seen[line] = seen.get(line, 0) + 1
            path = line if seen[line] == 1 else f"{line}#{seen[line]}"
            continue
        key, _, value = line.strip().partition(" = ")
        out[(path, key)] = json.loads(value)
    return out


def same(a, b):
    if isinstance(a, (int, float)) and isinstance(b, (int, float)) and not isinstance(a, bool):
        return abs(a - b) <= 1e-4
    if isinstance(a, list) and isinstance(b, list):
        return len(a) == len(b) and all(same(x, y) for x, y in zip(a, b))
    if isinstance(a, dict) and isinstance(b, dict):
        return a.keys() == b.keys() and all(same(a[k], b[k]) for k in a)
    return a == b


def compare(ref_file, new_file):
    ref, new = entries(open(ref_file).read()), entries(open(new_file).read())
    differences = 0
    for key in list(ref) + [k for k in new if k not in ref]:
        old, now = ref.get(key, "(none)"), new.get(key, "(none)")
        if key in ref and key in new and same(old, now):
            continue
        differences += 1
        print(f"{key[0]} | {key[1]}: {json.dumps(old)} -> {json.dumps(now)}")
    return 1 if differences else 0


def main():
    if sys.argv[1] == "--compare":
        return compare(sys.argv[2], sys.argv[3])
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
