// The cycle model: a deterministic tick count for executed instructions
// (issue one per tick, scoreboard waits on results not yet written, load,
// store and divide latencies, taken-branch refills, and the extra cost of
// code and data in main memory), with optional per-function totals.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "machine.h"

namespace tarnsim {

struct CycleParams {
    int external_load = 9;     // ticks from issue until an external load's data is usable
    int external_fetch = 6;    // ticks per long word of code fetched from main memory
    bool writeback_conflicts = false; // the register file's write-back port rule
};

class CycleModel : public ExecObserver {
public:
    CycleModel(const CycleParams &params, const Image &image);

    void executed(const ExecEvent &e) override;

    uint64_t ticks() const { return now_; }
    uint64_t instructions() const { return count_; }
    std::string describe() const;
    void print_profile(std::ostream &out) const;

private:
    struct FunctionStats {
        std::string name;
        uint32_t start = 0;
        uint64_t ticks = 0, instructions = 0, calls = 0;
    };

    CycleParams p_;
    uint64_t now_ = 0;            // earliest tick the next instruction may issue
    uint64_t count_ = 0;
    uint64_t ready_[64] = {};     // tick each register's pending value is usable
    uint64_t flags_ready_ = 0;
    uint64_t div_free_ = 0;
    uint64_t gateway_free_ = 0;   // external bus free again after a store
    uint64_t ext_loads_[2] = {};  // completion ticks of outstanding external loads
    uint64_t branch_penalty_ = 0; // charged after the delay slot of a taken jump
    bool last_local_memory_ = false;
    int64_t fetched_long_ = -1;
    uint64_t last_alu_writes_ = 0;  // for the write-back port rule
    uint64_t last_alu_issue_ = 0;
    uint64_t last_move_writes_ = 0;
    uint64_t last_move_issue_ = 0;
    std::vector<FunctionStats> functions_; // sorted by start address
    size_t current_ = SIZE_MAX;

    uint64_t issue_time(const ExecEvent &e);
    void retire(const ExecEvent &e, uint64_t issue);
    size_t function_at(uint32_t pc) const;
    void attribute(const ExecEvent &e, uint64_t before);
};

} // namespace tarnsim
