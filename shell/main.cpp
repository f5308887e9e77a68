// main.cpp -- the entry point: command-line arguments are accepted and ignored.
#include <SDL.h>

#include "shell/shell.h"

int main(int, char **) { return RunProgram(); }
