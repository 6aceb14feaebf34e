// tarnsched: the records its stages share.
//
// The program reads JRISC assembly text line by line (sched_parse.cpp),
// collects straight-line instructions into a window, works out which of them
// may be written next (sched_deps.cpp), ranks them by the longest chain of
// processor ticks that hangs on each (sched_priority.cpp), list-schedules the
// window (sched_window.cpp) and is driven by the command line
// (sched_driver.cpp).
#pragma once

#include <array>
#include <bitset>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

constexpr int MAX_INS = 128;  // instructions per window

// Resources: r0..r63 by number, then the flag and memory resources.
constexpr int RES_CC = 64;     // condition codes; read by addc and subc
constexpr int RES_FLAGS = 65;  // flags clobbered by two-register ALU instructions
constexpr int MEM = 66;        // all of memory, as one resource
constexpr int NUM_RES = 67;
constexpr int NUM_REGS = 64;
using ResSet = std::bitset<NUM_RES>;

// SchedInsn::flags
constexpr unsigned SI_LABEL = 1;     // an "l<number>:" label line
constexpr unsigned SI_JUMP = 2;      // a jump or branch: the next instruction is its delay slot
constexpr unsigned SI_NO_CODE = 4;   // label, comment, directive or blank line: no instruction
constexpr unsigned SI_BARRIER = 8;   // any other line that nothing may cross
constexpr unsigned SI_DONE = 0x10;   // written by schedule_window
constexpr unsigned SI_READY = 0x20;  // found ready by schedule_window

constexpr unsigned DEFAULT_LATENCY = 3;  // of the readiness counters, in scheduler cycles
constexpr int PIECE_CHARS = 1022;  // characters read from the input at a time

// DEBUG_* are the bits of the "-debug=" mask.
constexpr unsigned DEBUG_BARRIERS = 1;  // barriers, window limit, exit
constexpr unsigned DEBUG_SINFO = 2;     // print_sinfo of every window
constexpr unsigned DEBUG_CYCLES = 4;    // every scheduling cycle

// What the processor does with a movable instruction, as far as its timing
// goes.
enum class InsnKind { other, alu, move, movei, load, load_indexed, store, store_indexed, div };

struct SchedInsn {
  std::string text;  // the input line, with its newline when it had one
  unsigned flags = 0;
  unsigned label = 0;    // number of a label line
  unsigned latency = 0;  // cycles until a value it writes can be used
  unsigned pipelines = 0;  // bit set of the pipelines that may issue it
  ResSet uses, modifies;

  InsnKind kind = InsnKind::other;
  ResSet overwrites;  // registers it writes without reading them first
  // From its issue until an instruction may read what it wrote: in
  // processor ticks, and in instructions issued meanwhile (sched_priority.cpp).
  unsigned result_ticks = 1, wait_cycles = 1;
  unsigned priority = 0;  // longest chain of ticks from it to the window's end
  // Window positions of the later instructions that must stay after it
  // although they share no resource with it (sched_deps.cpp).
  std::bitset<MAX_INS> followers;
  // It overwrites a register that a load or div before the window may still
  // be writing: it stays behind every earlier instruction of its window.
  bool stays_behind = false;

  bool is_barrier() const { return flags & (SI_LABEL | SI_BARRIER); }
};

// One run of the scheduler over one input.
struct SchedRun {
  unsigned debug = 0;  // the "-debug=" mask
  int setcc = 0;       // set by "# setcc <n>": every ALU instruction writes RES_CC
  bool delay_slot_due = false;  // a jump was read and its delay slot has not come yet
  bool local_code = false;      // the current section lies in a core's local RAM
  // Registers a load or div wrote with nothing reading or writing them since,
  // in input order: over every line so far, and as the current window began.
  ResSet late_pending, late_before_window;
  std::FILE *trace = stdout;    // where debug traces go
  std::vector<SchedInsn> window;  // at most MAX_INS movable instructions, in input order
};

// sched_parse.cpp
// Reads one line of any length, in pieces; false at the end of the input or
// on a read error (check std::ferror).
bool read_line(std::FILE *in, std::string &line);
void parse_insn(SchedRun &run, SchedInsn &slot);
// parse_insn plus the rules that depend on the lines before: the delay slot
// of a jump stays where it is.
void classify_line(SchedRun &run, SchedInsn &slot);

// sched_deps.cpp
// True when `later` must stay after `earlier` (a shared resource that one of
// them modifies).
bool depends_on(const SchedInsn &later, const SchedInsn &earlier);
// Keeps the distance between a load or div and a later write of its register
// that nothing reads in between: the processor does not hold that write back.
void order_late_writes(std::vector<SchedInsn> &window);
// Follows the registers of loads and divs across the lines of the input and
// marks the instructions that must not rise (stays_behind). Called for every
// line in input order: for a barrier, after the window before it was
// scheduled.
void track_late_writes(SchedRun &run, SchedInsn &line);
// The register a load or div writes late, or -1.
int late_register(const SchedInsn &insn);
using LatencyCounters = std::array<unsigned, NUM_RES>;
// Marks SI_READY on every unwritten instruction that may be written now.
void mark_ready(std::vector<SchedInsn> &window, const LatencyCounters &latency);

// sched_priority.cpp
// Sets the processor ticks of a classified line, for code in local RAM or in
// main memory.
void set_timing(SchedInsn &insn, bool local_code);
// Sets every instruction's priority from the dependences of its window.
void compute_priorities(std::vector<SchedInsn> &window);

// sched_window.cpp
// Writes the window in scheduled order to `out` and empties it; false when
// writing failed.
bool schedule_window(SchedRun &run, std::FILE *out);
void print_sinfo(const SchedRun &run);

// sched_driver.cpp
// Schedules the whole of `in` into `out`; false on a read or write error.
bool schedule_file(SchedRun &run, std::FILE *in, std::FILE *out);
// The whole program: command line, files, exit status.
int tarnsched_main(int argc, char **argv);
