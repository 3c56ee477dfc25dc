"""Turns the benchmark's samples (program, round, metric, value) into the
markdown results: medians, min-max, tavik-search's ratio to each peer, and
the goals. A section that was not run this time keeps its text from the
results file given last (the one about to be replaced)."""

import datetime
import os
import platform
import statistics
import subprocess
import sys

samples_path, runs, searches = sys.argv[1], sys.argv[2], sys.argv[3]
plays = sys.argv[4] if len(sys.argv) > 4 else "0"
sections = (sys.argv[5] if len(sys.argv) > 5 else "startup,playback").split(",")
earlier_path = sys.argv[6] if len(sys.argv) > 6 else None
data = {}
for line in open(samples_path, encoding="utf-8"):
    program, _round, metric, value = line.rstrip("\n").split("\t")
    data.setdefault((program, metric), []).append(float(value))

PROGRAMS = ["tavik-search", "MiniBrowser", "chromium"]
PEERS = PROGRAMS[1:]


def values(program, metric):
    return data.get((program, metric), [])


def median(program, metric):
    found = values(program, metric)
    return statistics.median(found) if found else None


def cell(program, metric, digits):
    found = values(program, metric)
    if not found:
        return "–"
    return (f"{statistics.median(found):.{digits}f} "
            f"({min(found):.{digits}f}–{max(found):.{digits}f}, n={len(found)})")


def ratio(a, b):
    if a is None or b is None or b == 0:
        return "–"
    return f"{a / b:.2f}×"


def machine():
    model = "unknown CPU"
    for line in open("/proc/cpuinfo", encoding="utf-8"):
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    mem_kib = 0
    for line in open("/proc/meminfo", encoding="utf-8"):
        if line.startswith("MemTotal:"):
            mem_kib = int(line.split()[1])
    cores = subprocess.run(["nproc"], capture_output=True, text=True).stdout.strip()
    load = " ".join(open("/proc/loadavg", encoding="utf-8").read().split()[:3])
    return (f"{cores} cores (`nproc`), {mem_kib / 1024 / 1024:.1f} GiB memory, {model}, "
            f"{platform.system()} {platform.release()}; load average at the end: {load}")


# (title, tavik metric, peer metric, unit digits)
ROWS = [
    ("start → first window mapped (ms)", "mapped_ms", "mapped_ms", 1),
    ("click → results request received (ms); peers: start → request", "request_ms", "request_ms", 2),
    ("click → results onload (ms); peers: start → onload", "onload_ms", "onload_ms", 1),
    ("total PSS with the results shown (MiB)", "pss_mib", "pss_mib", 1),
]

