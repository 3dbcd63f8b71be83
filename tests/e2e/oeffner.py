#!/usr/bin/env python3
"""Stands in for the user's browser, mail and phone programs: records each
URL it is asked to open, one per line, in $ORVEL_OEFFNER_PROTOKOLL."""
import os
import sys

with open(os.environ["ORVEL_OEFFNER_PROTOKOLL"], "a", encoding="utf-8") as f:
    for url in sys.argv[1:]:
        f.write(url + "\n")
