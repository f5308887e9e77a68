// resgen.h -- the resource generator's registry: each generator writes one family of files.
#pragma once
#include <string>

// A generator writes its files into the resource folder and may add review
// material (such as the contact sheet) to the review folder. Returns false on failure.
typedef bool (*GeneratorFunction)(const std::string &resourceFolder,
                                  const std::string &reviewFolder);

// Each generator source registers itself at start-up with a static GeneratorEntry;
// main runs them in name order, so the output never depends on link order.
struct GeneratorEntry {
    GeneratorEntry(const char *name, GeneratorFunction function);
};
