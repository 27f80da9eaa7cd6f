#!/usr/bin/env python3
"""Checks that a speech log holds events beginning with the given texts, in that order (other
events may come between them).
Usage: speechorder.py SPEECHLOG PREFIX...  Exits 1, naming the first one missing, otherwise says
how many it found."""
import sys


def main():
    with open(sys.argv[1], encoding='utf-8') as log:
        lines = [line.rstrip('\n').split(' ', 1)[1] for line in log if ' ' in line]
    expected = sys.argv[2:]
    at = 0
    for line in lines:
        if at < len(expected) and line.startswith(expected[at]):
            at += 1
    if at < len(expected):
        sys.exit('missing from the speech log, in order: %s' % expected[at])
    print('speech log: %d lines, all %d expected events in order' % (len(lines), len(expected)))


main()