def startup_section():
    out = []
    out.append(STARTUP_HEADING)
    out.append("")
    out.append(f"Date: {now()}  ")
    out.append(f"Machine: {machine()}  ")
    out.append(f"Runs: {runs} of each program, alternating tavik-search, MiniBrowser, chromium; "
               "one Xvfb screen 1024x768, no window manager; the sample search service as HTTP proxy.")
    out.append("")
    out.append("Medians, (min–max, n). Ratios are of medians: tavik-search ÷ peer.")
    out.append("")
    out.append("| figure | tavik-search | MiniBrowser | chromium | ÷ MiniBrowser | ÷ chromium |")
    out.append("| --- | --- | --- | --- | --- | --- |")
    for title, mine, theirs, digits in ROWS:
        own = median("tavik-search", mine)
        cells = [cell("tavik-search", mine, digits)] + [cell(p, theirs, digits) for p in PEERS]
        ratios = [ratio(own, median(p, theirs)) for p in PEERS]
        out.append(f"| {title} | " + " | ".join(cells + ratios) + " |")
    before = median("tavik-search", "pss_before_searches_mib")
    after = median("tavik-search", "pss_after_searches_mib")
    growth = median("tavik-search", "growth_mib")
    logged = median("tavik-search", "searches_logged")
    if growth is not None:
        out.append(f"| PSS growth after {searches} searches in a row (MiB) | {growth:.1f} "
                   f"({before:.1f} → {after:.1f}; {int(logged or 0)} requests logged) | – | – | – | – |")
    if values("tavik-search", "later_request_ms"):
        out.append(f"| click → results request received, searches 2 to {int(searches) + 1} after start (ms) | "
                   f"{cell('tavik-search', 'later_request_ms', 2)} | – | – | – | – |")
    failed = {p: len(values(p, "failed")) for p in PROGRAMS}
    if any(failed.values()):
        out.append("| failed runs (left out) | " + " | ".join(str(failed[p]) for p in PROGRAMS) + " | – | – |")
    out.append("")

    # The goals.
    peers_mapped = [m for m in (median(p, "mapped_ms") for p in PEERS) if m is not None]
    mini_onload = median("MiniBrowser", "onload_ms")
    mini_pss = median("MiniBrowser", "pss_mib")
    request_values = values("tavik-search", "request_ms")
    goals = []
    if peers_mapped and median("tavik-search", "mapped_ms") is not None:
        limit = 0.5 * min(peers_mapped)
        got = median("tavik-search", "mapped_ms")
        goals.append((f"window mapped ≤ 0.5 × faster peer ({limit:.1f} ms)", f"{got:.1f} ms", got <= limit))
    if request_values:
        worst = max(request_values)
        goals.append(("click → request ≤ 5 ms, first search after start included (max of runs)",
                      f"{worst:.2f} ms", worst <= 5))
    if mini_onload is not None and median("tavik-search", "onload_ms") is not None:
        limit = 0.1 * mini_onload
        got = median("tavik-search", "onload_ms")
        goals.append((f"click → onload ≤ 0.1 × MiniBrowser start → onload ({limit:.1f} ms)",
                      f"{got:.1f} ms", got <= limit))
    if mini_pss is not None and median("tavik-search", "pss_mib") is not None:
        limit = 0.6 * mini_pss
        got = median("tavik-search", "pss_mib")
        goals.append((f"total PSS ≤ 0.6 × MiniBrowser ({limit:.1f} MiB)", f"{got:.1f} MiB", got <= limit))
    if growth is not None:
        goals.append((f"growth after {searches} searches ≤ 10 MiB", f"{growth:.1f} MiB", growth <= 10))
    out.append("| goal | measured | met |")
    out.append("| --- | --- | --- |")
    for goal, got, met in goals:
        out.append(f"| {goal} | {got} | {'yes' if met else '**no**'} |")
    out.append("")
    out.append("The machine has 2 cores, so timings are noisy; "
               "compare medians and look at the ranges.")
    out.append("")
    out.append("All three programs run in one D-Bus session (dbus-run-session), as on a desktop; without "
               "one, every start autolaunches a bus for accessibility, 150–300 ms of each start-up figure.")
    return out


CASES = [
    ("720p30.window", "720p30 in the maximised window (video box 1280×720)"),
    ("720p30.video", "720p30 on the whole screen through the `<video>` element"),
    ("720p30.box", "720p30 on the whole screen through the player's `<div>`"),
    ("1080p30.window", "1080p30 in the maximised window (video box 1280×720)"),
    ("1080p30.video", "1080p30 on the whole screen through the `<video>` element"),
    ("1080p30.box", "1080p30 on the whole screen through the player's `<div>`"),
    ("720p30.hls", "720p30 HLS as the `<video>`'s own source, maximised window"),
    ("720p30.hlsjs", "720p30 HLS through hls.js (Media Source), maximised window"),
]


def processes(program, case):
    """The processes' cores, largest first, as "name 0.12"."""
    prefix = f"{case}:cores:"
    found = [(m[len(prefix):], statistics.median(v)) for (p, m), v in data.items()
             if p == program and m.startswith(prefix)]
    found.sort(key=lambda item: -item[1])
    return ", ".join(f"{name} {cores:.2f}" for name, cores in found[:4] if cores >= 0.01)


def per_frame(program, case):
    """Median CPU ms per frame on screen, from the runs' medians."""
    cores, shown = median(program, f"{case}:cores"), median(program, f"{case}:screen_fps")
    return f"{1000 * cores / shown:.0f}" if cores is not None and shown else "–"


