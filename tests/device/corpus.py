"""The awkward-name corpus: file names that break careless quoting.

corpus.json holds them (one object per case: "case" says what is awkward,
"name" is the file name) so that tests in any language can share them.
"""

import json
import os

_PATH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus.json")

with open(_PATH, encoding="utf-8") as _f:
    CASES = json.load(_f)

NAMES = [c["name"] for c in CASES]


def shell_word(text):
    """One word for the device shell: single quotes, each ' written as '\\''."""
    return "'" + text.replace("'", "'\\''") + "'"
