"""Checks that a newer `sim --json` output only appends fields to an older one: same records,
every older field first, in its order, with its value. Usage: check_sim_append.py OLD NEW"""
import json, sys
old = [json.loads(l) for l in open(sys.argv[1])]
new = [json.loads(l) for l in open(sys.argv[2])]
assert len(old) == len(new), "record count differs"
for o, n in zip(old, new):
    ko, kn = list(o), list(n)
    assert kn[:len(ko)] == ko, "field order differs: %s vs %s" % (ko, kn)
    for k in ko:
        assert o[k] == n[k], "race %s field %s: %r vs %r" % (o["race"], k, o[k], n[k])
    print("race", n["race"], "appended:", {k: n[k] for k in kn[len(ko):]})
print("every old field unchanged")