def playback_section():
    out = [PLAYBACK_HEADING, ""]
    out.append(f"Date: {now()}  ")
    out.append(f"Machine: {machine()}  ")
    out.append(f"Runs: {plays} of each program and case, alternating tavik-search, MiniBrowser, "
               "chromium; one Xvfb screen 1920x1080 with openbox; bench/serve.py (HTTP/1.1, byte "
               "ranges, kept-alive connections) as HTTP proxy; 30 s clips of a moving test picture "
               "and a tone, H.264 high profile and AAC (720p30 2.5 Mbit/s, 1080p30 5 Mbit/s), muted, "
               "looping; no sound server.")
    out.append("")
    out.append("Each run: the program plays the case's page (bench/player.html), its window is "
               "maximised or the player given the whole screen by a click, then after 2 s it is "
               "watched for 10 s. Medians, (min–max, n).")
    out.append("")
    out.append("- **cores**: CPU seconds per second of the program's process tree and the X server "
               "(which draws what the programs send it); **X** the X server's part.")
    out.append("- **on screen /s**: frames drawn on the screen in a box inside the video, per second, "
               "seen through the X server's Damage notices: what a person sees (30 when every frame "
               "is shown). **ms a frame**: CPU milliseconds (tree and X server) per frame on screen, "
               "the cost of what is seen, which a starved program does not hide by doing less.")
    out.append("- **page /s**: frames the page saw drawn per second of video (requestVideoFrameCallback; "
               "where the engine calls it only for composited video, the frames its sink rendered, "
               "marked *). **speed**: seconds of video per second of the page's clock (1.00 in real "
               "time). **dropped**: frames the engine dropped. **jumps**: times the video's time went "
               "back without a seek of the page's, from its start.")
    out.append("")
    out.append("| case | program | cores | X | on screen /s | ms a frame | page /s | speed | dropped | jumps |")
    out.append("| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |")
    summary = []
    for case, title in CASES:
        if not any(values(p, f"{case}:cores") or values(p, f"{case}:failed") for p in PROGRAMS):
            continue
        for program in PROGRAMS:
            fails = len(values(program, f"{case}:failed"))
            page = cell(program, f"{case}:shown_fps", 1)
            if page == "–" and values(program, f"{case}:decoded_fps"):
                page = cell(program, f"{case}:decoded_fps", 1) + " *"
            cells = [cell(program, f"{case}:cores", 2), cell(program, f"{case}:x_cores", 2),
                     cell(program, f"{case}:screen_fps", 1), per_frame(program, case), page,
                     cell(program, f"{case}:speed", 2),
                     cell(program, f"{case}:dropped", 0), cell(program, f"{case}:jumps", 0)]
            note = f" ({fails} failed)" if fails else ""
            out.append(f"| {title} | {program}{note} | " + " | ".join(cells) + " |")
        own = median("tavik-search", f"{case}:cores")
        peers = [(median(p, f"{case}:cores"), p) for p in PEERS if median(p, f"{case}:cores") is not None]
        if own is not None and peers:
            best, best_name = min(peers)
            summary.append((title, own, best, best_name))
    out.append("")
    out.append("| case | tavik-search cores | better peer | ÷ better peer | ≤ 0.9 × better peer |")
    out.append("| --- | --- | --- | --- | --- |")
    for title, own, best, best_name in summary:
        out.append(f"| {title} | {own:.2f} | {best_name} {best:.2f} | {own / best:.2f}× | "
                   f"{'yes' if own <= 0.9 * best else '**no**'} |")
    out.append("")
    out.append("Where tavik-search's time goes (median cores per process):")
    out.append("")
    for case, title in CASES:
        if values("tavik-search", f"{case}:cores"):
            out.append(f"- {title}: {processes('tavik-search', case)}")
    out.append("")
    out.append("MiniBrowser is the same engine with its own settings (the page composited always); "
               "Chromium decodes and draws in software (--disable-gpu). The HLS cases run the WebKit "
               "programs with WEBKIT_GST_ENABLE_HLS_SUPPORT=1.")
    return out


STARTUP_HEADING = "## Start-up, searches and memory"
PLAYBACK_HEADING = "## Video playback"
SOAK_HEADING = "## A long film"

SOAK_CASES = [
    ("hlsjs", "hls.js (default settings), maximised window"),
    ("hls", "the engine's own HLS (`<video src=….m3u8>`), maximised window"),
    ("dashjs", "dash.js, maximised window"),
    ("mp4", "the MP4 file, maximised window"),
    ("hlsjs-video", "hls.js, `<video>` on the whole screen"),
    ("hls-video", "the engine's own HLS, `<video>` on the whole screen"),
    ("dashjs-video", "dash.js, `<video>` on the whole screen"),
    ("mp4-video", "the MP4 file, `<video>` on the whole screen"),
]
SOAK_PSS_GOAL = 768
SOAK_GROWTH_GOAL = 64


