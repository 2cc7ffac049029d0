#!/usr/bin/env python3
"""The CPU-bound neighbour of the idle-courtesy benchmark: spins for the
given number of seconds and prints how many rounds of work it got done per
second of wall time. Pinned to one core beside a program, its rate against
its rate alone is the share of the core the program left it."""
import sys
import time


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0
    rounds = 0
    start = time.perf_counter()
    end = start + seconds
    while True:
        for _ in range(2000):
            pass
        rounds += 1
        now = time.perf_counter()
        if now >= end:
            break
    print(f"rate={rounds / (now - start):.1f} cpu_s={time.process_time():.2f} wall_s={now - start:.2f}")


if __name__ == "__main__":
    main()
