# Writes OUT, a C++ source whose functions vantorel::program_version() and
# vantorel::build_commit() return VERSION and `git describe --always --dirty --abbrev=12` of
# SOURCE_DIR ("unknown" when GIT is empty, git fails, or SOURCE_DIR is not the top of a git
# checkout). Run at every build; OUT is rewritten only when its text changes, so an unchanged
# commit recompiles nothing.
set(commit "unknown")
if(GIT)
  execute_process(COMMAND "${GIT}" rev-parse --show-toplevel WORKING_DIRECTORY "${SOURCE_DIR}"
                  OUTPUT_VARIABLE top RESULT_VARIABLE top_status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  # A source tree unpacked inside some other checkout is not that checkout's commit.
  file(REAL_PATH "${SOURCE_DIR}" source_real)
  if(top_status EQUAL 0 AND top)
    file(REAL_PATH "${top}" top_real)
  else()
    set(top_real "")
  endif()
  if(top_real STREQUAL source_real)
    execute_process(COMMAND "${GIT}" describe --always --dirty --abbrev=12 WORKING_DIRECTORY "${SOURCE_DIR}"
                    OUTPUT_VARIABLE described RESULT_VARIABLE status OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    # Only characters that need no escaping in a C++ string, a STEP header or a DXF comment.
    if(status EQUAL 0 AND described MATCHES "^[0-9A-Za-z._+-]+$")
      set(commit "${described}")
    endif()
  endif()
endif()
file(WRITE "${OUT}.tmp" "// Made by cmake/build_info.cmake at build time; do not edit.
#include \"core/build_info.h\"

namespace vantorel {

std::string_view program_version() { return \"${VERSION}\"; }
std::string_view build_commit() { return \"${commit}\"; }

}  // namespace vantorel
")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
