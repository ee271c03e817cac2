"""One timed run of a command for the benchmark scripts: wall time and peak memory, the
command pinned to the cores given (taskset), its peak taken from GNU time."""
import os, subprocess, sys, tempfile, time


def run(cmd, cpus):
    """Wall time (s) and peak RSS (KiB) of one run of cmd on the cores `cpus`; a failed run
    ends the benchmark."""
    with tempfile.NamedTemporaryFile("r") as peak:
        start = time.perf_counter()
        status = subprocess.run(["taskset", "-c", cpus, "/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit(f"failed: {' '.join(cmd)}")
        return wall, int(peak.read().split()[-1])


def header(cpus, rounds):
    """The line that says where and how a benchmark ran."""
    load = " ".join(f"{x:.2f}" for x in os.getloadavg())
    return f"cores {cpus}; {rounds} rounds; load average at start {load}"
