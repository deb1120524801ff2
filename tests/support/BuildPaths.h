#pragma once

// Absolute paths of this build, compiled into one small generated file so that
// no other translation unit carries them: compiler caches can then share
// every other object between clones at different places.
namespace velto::build {

// The repository root.
const char* sourceDir();
// This build tree, and the CMake program that configured it.
const char* binaryDir();
const char* cmakeCommand();
// The velto-headless program of this build (test builds only).
const char* headlessProgram();

} // namespace velto::build
