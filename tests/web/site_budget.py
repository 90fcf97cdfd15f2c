# site_budget.py - the web page's download against its budget: every file of the site compressed with gzip -9, summed by part, and a failure when the whole is past the budget (scripts/ci-web.sh).
#
#   python3 site_budget.py SITE [BUDGET_BYTES]     (default 1048576, 1 MiB)
#
# Prints each part's files and bytes, the whole, and what is left under the budget; exits
# with 1 past it, 2 when SITE holds no file.
import gzip
import os
import sys

# The parts, by file name: the first whose test holds.
PARTS = [
    ("the program (velkaroshin.wasm)", lambda name: name == "velkaroshin.wasm"),
    ("its loader (velkaroshin.js)", lambda name: name == "velkaroshin.js"),
    ("its data: scores, fonts (velkaroshin.data)", lambda name: name == "velkaroshin.data"),
    ("licences", lambda name: name == "LICENSE.txt" or name.startswith("licenses/")),
    ("icons and pictures", lambda name: name.rsplit(".", 1)[-1] in ("png", "jpg", "jpeg", "webp", "svg", "ico")),
    ("the page's own files", lambda name: True),
]


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit("usage: site_budget.py SITE [BUDGET_BYTES]")
    site = sys.argv[1]
    budget = int(sys.argv[2]) if len(sys.argv) == 3 else 1048576
    sums = {label: [0, 0, 0] for label, _ in PARTS}  # files, raw, gzip -9
    for folder, _, files in os.walk(site):
        for file in files:
            path = os.path.join(folder, file)
            name = os.path.relpath(path, site).replace(os.sep, "/")
            with open(path, "rb") as handle:
                raw = handle.read()
            label = next(label for label, test in PARTS if test(name))
            part = sums[label]
            part[0] += 1
            part[1] += len(raw)
            part[2] += len(gzip.compress(raw, 9, mtime=0))
    files = sum(part[0] for part in sums.values())
    if files == 0:
        print("site budget: no file in %s" % site)
        sys.exit(2)
    total = sum(part[2] for part in sums.values())
    print("site budget: %s, gzip -9 of every file, by part:" % site)
    print("  %-44s %6s %10s %10s" % ("part", "files", "raw", "gzip -9"))
    for label, _ in PARTS:
        count, raw, packed = sums[label]
        if count:
            print("  %-44s %6d %10d %10d" % (label, count, raw, packed))
    left = budget - total
    print("  %-44s %6d %10s %10d  (%.3f MiB)" % ("in all", files, "", total, total / 1048576))
    if left >= 0:
        print("site budget: %d bytes, %d (%.1f KiB) under the budget of %d" % (total, left, left / 1024, budget))
    else:
        print("site budget: %d bytes, %d past the budget of %d" % (total, -left, budget))
        sys.exit(1)


main()
