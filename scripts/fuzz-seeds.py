#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpora (fuzz/corpus/<target>/seed-*) from the substitute service's
answers, cut down to small files, plus seeds for the inputs that do not come from the service
(sign-in links, message templates, stored values).

    scripts/fuzz-seeds.py [path/to/talvo-devservice]     (default: build/devservice/talvo-devservice)

Existing seeds are replaced; inputs that once broke a target (crash-*, found-*) are left alone."""

import json
import pathlib
import re
import subprocess
import sys
import time
import urllib.error
import urllib.parse
import urllib.request

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
MAX_ITEMS = 6  # list members kept per array: small seeds, every shape still present


class Service:
    def __init__(self, program):
        self.process = subprocess.Popen([program, "--port", "0"], stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        match = re.search(r"listening on (http://127\.0\.0\.1:\d+/api/v1)", line)
        if not match:
            self.process.kill()
            sys.exit("the substitute service did not start: " + line)
        self.base = match.group(1)
        self.token = None

    def call(self, method, path, query=None, body=None):
        url = self.base + path + ("?" + urllib.parse.urlencode(query) if query else "")
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(url, data=data, method=method)
        request.add_header("Accept", "application/json")
        if data is not None:
            request.add_header("Content-Type", "application/json")
        if self.token:
            request.add_header("Authorization", "Bearer " + self.token)
        try:
            with urllib.request.urlopen(request, timeout=20) as answer:
                return answer.status, dict(answer.headers), answer.read()
        except urllib.error.HTTPError as error:
            return error.code, dict(error.headers), error.read()

    def json(self, path, query=None):
        status, _, body = self.call("GET", path, query)
        if status != 200:
            sys.exit(f"GET {path}: {status} {body[:200]!r}")
        return json.loads(body)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)


def trimmed(value):
    """The value with every list cut to a few members, recursively."""
    if isinstance(value, list):
        return [trimmed(item) for item in value[:MAX_ITEMS]]
    if isinstance(value, dict):
        return {key: trimmed(item) for key, item in value.items()}
    return value


def write(target, name, content):
    folder = CORPUS / target
    folder.mkdir(parents=True, exist_ok=True)
    data = content if isinstance(content, bytes) else (
        content.encode() if isinstance(content, str) else json.dumps(content, separators=(",", ":")).encode())
    (folder / f"seed-{name}").write_bytes(data)


def clear_seeds():
    for seed in CORPUS.glob("*/seed-*"):
        seed.unlink()


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else str(ROOT / "build" / "devservice" / "talvo-devservice")
    clear_seeds()
    service = Service(program)
    try:
        _, _, session = service.call("POST", "/dev/session", body={"email": "admin@talvo.dev"})
        service.token = json.loads(session)["token"]

        me = service.json("/me")
        write("me", "admin", me)
        instruments = service.json("/instruments")
        write("catalog", "instruments", trimmed(instruments))
        catalog = service.json("/indicators/catalog")
        write("catalog", "indicators", trimmed(catalog))
        write("catalog", "indicators-all", catalog[:40])

        now_ms = int(time.time() * 1000)
        codes = ",".join(item["code"] for item in catalog[:8])
        for instrument in instruments[:2]:
            canonical = instrument["canonical"]
            short = re.sub(r"[^a-z0-9]+", "-", canonical.lower())
            for tf in ("1m", "1h", "1d"):
                candles = service.json("/candles", {"instrument": canonical, "tf": tf, "count": 4})
                write("candles", f"{short}-{tf}", candles)
                indicators = service.json("/indicators", {"instrument": canonical, "tf": tf, "codes": codes,
                                                          "count": 3, "future": 2, "fan": 2})
                write("indicators", f"{short}-{tf}", trimmed(indicators))
            write("candles", f"{short}-live", service.json("/candles/live", {"instrument": canonical}))
            heatmap = service.json("/orderbook/heatmap", {"instrument": canonical, "tf": "1h",
                                                          "from": now_ms - 4 * 3600_000, "to": now_ms,
                                                          "min_step": 0})
            write("heatmap", short, trimmed(heatmap))
            write("coverage", short, trimmed(service.json(f"/instruments/{urllib.parse.quote(canonical, safe='')}/coverage")))
            write("calendar", short, trimmed(service.json(
                f"/instruments/{urllib.parse.quote(canonical, safe='')}/calendar",
                {"from": now_ms - 21 * 86400_000, "to": now_ms})))
        # A market that closes at weekends, for the calendar; archive loads, for the coverage.
        for instrument in instruments:
            calendar = service.json(f"/instruments/{urllib.parse.quote(instrument['canonical'], safe='')}/calendar",
                                    {"from": now_ms - 21 * 86400_000, "to": now_ms})
            if calendar["closures"]:
                write("calendar", "weekends", trimmed(calendar))
                break
        coverage = service.json(f"/instruments/{urllib.parse.quote(instruments[0]['canonical'], safe='')}/coverage")
        day = 86400_000
        coverage["loaded"] = [{"from_ms": coverage["history_from_ms"], "to_ms": coverage["history_from_ms"] + 3 * day,
                               "expires_at": now_ms + day},
                              {"from_ms": coverage["history_from_ms"] + 5 * day,
                               "to_ms": coverage["history_from_ms"] + 9 * day}]
        write("coverage", "loaded", coverage)
        # Forward lines and signals with every option the service knows.
        indicators = service.json("/indicators", {"instrument": instruments[0]["canonical"], "tf": "15m",
                                                  "codes": ",".join(item["code"] for item in catalog),
                                                  "count": 2, "future": 2, "fan": 5,
                                                  "fwd": ",".join(item["code"] + ":1-2" for item in catalog[:12]),
                                                  "fwd_at": "forecast"})
        write("indicators", "all-codes", trimmed(indicators))

        settings = {"shown": {catalog[0]["code"]: True}, "mfCurve": True, "showFuture": False, "futureBand": "25",
                    "fan": 3, "heatmap": False, "heatThreshold": 0.3, "heatOpacity": 0.5, "oscLayout": "code",
                    "oscGuides": False, "oscCollapsed": ["x"], "valueLabels": False, "focus": False,
                    "boldLines": True}
        service.call("PUT", "/me/chart-settings/1h", body={"settings": settings, "version": 0})
        service.call("PUT", "/me/chart-settings/4h", {"instrument": instruments[0]["canonical"]},
                     {"settings": {"fan": 1}, "version": 0})
        rows = service.json("/me/chart-settings")
        for index, row in enumerate(rows["items"]):
            write("chart_settings", f"row-{index}", row)
        write("chart_settings", "settings", settings)

        colours = {"dark": {"scheme": "custom", "lines": {catalog[0]["code"]: {"line": "#112233"}},
                            "heat": ["#000000", "#111111", "#222222", "#333333", "#444444"]},
                   "light": {"scheme": "classic"}}
        service.call("PUT", "/me/colors", body={"settings": colours, "version": 0})
        write("colours", "mine", service.json("/me/colors"))
        write("colours", "theme-colours", service.json("/theme-colors"))
        write("colours", "settings", colours)

        # Failed answers: "<status> <Retry-After>" on the first line, then the body.
        status, headers, body = service.call("GET", "/no/such/path")
        write("errors", "not-found", f"{status}\n".encode() + body)
        service.call("POST", "/dev/faults", body={"path": "/meta/build", "status": 429,
                                                   "headers": {"Retry-After": "3"},
                                                   "error": {"code": "rate_limited", "message": "too many requests",
                                                             "details": {"retry_after_s": 3}}})
        status, headers, body = service.call("GET", "/meta/build")
        write("errors", "rate-limited", f"{status} {headers.get('Retry-After', '')}\n".encode() + body)
        service.call("POST", "/dev/faults", body={"path": "/candles", "status": 500,
                                                   "error": {"code": "internal", "message": "market unavailable"}})
        status, headers, body = service.call("GET", "/candles", {"instrument": "x", "tf": "1h"})
        write("errors", "market-down", f"{status}\n".encode() + body)
        status, headers, body = service.call("GET", "/candles", {"instrument": "NOPE:NOPE", "tf": "1h"})
        write("errors", "instrument", f"{status}\n".encode() + body)
        status, headers, body = service.call("POST", "/auth/link/verify", body={"token": "x" * 20, "client": "desktop"})
        write("errors", "link", f"{status}\n".encode() + body)
        write("errors", "archive", b"422\n" + json.dumps({"error": {
            "code": "archive_loading",
            "message": "loading days from the archive: 3 of 9 left, send the request again",
            "details": {"retry_after_s": 2}}}).encode())
        write("errors", "not-json", b"502 soon\n<html>bad gateway</html>")
        service.call("DELETE", "/dev/faults")

        # Stored values: what the program itself writes to the settings file.
        write("stored_values", "chart-settings-cache", {"items": [
            {"tf": "1h", "instrument": None, "settings": settings, "version": 2, "updated_at": now_ms}]})
        write("stored_values", "colours-cache", {"colors": colours, "version": 3})
        write("stored_values", "views", {"1h": {"barSpacing": 8, "futureBars": 12.5, "margin": 0.1}})
        write("stored_values", "prefs", {"open": {"trend": True, "chan": False}, "panel": False, "speed": 5,
                                         "thenNow": 20})
        write("stored_values", "host", '"https://talvo.app"')
        write("stored_values", "text", '"BINANCE:BTCUSDT"')
        write("stored_values", "tf", '"4h"')
    finally:
        service.stop()

    # Sign-in links in every form the program meets.
    token = "abcdEFGH1234_-xyZ9"
    for name, link in {"fragment": f"talvo://auth/link#token={token}", "query": f"talvo://auth/link?token={token}",
                       "path-form": f"talvo:/auth/link/#token={token}&x=1",
                       "both": f"talvo://auth//link?token=q{token}#token={token}",
                       "other-scheme": f"https://auth/link#token={token}", "short": "talvo://auth/link#token=abc",
                       "spaces": f"  talvo://AUTH/link#token={token}%20  "}.items():
        write("deep_link", name, link)

    # Message templates: the catalogs' own texts with placeholders.
    for locale in ("en", "hu"):
        texts = json.loads((ROOT / "ui" / "i18n" / f"{locale}.json").read_text())
        chosen = [text for text in texts.values() if isinstance(text, str) and "{" in text][:12]
        for index, text in enumerate(chosen):
            write("message_template", f"{locale}-{index}", text)
    write("message_template", "broken", "{a} {b c} {{d}} {e_1}{ {} }{")


if __name__ == "__main__":
    main()
