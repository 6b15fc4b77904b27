#!/usr/bin/env python3
"""How long the workstation takes to end, from its last act to the end of the process.

Runs `ortivue --screenshot` on a fresh demo clinic: the program paints its first window,
writes the PNG file and ends through the same teardown as "종료(Exit)" (the event loop
returns, the windows, camera, picture loaders and database connections go). The exit time
is the end of the process minus the time the PNG file was last written; the whole run is
shown beside it. With ORTIVUE_TEST_PG set (scripts/with-postgres) the picture register
is also put on that PostgreSQL server.

    python3 bench/exit/measure_exit.py build/src/ortivue [runs]
    bash scripts/with-postgres python3 bench/exit/measure_exit.py build/src/ortivue [runs]
"""
import os
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

CAPTURE_FIRST_CODE = 498  # "YES": the capture window is the first window
REGISTER_CODE = 32  # the picture register's location


def run_once(program, data_dir):
    shot = os.path.join(tempfile.mkdtemp(), "shot.png")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    started = time.time()
    process = subprocess.run([program, "--data-dir", data_dir, "--screenshot", shot], env=env,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    ended = time.time()
    if process.returncode != 0 or not os.path.exists(shot):
        sys.exit("the run failed: " + process.stderr.decode(errors="replace")[-400:])
    return (ended - os.stat(shot).st_mtime) * 1000, (ended - started) * 1000


def set_setup(data_dir, code, value):
    with sqlite3.connect(os.path.join(data_dir, "setup.db")) as setup:
        setup.execute("update setup set nm = ? where code = ?", (value, code))


def measure(program, runs, first_window, register):
    data_dir = os.path.join(tempfile.mkdtemp(), "demo")
    run_once(program, data_dir)  # makes the demo clinic
    set_setup(data_dir, CAPTURE_FIRST_CODE, "YES" if first_window == "capture" else "NO")
    if register != "sqlite":
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([program, "--init-database", register], env=env, check=True)
        set_setup(data_dir, REGISTER_CODE, register)
    run_once(program, data_dir)  # warm caches
    results = [run_once(program, data_dir) for _ in range(runs)]
    exits = [r[0] for r in results]
    whole = [r[1] for r in results]
    backend = "sqlite" if register == "sqlite" else "postgresql"
    print(f"{first_window:8} {backend:10} exit median {statistics.median(exits):6.0f} ms "
          f"(max {max(exits):4.0f})   whole run median {statistics.median(whole):6.0f} ms   "
          f"exit/run {statistics.median(exits) / statistics.median(whole):.3f}")


def main():
    program = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    registers = ["sqlite"]
    if os.environ.get("ORTIVUE_TEST_PG"):
        registers.append(os.environ["ORTIVUE_TEST_PG"])
    for register in registers:
        for first_window in ("capture", "board"):
            measure(program, runs, first_window, register)


if __name__ == "__main__":
    main()
