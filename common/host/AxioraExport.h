#pragma once
// Marks a function as part of a library's exported surface (the build hides everything else).
#define AXIORA_EXPORT __attribute__((visibility("default")))
