// The MaxAPI functions that the SDK builds of our externals import (objdump -p
// of each; windows/import_compare.cmake checks that none is missing) and that
// this host does not provide. Most are reached only by parts of the Min-API kit
// that qz.set-matrix never runs: UI objects, dictionaries, presets, patchers.
#define ZEL_NOT_PROVIDED_EXPORT ZEL_MAXAPI_FN
#include "not_provided.h"

ZEL_NOT_PROVIDED_VOID(binbuf_insert)
ZEL_NOT_PROVIDED_VOID(class_attr_setstyle)
ZEL_NOT_PROVIDED(t_max_err, class_parameter_register_default_color, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(void *, dictobj_findregistered_retain, nullptr)
ZEL_NOT_PROVIDED(t_max_err, dictobj_release, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(t_max_err, jbox_get_rect_for_view, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(t_max_err, object_notify, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(t_max_err, object_parameter_color_get, MAX_ERR_GENERIC)
ZEL_NOT_PROVIDED(void *, patcherview_get_jgraphics, nullptr)
ZEL_NOT_PROVIDED(long, proxy_getinlet, 0)
ZEL_NOT_PROVIDED(void *, proxy_new, nullptr)
ZEL_NOT_PROVIDED(double, time_getms, 0.0)
ZEL_NOT_PROVIDED(void *, object_new_imp, nullptr)
