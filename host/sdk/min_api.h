/*
 * min_api.h when the build uses Cycling '74's Min-API (CMake option MIN_API_DIR):
 * the set-matrix external then declares its class with the real kit.
 */
#pragma once
#include "c74_min.h"
