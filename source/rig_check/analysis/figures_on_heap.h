// analyse for programs with a C++ runtime (hostrun, the tests, the fuzz
// targets): the working tables on the heap for the one call. A plug-in
// includes figures.h and passes tables from the host's allocator.
#ifndef RIG_TOOLS_ANALYSIS_FIGURES_ON_HEAP_H
#define RIG_TOOLS_ANALYSIS_FIGURES_ON_HEAP_H

#include <memory>

#include "figures.h"

namespace matrices_analysis {

inline void analyse(const regions_view &view, report_figures &figures) {
    const std::unique_ptr<figure_workspace> work(new figure_workspace);
    analyse(view, figures, work.get());
}

} // namespace matrices_analysis

#endif
