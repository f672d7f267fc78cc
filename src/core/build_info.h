#pragma once
// What built this program: its version and the source commit, so that every file it writes
// can say where it came from. Both are written into a source at build time
// (cmake/build_info.cmake).

#include <string_view>

namespace vantorel {

// The project version of the build ("0.1").
std::string_view program_version();

// `git describe --always --dirty --abbrev=12` of the source tree at build time: the commit's
// 12-digit abbreviation (after the nearest tag, if any), with "-dirty" when the tree had
// uncommitted changes; "unknown" when the tree was not a git checkout or git was missing.
std::string_view build_commit();

}  // namespace vantorel
