#!/usr/bin/env python3
"""Writes a build configuration from demo/orvel-demo.json with the public key
of a key pair made on this machine (and optionally another version), so the
demo and the tests can publish releases that their build trusts. Paths in
the template are made absolute, since the result lives elsewhere."""
import argparse
import base64
import json
import os

p = argparse.ArgumentParser()
p.add_argument("--vorlage", required=True)
p.add_argument("--pub", required=True, help="minisign public key file")
p.add_argument("--aus", required=True)
p.add_argument("--version", default=None)
a = p.parse_args()

with open(a.vorlage, encoding="utf-8") as f:
    k = json.load(f)
basis = os.path.dirname(os.path.abspath(a.vorlage))
k["inhalt"]["ordner"] = os.path.normpath(os.path.join(basis, k["inhalt"]["ordner"]))
if "tls" in k:
    k["tls"]["zertifikat"] = os.path.normpath(os.path.join(basis, k["tls"]["zertifikat"]))
with open(a.pub, "rb") as f:
    k["updater"]["pubkey"] = base64.b64encode(f.read()).decode("ascii")
if a.version:
    k["version"] = a.version
os.makedirs(os.path.dirname(os.path.abspath(a.aus)), exist_ok=True)
text = json.dumps(k, ensure_ascii=False, indent=2) + "\n"
if not os.path.exists(a.aus) or open(a.aus, encoding="utf-8").read() != text:
    with open(a.aus, "w", encoding="utf-8") as f:
        f.write(text)
