/*
 * max_api.h when the build uses Cycling '74's Max SDK (CMake option MAX_SDK_DIR):
 * the externals' one Max API header then brings in the SDK's own declarations
 * instead of our stand-in's, with the same names.
 */
#pragma once
#include "ext.h"
#include "ext_obex.h"