def soak_section():
    out = [SOAK_HEADING, ""]
    out.append(f"Date: {now()}  ")
    out.append(f"Machine: {machine()}  ")
    out.append("A film of 10 minutes at 20 Mbit/s (720p30 under noise, H.264 and AAC; the bytes of "
               "two hours at a film site's 2.5 Mbit/s) played once through each path, from "
               "bench/serve.py as HTTP proxy; one Xvfb screen 1920x1080 with openbox. Every 10 s: "
               "the process tree's PSS (build/bench/soak-PROGRAM-CASE.tsv). **growth**: PSS over the "
               "last 4 minutes watched (the seconds in brackets where the watch was shortened). "
               "**behind**: the most seconds the element held before its time. **reached**: the "
               "film's time when the watch ended. A path meets the goals only where the film played "
               "through the watch (to its end, or to the shortened watch's end).")
    out.append("")
    out.append("| path | program | peak PSS (MiB) | growth (MiB) | behind (s) | reached (s) | ended | "
               f"PSS ≤ {SOAK_PSS_GOAL}, growth ≤ {SOAK_GROWTH_GOAL} |")
    out.append("| --- | --- | --- | --- | --- | --- | --- | --- |")
    for case, title in SOAK_CASES:
        for program in PROGRAMS:
            if values(program, f"soak:{case}:failed"):
                out.append(f"| {title} | {program} | did not play | | | | | **no** |")
                continue
            peak = median(program, f"soak:{case}:peak_pss")
            if peak is None:
                continue
            growth = median(program, f"soak:{case}:growth")
            seconds = median(program, f"soak:{case}:growth_seconds")
            ended = median(program, f"soak:{case}:ended")
            played = median(program, f"soak:{case}:played")
            met = bool(played) and peak <= SOAK_PSS_GOAL and growth <= SOAK_GROWTH_GOAL
            out.append(f"| {title} | {program} | {peak:.0f} | {growth:+.0f} ({seconds:.0f} s) | "
                       f"{median(program, f'soak:{case}:behind'):.0f} | "
                       f"{median(program, f'soak:{case}:reached'):.0f} | {'yes' if ended else 'no'} | "
                       f"{'yes' if met else '**no**'} |")
    return out


SYNC_HEADING = "## Sound with the picture"
SYNC_CASES = [
    ("sync.window", "in the maximised window (video box 1280×720)"),
    ("sync.video", "on the whole screen through the `<video>` element"),
    ("sync.box", "on the whole screen through the player's `<div>`"),
]
# Sound at most this far ahead of the picture (ms, negative) or behind it.
SYNC_AHEAD_GOAL = -45
SYNC_BEHIND_GOAL = 125


def percentile(found, fraction):
    ordered = sorted(found)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def run_medians(program, metric):
    """The median of each run's values, by run."""
    by_round = {}
    for line in open(samples_path, encoding="utf-8"):
        name, round_, found, value = line.rstrip("\n").split("\t")
        if name == program and found == metric:
            by_round.setdefault(round_, []).append(float(value))
    return [statistics.median(v) for v in by_round.values()]


