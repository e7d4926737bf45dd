// Stand-in for Max's Jitter library jitlib.dll: what an external built on the
// Min-API kit imports from it. qz.set-matrix is no Jitter object, so this host
// provides none of it.
#define ZEL_NOT_PROVIDED_EXPORT __declspec(dllexport)
#include "../maxapi/not_provided.h"

ZEL_NOT_PROVIDED(t_max_err, jit_class_addattr, MAX_ERR_GENERIC)
