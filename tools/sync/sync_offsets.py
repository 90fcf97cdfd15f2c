#!/usr/bin/python3
"""Reads a recording of the screen and the sound (scripts/measure-sync.sh) against the headless
runner's film of the same run and prints how far the pictures are ahead of the music as heard.

    sync_offsets.py --ref DIR --rec REC.mkv --meta META [--step S] [--check] [--log FILE]

DIR holds the film decoded for matching: ref.gray (80 x 60 grey frames, frame k at k / 60 s)
and ref.s16 (8 kHz mono, signed 16 bits). META is the measurement's own record, one
"name value" a line, times in seconds since 1970 (the recording's timestamps are on the same
clock): calibrated (the flashes are over), start (the program started or Play clicked), end
(the run ended), and for a stall stop and cont.

The recording calibrates itself first: three white flashes, each with a tone started at the
same moment; the median of tone minus flash is the recording's bias between its two inputs.
For each checkpoint, the picture position is the median over about 27 recorded frames (the
screen is grabbed 55 times a second, so at every phase of the program's 60) of the middle of
each frame's best match in the film, shifted back to the checkpoint; the music position is where 2 s
of recorded sound correlate best with the film's sound near the picture's position. Offset =
picture - music - bias: positive when the pictures are ahead of the music.
"""
import argparse
import json
import subprocess
import sys

import numpy as np

FPS = 60.0
RATE = 8000
W, H = 80, 60
FRAME = W * H

# The bounds --check holds the run to.
MEDIAN_BOUND_MS = 20.0
CHECKPOINT_BOUND_MS = 35.0
DRIFT_BOUND_MS_PER_MIN = 5.0
DRIFT_SPAN = 75.0       # s of checkpoints a run needs for its drift to be held
RECOVERY_BOUND_S = 1.0

PICTURE_SPAN = 0.5      # s of recorded frames per checkpoint (30 at 60 fps)
PICTURE_AGREE = 0.050   # s: the frames' matches must agree this well (p10 to p90)
SOUND_SPAN = 2.0        # s of recorded sound per checkpoint
SOUND_SEARCH = 4.5      # s either side of the picture's position where the music is looked for
STAMPS_SETTLE = 2.0     # s: the sound input's stamps are left out before this


def run(args):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE).stdout


