#pragma once
// The one error type of the calculations: a condition that makes a result impossible.
// The message is the text the user sees, verbatim.

#include <stdexcept>
#include <string>

namespace vantorel {

class CalculationError : public std::runtime_error {
public:
    explicit CalculationError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace vantorel
