"""The GNOME screen reader, Orca, run for a test, and what it said. Used by
tests/e2e/screen_reader_orca.sh:

    orca_listener.py run DEBUG PREFS          runs Orca, its debug output in DEBUG
    orca_listener.py count DEBUG              how many things Orca has said
    orca_listener.py wait DEBUG FROM SECONDS PATTERN...
        waits until Orca has said, from its FROM-th utterance on, something
        matching each pattern (Python regular expressions), in that order;
        prints what it said meanwhile, one utterance a line ("# ..."), and on
        a fault "FAIL: ..." and exits 1

Orca writes every utterance it sends to the speech server to its debug output
("SPEECH OUTPUT: '...'"); a line break inside one is shown as "⏎".
"""

import re
import sys
import time

# A record of the debug output: a time stamp, then lines indented by 18 spaces.
RECORD_START = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - ")
CONTINUATION = " " * 18
# The utterance, then (after the closing quote) its voice and speech settings.
SPOKEN = re.compile(r"^SPEECH OUTPUT: '(.*?)'\s*(?:voice=\S+\s*)?\[?\{", re.S)


def run(debug_file, prefs_folder):
    """Orca as its own launcher starts it, with its debug output written line
    by line (so that a test sees each utterance as it is said) and without the
    check for another Orca of the same user (tests may run side by side, each
    in a session of its own)."""
    from orca import debug
    debug.debugLevel = debug.LEVEL_INFO
    debug.eventDebugLevel = debug.LEVEL_OFF
    debug.debugFile = open(debug_file, "w", buffering=1, encoding="utf-8")
    from orca import orca
    manager = orca.getSettingsManager()
    # No braille display and no sounds here; speech as a new user has it.
    manager.activate(prefs_folder, {"enableBraille": False, "enableSound": False})
    sys.path.insert(0, manager.getPrefsDir())
    sys.exit(orca.main())


def utterances(debug_file):
    try:
        with open(debug_file, encoding="utf-8", errors="replace") as debug:
            lines = debug.read().split("\n")
    except FileNotFoundError:
        return []
    records, current = [], None
    for line in lines:
        if RECORD_START.match(line):
            if current is not None:
                records.append(current)
            current = RECORD_START.sub("", line)
        elif current is not None and line.startswith(CONTINUATION):
            current += "\n" + line[len(CONTINUATION):]
    if current is not None:
        records.append(current)
    spoken = (SPOKEN.match(record) for record in records)
    return [match.group(1).replace("\n", "⏎") for match in spoken if match]


def wait(debug_file, start, seconds, patterns):
    deadline = time.monotonic() + seconds
    while True:
        heard = utterances(debug_file)[start:]
        position, missing = 0, None
        for pattern in patterns:
            found = next((i for i in range(position, len(heard)) if re.search(pattern, heard[i])),
                         None)
            if found is None:
                missing = pattern
                break
            position = found + 1
        if missing is None or time.monotonic() > deadline:
            for utterance in heard[:position if missing is None else len(heard)]:
                print(f"# {utterance}")
            if missing is not None:
                print(f"FAIL: after {seconds}s Orca had not said /{missing}/ "
                      f"(in order: {' → '.join(patterns)})", file=sys.stderr)
                sys.exit(1)
            return
        time.sleep(0.1)


def main():
    command, debug_file = sys.argv[1], sys.argv[2]
    if command == "run":
        run(debug_file, sys.argv[3])
    elif command == "count":
        print(len(utterances(debug_file)))
    elif command == "wait":
        wait(debug_file, int(sys.argv[3]), float(sys.argv[4]), sys.argv[5:])


if __name__ == "__main__":
    main()