def sound_clock(rec):
    """The recording time of the sound's samples: (first sample of each block, the time of its
    sample 0 less its count / rate, the rate). The pulse input stamps each block with the wall
    clock less its latency estimate, through a filter that takes its first second or two to
    settle, so the samples are counted: between two jumps of the stamps (samples lost), the
    time of a sample is its count at the rate the stamps show over that stretch, a straight
    line through the medians of its settled stamps over 5 s pieces. The measurement's null
    sink runs at 50 kHz, where each frame is a whole 20 us and its timer keeps the host's
    clock; at 48 kHz it rounds each block's length down to whole microseconds and plays some
    150 ppm fast, which the fitted rate shows, and the offsets would not."""
    out = run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
               "frame=pts_time,nb_samples", "-of", "csv=p=0", rec])
    rows = [r.split(",") for r in out.decode().split() if r.count(",") == 1]
    pts = np.array([float(r[0]) for r in rows])
    rate = float(run(["ffprobe", "-v", "error", "-select_streams", "a:0", "-show_entries",
                      "stream=sample_rate", "-of", "csv=p=0", rec]).split()[0])
    count = np.array([float(r[1]) for r in rows])
    first = np.concatenate([[0.0], np.cumsum(count)[:-1]])
    at = first / rate
    dev = pts - at
    settled = at >= STAMPS_SETTLE
    # Jumps: the running median over about a second of blocks moves by more than 4 ms.
    half = 50
    padded = np.concatenate([np.full(half, dev[0]), dev, np.full(half, dev[-1])])
    smooth = np.median(np.lib.stride_tricks.sliding_window_view(padded, 2 * half + 1), axis=1)
    step = np.abs(smooth[2 * half:] - smooth[:-2 * half])
    cuts = [0]
    for i in np.flatnonzero((step > 0.004) & settled[half:len(dev) - half]):
        if i > cuts[-1] + 2 * half:
            cuts.append(int(i) + half)
    cuts.append(len(dev))
    level = np.empty_like(dev)
    for lo, hi in zip(cuts[:-1], cuts[1:]):
        use = np.arange(lo, hi)[settled[lo:hi]]
        if len(use) == 0:
            use = np.arange(lo, hi)
        pieces = [p for p in np.array_split(use, max(1, int((at[use[-1]] - at[use[0]]) // 5.0)))
                  if len(p)]
        if len(pieces) >= 3:
            slope, offset = np.polyfit([np.median(at[p]) for p in pieces],
                                       [np.median(dev[p]) for p in pieces], 1)
            level[lo:hi] = offset + slope * at[lo:hi]
        else:
            level[lo:hi] = np.median(dev[use])
    return first, level, rate


def decode_recording(rec):
    """The recording's frames (grey 80 x 60) with their times, and its sound at 8 kHz with the
    time of each sample."""
    pts = run(["ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
               "packet=pts_time", "-of", "csv=p=0", rec])
    times = np.sort(np.array([float(t) for t in pts.split() if t.strip() not in ("", "N/A")]))
    raw = run(["ffmpeg", "-v", "error", "-nostdin", "-threads", "4", "-copyts", "-i", rec,
               "-map", "0:v:0", "-vf", "scale=%d:%d:flags=area,format=gray" % (W, H),
               "-fps_mode", "passthrough", "-f", "rawvideo", "-"])
    frames = np.frombuffer(raw, np.uint8).reshape(-1, FRAME)
    n = min(len(frames), len(times))
    sound = run(["ffmpeg", "-v", "error", "-nostdin", "-i", rec, "-map", "0:a:0",
                 "-ac", "1", "-ar", str(RATE), "-f", "s16le", "-"])
    sound = np.frombuffer(sound, "<i2").astype(np.float32)
    first, dev, rate = sound_clock(rec)
    at = np.arange(len(sound)) * (rate / RATE)
    block = np.clip(np.searchsorted(first, at, side="right") - 1, 0, len(first) - 1)
    clock = at / rate + dev[block]
    return frames[:n], times[:n], sound, clock


def calibrate(frames, times, sound, clock, flashed, before):
    """The recording's bias (tone minus flash, s) from the flashes before FLASHED and the tones
    before BEFORE, and the pairs (each flash at the middle of the grabs around its start)."""
    mask = times < flashed
    level = frames[mask].mean(axis=1)
    t = times[mask]
    white = level > 128
    # A flash began after the last dark grab and by the first white one.
    began = [(t[i - 1], t[i]) for i in range(1, len(t)) if white[i] and not white[i - 1]]
    flashes = [(a + b) / 2 for a, b in began]
    n = int(np.searchsorted(clock, before))
    part = np.abs(sound[:n])
    tones = []
    if len(part):
        loud = part > 0.1 * part.max() if part.max() > 1000 else np.zeros(len(part), bool)
        idx = np.flatnonzero(loud)
        last = -RATE
        for i in idx:
            if i - last > 0.1 * RATE:
                tones.append(float(clock[i]))
            last = i
    # The bias may be far more than the flashes' spacing: the flashes and the tones are paired
    # in order, at the shift whose differences agree best (the spacings differ, so one does).
    # A pair far from the others' difference (a tone or a flash missed, or stamped while the
    # recording was still settling) is left out.
    best = None
    for shift in range(-(len(tones) - 1), len(flashes)):
        pairs = [(flashes[i], tones[i - shift]) for i in range(len(flashes)) if 0 <= i - shift < len(tones)]
        if len(pairs) < 2:
            continue
        middle = np.median([b - a for a, b in pairs])
        pairs = [(a, b) for a, b in pairs if abs(b - a - middle) < 0.03]
        if len(pairs) < 2:
            continue
        diffs = [b - a for a, b in pairs]
        spread = max(diffs) - min(diffs)
        if best is None or len(pairs) > len(best[1]) or (len(pairs) == len(best[1]) and spread < best[0]):
            best = (spread, pairs)
    if best is None:
        sys.exit("sync_offsets: calibration failed: %d flashes, %d tones, none pair up"
                 % (len(flashes), len(tones)))
    pairs = best[1]
    # Each pair says the bias lies within the span its flash's two grabs leave; the flashes
    # fall at every phase of the grabs, so the spans overlap around the bias: the middle of
    # the stretch most of them share.
    span = {(a + b) / 2: (a, b) for a, b in began}
    lo = np.array([tone - span[flash][1] for flash, tone in pairs])
    hi = np.array([tone - span[flash][0] for flash, tone in pairs])
    return most_shared(lo, hi)[0], pairs


def most_shared(lo, hi):
    """The middle of the stretch that most of the spans [LO, HI) cover, and their share."""
    edges = np.concatenate([lo, hi])
    steps = np.concatenate([np.ones(len(lo)), -np.ones(len(hi))])
    order = np.lexsort((steps, edges))   # at the same point an end comes before a start
    edges, depth = edges[order], np.cumsum(steps[order])
    top = int(np.argmax(depth))
    # The stretch at that depth runs from that start to the next edge, an end.
    return float((edges[top] + edges[top + 1]) / 2), float(depth[top] / len(lo))


def normalise(block):
    block = block.astype(np.float32)
    block -= block.mean(axis=1, keepdims=True)
    norm = np.linalg.norm(block, axis=1, keepdims=True)
    return block / np.maximum(norm, 1e-6), norm[:, 0]


def held_runs(ref):
    """For each film frame, the first and the last frame of the run of frames that show the
    same picture (a scene that sleeps, or holds its picture, repeats it)."""
    same = np.abs(np.diff(ref.astype(np.int16), axis=0)).mean(axis=1) < 0.03
    first = np.arange(len(ref))
    for k in range(1, len(ref)):
        if same[k - 1]:
            first[k] = first[k - 1]
    last = np.arange(len(ref))
    for k in range(len(ref) - 2, -1, -1):
        if same[k]:
            last[k] = last[k + 1]
    return first, last


def picture_position(ref, runs, frames, times, at, expect, window):
    """The film position shown at time AT, or (None, reason)."""
    pick = np.flatnonzero((times >= at) & (times < at + PICTURE_SPAN))
    if len(pick) < 0.6 * PICTURE_SPAN * FPS:
        return None, "few frames"
    rec = frames[pick]
    if rec.mean() < 8 or rec.astype(np.float32).std(axis=1).mean() < 2:
        return None, "black"
    if np.abs(rec.astype(np.int16) - rec[0]).mean(axis=1).max() < 0.3:
        return None, "still"
    lo = max(0, int((expect - window[0]) * FPS))
    hi = min(len(ref), int((expect + window[1]) * FPS) + 1)
    if hi - lo < 10:
        return None, "outside the film"
    q, _ = normalise(rec)
    r, rnorm = normalise(ref[lo:hi])
    score = q @ r.T
    score[:, rnorm < 1e-3] = -2
    best = lo + np.argmax(score, axis=1)
    # A grab at time T that shows film frame K says the film's position at T lay within frame
    # K's 1/60 s (or the run of frames showing its picture), so at AT within [K / 60,
    # (K + 1) / 60) + AT - T. The screen is grabbed at a
    # rate other than 60 a second, so the grabs fall at every phase of the program's frames and
    # the middles of those spans lie evenly around the position: their median. (A browser's
    # compositor shows a frame on its own beat, a little later some times than others; the
    # median is then where the pictures are most of the time.)
    middle = (runs[0][best] + runs[1][best] + 1) / 2 / FPS - (times[pick] - at)
    p10, p90 = np.percentile(middle, [10, 90])
    if p90 - p10 > PICTURE_AGREE:
        return None, "matches disagree (%.0f ms)" % ((p90 - p10) * 1000)
    return float(np.median(middle)), None


def music_position(ref_sound, sound, clock, at, near):
    """Where in the film's sound the listener is at time AT, looked for near NEAR, or (None, why)."""
    i0 = int(np.searchsorted(clock, at))
    n = int(SOUND_SPAN * RATE)
    if i0 <= 0 or i0 + n > len(sound):
        return None, "outside the recording"
    x = sound[i0:i0 + n].astype(np.float64)
    x -= x.mean()
    xn = np.linalg.norm(x)
    if xn < 30 * np.sqrt(n):
        return None, "silent"
    lo = max(0, int((near - SOUND_SEARCH) * RATE))
    hi = min(len(ref_sound), int((near + SOUND_SEARCH) * RATE) + n)
    if hi - lo < n + 10:
        return None, "outside the film"
    y = ref_sound[lo:hi].astype(np.float64)
    size = 1 << int(np.ceil(np.log2(len(y) + n)))
    corr = np.fft.irfft(np.fft.rfft(y, size) * np.conj(np.fft.rfft(x, size)), size)[:len(y) - n + 1]
    c = np.concatenate([[0.0], np.cumsum(y)])
    c2 = np.concatenate([[0.0], np.cumsum(y * y)])
    s1 = c[n:] - c[:-n]
    energy = np.maximum((c2[n:] - c2[:-n]) - s1 * s1 / n, 1e-9)
    ncc = corr / (xn * np.sqrt(energy))
    k = int(np.argmax(ncc))
    peak = float(ncc[k])
    if peak < 0.85:
        return None, "no match (%.2f)" % peak
    frac = 0.0
    if 0 < k < len(ncc) - 1:
        a, b, d = ncc[k - 1], ncc[k], ncc[k + 1]
        den = a - 2 * b + d
        if den < 0:
            frac = 0.5 * (a - d) / den
    # Back from the window's first sample to AT itself.
    return (lo + k + frac) / RATE - (clock[i0] - at), peak


def fit_drift(ts, offs, segments):
    """Least-squares slope (ms per minute) shared by the segments, each with its own level, and
    its standard error (None, None with too few checkpoints)."""
    cols = [ts / 60.0]
    for s in sorted(set(segments)):
        cols.append((segments == s).astype(float))
    a = np.stack(cols, axis=1)
    if len(ts) < len(cols) + 1:
        return None, None
    sol, *_ = np.linalg.lstsq(a, offs, rcond=None)
    resid = offs - a @ sol
    dof = len(ts) - len(cols)
    cov = np.linalg.pinv(a.T @ a) * (resid @ resid) / max(dof, 1)
    return float(sol[0]), float(np.sqrt(max(cov[0, 0], 0.0)))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--ref", required=True)
    ap.add_argument("--rec", required=True)
    ap.add_argument("--meta", required=True)
    ap.add_argument("--step", type=float, default=2.0, help="s between checkpoints")
    ap.add_argument("--check", action="store_true", help="exit 1 when a bound is broken")
    ap.add_argument("--label", default="")
    ap.add_argument("--log", help="writes every checkpoint as JSON lines")
    opt = ap.parse_args()

    meta = {}
    with open(opt.meta) as f:
        for line in f:
            if line.strip():
                name, value = line.split(None, 1)
                meta[name] = float(value)
    start, end = meta["start"], meta["end"]
    moment = meta.get("at", 0.0)  # the run started there (velkaroshin --at)
    stop, cont = meta.get("stop"), meta.get("cont")

    ref = np.fromfile(opt.ref + "/ref.gray", np.uint8).reshape(-1, FRAME)
    ref_sound = np.fromfile(opt.ref + "/ref.s16", "<i2").astype(np.float32)
    runs = held_runs(ref)
    frames, times, sound, clock = decode_recording(opt.rec)
    bias, pairs = calibrate(frames, times, sound, clock, meta["calibrated"], start)
    print("calibration: %s; bias %+.1f ms" % (
        ", ".join("%+.1f" % ((b - a) * 1000) for a, b in pairs), bias * 1000))

    # Checkpoints: every STEP s of the run, and closely after a stall, where the return is.
    first, last = start + 2.0, min(end, times[-1]) - SOUND_SPAN - 0.2
    points = list(np.arange(first, last, opt.step))
    if stop is not None:
        points = [p for p in points if p + SOUND_SPAN <= stop or p >= cont]
        points += [cont + d for d in (0.1, 0.25, 0.5, 0.75, 1.0, 1.5, 2.0, 3.0) if cont + d < last]
        points = sorted(set(round(p, 3) for p in points))

    rows = []
    skipped = 0
    log = open(opt.log, "w") if opt.log else None
    # The picture position is looked for behind the run's own clock (a run cannot show a
    # frame before its time since the start), and a little ahead of it.
    for at in points:
        since = at - start
        picture, why = picture_position(ref, runs, frames, times, at, since + moment, (40.0, 3.0))
        music = peak = None
        if picture is not None:
            music, peak = music_position(ref_sound, sound, clock, at, picture)
            if music is None:
                why = peak
        row = {"t": round(since, 3), "picture": picture, "music": music}
        if picture is None or music is None:
            skipped += 1
            print("  %7.2f s  skipped: %s" % (since, why))
            row["skipped"] = why
        else:
            off = (picture - music - bias) * 1000
            row.update(offset_ms=round(off, 2), ncc=round(peak, 3))
            if "origin" in meta:
                # Against the run's own timeline: how late each is shown and heard.
                row["picture_late_ms"] = round((at - meta["origin"] - picture) * 1000, 1)
                row["music_late_ms"] = round((at - meta["origin"] - music - bias) * 1000, 1)
            rows.append(row)
            print("  %7.2f s  picture %8.3f s  music %8.3f s  offset %+8.1f ms  (sound match %.2f)"
                  % (since, picture, music, off, peak))
        if log:
            log.write(json.dumps(row) + "\n")
    if log:
        log.close()

    label = (opt.label + " ") if opt.label else ""
    if not rows:
        print("sync: %scheckpoints=0/%d no measurement" % (label, len(points)))
        return 1
    ts = np.array([r["t"] for r in rows])
    offs = np.array([r["offset_ms"] for r in rows])
    segments = np.zeros(len(rows), int)
    steady = np.ones(len(rows), bool)
    if stop is not None:
        segments = (ts >= cont - start).astype(int)
        # The drift leaves out the second allowed for coming back after the stall.
        steady = (ts < stop - start) | (ts > cont - start + RECOVERY_BOUND_S)
    drift, drift_se = fit_drift(ts[steady], offs[steady], segments[steady])
    p5, p95 = np.percentile(offs, [5, 95])

    broken = []
    summary = []
    if stop is not None:
        before = offs[ts < stop - start]
        after_t, after = ts[ts >= cont - start] - (cont - start), offs[ts >= cont - start]
        back = None
        for i in range(len(after)):
            if np.all(np.abs(after[i:]) <= CHECKPOINT_BOUND_MS):
                back = after_t[i]
                break
        late = after[after_t >= 2.0]
        print("stall of %.1f s at %.1f s: before %s ms, after %s ms, back within +-%.0f ms: %s" % (
            cont - stop, stop - start,
            "%+.1f" % np.median(before) if len(before) else "-",
            "%+.1f" % np.median(late) if len(late) else "-", CHECKPOINT_BOUND_MS,
            "%.2f s after" % back if back is not None else "not"))
        summary += ["stall_before=%s" % ("%+.1fms" % np.median(before) if len(before) else "-"),
                    "stall_after=%s" % ("%+.1fms" % np.median(late) if len(late) else "-"),
                    "back_in=%s" % ("%.2fs" % back if back is not None else "never")]
        if back is None or back > RECOVERY_BOUND_S:
            broken.append("not back within +-%.0f ms %.0f s after the stall" % (CHECKPOINT_BOUND_MS, RECOVERY_BOUND_S))
        # The other bounds hold outside the allowance for coming back.
        keep = (ts < stop - start) | (ts > cont - start + RECOVERY_BOUND_S)
        held = offs[keep]
    else:
        held = offs
    median = float(np.median(offs))
    if "origin" in meta:
        print("against the run's timeline: pictures shown %+.1f ms after their slots, music heard "
              "%+.1f ms after (medians; the recording's frame times taken as the wall clock)" % (
                  np.median([r["picture_late_ms"] for r in rows]), np.median([r["music_late_ms"] for r in rows])))
    print("offsets over %d checkpoints (%d skipped): median %+.1f ms, min %+.1f, max %+.1f, "
          "p5 %+.1f, p95 %+.1f, drift %s ms/min" % (
              len(rows), skipped, median, offs.min(), offs.max(), p5, p95,
              "%+.2f +-%.2f" % (drift, drift_se) if drift is not None else "-"))
    if len(held):
        if abs(np.median(held)) > MEDIAN_BOUND_MS:
            broken.append("median %+.1f ms beyond +-%.0f ms" % (np.median(held), MEDIAN_BOUND_MS))
        out = np.count_nonzero(np.abs(held) > CHECKPOINT_BOUND_MS)
        if out:
            broken.append("%d checkpoints beyond +-%.0f ms" % (out, CHECKPOINT_BOUND_MS))
    # Within a run the pictures wander against the music by a few milliseconds over tens of
    # seconds (the sound device's callbacks come a little earlier or later for a while), so a
    # run shorter than DRIFT_SPAN cannot tell a drift of 5 ms a minute from that: its drift
    # is printed, and held only in a longer run, and there when it is beyond the bound by
    # more than twice its standard error.
    span = float(ts[steady].max() - ts[steady].min()) if np.any(steady) else 0.0
    if drift is not None and span < DRIFT_SPAN:
        print("drift not held: checkpoints over %.0f s, %.0f s needed" % (span, DRIFT_SPAN))
    elif drift is not None and abs(drift) - 2 * drift_se >= DRIFT_BOUND_MS_PER_MIN:
        broken.append("drift %+.2f +-%.2f ms/min, %.0f allowed" % (drift, drift_se, DRIFT_BOUND_MS_PER_MIN))
    elif drift is not None and 2 * drift_se >= DRIFT_BOUND_MS_PER_MIN:
        print("drift known only to +-%.1f ms/min (twice its standard error): too few checkpoints "
              "to hold it to %.0f ms/min" % (2 * drift_se, DRIFT_BOUND_MS_PER_MIN))
    # Stills, black and fades give no checkpoint; a run with fewer than three is no measurement.
    if len(rows) < 3:
        broken.append("only %d of %d checkpoints measured" % (len(rows), len(points)))
    print("sync: %smedian=%+.1fms min=%+.1fms max=%+.1fms p5=%+.1fms p95=%+.1fms drift=%sms/min "
          "drift_se=%sms/min checkpoints=%d/%d bias=%+.1fms%s" % (
              label, median, offs.min(), offs.max(), p5, p95,
              "%+.2f" % drift if drift is not None else "-",
              "%.2f" % drift_se if drift is not None else "-", len(rows), len(points), bias * 1000,
              "".join(" " + s for s in summary)))
    if broken:
        print("sync: %sout of bounds: %s" % (label, "; ".join(broken)))
    return 1 if broken and opt.check else 0


if __name__ == "__main__":
    sys.exit(main())
