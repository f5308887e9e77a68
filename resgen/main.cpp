// main.cpp -- the resource generator: writes every picture, font, sound and tune of the game.
//   fizzgen RESOURCE-FOLDER REVIEW-FOLDER [NAME...]
// With names, only those generators run.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "resgen/resgen.h"

// Runs the registered resource generators and reports the outcome as the exit status. Each
// GeneratorEntry object with static storage adds its name and function to one shared list before
// main starts. Main then sorts a copy by name, calls the wanted generators with both folders and
// stops at the first failure.
struct Registered {
    std::string name;
    GeneratorFunction function;
};

static std::vector<Registered> &Registry()
{
    // Created on first use, because static objects in different source files are constructed in no
    // fixed order, and an entry may register before this file's own statics exist.
    static std::vector<Registered> registry;
    return registry;
}

GeneratorEntry::GeneratorEntry(const char *name, GeneratorFunction function)
{
    Registry().push_back({name, function});
}

static bool Wanted(const std::string &name, int argc, char **argv)
{
    if (argc <= 3) return true;
    for (int i = 3; i < argc; i++)
        if (name == argv[i]) return true;
    return false;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: fizzgen RESOURCE-FOLDER REVIEW-FOLDER [NAME...]\n");
        return 2;
    }
    std::string resources = argv[1], review = argv[2];
    std::error_code error;
    std::filesystem::create_directories(resources, error);
    std::filesystem::create_directories(review, error);
    std::vector<Registered> generators = Registry();
    std::sort(generators.begin(), generators.end(),
              [](const Registered &a, const Registered &b) { return a.name < b.name; });
    for (const Registered &g : generators) {
        if (!Wanted(g.name, argc, argv)) continue;
        if (!g.function(resources, review)) {
            fprintf(stderr, "fizzgen: generator %s failed\n", g.name.c_str());
            return 1;
        }
    }
    return 0;
}
