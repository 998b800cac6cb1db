#pragma once
// The program's toolkit backend. Each real backend library (Qt on Linux, Win32 on Windows)
// implements this one function; CMake links the backend of the platform, so the program entry
// names no toolkit.

#include <memory>

#include "platform/gui/backend.h"

namespace qtm614 {

// Starts the toolkit (argc and argv as main received them) and returns its backend.
std::unique_ptr<Backend> createToolkitBackend(int& argc, char** argv);

}  // namespace qtm614
