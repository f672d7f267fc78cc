# Writes OUT, a C++ source whose function vantorel::FUNCTION() returns the text of the file IN,
# so that the program carries the file and finds it wherever it is installed.
file(READ "${IN}" text)
if(text MATCHES "\\)embedded\"")
  message(FATAL_ERROR "${IN} holds the raw-string delimiter )embedded\"")
endif()
file(WRITE "${OUT}.tmp" "// Made by cmake/embed_text.cmake from ${IN}; do not edit.\n#include <string_view>\n\n// A table longer than the 65536 characters every compiler must accept; g++ takes it.\n#pragma GCC diagnostic ignored \"-Woverlength-strings\"\n\nnamespace vantorel {\n\nstd::string_view ${FUNCTION}()\n{\n    static const char text[] = R\"embedded(${text})embedded\";\n    return {text, sizeof text - 1};\n}\n\n}  // namespace vantorel\n")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
