#pragma once
// An entry point of a module library: what the host looks up by name after loading it.
#define ZP_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
