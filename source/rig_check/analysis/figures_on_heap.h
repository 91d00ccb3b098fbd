// analyse for programs with a C++ runtime (hostrun, the tests, the fuzz
// targets): the working tables on the heap for the one call. A plug-in
// includes figures.h and passes tables from the host's allocator.
#ifndef RIG_TOOLS_ANALYSIS_FIGURES_ON_HEAP_H
#define RIG_TOOLS_ANALYSIS_FIGURES_ON_HEAP_H

#include <memory>

#include "figures.h"

namespace matrices_analysis {

inline void analyse(const View &view, Figures &figures) {
    const std::unique_ptr<Workspace> work(new Workspace);
    analyse(view, figures, work.get());
}

} // namespace matrices_analysis

#endif
