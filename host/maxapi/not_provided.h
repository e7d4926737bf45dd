// Exports for the functions of Max's libraries that an external built from
// Cycling '74's SDK imports but this host does not provide. The loader binds
// every import by name, so each must exist; called, it says on the Max console
// that this host does not provide it and returns Max's failure value for its
// type: null, 0, MAX_ERR_GENERIC (-1) for a t_max_err, 1 (an error) for the
// short results of the file and path calls.
//
// Only the name matters to the loader; argument lists are left out, which the
// C calling conventions of both Windows targets allow (the caller cleans up).
#pragma once

#include "max_api.h"

#ifdef __cplusplus
#define ZEL_NOT_PROVIDED_C extern "C"
#else
#define ZEL_NOT_PROVIDED_C
#endif

#define ZEL_NOT_PROVIDED(type, name, failure)                       \
    ZEL_NOT_PROVIDED_C ZEL_NOT_PROVIDED_EXPORT type name(void) {    \
        object_error(NULL, "this host does not provide %s", #name); \
        return failure;                                             \
    }
#define ZEL_NOT_PROVIDED_VOID(name)                                 \
    ZEL_NOT_PROVIDED_C ZEL_NOT_PROVIDED_EXPORT void name(void) {    \
        object_error(NULL, "this host does not provide %s", #name); \
    }
