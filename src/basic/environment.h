#pragma once
// ENVIRON and ENVIRON$: the environment table of a run, a copy of the process's own environment
// taken when it is first used. ENVIRON changes the copy alone, so a change lasts for the run (in
// the direct mode, for the session) and reaches no other program.
#include "runtime/ansi.h"

#include <utility>
#include <vector>

namespace zov::basic {

class environmenttable {
  public:
    // The process's environment, names and values in Windows-1250.
    environmenttable();

    // ENVIRON$("name"): the value, "" when the table has no such name. Names are ASCII and
    // compared in capitals, as GW-BASIC keeps them. Raises gwerror 5 for an empty name or one
    // that is not ASCII.
    ansistring value(const ansistring& name) const;
    // ENVIRON$(n): the n-th entry, "NAME=value", "" past the last. 5 for n outside 1 to 255.
    ansistring entry(long index) const;
    // ENVIRON "NAME=value": the name in capitals takes the value, in its place when the table
    // has it, as a new last entry otherwise. 5 when there is no "=" or nothing before it.
    void set(const ansistring& assignment);

  private:
    std::vector<std::pair<ansistring, ansistring>> entries_;
};

} // namespace zov::basic
