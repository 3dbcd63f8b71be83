#!/usr/bin/python3
"""What a screen reader gets of the shell's own widgets (its window, the
notice strip, the find bar; not the page): one JSON list of role, name and
text. Runs with the system's Python, whose gi has the accessibility bus's
Atspi; the session bus is the caller's."""
import json

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402


def ablaufen(o, aus):
    rolle = o.get_role_name()
    text = ""
    schnittstelle = o.get_text_iface()
    if schnittstelle:
        text = schnittstelle.get_text(0, schnittstelle.get_character_count())
    zustaende = o.get_state_set()
    aus.append({"rolle": rolle, "name": o.get_name() or "", "text": text,
                "sichtbar": zustaende.contains(Atspi.StateType.SHOWING),
                "fokus": zustaende.contains(Atspi.StateType.FOCUSED)})
    if rolle != "document web":
        for i in range(o.get_child_count()):
            ablaufen(o.get_child_at_index(i), aus)


desktop = Atspi.get_desktop(0)
aus = []
for i in range(desktop.get_child_count()):
    app = desktop.get_child_at_index(i)
    if app.get_name() == "orvel-desktop":
        ablaufen(app, aus)
print(json.dumps(aus))