def sync_section():
    out = [SYNC_HEADING, ""]
    out.append(f"Date: {now()}  ")
    load_start = median("machine", "sync:load_start")
    out.append(f"Machine: {machine()}"
               + (f"; load average (1 min) at the start: {load_start:.2f}" if load_start is not None else "")
               + "  ")
    calibration = values("GStreamer", "calibration:sync_ms")
    rig = statistics.median(calibration) if calibration else 0.0
    out.append(f"Runs: {plays} of each program and mode, alternating; one Xvfb screen 1920x1080 with "
               "openbox; a private PulseAudio server with a null output; bench/serve.py as HTTP proxy; "
               "a clip of black 1280x720 at 30 frames a second with one white frame and a 20 ms beep "
               "of 1 kHz at each whole second (H.264 and AAC in MP4), its sound turned on by the "
               "person's click.")
    out.append("")
    out.append("**sound − picture**: for each second of the clip, the time its beep was heard on the "
               "null output's monitor less the time its flash was drawn on the screen (xprobe "
               "flashes), in ms: positive when the sound comes after the picture. The rig's own "
               "constant, measured on a plain GStreamer player (playbin, ximagesink and pulsesink: "
               "sound and picture in step), is taken off: "
               + (f"**{rig:+.1f} ms** (median of {len(calibration)} seconds, "
                  f"{percentile(calibration, 0.1):+.1f} to {percentile(calibration, 0.9):+.1f} ms "
                  f"from the 10th to the 90th percentile; per run "
                  + ", ".join(f"{m:+.1f}" for m in run_medians("GStreamer", "calibration:sync_ms"))
                  + ")." if calibration else "not measured (0 taken off)."))
    out.append("Median over all paired seconds of all runs; **10–90 %**: the 10th and 90th "
               "percentiles of those seconds; **runs**: each run's median; **pairs**: seconds paired "
               "(a flash the screen never showed is left out), and flashes seen a run. Goal: sound at "
               f"most {-SYNC_AHEAD_GOAL} ms ahead of the picture and at most {SYNC_BEHIND_GOAL} ms "
               "behind it. **tavik-search, sound not held**: the program with GStreamer's tracers "
               "set empty by the person, so that the engine's players play the sound at its time, "
               "as the engine does by itself.")
    out.append("")
    out.append("| mode | program | sound − picture (ms) | 10–90 % | runs | pairs (flashes a run) | goal met |")
    out.append("| --- | --- | --- | --- | --- | --- | --- |")
    for case, title in SYNC_CASES:
        for program in ["tavik-search", "tavik-search, sound not held"] + PEERS:
            fails = len(values(program, f"{case}:failed"))
            found = [v - rig for v in values(program, f"{case}:sync_ms")]
            if not found and not fails:
                continue
            note = f" ({fails} failed)" if fails else ""
            if not found:
                out.append(f"| {title} | {program}{note} | – | – | – | – | **no** |")
                continue
            middle = statistics.median(found)
            runs_text = ", ".join(f"{m - rig:+.0f}" for m in run_medians(program, f"{case}:sync_ms"))
            flashes = median(program, f"{case}:flashes")
            met = SYNC_AHEAD_GOAL <= middle <= SYNC_BEHIND_GOAL
            out.append(f"| {title} | {program}{note} | {middle:+.1f} | "
                       f"{percentile(found, 0.1):+.0f} to {percentile(found, 0.9):+.0f} | {runs_text} | "
                       f"{len(found)} ({flashes:.0f}) | {'yes' if met else '**no**'} |")
    out.append("")
    out.append("The engine's player hands each frame to the page at its time and plays each sample at "
               "its time, but the frame reaches the screen only once the web process has painted the "
               "page and the window has drawn it: in the window the plain way, on the whole screen "
               "composited, in software on this machine. Without help the sound comes that much ahead "
               "of the picture (the \"sound not held\" rows). The program holds the engine's sound "
               "back 120 ms (a GStreamer tracer of its own that the web processes load, which sets "
               "each player's audio-video offset: runtime/web/engine/media/sound_wait_plugin.cpp). "
               "A frame the composited whole screen never showed has no flash; with a one-frame flash "
               "that leaves fewer pairs there, not later ones.")
    return out


def now():
    return datetime.datetime.now().astimezone().strftime('%Y-%m-%d %H:%M %Z')


def earlier_section(heading):
    """The section under heading in the earlier results, without the heading."""
    if not earlier_path or not os.path.exists(earlier_path):
        return []
    lines = open(earlier_path, encoding="utf-8").read().split("\n")
    if heading not in lines:
        return []
    start = lines.index(heading)
    end = next((i for i in range(start + 1, len(lines)) if lines[i].startswith("## ")), len(lines))
    return lines[start:end]


page = ["# Benchmark results", ""]
for name, heading, make in [("startup", STARTUP_HEADING, startup_section),
                            ("playback", PLAYBACK_HEADING, playback_section),
                            ("soak", SOAK_HEADING, soak_section),
                            ("sync", SYNC_HEADING, sync_section)]:
    section = make() if name in sections else earlier_section(heading)
    if section:
        page += section
        if page[-1] != "":
            page.append("")
print("\n".join(page).rstrip("\n"))
