// Stand-in for Max's audio library MaxAudio.dll: what an external built on the
// Min-API kit imports from it. The kit binds the buffer~ calls for every object;
// qz.set-matrix uses no buffer, so this host provides none of them.
#define ZEL_NOT_PROVIDED_EXPORT __declspec(dllexport)
#include "../maxapi/not_provided.h"

ZEL_NOT_PROVIDED(t_max_err, buffer_edit_begin, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(t_max_err, buffer_edit_end, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(t_max_err, buffer_getinfo, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(float *, buffer_locksamples, nullptr)
ZEL_NOT_PROVIDED(void *, buffer_ref_getobject, nullptr)
ZEL_NOT_PROVIDED_VOID(buffer_unlocksamples)
