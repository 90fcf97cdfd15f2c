# wasm_sizes.py - where the bytes of a WebAssembly program go, library by library: each function's code (from a build with a names section, emcc --profiling-funcs) counted for the library whose archive defines it, raw and gzip -9; scripts/measure-web.sh prints it.
#
#   python3 wasm_sizes.py PROGRAM.wasm LABEL=ARCHIVE[,ARCHIVE...] ...
# Functions that no archive named defines count as "the rest" (emscripten's libc, libc++,
# its JavaScript glue's helpers, the link's own); the data section is shown on its own line.
import gzip
import subprocess
import sys


def leb(b, i):
    result = shift = 0
    while True:
        x = b[i]
        i += 1
        result |= (x & 0x7F) << shift
        shift += 7
        if x < 0x80:
            return result, i


def read_program(path):
    data = open(path, "rb").read()
    i, imported, bodies, names, data_bytes = 8, 0, [], {}, b""
    while i < len(data):
        sid = data[i]
        size, i = leb(data, i + 1)
        end = i + size
        if sid == 0:
            n, j = leb(data, i)
            if data[j:j + n] == b"name":
                j += n
                while j < end:
                    sub = data[j]
                    sub_size, j = leb(data, j + 1)
                    if sub == 1:
                        count, k = leb(data, j)
                        for _ in range(count):
                            index, k = leb(data, k)
                            length, k = leb(data, k)
                            names[index] = data[k:k + length].decode("utf-8", "replace")
                            k += length
                    j += sub_size
        elif sid == 2:  # imports: imported functions come first in the index space
            count, j = leb(data, i)
            for _ in range(count):
                for _ in range(2):
                    length, j = leb(data, j)
                    j += length
                kind = data[j]
                j += 1
                if kind == 0:
                    _, j = leb(data, j)
                    imported += 1
                elif kind == 1:
                    j += 1
                    flags, j = leb(data, j)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 2:
                    flags, j = leb(data, j)
                    _, j = leb(data, j)
                    if flags & 1:
                        _, j = leb(data, j)
                elif kind == 3:
                    j += 2
        elif sid == 10:
            count, j = leb(data, i)
            for n in range(count):
                body_size, k = leb(data, j)
                bodies.append((imported + n, data[j:k + body_size]))
                j = k + body_size
        elif sid == 11:
            data_bytes = data[i:end]
        i = end
    return bodies, names, data_bytes


def defined_functions(archive):
    out = subprocess.run(["llvm-nm-14", "-C", "--defined-only", archive], capture_output=True, text=True).stdout
    return {line.split(" ", 2)[2] for line in out.splitlines() if line.count(" ") >= 2 and line.split(" ")[1] in "tTW"}


def main():
    bodies, names, data_bytes = read_program(sys.argv[1])
    owner = {}
    labels = []
    for arg in sys.argv[2:]:
        label, archives = arg.split("=", 1)
        labels.append(label)
        for archive in archives.split(","):
            for name in defined_functions(archive):
                owner.setdefault(name, label)
    code = {label: [] for label in labels + ["the rest"]}
    for index, body in bodies:
        name = names.get(index, "")
        label = owner.get(name) or owner.get(name.split("(")[0]) or "the rest"
        code[label].append(body)
    rows = [(label, sum(len(b) for b in parts), len(gzip.compress(b"".join(parts), 9)), len(parts))
            for label, parts in code.items()]
    rows.append(("data section", len(data_bytes), len(gzip.compress(data_bytes, 9)), 0))
    print("  %-34s %10s %10s %9s" % ("part of the .wasm", "raw", "gzip -9", "functions"))
    for label, raw, packed, count in sorted(rows, key=lambda r: -r[2]):
        print("  %-34s %10d %10d %9s" % (label, raw, packed, count or ""))
    print("  (each part compressed alone; the whole file compresses a little better)")


main()
