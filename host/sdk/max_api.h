/*
 * max_api.h when the build uses Cycling '74's Max SDK (CMake option MAX_SDK_DIR):
 * the externals' one Max API header then brings in the SDK's own declarations
 * instead of our stand-in's, with the same names.
 */
#ifndef ZEL_MAX_API_SDK_H
#define ZEL_MAX_API_SDK_H
#include "ext.h"
#include "ext_obex.h"
#endif
