// The headless design search: runs main_opt once on the parameter store (optimize_TIC or
// optimize_TOP selects the search) and prints its lines; --record writes the optimum. A
// search that finds no valid design ends with exit status 1 and writes nothing.

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "app/entries.h"
#include "io/atomic_file.h"
#include "io/headless_options.h"
#include "io/parameters.h"
#include "io/project_file.h"
#include "io/record_json.h"
#include "io/set_option.h"
#include "io/validation.h"

using namespace vantorel;

int main(int argc, char** argv)
{
    const std::string program = argc > 0 ? argv[0] : "vantorel-optimize";
    HeadlessOptions options;
    try {
        options = parse_headless_arguments(std::vector<std::string>(argv + 1, argv + argc));
        if (options.csv || options.report || options.svg)
            throw UsageError("the search writes no wall, report or figures; use --record");
        std::vector<NamedPath> inputs, outputs;
        if (options.project) inputs.push_back({"--project", *options.project});
        if (options.record) outputs.push_back({"--record", *options.record});
        if (const auto clash = clashing_paths(inputs, outputs)) throw UsageError(*clash);
    } catch (const UsageError& e) {
        std::cerr << program << ": " << e.what() << "\n"
                  << "usage: " << program << " [--project FILE] [--set KEY=VALUE]... [--record FILE]\n"
                  << "Searches the design of highest thrust coefficient: --set optimize_TIC=1 (the default\n"
                  << "when neither is set) or --set optimize_TOP=1. VANTOREL_THREADS sets the evaluating threads (at "
                     "most 4 per core and 256; larger values are clamped).\n";
        return 2;
    }
    if (options.help) {
        std::cout << "usage: " << program << " [--project FILE] [--set KEY=VALUE]... [--record FILE]\n";
        return 0;
    }
    std::optional<Record> result;
    try {
        if (options.project) apply_parameters(load_project_file(*options.project), parameters());
        for (const auto& [key, value] : options.sets) parameters().set(key, value);
        // Started by itself, the search defaults to the TIC family.
        if (parameters().equals("optimize_TIC", 0) && parameters().equals("optimize_TOP", 0))
            parameters().set("optimize_TIC", 1);
        result = main_opt();
        std::fflush(stdout);
        if (result) validate_search_result(*result);
        if (options.record) {
            if (!result) throw std::runtime_error("the search returned no record");
            write_file_atomically(*options.record, record_to_json(*result));
        }
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << program << ": " << e.what() << "\n";
        return 1;
    }
    return 0;
}
