// sound-worklet.js - the page's sound output on the browser's audio thread: plays the mix the
// program posts ahead of time (a ring of chunks) and tells the program what it played when.
// A chunk may come in place of frames posted before: {replace: F, chunk} (the program mixed
// them again after a change), played from ring frame F on; what of it is past already is
// left out and counted (lateFrames).
//
// The program (sound/output_worklet.cpp) mixes on the page's main thread and posts
// {chunk: Float32Array of interleaved stereo frames}; this processor plays them in order, one
// render quantum at a time, so that a slow frame on the main thread no longer starves the
// sound as long as the ring holds more than the frame takes. When the ring runs dry it plays
// silence and counts a dropout. Every few quanta, and at once after a dropout, it posts
// {played, frame, stalled, dropouts, droppedFrames, queued}: the ring frame `played` is the
// first one of the context's sample frame `frame` (currentFrame); `stalled` says the ring ran
// dry there, so that frame holds silence and the ring's next frame is not yet playing.
'use strict';

class VelkRingProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.chunks = [];      // the ring: chunks posted and not yet played through
    this.offset = 0;       // frames of chunks[0] already played
    this.queued = 0;       // frames in the ring
    this.played = 0;       // ring frames played since the start
    this.started = false;  // a first chunk came: from then on a dry ring is a dropout
    this.ended = false;    // the program closed its output: silence, and no more reports
    this.dry = false;      // the last quantum ran dry
    this.held = false;     // the last quantum played no ring frame it was given (dry, or none yet)
    this.dropouts = 0;     // times the ring ran dry while playing
    this.droppedFrames = 0;
    this.quanta = 0;
    this.lateFrames = 0;   // frames of replacements that came after their time
    this.port.onmessage = (event) => {
      const data = event.data;
      if (data.replace !== undefined) {
        this.replace(data.replace, data.chunk);
      } else if (data.chunk) {
        this.chunks.push(data.chunk);
        this.queued += data.chunk.length / 2;
        this.started = true;
      } else if (data.end) {
        this.ended = true;
        this.chunks = [];
        this.queued = 0;
      }
    };
  }

  // Keeps the ring's frames before ring frame `from`, then the new chunk.
  replace(from, chunk) {
    let keep = from - this.played;
    if (keep < 0) {
      this.lateFrames += Math.min(-keep, chunk.length / 2);
      chunk = chunk.subarray(Math.min(-keep, chunk.length / 2) * 2);
      keep = 0;
    }
    const kept = [];
    let left = keep;
    for (let i = 0; i < this.chunks.length && left > 0; ++i) {
      const c = this.chunks[i];
      const skip = i === 0 ? this.offset : 0;
      const frames = c.length / 2 - skip;
      if (frames <= left) {
        kept.push(c);
        left -= frames;
      } else {
        kept.push(c.subarray(0, (skip + left) * 2));
        left = 0;
      }
    }
    if (kept.length === 0) this.offset = 0;
    this.chunks = kept;
    if (chunk.length > 0) this.chunks.push(chunk);
    this.queued = keep - left + chunk.length / 2;
  }

  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0];
    const right = out.length > 1 ? out[1] : null;
    const frames = left.length;
    let done = 0;
    while (done < frames && this.chunks.length > 0) {
      const chunk = this.chunks[0];
      const take = Math.min(chunk.length / 2 - this.offset, frames - done);
      for (let i = 0; i < take; ++i) {
        const at = (this.offset + i) * 2;
        left[done + i] = chunk[at];
        if (right) right[done + i] = chunk[at + 1];
      }
      done += take;
      this.offset += take;
      if (this.offset * 2 >= chunk.length) {
        this.chunks.shift();
        this.offset = 0;
      }
    }
    for (let i = done; i < frames; ++i) {
      left[i] = 0;
      if (right) right[i] = 0;
    }
    const first = this.played;
    this.played += done;
    this.queued -= done;
    const dry = done < frames && this.started && !this.ended;
    if (dry) {
      if (!this.dry) ++this.dropouts;
      this.droppedFrames += frames - done;
    }
    // The pairing of a ring frame with a context frame: the quantum's first ring frame when
    // it played from its start, else (dry, or no chunk yet: a context already running when
    // the output opened) the ring's next frame, which has not played yet.
    const held = dry || !this.started;
    if (!this.ended && (++this.quanta % 4 === 0 || held !== this.held || this.quanta === 1)) {
      this.port.postMessage({
        played: held ? this.played : first,
        frame: held ? currentFrame + frames : currentFrame,
        stalled: held,
        dropouts: this.dropouts,
        droppedFrames: this.droppedFrames,
        queued: this.queued,
        lateFrames: this.lateFrames,
      });
    }
    this.dry = dry;
    this.held = held;
    // An ended output plays no more: the node may go once the program has let it go.
    return !this.ended;
  }
}

registerProcessor('velk-ring', VelkRingProcessor);
