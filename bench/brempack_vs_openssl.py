#!/usr/bin/python3
"""brempack seal/open/bundle against `openssl enc` with the same cipher on the same file.

Usage: brempack_vs_openssl.py BREMPACK [--mib N] [--rounds R] [--dir FOLDER]

Each round runs every command once, alternating which goes first, and takes
the CPU time (user + system) from wait4 and the peak resident memory from GNU
time (Debian packages openssl and time). Printed: the median CPU of each, the median of the per-round ratios
(ours / openssl) and the largest peak memory.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

KEY = "benchkey#5733~m&"  # 16 ASCII characters: AES-128, as the default key
HEADER = b"_wqkdkxu_"


def measure(command, env=None):
    """CPU seconds and peak memory in MB of one run of COMMAND.

    The peak comes from GNU time, which forks the command from its own small
    process: a child started from Python would count Python's memory too.
    """
    with tempfile.NamedTemporaryFile("r") as report, open(os.devnull, "wb") as null:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report.name] + command,
                                 stdout=null, env=env)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            sys.exit(f"failed ({child.returncode}): {' '.join(command)}")
        peak_kb = int(report.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, peak_kb / 1024.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("brempack")
    parser.add_argument("--mib", type=int, default=64)
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--dir", default=None, help="folder for the files (default: a temporary one)")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="brempack_bench.", dir=args.dir)
    try:
        run(args, work)
    finally:
        shutil.rmtree(work)


def run(args, work):
    env = dict(os.environ, BREM_CRYPT_GLOBAL_KEY=KEY)
    key_hex = KEY.encode("ascii").hex()
    plain = os.path.join(work, "big.lua")
    folder = os.path.join(work, "scripts")
    os.mkdir(folder)
    with open(plain, "wb") as out:
        out.write(b"-- " + os.urandom(args.mib * 1024 * 1024 - 3))
    os.link(plain, os.path.join(folder, "big.lua"))
    with open(os.path.join(folder, "main.lua"), "w") as out:
        out.write("print('main')\n")

    path = lambda name: os.path.join(work, name)
    openssl = ["openssl", "enc", "-aes-128-ecb", "-K", key_hex]
    pairs = {
        "seal": ([args.brempack, "seal", plain, "-o", path("sealed")],
                 openssl + ["-in", plain, "-out", path("openssl.enc")]),
        "open": ([args.brempack, "open", path("sealed"), "-o", path("opened")],
                 openssl + ["-d", "-in", path("openssl.enc"), "-out", path("openssl.dec")]),
        "bundle --seal": ([args.brempack, "bundle", folder, "-o", path("bundle"), "--seal"],
                          openssl + ["-in", plain, "-out", path("openssl.enc")]),
    }

    # A first run of each fills the page cache and checks the outputs agree.
    for ours, theirs in pairs.values():
        measure(theirs)
        measure(ours, env)
    with open(path("sealed"), "rb") as f:
        sealed = f.read()
    with open(path("openssl.enc"), "rb") as f:
        if sealed != HEADER + f.read():
            sys.exit("the sealed body differs from openssl's output")
    with open(path("opened"), "rb") as f, open(plain, "rb") as g:
        if f.read() != g.read():
            sys.exit("opening did not give the script back")
    del sealed

    results = {name: ([], [], [], []) for name in pairs}
    for round_index in range(args.rounds):
        for name, (ours, theirs) in pairs.items():
            order = [(0, ours, env), (1, theirs, None)]
            if round_index % 2:
                order.reverse()
            cpu = [0.0, 0.0]
            for side, command, command_env in order:
                cpu[side], memory = measure(command, command_env)
                results[name][2 + side].append(memory)
            results[name][0].append(cpu)
            results[name][1].append(cpu[0] / cpu[1] if cpu[1] > 0 else float("inf"))

    print(f"{args.mib} MiB file, {args.rounds} rounds, AES-128-ECB, medians of CPU time (user + system)")
    print(f"{'':16}{'ours ms':>10}{'openssl ms':>12}{'ratio':>8}{'ours MB':>10}{'openssl MB':>12}")
    for name, (cpus, ratios, ours_mb, theirs_mb) in results.items():
        print(f"{name:16}{statistics.median(c[0] for c in cpus) * 1000:10.1f}"
              f"{statistics.median(c[1] for c in cpus) * 1000:12.1f}{statistics.median(ratios):8.2f}"
              f"{max(ours_mb):10.1f}{max(theirs_mb):12.1f}")
    print("goals: ratio at most 1.30, ours MB under 16")


if __name__ == "__main__":
    main()
