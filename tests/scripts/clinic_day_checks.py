"""The end-of-day checks and figures of tests/scripts/clinic-day."""
import json
import os
import re
import subprocess
import time

# Actions that change pictures (and so must reach every listening workstation), with the audit
# word each leaves.
AUDIT_WORD = {"file": "file", "refile": "memo", "title": "title", "effect": "overwrite", "report": "export",
              "send": "dicom-send", "delete": "delete", "restore": "restore"}
NOTICE_WINDOW_MS = 3000
ANNOUNCED = {"file", "refile", "title", "effect", "delete", "restore"}


def wait_for_line(path, text, seconds):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if os.path.exists(path):
            with open(path) as f:
                if any(text in line for line in f):
                    return
        time.sleep(0.2)
    raise RuntimeError(f"{path}: no {text} within {seconds} s")


def read_log(path):
    lines = []
    if os.path.exists(path):
        with open(path) as f:
            for raw in f:
                try:
                    lines.append(json.loads(raw))
                except ValueError:
                    pass  # a line cut by SIGKILL
    return lines


def script_steps(path):
    steps = {}
    with open(path) as f:
        for number, raw in enumerate(f, 1):
            words = raw.split()
            if words and words[0] in AUDIT_WORD or (words and words[0] == "person"):
                steps[number] = words
    return steps


def percentile(values, p):
    if not values:
        return 0
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


class Findings:
    def __init__(self):
        self.items = []

    def add(self, text):
        self.items.append(text)
        print(f"clinic-day: FAULT {text}", flush=True)


def check_day(binary, stations, listener, pg, orthanc, folder, raced_charts, started, ended, env):
    found = Findings()
    done = []
    for station in stations:
        log = read_log(station.log)
        steps = script_steps(station.script)
        outcomes = {}
        for line in log:
            if line.get("state") in ("done", "failed") and line.get("line") in steps:
                outcomes.setdefault(line["line"], []).append(line)
        for number, words in steps.items():
            got = outcomes.get(number, [])
            if len(got) != 1:
                found.add(f"{station.name} line {number} ({words[0]} {words[1]}): {len(got)} outcomes, not one")
            for line in got:
                if line["state"] == "failed":
                    found.add(f"{station.name} line {number} {words[0]} failed: {line.get('reason')}")
                else:
                    done.append(line)
        if not any(line.get("event") == "end" for line in log):
            found.add(f"{station.name} never reached the end of its day")

    check_register(pg, folder, raced_charts, done, found)
    check_each_action_once(pg, stations, found)
    check_archive(pg, orthanc, done, found)
    check_notices(listener, done, found)
    verify = subprocess.run([binary, "--data-dir", listener.data, "--verify", "--full"], env=env,
                            capture_output=True, text=True)
    if verify.returncode != 0:
        found.add(f"ortivue --verify --full exited {verify.returncode}:\n{verify.stdout}{verify.stderr}")
    else:
        print("clinic-day: ortivue --verify --full: clean", flush=True)
    print_figures(binary, stations, done, started, ended, found)
    return 1 if found.items else 0


def check_register(pg, folder, raced_charts, done, found):
    # Picture rows only: a title link row (key chart number "." name) names its picture's file.
    rows = pg.query("select code, ymd, picno, picnm from capture where tn3 = 9 and \"key\" like '%^%^%'")
    numbers = {}
    for code, ymd, picno, picnm in rows:
        numbers.setdefault((code.strip(), ymd.strip(), picno), []).append(picnm)
        if not os.path.isfile(os.path.join(folder, f"{code.strip()}.{picnm.strip()}")):
            found.add(f"row {code} {picnm} has no file")
    for key, names in numbers.items():
        if len(names) > 1:
            found.add(f"picture number {key} filed {len(names)} times")
    named = {f"{code.strip()}.{picnm.strip()}" for code, _, _, picnm in rows}
    pattern = re.compile(r"^\d+\.\d{9,10}$")
    for name in os.listdir(folder):
        if pattern.match(name) and name not in named:
            found.add(f"file {name} has no row")
    persons = dict(pg.query("select code, count(*) from person group by code"))
    for chart in raced_charts:
        if persons.get(chart) != "1":
            found.add(f"{persons.get(chart, 0)} person rows for the raced chart number {chart}")
    audit = {}
    for action, code, key in pg.query("select action, coalesce(code, ''), coalesce(picture_key, '') from picture_audit"):
        audit.setdefault(action, set()).update({code.strip(), key.strip()})
    for line in done:
        word = AUDIT_WORD.get(line["action"])
        if not word:
            continue
        wanted = line.get("keys") or [line["chart"]]
        seen = audit.get(word, set())
        if line["action"] == "report":
            wanted = [line["chart"]]
        for key in wanted:
            if key not in seen:
                found.add(f"{line['process']} {line['action']} {key}: no audit row '{word}'")
    # Every earlier state that a change replaced is kept as a version, with its file.
    versions = {sha for (sha,) in pg.query("select sha256 from picture_version")}
    for sha, action in pg.query("select hash_before, action from picture_audit where hash_before <> '' "
                                "and hash_before <> coalesce(hash_after, '') and action in ('overwrite', 're-file')"):
        if sha not in versions:
            found.add(f"the version {sha[:12]} replaced by {action} was not kept")
    for (sha,) in pg.query("select sha256 from picture_version"):
        if not any(sha in name for name in os.listdir(os.path.join(folder, ".versions"))):
            found.add(f"the kept version {sha[:12]} has no file")


