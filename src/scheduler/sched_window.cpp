// List scheduling of one window.
//
// Contract: schedule_window writes every instruction of the window exactly
// once, one per cycle, each only when mark_ready finds it ready, preferring
// the one with the longest chain of ticks to the window's end and then the
// earliest in the window; it never inserts or drops a line. The window is
// empty afterwards.
//
// The chain decides rather than the instruction's own latency: a long
// latency at the end of a short chain matters less than a chain of short
// ones that everything else waits for. A written instruction holds back the
// readers of what it wrote for as many cycles as the processor needs to
// deliver it, counted in instructions issued meanwhile.
#include "tarnsched.h"

namespace {

void put_text(std::FILE *f, const std::string &text) { std::fwrite(text.data(), 1, text.size(), f); }

void trace_cycle(const SchedRun &run, int cycle, const LatencyCounters &latency) {
  std::fprintf(run.trace, "cycle %d\n", cycle);
  for (int r = 0; r < NUM_RES; ++r)
    if (latency[r] != 0) std::fprintf(run.trace, "latency[%d]=%u\n", r, latency[r]);
}

// The ready instruction of the longest chain, the earliest of equals.
SchedInsn *choose(SchedRun &run) {
  SchedInsn *best = nullptr;
  for (SchedInsn &insn : run.window) {
    if ((insn.flags & (SI_DONE | SI_READY)) != SI_READY || !(insn.pipelines & 1)) continue;
    if (run.debug & DEBUG_CYCLES) {
      std::fputs("inst ready: ", run.trace);
      put_text(run.trace, insn.text);
    }
    if (!best || insn.priority > best->priority) best = &insn;
  }
  return best;
}

void count_down(LatencyCounters &latency) {
  for (unsigned &n : latency)
    if (n != 0) --n;
}

void print_set(const SchedRun &run, const ResSet &set) {
  for (int r = 0; r < NUM_RES; ++r)
    if (set[r]) std::fprintf(run.trace, "%d ", r);
}

}  // namespace

bool schedule_window(SchedRun &run, std::FILE *out) {
  if (run.debug & DEBUG_SINFO) print_sinfo(run);
  order_late_writes(run.window);
  compute_priorities(run.window);
  LatencyCounters latency{};
  size_t written = 0;
  for (int cycle = 1; written < run.window.size(); ++cycle) {
    if (run.debug & DEBUG_CYCLES) trace_cycle(run, cycle, latency);
    mark_ready(run.window, latency);
    SchedInsn *chosen = choose(run);
    if (run.debug & DEBUG_CYCLES) std::fprintf(run.trace, "instructions for cycle %d:\n", cycle);
    if (chosen) {
      if (run.debug & DEBUG_CYCLES) {
        std::fprintf(run.trace, "%3d: ", 0);
        put_text(run.trace, chosen->text);
      }
      put_text(out, chosen->text);
      chosen->flags |= SI_DONE;
      ++written;
      for (int r = 0; r < NUM_RES; ++r)
        if (chosen->modifies[r]) latency[r] = chosen->wait_cycles;
    }
    count_down(latency);
  }
  run.window.clear();
  run.late_before_window = run.late_pending;
  return !std::ferror(out);
}

void print_sinfo(const SchedRun &run) {
  std::fputs("print_sinfo\n", run.trace);
  for (const SchedInsn &insn : run.window) {
    std::fputs("inst: ", run.trace);
    put_text(run.trace, insn.text);
    std::fprintf(run.trace, "flags=%u, label=%u latency=%u\n", insn.flags, insn.label, insn.latency);
    std::fputs("available pipelines: ", run.trace);
    for (int p = 0; p < 32; ++p)
      if (insn.pipelines & (1u << p)) std::fprintf(run.trace, "%d ", p);
    std::fprintf(run.trace, "\nuses registers (%d=mem): ", MEM);
    print_set(run, insn.uses);
    std::fprintf(run.trace, "\nmodifies registers (%d=MEM): ", MEM);
    print_set(run, insn.modifies);
    std::fputs("\n\n", run.trace);
  }
}
