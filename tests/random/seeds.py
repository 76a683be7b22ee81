"""The command line and the loop over seeds that the brute-force random
tests share: each seed draws one program, and a seed whose program the
binary gets wrong is reported with what it printed."""

import argparse


def seed_arguments(default):
    """Reads --binary, --seeds A:B (default `default`) and --keep-going."""
    ap = argparse.ArgumentParser()
    ap.add_argument('--binary', required=True)
    ap.add_argument('--seeds', default=default)
    ap.add_argument('--keep-going', action='store_true', help='report every failing seed')
    return ap.parse_args()


def run_seeds(args, report, noun='programs'):
    """Calls report(seed) for every seed; it returns None where the binary
    was right and the text to print where it was not. Stops at the first
    failure unless --keep-going. Returns the exit status."""
    lo, hi = map(int, args.seeds.split(':'))
    failed = []
    for seed in range(lo, hi):
        text = report(seed)
        if text is None:
            continue
        failed.append(seed)
        print(text)
        if not args.keep_going:
            return 1
    if failed:
        print('failing seeds: %s' % ' '.join(map(str, failed)))
        return 1
    print('%d %s passed, 0 failed' % (hi - lo, noun))
    return 0