def check_each_action_once(pg, stations, found):
    """The audit trail holds each scripted action exactly as often as the scripts ask for it: a
    workstation that was killed and resumed neither did an action twice nor lost one."""
    expected = {}
    for station in stations:
        for words in script_steps(station.script).values():
            word = AUDIT_WORD.get(words[0])
            if word:
                count = int(words[4]) if words[0] == "file" else int(words[3]) if words[0] == "send" else 1
                key = (words[1], word)
                expected[key] = expected.get(key, 0) + count
    actual = {}
    for action, code, key in pg.query("select action, coalesce(code, ''), coalesce(picture_key, '') "
                                      "from picture_audit"):
        chart = code.strip() or key.strip().split(".")[0]
        actual[(chart, action)] = actual.get((chart, action), 0) + 1
    wrong = 0
    for key, count in expected.items():
        if actual.get(key, 0) != count:
            wrong += 1
            found.add(f"chart {key[0]}: {actual.get(key, 0)} audit lines '{key[1]}', the script asks for {count}")
    print(f"clinic-day: {len(expected)} kinds of action per patient counted in the audit trail, {wrong} wrong",
          flush=True)


def check_archive(pg, orthanc, done, found):
    sent = [key for line in done if line["action"] == "send" for key in line.get("keys", [])]
    uids = dict(pg.query("select \"key\", sop_uid from dicom_instance"))
    missing = 0
    for key in sent:
        uid = uids.get(key)
        answer = orthanc.post("/tools/lookup", uid) if uid else []
        if not any(item.get("Type") == "Instance" for item in answer):
            missing += 1
            found.add(f"picture {key} reported as sent is not in the archive")
    print(f"clinic-day: archive holds {len(sent) - missing} of {len(sent)} pictures reported as sent", flush=True)


def check_notices(listener, done, found):
    log = read_log(listener.log)
    notices = [(line["t"], line.get("chart", "")) for line in log if line.get("event") == "notice"]
    missed = 0
    by_chart = 0
    for line in done:
        if line["action"] not in ANNOUNCED:
            continue
        # Heard between the action's start and a few seconds after it was done; a notice without
        # a chart number (pictures of some patient changed, or the listener reconnected) counts.
        begun, until = line["t"] - line.get("ms", 0), line["t"] + NOTICE_WINDOW_MS
        heard = [chart for t, chart in notices if begun <= t <= until and chart in ("", line["chart"])]
        if not heard:
            missed += 1
            found.add(f"the listening workstation did not hear of {line['action']} {line['chart']} "
                      f"within {NOTICE_WINDOW_MS} ms")
        elif line["chart"] in heard:
            by_chart += 1
    print(f"clinic-day: {len(notices)} notices heard; of the changes {by_chart} heard by chart number, "
          f"{missed} not heard", flush=True)


def sanitized(binary):
    """Whether the program was built with the address sanitizer, whose quarantine of freed memory
    grows the resident size by design: its growth is shown but not held to the limit."""
    with open(binary, "rb") as f:
        return b"__asan_init" in f.read()


def print_figures(binary, stations, done, started, ended, found):
    minutes = (ended - started) / 60
    print(f"clinic-day: {len(done)} actions done in {minutes:.1f} min: {len(done) / minutes:.1f} actions per minute")
    by_action = {}
    for line in done:
        by_action.setdefault(line["action"], []).append(line)
    print("clinic-day: action     count   p50 ms   p99 ms  (attempt p50/p99 ms, resumed, retried)")
    for action, lines in sorted(by_action.items()):
        total = [line.get("ms", 0) for line in lines]
        attempt = [line.get("attempt_ms", 0) for line in lines]
        resumed = sum(1 for line in lines if line.get("resumed"))
        retried = sum(1 for line in lines if line.get("attempts", 1) > 1)
        print(f"clinic-day: {action:9} {len(lines):6} {percentile(total, 50):8} {percentile(total, 99):8}  "
              f"({percentile(attempt, 50)}/{percentile(attempt, 99)}, {resumed}, {retried})")
    held = not sanitized(binary)
    for station in stations:
        log = read_log(station.log)
        # Memory of the last start of the process: at start, after warm-up, at the end.
        last_pid = next((line["pid"] for line in reversed(log) if "pid" in line), None)
        memory = {line["at"]: line["rss_kb"] for line in log if line.get("event") == "memory"
                  and line.get("pid") == last_pid}
        start, warm, end = memory.get("start"), memory.get("warm"), memory.get("end")
        growth = (end - warm) / warm * 100 if warm and end else None
        note = f"{growth:+.1f} % after warm-up" if growth is not None else "no warm-up figure"
        print(f"clinic-day: {station.name} VmRSS start {start} kB, warm {warm} kB, end {end} kB ({note}; "
              f"{station.starts} start(s))", flush=True)
        if held and growth is not None and growth >= 10 and station.starts == 1:
            found.add(f"{station.name} grew {growth:.1f} % after warm-up")
